/*
 * Runs one parameter file import or export over a list of cameras on a worker thread, and brackets
 * the work on a camera with a guard that opens and ends the device's transfer state. startBatch
 * stores the request and starts the thread; run copies the keys, parses an import file once, then
 * looks up, connects, transfers and disconnects camera by camera. Failures are collected in lists
 * and sent in one signal at the end, unless the run was cancelled.
 */
#include "UnitDeviceList/BatchThread.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Core/QuitSignals.h"
#include "SafeFileName.h"

#include "Pellor.h"

#include <QFileInfo>

#include <tinyxml.h>

static_assert(CParamTransferGuard::kTransferRegister == CRvDevice::kTransferRegister, "one transfer register");

// A failed read leaves m_savedSwitch false, so the switch is then neither turned off here nor
// turned on at the end.
CParamTransferGuard::CParamTransferGuard(CRvDevicePtr device, bool restoreMainSwitch) : m_device(std::move(device))
{
    if (!m_device)
        return;
    m_device->writeReg(kTransferRegister, 1);
    bool on = false;
    if (m_device->getParamBoolValue(QStringLiteral("MainSwitchEnable"), on))
        m_savedSwitch = on;
    if (m_savedSwitch)
        m_device->setParamBoolValue("MainSwitchEnable", false);
    m_device->openParamTransfer(restoreMainSwitch && m_savedSwitch);
}

void CParamTransferGuard::setRestoreMainSwitch(bool restore)
{
    if (m_device)
        m_device->setParamTransferRestore(restore && m_savedSwitch);
}

CParamTransferGuard::~CParamTransferGuard()
{
    // Once the readers close, the close ends the transfer.
    if (!m_device || CDeviceManager::isQuitting() || m_device->isClosing())
        return;
    m_device->endParamTransfer();
}

// ---------------------------------------------------------------------------

BatchThread::BatchThread(QObject*) : QThread(nullptr) {}

// The cancel flag goes up before wait(), which would otherwise block until the whole batch had
// run.
BatchThread::~BatchThread()
{
    m_cancel.store(true);
    m_running.store(false);
    wait();
    quit();
}

void BatchThread::startBatch(const QString& path, int mode, const QStringList& keys)
{
    // m_running drops shortly before run() returns, so isRunning() also covers a thread still
    // finishing, on which start() would do nothing.
    if (m_running.load() || isRunning())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_keys = keys;
    }
    m_mode = mode;
    m_path = path;
    m_cancel.store(false);
    m_running.store(true);
    start(QThread::InheritPriority);
}

QString BatchThread::exportFileName(const QString& path, const QString& userId, const QString& key, QStringList& used)
{
    // With path D:/set.xml, user ID Left and key A:B the first name is D:/set_Left.xml; a second
    // camera called Left with key A:C gets D:/set_Left_A_C.xml, provided safeFileName leaves these
    // texts as they are.
    QString base = path;
    if (base.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        base.chop(4);
    QString keyText = key;
    keyText.replace(QLatin1Char(':'), QLatin1Char('_'));
    const QString safeKey = QString::fromStdString(tavrin::safeFileName(keyText.toStdString()));
    const QString id = userId.isEmpty() ? safeKey : QString::fromStdString(tavrin::safeFileName(userId.toStdString()));
    QString name = base + QLatin1Char('_') + id + QStringLiteral(".xml");
    if (used.contains(name))
        name = base + QLatin1Char('_') + id + QLatin1Char('_') + safeKey + QStringLiteral(".xml");
    used << name;
    return name;
}

void BatchThread::run()
{
    m_running.store(true);
    QStringList keys;
    {
        QMutexLocker lock(&m_mutex);
        keys = m_keys;
    }
    QStringList failed, userSetFailed, usedNames;
    std::vector<std::string> failedFeatures;
    // An import parses its file once, before any camera is taken.
    const std::string importFile = m_path.toLocal8Bit().toStdString();
    TiXmlDocument doc;
    const int parsed = m_mode == Import ? CCameraDevice::parseParamsFile(importFile, doc, &m_cancel) : 0;
    const auto cancelled = [this] { return m_cancel.load() || tavrin::quitRequested(); };
    for (const QString& key : qAsConst(keys)) {
        if (cancelled())
            break;
        const CRvDevicePtr device = CDeviceManager::instance()->getDevice(key);
        if (!device) {
            failed << key;
            continue;
        }
        QString name;
        device->generateDeviceNameByUserID(name);
        // An import file that did not parse fails the cameras by name without connecting to them.
        if (parsed != 0) {
            failed << name;
            continue;
        }
        // Remembers who connected: a camera that was connected before stays so, one connected here
        // is disconnected below.
        const bool wasConnected = device->isConnected();
        const auto camera = device->getCamera();
        if (!wasConnected && (!camera || !camera->connect(2))) {
            failed << name;
            continue;
        }
        if (m_mode == Export) {
            CParamTransferGuard guard(device, true);
            const QString file = exportFileName(m_path, device->getUserID(), device->getCameraKey(), usedNames);
            // The guard has MainSwitchEnable off by now, so its earlier value is passed along.
            if (device->saveParamsToFile(file.toLocal8Bit().toStdString(), guard.savedSwitch()) != 0)
                failed << name;
        } else if (m_mode == Import) {
            CParamTransferGuard guard(device, false);
            const int code = device->loadParams(doc, importFile, failedFeatures, &m_cancel);
            if (code != 0)
                failed << name;
            else if (device->saveUserSet() != 0)
                userSetFailed << name;
        }
        // The guard's scope has closed by here, so its destructor ran before this disconnect.
        if (!wasConnected && camera)
            camera->disConnect();
    }
    if (cancelled()) {
        m_running.store(false);
        return;
    }
    QStringList features;
    for (const std::string& f : failedFeatures)
        features << QString::fromStdString(f);
    emit sigResultReady(failed, userSetFailed, features, keys.size() <= 1);
    m_running.store(false);
}
