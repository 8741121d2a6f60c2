/*
 * Reads camera parameters on two worker threads and hands the values to the device object in
 * batches. One thread reads names queued through addParam, the other refills its own queue with a
 * fixed list on each cycle. Both put finished items in a mutex-guarded list and emit
 * device_param_update, whose flag tells the receiver which thread's takeResults to call. Commands
 * go through a completion check first, and yield no item unless it passes. The device pointer must
 * be set before the cyclic thread starts, since that loop ends without one.
 */
#include "LogicProcessor/Acquisition/ParamUpdateThread.h"

#include "LogicProcessor/Device/CameraDevice.h"

#include "Pellor.h"

#include <QElapsedTimer>

namespace ParamPolling {

// Nine names, of which CodeTrain and AutoFocus are completion commands: they yield an item only
// when checkCommand passes, the other seven whenever their value can be read.
const QStringList& autoUpdateFeatures()
{
    static const QStringList names{QStringLiteral("ExposureTime"), QStringLiteral("GainRaw"),
                                   QStringLiteral("TarLuma"),      QStringLiteral("ExposureMeterMode"),
                                   QStringLiteral("Gammas"),       QStringLiteral("CodeTrain"),
                                   QStringLiteral("TriggerType"),  QStringLiteral("AutoFocus"),
                                   QStringLiteral("WorkMode")};
    return names;
}

bool isCompletionCommand(const QString& name)
{
    return name == QLatin1String("AutoTune") || name == QLatin1String("AutoLight") ||
           name == QLatin1String("CodeTrain") || name == QLatin1String("AutoFocus");
}

// Wider than isCompletionCommand: FocusDepthClick, FocusCaliBrat and AddCodeTrain have a register
// here, but the polling loops do not test them as commands.
bool hasCompletionRegister(const QString& name)
{
    static const QStringList names{QStringLiteral("AutoLight"),       QStringLiteral("CodeTrain"),
                                   QStringLiteral("AutoTune"),        QStringLiteral("AutoFocus"),
                                   QStringLiteral("FocusDepthClick"), QStringLiteral("FocusCaliBrat"),
                                   QStringLiteral("AddCodeTrain")};
    return names.contains(name);
}

namespace {
bool commandFound(CCameraDevice& device, const QString& name)
{
    if (name == QLatin1String("AutoTune"))
        return device.autoTuneAvailable();
    if (name == QLatin1String("AutoLight"))
        return device.autoLightAvailable();
    if (name == QLatin1String("CodeTrain"))
        return device.codeTrainAvailable();
    if (name == QLatin1String("AutoFocus"))
        return device.autoFocusAvailable();
    return true;
}
}  // namespace

bool checkCommand(CCameraDevice& device, const QString& name, updateParamItem& item)
{
    if (!commandFound(device, name))
        return false;
    const QByteArray n = name.toLatin1();
    if (!device.isPropertyReadable(n.constData()))
        return false;
    uint32_t value = 0;
    // A failed read or any value but 1 leaves the item untouched, so callers can drop it.
    if (device.readCommondComplete(name, value) != 0 || value != 1)
        return false;
    // Receivers know every running command by this one name.
    item.value.reset();
    item.valid = true;
    item.writable = true;
    item.type = 0x60000000;
    item.name = QStringLiteral("AutoTune");
    return true;
}

}  // namespace ParamPolling

// --- CParamUpdateThread

CParamUpdateThread::CParamUpdateThread(QObject* parent) : QThread(parent) {}

// A QThread must not be destroyed while running. The loop sees the flag after its current read or
// idle sleep; wait() returns at once if the thread never started.
CParamUpdateThread::~CParamUpdateThread()
{
    m_run = false;
    wait();
}

void CParamUpdateThread::addExclusions(const QStringList& names)
{
    QMutexLocker lock(&m_waitingMutex);
    m_exclusions.append(names);
}

QStringList CParamUpdateThread::exclusions()
{
    QMutexLocker lock(&m_waitingMutex);
    return m_exclusions;
}

void CParamUpdateThread::addParam(const QString& name, const QString& key)
{
    QMutexLocker lock(&m_waitingMutex);
    // Tested only on entry: an exclusion added later does not remove a name already waiting. A
    // name added twice is read twice.
    if (m_exclusions.contains(name))
        return;
    auto item = std::make_shared<updateParamItem>();
    item->key = key;
    item->name = name;
    m_waiting.push_back(item);
    m_hasWaiting = true;
}

QList<updateParamItemPtr> CParamUpdateThread::takeResults()
{
    QList<updateParamItemPtr> out;
    QMutexLocker lock(&m_finishedMutex);
    out.swap(m_finished);
    return out;
}

void CParamUpdateThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CParamUpdateThread run begin id = %d", static_cast<int>(thread_id()));
    while (m_run) {
        if (!m_hasWaiting) {
            QThread::msleep(static_cast<unsigned long>(m_idleMs.load()));
            continue;
        }
        std::vector<updateParamItemPtr> taken;
        {
            QMutexLocker lock(&m_waitingMutex);
            // Swapping keeps the lock short, so addParam never waits for a device read. The flag
            // is cleared under the same lock; otherwise a name added in between could sit unread
            // until the next add.
            taken.swap(m_waiting);
            m_hasWaiting = false;
        }
        CCameraDevice* device = m_device;
        for (const updateParamItemPtr& item : taken) {
            // Names already taken but not yet read are dropped on a stop.
            if (!m_run)
                break;
            if (!item || item->name.isEmpty() || !device)
                continue;
            if (ParamPolling::isCompletionCommand(item->name) &&
                !ParamPolling::checkCommand(*device, item->name, *item))
                continue;
            device->getCameraParamValue(item);
            {
                QMutexLocker lock(&m_finishedMutex);
                m_finished.append(item);
            }
            // Emitted after the lock is released, because a directly connected receiver calling
            // takeResults would lock the same mutex again.
            emit device_param_update(false);
        }
    }
}

// --- AutoUpdateThread

AutoUpdateThread::AutoUpdateThread(QObject* parent) : QThread(parent) {}

AutoUpdateThread::~AutoUpdateThread()
{
    m_run = false;
    wait();
}

// One call takes everything finished so far, so later signals of the same batch may find an empty
// list.
QList<updateParamItemPtr> AutoUpdateThread::takeResults()
{
    QList<updateParamItemPtr> out;
    if (!m_hasFinished)
        return out;
    QMutexLocker lock(&m_finishedMutex);
    out.swap(m_finished);
    m_hasFinished = false;
    return out;
}

QString AutoUpdateThread::takeNextName()
{
    QMutexLocker lock(&m_waitingMutex);
    return m_waiting.isEmpty() ? QString() : m_waiting.takeFirst();
}

// Unlike the queued-name thread, this one ends when the device is missing or disconnected. The
// queue starts empty, so with the default timing the first reads come about 4000 ms after the
// start; the names then follow one another without a sleep.
void AutoUpdateThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] AutoUpdateThread run begin id = %d", static_cast<int>(thread_id()));
    QElapsedTimer sinceRefill;
    sinceRefill.start();
    while (m_run) {
        CCameraDevice* device = m_device;
        if (!device || !device->isConnected())
            break;
        if (sinceRefill.elapsed() >= m_cycleMs) {
            {
                QMutexLocker lock(&m_waitingMutex);
                m_waiting.append(ParamPolling::autoUpdateFeatures());
            }
            sinceRefill.restart();
            continue;
        }
        const QString name = takeNextName();
        // An empty name means the queue is used up. If the connection was lost instead, the name
        // taken is dropped and the next pass ends the loop.
        if (name.isEmpty() || !device->isConnected()) {
            QThread::msleep(static_cast<unsigned long>(m_idleMs.load()));
            continue;
        }
        auto item = std::make_shared<updateParamItem>();
        item->key = device->getCameraKey();
        item->name = name;
        const bool ok = ParamPolling::isCompletionCommand(name) ? ParamPolling::checkCommand(*device, name, *item)
                                                                : device->getCameraParamValue(item);
        if (!ok)
            continue;
        {
            QMutexLocker lock(&m_finishedMutex);
            m_finished.append(item);
            m_hasFinished = true;
        }
        emit device_param_update(true);
    }
}
