#include "UnitDeviceList/DeviceListRefresh.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "Utils/ChildProcess.h"
#include "Utils/ProcessList.h"

#include "Pellor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

namespace {
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

// ---------------------------------------------------------------------------
// Spindal

CSpindalTool::CSpindalTool()
    : m_program(QCoreApplication::applicationDirPath() + QStringLiteral("/Spindal"))
{
}

int CSpindalTool::runningCount() { return countRunningProcesses(QFileInfo(m_program).fileName()); }

bool CSpindalTool::start()
{
    // Without the right to change adapters (Tavrin run by a normal user) it is not
    // started again once it said so.
    if (m_needsRoot->load())
        return false;
    if (!QFileInfo(m_program).isExecutable()) {
        LOG_ERROR("Spindal not found: %s", qPrintable(m_program));
        return false;
    }
    // Past the bound the run is no longer watched; it is left to finish on its own.
    // Spindal prints nothing when it succeeds.
    const std::shared_ptr<std::atomic<bool>> needsRoot = m_needsRoot;
    return tavrin::runProcess(
        m_program, QStringList(), m_boundMs,
        [needsRoot](const tavrin::SChildResult& r) {
            if (!r.started) {
                LOG_ERROR("Spindal did not start.");
                return;
            }
            if (r.finished && r.exitCode == 1) {
                if (!needsRoot->exchange(true))
                    LOG_WARN("Spindal needs root: USB camera adapters keep their addresses (run as a normal user)");
                return;
            }
            const QString output = QString::fromLocal8Bit(r.output);
            if (r.finished && !output.trimmed().isEmpty())
                LOG_AT(PELLOR_LEVEL_ERROR, "Failed to set virtual network card IP:%d.", r.exitCode);
        },
        tavrin::RunLeaveAtTimeout);
}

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

bool CDeviceListRefresh::tickDue()
{
    if (m_refreshedOnce && nowMs() - m_lastMs < m_gap)
        return false;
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
        if (device == m_reconnectPending || m_reconnectQueue.contains(device))
            continue;
        m_reconnectQueue.append(device);
    }
    if (!m_reconnectPending)
        reconnectNext();
}

void CDeviceListRefresh::stopReconnect() { m_reconnectTimer->stop(); }

void CDeviceListRefresh::reconnectNext()
{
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
    m_reconnectTimer->start(m_reconnectDelayMs);
}
