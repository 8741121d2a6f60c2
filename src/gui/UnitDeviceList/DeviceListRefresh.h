// The device list's refresh cycle: when a timer tick starts a discovery run, the early
// run after a camera went off line, the USB adapter step before a run, and the cameras
// opened again one after another once a run has found them.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IUsbAdapterTool;
class QTimer;

class CDeviceListRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int kNormalInterval = 5000; // timer interval
    static constexpr int kNormalGap = 20000;     // least time between two runs the timer starts
    static constexpr int kEarlyInterval = 2000;  // interval and gap after a camera went off line

    explicit CDeviceListRefresh(QObject* parent = nullptr);
    ~CDeviceListRefresh() override;

    QTimer* timer() const { return m_timer; }
    int gap() const { return m_gap; }

    // Monotonic clock in milliseconds (a process-wide elapsed timer unless replaced).
    void setClock(std::function<qint64()> msNow) { m_clock = std::move(msNow); }
    qint64 nowMs() const;

    // A timer tick: whether a run is due now. A due tick puts the normal pace back.
    bool tickDue();
    // A run starts now.
    void markRefreshed();
    // The next run comes kEarlyInterval after now; the one after it at the normal pace.
    void armEarly();

    void setUsbAdapterTool(std::shared_ptr<IUsbAdapterTool> tool) { m_usbTool = std::move(tool); }
    // Starts the adapter tool on a launcher thread unless one runs (Spindal by default).
    void runUsbAdapterStep();

    // Auto reconnect: the played cameras of `devices` that are closed and open to anyone
    // are opened one at a time, each `delayMs` after the one before.
    void setReconnectDelayMs(int ms) { m_reconnectDelayMs = ms; }
    void reconnect(const QMap<QString, CRvDevicePtr>& devices);
    void stopReconnect();

signals:
    // A camera of the reconnect queue has been asked to open.
    void reopened(CRvDevicePtr device);

private:
    void reconnectNext();

    QTimer* m_timer = nullptr;
    qint64 m_lastMs = 0;
    bool m_refreshedOnce = false; // whether m_lastMs holds a time
    int m_gap = kNormalGap;
    std::function<qint64()> m_clock;
    std::shared_ptr<IUsbAdapterTool> m_usbTool;

    QTimer* m_reconnectTimer = nullptr;
    int m_reconnectDelayMs = 3000;
    QList<CRvDevicePtr> m_reconnectQueue;
    CRvDevicePtr m_reconnectPending;
};
