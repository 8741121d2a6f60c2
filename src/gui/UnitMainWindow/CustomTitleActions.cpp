// Title-bar entries that reach outside the window: programs, the driver, discovery
// settings, time-sync and statistics settings.
#include "UnitMainWindow/CustomTitleWidget.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"

#include "Pellor.h"

#include <QAction>
#include <QFileInfo>

// Puts the text between font tags and shows it with a single OK button. The callers pass an
// already translated plain sentence, since markup characters inside it would join the surrounding
// rich text. The button result is dropped because there is nothing to choose.
void CCustomTitleWidget::showBoxed(const QString& text, int icon)
{
    showMessageBox(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"), this, tavrin::MsgOk, icon);
}

// Counts the connected devices of the whole manager, not just the one currently selected. One
// connection of any of them therefore blocks the driver and discovery entries.
bool CCustomTitleWidget::cameraBusy() { return CDeviceManager::instance()->getConnectedDeviceCount() > 0; }

// The name is joined to the program folder, so the search path of the system is not consulted.
// False means that no start was made or accepted; true from the default hook does not prove that
// the program is running, as the start happens on another thread.
bool CCustomTitleWidget::startProgram(const QString& fileName, const QStringList& arguments)
{
    const QString program = programFolder() + QLatin1Char('/') + fileName;
    // An empty std::function would throw when called, so its presence is tested first.
    if (!m_system.startDetached || !m_system.startDetached(program, arguments)) {
        LOG_WARN("starting %s failed", program.toUtf8().constData());
        return false;
    }
    return true;
}

// Runs once while the menus are built and again whenever the Tool menu is opened, so a tool added
// or removed while the program runs is noticed. The entry has to be registered before the call,
// because the result of action() is used without a null test.
void CCustomTitleWidget::refreshCameraToolEntry()
{
    const QFileInfo tool(programFolder() + QLatin1Char('/') + cameraToolFileName());
    action(QStringLiteral("Camera Tool"))->setVisible(tool.isFile() && tool.isExecutable());
}

void CCustomTitleWidget::onCameraTool() { startProgram(cameraToolFileName(), {}); }

void CCustomTitleWidget::onKeyboardProgram()
{
    startProgram(keyboardProgramFileName(), {QStringLiteral("External_Start")});
}

// Chooses the driver steps from the version state: 1 installs, 2 uninstalls first and then
// installs, anything else reports that nothing is needed. For example, state 2 with an uninstall
// result of 0 and an install result of 1 ends in the "Failed to install" box.
void CCustomTitleWidget::onInstallDriver()
{
    if (cameraBusy()) {
        showBoxed(tr("Please disconnect the camera before installing it."), tavrin::MsgWarning);
        return;
    }
    // An unset hook yields 2, the same code as a driver file that does not exist, so the user gets
    // that message instead of an exception.
    auto call = [](const std::function<int()>& f) { return f ? f() : 2; };
    auto installMessage = [this](int result) {
        if (result == 2)
            showBoxed(tr("The driver file does not exist and cannot be installed."), tavrin::MsgCritical);
        else if (result == 1)
            showBoxed(tr("Failed to install the driver file."), tavrin::MsgCritical);
        else
            showBoxed(tr("Installation drive completed"), tavrin::MsgInformation);
    };
    const int state = m_system.checkDriverVersion ? m_system.checkDriverVersion() : 0;
    if (state == 1) {
        installMessage(call(m_system.installDriver));
    } else if (state == 2) {
        // Installation goes ahead only when the removal returned neither 2 nor 1. Either code ends
        // the sequence with one box.
        const int result = call(m_system.uninstallDriver);
        if (result == 2)
            showBoxed(tr("The uninstallation driver file does not exist and cannot be uninstalled."),
                      tavrin::MsgCritical);
        else if (result == 1)
            showBoxed(tr("Failed to uninstall the driver file."), tavrin::MsgCritical);
        else
            installMessage(call(m_system.installDriver));
    } else {
        showBoxed(tr("Is the latest driver, no need to install"), tavrin::MsgInformation);
    }
}

// Stores one key and tells the user about a failure. The callers change the value in memory
// beforehand and ignore the result, so after a failed write the choice still holds for the running
// program.
bool CCustomTitleWidget::writeConfigIni(const QString& key, const QString& value)
{
    QString why;
    if (m_config->setConfigIniValue(key, value, &why)) {
        tavrin::reportSaveSuccess();
        return true;
    }
    {
        // The message below is the one notice.
        tavrin::CallerTellsSaveFailure tells;
        // Must run while the scope object above is alive. The inner braces end its life before the
        // message box opens and starts handling events.
        tavrin::reportSaveFailure(m_config->configIniPath(), QStringLiteral("%1: %2").arg(key, why));
    }
    showBoxed(tr("The setting could not be written to the configuration file."), tavrin::MsgCritical);
    return false;
}

void CCustomTitleWidget::onDiscoverNoStandardDev(bool ticked)
{
    if (cameraBusy()) {
        // A checkable action has flipped its mark before triggered arrives, so a refusal has to
        // flip it back. setChecked() emits toggled but not triggered, so this slot is not entered
        // again.
        action(QStringLiteral("Discover the standard camera"))->setChecked(!ticked);
        showBoxed(tr("Please disconnect the camera before operating."), tavrin::MsgWarning);
        return;
    }
    const QString name = ticked ? QStringLiteral("standardGige") : QString();
    // Memory and file are both changed before the device refresh is requested. Unticking stores an
    // empty name, which buildMenus() reads as not ticked.
    m_config->editDiscovery()->discoveryName = name;
    writeConfigIni(QStringLiteral("DiscoveryConfig/DiscoveryName"), name);
    CDeviceManager::instance()->refreshDevices();
}

// Adds or removes one item of the semicolon-separated type list and leaves the others in order.
// With "X;Y", ticking gives "X;Y;General", and unticking then gives "X;Y" again.
void CCustomTitleWidget::onDiscoverGeneralDev(bool ticked)
{
    QAction* entry = action(QStringLiteral("Discover the general camera"));
    if (cameraBusy()) {
        entry->setChecked(!ticked);
        showBoxed(tr("Please disconnect the camera before operating."), tavrin::MsgWarning);
        return;
    }
    QStringList list = m_config->discoverySettings()->vendorTypes.split(QLatin1Char(';'));
    if (ticked)
        list.append(QStringLiteral("General"));
    else
        list.removeOne(QStringLiteral("General"));
    const QString joined = list.join(QLatin1Char(';'));
    // Encoding and the round-trip comparison come before any change, so a refused list leaves
    // memory, file and device list as they were.
    const QString stored = CConfiguration::scrambleVendorTypes(joined);
    // A list whose raised bytes are not valid text would be stored damaged.
    if (CConfiguration::unscrambleVendorTypes(stored) != joined) {
        entry->setChecked(!ticked);
        LOG_ERROR("the vendor-type list cannot be stored: %s", joined.toUtf8().constData());
        showBoxed(tr("The camera type list contains characters that cannot be stored."), tavrin::MsgCritical);
        return;
    }
    m_config->editDiscovery()->vendorTypes = joined;
    // The file receives the scrambled form, while the settings in memory keep the readable one.
    writeConfigIni(QStringLiteral("CustomizedType/Vendortype"), stored);
    CDeviceManager::instance()->refreshDevices();
}

void CCustomTitleWidget::onAutoReconnect(bool ticked)
{
    // Kept as text; buildMenus() treats any value other than "NO" as ticked.
    m_config->autoReconnect = ticked ? QStringLiteral("YES") : QStringLiteral("NO");
    writeConfigIni(QStringLiteral("AutoReconnectEnable/AutoReconncet"), m_config->autoReconnect);
}

void CCustomTitleWidget::onConnectedSetCameraTime(bool ticked)
{
    // An unchanged value returns early, which spares a write of the user configuration. A failed
    // save is logged without a box, and the new value stays in memory.
    if (ticked == m_config->isConSetCameraTimeEnable)
        return;
    m_config->isConSetCameraTimeEnable = ticked;
    if (!m_config->saveUserConfig())
        LOG_ERROR("saving the user configuration failed");
}

void CCustomTitleWidget::onUseCameraTime(bool ticked)
{
    if (ticked == m_config->isUseCameraTimeEnable())
        return;
    // Reading goes through a getter, but changing goes through the editable stream settings. The
    // save has to follow the change to include it.
    m_config->editStream()->isUseCameraTimeEnable = ticked;
    if (!m_config->saveUserConfig())
        LOG_ERROR("saving the user configuration failed");
}

void CCustomTitleWidget::on_singleDetectTimeShowEnableTriggered(bool ticked)
{
    // Changes the value in memory only; no save is requested here.
    m_config->singleDetectTimeShowEnable = ticked;
}

// The field is an integer, so the tick is turned into 1 or 0. buildMenus() reads any non-zero
// value as ticked.
void CCustomTitleWidget::on_statisticsPartial(bool ticked) { m_config->statisticPartialSuccess = ticked ? 1 : 0; }

void CCustomTitleWidget::on_statisticsEnableTriggered(bool ticked)
{
    action(QStringLiteral("Statistics Reset"))->setEnabled(ticked);
    const CRvDevicePtr device = currentDevice();
    if (!device) {
        showBoxed(tr("SptrCurDevice is null!"), tavrin::MsgCritical);
        return;
    }
    // A refused write is only logged; the check mark keeps the state the user gave it.
    if (!device->setParamBoolValue("EnableResultStatistics", ticked))
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CCustomTitleWidget::on_statisticsEnableTriggered",
                        "set EnableResultStatistics error");
}

void CCustomTitleWidget::on_statisticsResetTriggered()
{
    // One copy serves both the check and the command, so they concern the same device even if the
    // current one is replaced meanwhile. Unlike the enabling slot, this one also demands a live
    // connection.
    const CRvDevicePtr device = currentDevice();
    if (!device || !device->isConnected()) {
        showBoxed(tr("SptrCurDevice is null!"), tavrin::MsgCritical);
        return;
    }
    if (!device->setParamCmdValue("ResultStatisticsReset"))
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CCustomTitleWidget::on_statisticsResetTriggered",
                        "set  ResultStatisticsReset error");
}
