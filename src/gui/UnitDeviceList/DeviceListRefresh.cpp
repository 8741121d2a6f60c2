/*
 * Paces the discovery runs and reopens played cameras that were closed. A timer tick asks whether
 * the gap since the last marked run has passed; going early shortens interval and gap until the
 * next due tick restores them. Reopening uses a queue and a single-shot timer: one device waits
 * out the delay, is asked to open, and then the next starts its wait.
 */
#include "UnitDeviceList/DeviceListRefresh.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/UsbAdapterTool.h"
#include "Utils/ChildProcess.h"

#include "Pellor.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {
qint64 monotonicMs()
{
    // Starts on the first call, so early readings are near 0. That is why m_refreshedOnce, and not
    // a zero m_lastMs, tells whether a run was marked.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

// ---------------------------------------------------------------------------
// Refresh cycle

CDeviceListRefresh::CDeviceListRefresh(QObject* parent)
    : QObject(parent), m_timer(new QTimer(this)), m_reconnectTimer(new QTimer(this))
{
    m_timer->setInterval(kNormalInterval);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &CDeviceListRefresh::reconnectNext);
}

CDeviceListRefresh::~CDeviceListRefresh()
{
    m_timer->stop();
    m_reconnectTimer->stop();
}

qint64 CDeviceListRefresh::nowMs() const { return m_clock ? m_clock() : monotonicMs(); }

// At the normal pace, ticks about 5, 10 and 15 s after a run are turned down and the first at 20 s
// or later is due. Before the first mark every tick is due. The run itself is not recorded here;
// markRefreshed does that.
bool CDeviceListRefresh::tickDue()
{
    if (m_refreshedOnce && nowMs() - m_lastMs < m_gap)
        return false;
    // Written only on a change, because setting the interval of a running timer starts its count
    // again.
    if (m_timer->interval() != kNormalInterval || m_gap != kNormalGap) {
        m_timer->setInterval(kNormalInterval);
        m_gap = kNormalGap;
    }
    return true;
}

void CDeviceListRefresh::markRefreshed()
{
    m_lastMs = nowMs();
    m_refreshedOnce = true;
}

void CDeviceListRefresh::armEarly()
{
    m_timer->stop();
    m_timer->setInterval(kEarlyInterval);
    // Marked before the timer starts, so the gap's count begins no later than the timer's.
    markRefreshed();
    m_gap = kEarlyInterval;
    m_timer->start();
}

void CDeviceListRefresh::runUsbAdapterStep()
{
    if (!m_usbTool)
        m_usbTool = std::make_shared<CSpindalTool>();
    // Off the GUI thread: the process list is read and Spindal started on a launcher
    // thread. Spindal sets the adapter addresses once; a second instance would fight the first.
    const std::shared_ptr<IUsbAdapterTool> tool = m_usbTool;
    // The lambda holds its own reference to the tool, so the tool outlives this object if the
    // launcher thread gets to it late.
    tavrin::runOnLauncher([tool] {
        if (tool->runningCount() <= 0)
            tool->start();
    });
}

// ---------------------------------------------------------------------------
// Auto reconnect

void CDeviceListRefresh::reconnect(const QMap<QString, CRvDevicePtr>& devices)
{
    for (const CRvDevicePtr& device : devices) {
        if (!device || !CDeviceManager::instance()->isPlayDevice(device->getDeviceTag()))
            continue;
        if (device->isConnected() || device->isConnecting())
            continue;
        if (device->getAccessPermission() != 0)
            continue;
        // The waiting device is no longer in the queue, so both places are checked; otherwise a
        // repeated call could queue it twice.
        if (device == m_reconnectPending || m_reconnectQueue.contains(device))
            continue;
        m_reconnectQueue.append(device);
    }
    // While a device waits, the timer carries the queue on. Calling reconnectNext now would open
    // that device before its delay is over.
    if (!m_reconnectPending)
        reconnectNext();
}

void CDeviceListRefresh::stopReconnect() { m_reconnectTimer->stop(); }

void CDeviceListRefresh::reconnectNext()
{
    // No reader is opened again while the program ends.
    if (CDeviceManager::isQuitting()) {
        m_reconnectPending = nullptr;
        m_reconnectQueue.clear();
        return;
    }
    // A device whose wait has ended is opened; then the next one starts its wait.
    if (m_reconnectPending) {
        const CRvDevicePtr device = m_reconnectPending;
        m_reconnectPending = nullptr;
        device->openDevice(false);
        emit reopened(device);
    }
    if (m_reconnectQueue.isEmpty())
        return;
    m_reconnectPending = m_reconnectQueue.takeFirst();
    LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CDiscoveryDevicesForm::on_Reconnect", "[ERROR] reconnect device Key: %s",
                    qPrintable(m_reconnectPending->getCameraKey()));
    // With the default 3000 ms and two queued devices, the first is opened after about 3 s and the
    // second about 3 s after that.
    m_reconnectTimer->start(m_reconnectDelayMs);
}
