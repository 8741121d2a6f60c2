// CCustomTitleWidget: the work model and the page buttons.
#include "UnitMainWindow/CustomTitleWidget.h"

#include "LogicProcessor/Core/AppSettings.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Services/ConfigLockDlg.h"
#include "UIComponent/Services/ExportParamToPicDialog.h"
#include "UIComponent/Services/FtpDialog.h"
#include "UIComponent/Services/LoginDlg.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Services/NtpDialog.h"
#include "UIComponent/Services/TftpDialog.h"
#include "UnitClientSetting/OcrSetting.h"
#include "UnitClientSetting/OneKeySetting.h"
#include "UnitHistoryWidget/ReadCodeLogDialog.h"
#include "UnitClientSetting/SettingDlg.h"
#include "UnitDeviceList/ChooseDeviceDialog.h"
#include "UnitMainWindow/CustomTitleForm.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"
#include "Utils/ChildProcess.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QGuiApplication>
#include <QToolButton>

#include <cstring>

// --- work model and page buttons ------------------------------------------------------

void CCustomTitleWidget::settleHeight()
{
    // The normal model keeps the height of 54 that changeModel() gave it. In the other models this
    // takes back what onDeviceNameRow(true) did: from 194 to 164 pixels, with the name row hidden.
    if (m_workModel == WORK_MODEL_NORMAL)
        return;
    setFixedHeight(164);
    ui->label_DeviceName->hide();
    QWidget::update();
}

void CCustomTitleWidget::changeModel(EN_WORK_MODEL model)
{
    // Stored before anything else, because settleHeight() at the end reads it to decide whether
    // the height may change.
    m_workModel = model;
    setFixedHeight(164);
    // The page of a former model is not the current page any more: only the page the
    // new model opens is drawn as selected (the quick model opens one without a button).
    if (QAbstractButton* former = ui->buttonGroup->checkedButton()) {
        // An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity
        // is lifted for this one call and restored at once.
        ui->buttonGroup->setExclusive(false);
        former->setChecked(false);
        ui->buttonGroup->setExclusive(true);
    }
    switch (model) {
    case WORK_MODEL_NORMAL:
        ui->frame_tool->hide();
        ui->btn_quickMode->hide();
        ui->btn_ExpertMode->hide();
        ui->btnFullParam->hide();
        // Replaces the 164 set above; the settleHeight() call after the switch returns early for
        // this model, so 54 stands.
        setFixedHeight(54);
        break;
    case WORK_MODEL_QUICK:
        ui->btn_ExpertMode->show();
        ui->frame_tool->show();
        ui->btn_quickMode->hide();
        // These buttons stay hidden until a later model shows them again, which is why the expert
        // and multi-device cases show theirs one by one.
        ui->btnScanSetting->hide();
        ui->btnCodeReadingSetting->hide();
        ui->btnOutputSetting->hide();
        ui->btnFullParam->hide();
        break;
    case WORK_MODEL_EXPERT: {
        ui->btn_quickMode->hide();
        ui->btn_ExpertMode->hide();
        ui->frame_tool->show();
        for (QToolButton* b : {ui->btnScanSetting, ui->btnCodeReadingSetting, ui->btnTriggerSetting,
                               ui->btnOutputSetting, ui->btnCommunicationSetting, ui->btnCfgManagement})
            b->show();
        const CRvDevicePtr device = currentDevice();
        // Without a connected device the button keeps the visibility it had. The property asked
        // for is the one MainWindow writes when a page is opened.
        if (device && device->isConnected())
            ui->btnTuneModel->setVisible(device->isPropertyImplemented("DeviceRunningMode"));
        ui->btnFullParam->show();
        // setChecked() draws the button as selected but emits no clicked signal, so it opens no
        // page. For the expert model MainWindow::changeModel() opens the scan page itself.
        ui->btnScanSetting->setChecked(true);
        break;
    }
    case WORK_MODEL_MULTI_DEVICE:
        ui->btn_quickMode->hide();
        ui->btn_ExpertMode->hide();
        ui->frame_tool->show();
        ui->btnScanSetting->show();
        ui->btnCodeReadingSetting->show();
        ui->btnOutputSetting->show();
        ui->btnScanSetting->setChecked(true);
        ui->btnFullParam->show();
        break;
    default:
        // An unknown value is logged and the buttons keep their visibility; the height is the 164
        // set before the switch.
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CCustomTitleWidget::changeModel", "[ERROR]Unknown mode!");
        break;
    }
    // Hides a name row left open by a page of the former model.
    settleHeight();
}

void CCustomTitleWidget::on_btn_quickMode_clicked()
{
    // MainWindow handles this signal during the emit, so changeModel() has already set the buttons
    // when the next two lines run.
    emit sigChangeModel(WORK_MODEL_QUICK);
    ui->btn_quickMode->hide();
    ui->btn_ExpertMode->show();
}

void CCustomTitleWidget::on_btn_ExpertMode_clicked()
{
    // The order matters: the emit runs changeModel(WORK_MODEL_EXPERT), which hides both mode
    // buttons, and the next line then shows the quick one again. Emitting last would leave the
    // user without a button back to the quick model. Expert mode entered in another way shows
    // neither button.
    emit sigChangeModel(WORK_MODEL_EXPERT);
    ui->btn_quickMode->show();
    ui->btn_ExpertMode->hide();
}

void CCustomTitleWidget::on_btnScanSetting_clicked()
{
    // The page opens during the emit; afterwards the strip returns to 164 pixels in case the page
    // before it had shown the name row.
    emit signalPushbuttonClicked(BUTTON_SCAN_SETTING);
    settleHeight();
}

void CCustomTitleWidget::on_btnCodeReadingSetting_clicked()
{
    emit signalPushbuttonClicked(BUTTON_CODE_READING_SETTING);
    settleHeight();
}

void CCustomTitleWidget::on_btnCommunicationSetting_clicked()
{
    emit signalPushbuttonClicked(BUTTON_COMMUNICATION_SETTING);
    // Communication, trigger and output are the pages for which MainWindow hides the video, and
    // they are the ones that show the device name in the title strip.
    onDeviceNameRow(true);
}

void CCustomTitleWidget::on_btnTriggerSetting_clicked()
{
    emit signalPushbuttonClicked(BUTTON_TRIGGER_SETTING);
    onDeviceNameRow(true);
}

void CCustomTitleWidget::on_btnOutputSetting_clicked()
{
    emit signalPushbuttonClicked(BUTTON_OUTPUT_SETTING);
    onDeviceNameRow(true);
}

void CCustomTitleWidget::on_btnCfgManagement_clicked()
{
    emit signalPushbuttonClicked(BUTTON_CFG_MANAGEMENT);
    settleHeight();
}

void CCustomTitleWidget::on_btnFullParam_clicked()
{
    emit signalPushbuttonClicked(BUTTON_FULL_PARAM);
    settleHeight();
}

void CCustomTitleWidget::on_btnExitConfig_clicked()
{
    // Exit Setting is an action, not a page: it never stays drawn as selected.
    ui->btnExitConfig->setChecked(false);
    // A false answer cancels the exit: the model, the page and the device stay as they are.
    if (!checkSaveConfig())
        return;
    // The model changes first, then the exit click reaches MainWindow, which selects running mode
    // 0 for that button type.
    emit sigChangeModel(WORK_MODEL_NORMAL);
    emit signalPushbuttonClicked(BUTTON_EXIT_CONFIG);
}

void CCustomTitleWidget::on_btnTuneModel_clicked()
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return;
    QString symbol;
    // FreeRun leads to a warning, not a refusal: the page opens once the box is closed. If the
    // parameter cannot be read, the warning is skipped. The translated name is escaped because it
    // becomes part of rich text.
    if (device->getParamEnumValue(QStringLiteral("TriggerType"), symbol) && symbol == QLatin1String("FreeRun")) {
        const QString text = tr("Current TriggerType is ") +
                             device->translateChildName(QStringLiteral("TriggerType"), QStringLiteral("FreeRun"))
                                 .toHtmlEscaped();
        showMessageBox(boxed(text), this, tavrin::MsgOk, tavrin::MsgWarning);
    }
    emit signalPushbuttonClicked(BUTTON_TUNE_MODEL);
}

void CCustomTitleWidget::on_btnAutoTune_clicked()
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return;
    // Without a connected device the click does nothing; a connected one that lacks the function
    // gets the message below.
    if (device->autoTuneAvailable()) {
        emit signalPushbuttonClicked(BUTTON_AUTO_TUNE);
        return;
    }
    showMessageBox(boxed(tr("DeviceVersion isn't support AutoTune !")), this, tavrin::MsgOk, tavrin::MsgCritical);
}

void CCustomTitleWidget::onDeviceNameRow(bool show)
{
    if (m_workModel == WORK_MODEL_NORMAL)
        return;
    // The row adds 30 pixels, 164 to 194. It is shown even when no connected device can supply a
    // name; the label is then empty, so a former device's name does not stay on display.
    if (show) {
        const CRvDevicePtr device = currentDevice();
        QString name;
        if (device && device->isConnected())
            device->generateDeviceNameByUserID(name);
        ui->label_DeviceName->setText(name);
        setFixedHeight(194);
    } else {
        setFixedHeight(164);
    }
    ui->label_DeviceName->setVisible(show);
    QWidget::update();
}
