/*
 * Runs one camera command at a time and shows its progress, its outcome and, where the camera
 * allows it, a choice of configuration to store into. startCommand resets the state, sends the
 * command and starts a thread that polls for completion. That thread touches no widget: it emits
 * signals, and their slots change the screen on the dialog's thread. m_stop ends the thread,
 * m_aborted drops progress and finish screens that arrive late, and m_join with m_saveOffered
 * decides whether OK stores anything. stopPolling has to join the thread before the device or
 * command changes or the dialog goes away.
 */
#include "UnitClientSetting/TrainingStartPrompt.h"

#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/FormHelpers.h"

#include "Pellor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <chrono>

namespace {
QString trTrainingStartPrompt(const char* text) { return QCoreApplication::translate("CTrainingStartPrompt", text); }

// A relative path, so it depends on the working directory; if the image cannot be loaded the
// pixmap is null and the label stays blank.
const char* const kLogo = "Skins/Default/LumoIco/img_exiting.png";
// Codes per frame of bar codes and 2-D codes: the reader's own choice, which a tuning
// sets for its search only.
const char* const kCodeCounts[] = {"BarCodeDeCodeNum", "DecodeNum"};
} // namespace

// Plain pointers to widgets that Qt deletes with the dialog. btnOk serves as both "OK" and "Save",
// while btnCancel stops a running command and btnCancelSave declines the save.
struct CTrainingStartPrompt::Form {
    QFrame* frame_train;
    CCommonTitleBar* widgetTitleBar;
    QFrame* line1;
    QFrame* line2;
    QLabel* lbAboutLogo;
    QLabel* lbPromptInfo;
    QLabel* lbPromptInfo_result;
    QLabel* lbSavetInfoName;
    QComboBox* configName;
    QLabel* lbSaveJoinInfo;
    QLabel* lbMainSwitchEnable;
    QCheckBox* ckmainSwitchEnable;
    QPushButton* btnCancelSave;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    template <typename T>
    static T* make(QWidget* parent, const char* name) { return tavrin::makeNamed<T>(parent, name); }

    static QLabel* messageLabel(QWidget* parent, const char* name)
    {
        QLabel* l = make<QLabel>(parent, name);
        l->setFixedHeight(19);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    }

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("CTrainingStartPrompt"));
        d->resize(502, 362);
        d->setMinimumSize(452, 362);
        d->setMaximumSize(502, 362);
        auto* outer = new QVBoxLayout(d);
        outer->setContentsMargins(0, 0, 0, 0);
        frame_train = make<QFrame>(d, "frame_train");
        frame_train->setFrameShape(QFrame::StyledPanel);
        frame_train->setFrameShadow(QFrame::Raised);
        outer->addWidget(frame_train);

        auto* v = new QVBoxLayout(frame_train);
        v->setContentsMargins(0, 0, 0, 10);
        v->setSpacing(6);
        widgetTitleBar = new CCommonTitleBar(frame_train);
        widgetTitleBar->setObjectName(QStringLiteral("widgetTitleBar"));
        // 452 wide at the narrowest; spans the dialog when it is wider.
        widgetTitleBar->setMinimumWidth(452);
        widgetTitleBar->setFixedHeight(36);
        v->addWidget(widgetTitleBar);
        line1 = tavrin::makeHLine(frame_train, "line1");
        line1->setMinimumWidth(452);
        v->addWidget(line1);

        auto* logoRow = new QHBoxLayout();
        logoRow->addStretch(1);
        lbAboutLogo = make<QLabel>(frame_train, "lbAboutLogo");
        logoRow->addWidget(lbAboutLogo);
        logoRow->addStretch(1);
        v->addStretch(1);
        v->addLayout(logoRow);

        auto* body = new QVBoxLayout();
        body->setContentsMargins(40, 4, 40, 0);
        body->setSpacing(8);
        lbPromptInfo = messageLabel(frame_train, "lbPromptInfo");
        lbPromptInfo_result = messageLabel(frame_train, "lbPromptInfo_result");
        body->addWidget(lbPromptInfo);
        body->addWidget(lbPromptInfo_result);

        auto* joinRow = new QHBoxLayout();
        lbSavetInfoName = make<QLabel>(frame_train, "lbSavetInfoName");
        lbSavetInfoName->setMinimumWidth(120);
        lbSavetInfoName->setFixedHeight(19);
        configName = make<QComboBox>(frame_train, "configName");
        configName->setMinimumWidth(80);
        lbSaveJoinInfo = make<QLabel>(frame_train, "lbSaveJoinInfo");
        lbSaveJoinInfo->setMinimumWidth(60);
        joinRow->addWidget(lbSavetInfoName);
        joinRow->addWidget(configName);
        joinRow->addSpacing(10);
        joinRow->addWidget(lbSaveJoinInfo);
        joinRow->addStretch(1);
        body->addLayout(joinRow);

        auto* switchRow = new QHBoxLayout();
        lbMainSwitchEnable = make<QLabel>(frame_train, "lbMainSwitchEnable");
        lbMainSwitchEnable->setMinimumWidth(120);
        ckmainSwitchEnable = make<QCheckBox>(frame_train, "ckmainSwitchEnable");
        ckmainSwitchEnable->setFixedWidth(70);
        switchRow->addWidget(lbMainSwitchEnable);
        switchRow->addWidget(ckmainSwitchEnable);
        switchRow->addStretch(1);
        body->addLayout(switchRow);
        v->addLayout(body);
        v->addStretch(1);

        line2 = tavrin::makeHLine(frame_train, "line2");
        line2->setMinimumWidth(452);
        v->addWidget(line2);

        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(10);
        buttons->addStretch(1);
        btnCancelSave = make<QPushButton>(frame_train, "btnCancelSave");
        btnOk = make<QPushButton>(frame_train, "btnOk");
        btnCancel = make<QPushButton>(frame_train, "btnCancel");
        // With auto-default off, Enter does not press a focused button, nor does focus turn one of
        // them into the dialog's default.
        for (QPushButton* b : {btnCancelSave, btnOk, btnCancel}) {
            b->setFixedSize(80, 32);
            b->setAutoDefault(false);
        }
        btnOk->setProperty("highlight", true);
        buttons->addWidget(btnCancelSave);
        buttons->addSpacing(14);
        buttons->addWidget(btnOk);
        buttons->addWidget(btnCancel);
        buttons->addSpacing(14);
        v->addLayout(buttons);
        retranslateUi(d);
    }

    void retranslateUi(QDialog* d)
    {
        widgetTitleBar->setTitle(trTrainingStartPrompt("Training Prompt"));
        d->setWindowTitle(trTrainingStartPrompt("Training")); // after the bar, which titles its window
        lbPromptInfo->setText(trTrainingStartPrompt("Prompt"));
        lbPromptInfo_result->setText(trTrainingStartPrompt("Prompt"));
        lbSavetInfoName->setText(trTrainingStartPrompt("Multiconfig Select"));
        lbSaveJoinInfo->setText(trTrainingStartPrompt("JoinInfo"));
        lbMainSwitchEnable->setText(trTrainingStartPrompt("MainSwitchEnable"));
        btnCancelSave->setText(trTrainingStartPrompt("Cancel"));
        btnOk->setText(trTrainingStartPrompt("OK"));
        btnCancel->setText(trTrainingStartPrompt("Cancel"));
    }
};

CTrainingStartPrompt::CTrainingStartPrompt(QWidget* parent, bool windowModal)
    : CCommonDlg(parent, false, windowModal), ui(new Form)
{
    ui->setupUi(this);
    ui->lbAboutLogo->setPixmap(QPixmap(QLatin1String(kLogo)));
    ui->widgetTitleBar->setMinButtonVisible(false);
    ui->widgetTitleBar->setMaxButtonVisible(false);
    ui->widgetTitleBar->setCloseButtonVisible(false);
    ui->widgetTitleBar->setMaximizeEnabled(false);
    ui->btnOk->hide();
    ui->btnCancel->show();
    ui->ckmainSwitchEnable->setCheckable(true);
    // Clearing the list or selecting nothing reports index -1, which has no entry to write to the
    // camera and is skipped.
    connect(ui->configName, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                if (index >= 0)
                    currentIndexChanged(ui->configName->itemText(index));
            });
    // Connected by hand to pressed, so it acts as the mouse button goes down; no on_btnCancelSave
    // slot exists for the name matching to find.
    connect(ui->btnCancelSave, &QPushButton::pressed, this, &CTrainingStartPrompt::cancelSave);
    // Signal and slot belong to the same object, but the connection type is settled at each emit:
    // from the poll thread the call is queued to the dialog's thread, from the dialog's own thread
    // it runs at once.
    connect(this, &CTrainingStartPrompt::msgShowDoingInfo, this, &CTrainingStartPrompt::showDoingInfo);
    connect(this, &CTrainingStartPrompt::msgExceptionInfo, this, &CTrainingStartPrompt::showExceptionInfo);
    connect(this, &CTrainingStartPrompt::msgShowFinishInfo, this, &CTrainingStartPrompt::showFinishInfo);
    QMetaObject::connectSlotsByName(this);
}

CTrainingStartPrompt::~CTrainingStartPrompt()
{
    // The poll thread reads this object: it ends before the members go.
    stopPolling();
    delete ui;
}

void CTrainingStartPrompt::retranslateUi()
{
    ui->retranslateUi(this);
}

// The completion flag is read after stepsPerRead sleeps of stepMs: 100 and 20 give a read about
// every 2 seconds. Short steps keep stopPolling quick, as the stop flag is checked between them.
// Negative values count as 0, and 0 steps means reading without a pause.
void CTrainingStartPrompt::setPollTiming(int stepMs, int stepsPerRead)
{
    m_stepMs = qMax(0, stepMs);
    m_stepsPerRead = qMax(0, stepsPerRead);
}

// Puts the command's name before the text, so the texts passed in bring their own leading space.
// Without a device the untranslated command stands in.
QString CTrainingStartPrompt::commandText(const QString& text) const
{
    return (m_device ? m_device->translateName(m_command) : m_command) + text;
}

// Each failure ends on the error screen with no thread started; m_saveOffered is false by then, so
// OK on that screen just closes the dialog.
void CTrainingStartPrompt::startCommand(CRvDevicePtr device, QString command)
{
    // A poll left running (the dialog was closed with Escape) reads the device and the
    // command: it ends before they change.
    stopPolling();
    m_device = std::move(device);
    m_command = std::move(command);
    m_join = false;
    m_saveOffered = false;
    m_aborted = false;
    // A save screen left from an earlier command never shows with a new message.
    setJoinControlsVisible(false);
    ui->lbPromptInfo_result->hide();
    if (!connected()) {
        emit msgExceptionInfo(trTrainingStartPrompt(" camera connect fail"));
        return;
    }
    // With version code 1 these commands are finished without an offer to save, while "AutoTune"
    // on the same reader may still get one.
    static const QStringList kFocusCommands{QStringLiteral("AutoFocus"), QStringLiteral("FocusDepthClick"),
                                            QStringLiteral("FocusCaliBrat")};
    // Save is offered only where the reader keeps configurations: a reader without a
    // configuration store would refuse it.
    m_join = m_device->switchCfgEnableRegAvailable() && m_device->isMultiConfigLoaded() &&
             (m_device->getDeviceVersionCode() != 1 || !kFocusCommands.contains(m_command));
    if (m_join) {
        QStringList names;
        if (!m_device->getParamEnumList("SwitchCfgIndex", names))
            names.clear();
        // The reader stores a configuration that does not exist yet as the next new
        // one: only its configurations and that one are offered.
        const auto model = m_device->getMultiCfgManager();
        // With 3 stored configurations storable is 4, so a list of 8 names loses its last four.
        // The qMax keeps one entry even if the count is negative. While the model is not loaded
        // the list stays whole.
        if (model && model->isDataLoaded()) {
            const int storable = model->getMultiConfigTotalNum() + 1;
            while (names.size() > qMax(1, storable))
                names.removeLast();
        }
        // Clearing and filling move the current index, and unblocked that would run
        // currentIndexChanged and write SwitchCfgIndex to the camera.
        const QSignalBlocker block(ui->configName);
        ui->configName->clear();
        ui->configName->addItems(names);
    }
    // Has to come before the command is sent, since the tuning may change the counts as soon as it
    // starts.
    keepCodeCounts();
    if (!m_device->setParamCmdValue(m_command.toLocal8Bit().constData())) {
        emit msgExceptionInfo(trTrainingStartPrompt(" start command execution fails!"));
        return;
    }
    emit msgShowDoingInfo();
    // Both flags are reset before the thread exists, because it reads m_stop at once. Assigning to
    // a std::thread that is still joinable ends the program; the stopPolling call at the top rules
    // that out.
    m_stop = false;
    m_pollDone = false;
    m_pollThread = std::thread(&CTrainingStartPrompt::PollCommand, this);
}

// Thread body. It ends silently when asked to stop, as the caller shows its own screen; otherwise
// it reports completion, or failure on a lost connection or a single failed read.
void CTrainingStartPrompt::PollCommand()
{
    // The destructor sets the flag on whichever way the function is left, including the early
    // return.
    struct DoneMark {
        std::atomic<bool>& done;
        ~DoneMark() { done = true; }
    } mark{m_pollDone};
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] begin read train thread");
    // Starts non-zero because 0 is the value that means completed.
    uint32_t value = 0xFFFFFFFFu;
    int cycle = 0;
    bool completed = false;
    for (;;) {
        if (m_stop)
            return;
        if (!connected())
            break;
        // The sleeps come before the first read too, so a command that has just started gets one
        // full interval before its flag is read.
        if (cycle < m_stepsPerRead) {
            ++cycle;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_stepMs.load()));
            continue;
        }
        cycle = 0;
        if (getCompleteFlag(value) != 0)
            break;
        if (value == 0) {
            completed = true;
            break;
        }
        LOG_AT(3, "wait train flag : %d", int(value));
        emit msgShowDoingInfo();
    }
    // Sent on success and failure alike, but not after a stop, and ahead of the message that
    // changes the screen.
    emit sigCompleteTraining(m_command);
    if (completed)
        emit msgShowFinishInfo(trTrainingStartPrompt(" command completes execution!"));
    else
        emit msgExceptionInfo(trTrainingStartPrompt(" wait command execution fails!"));
}

// 0 means the read worked and value can be used; without a device the result is -1. It says
// nothing about completion, which is in value.
int CTrainingStartPrompt::getCompleteFlag(uint32_t& value)
{
    const int result = m_device ? m_device->readCommondComplete(m_command, value) : -1;
    if (result != 0)
        LOG_ERROR("TrainingStart get commandCompleteFlag fail\n");
    return result;
}

// Can be called at any time from the dialog's thread, also with no thread running. It blocks until
// the current sleep or device read is over; the poll's signals are queued, so the thread does not
// wait for the caller in turn. Calling it from the poll thread would make that thread join itself.
void CTrainingStartPrompt::stopPolling()
{
    m_stop = true;
    if (m_pollThread.joinable())
        m_pollThread.join();
}

// A running or finished screen the poll posted before a cancel or an error
// arrives after their screen: it is dropped.
void CTrainingStartPrompt::showDoingInfo()
{
    if (m_aborted)
        return;
    ui->lbPromptInfo->setText(commandText(trTrainingStartPrompt("  command is executing!")));
    ui->btnOk->hide();
    ui->btnCancel->show();
}

// The text is set again because showFinishInfo turns the same button into "Save".
void CTrainingStartPrompt::showOkOnly()
{
    ui->btnOk->setText(trTrainingStartPrompt("OK"));
    ui->btnOk->show();
    ui->btnCancel->hide();
}

// Clears first, so values kept for an earlier tuning cannot be written back after another command.
// A count the camera lacks or fails to read is left out and so not restored later.
void CTrainingStartPrompt::keepCodeCounts()
{
    m_codeCounts.clear();
    if (m_command != QLatin1String("AutoTune"))
        return;
    for (const char* name : kCodeCounts) {
        int64_t value = 0;
        if (m_device->isPropertyImplemented(name) && m_device->getParamIntValue(QLatin1String(name), value))
            m_codeCounts.emplace_back(QLatin1String(name), value);
    }
}

// At the end of the tuning, finished, failed or cancelled: before its outcome is shown
// and before anything can be stored.
void CTrainingStartPrompt::giveBackCodeCounts()
{
    // Taking the list away makes this a one-time action: if a failed save brings up the error
    // screen after the finish screen, the second call finds nothing to write.
    const auto counts = std::move(m_codeCounts);
    m_codeCounts.clear();
    if (!connected())
        return;
    for (const auto& count : counts) {
        int64_t now = 0;
        // If 5 was kept and the tuning left 1, 5 is written back; if the camera still reports 5,
        // or cannot be read, no write is made.
        if (!m_device->getParamIntValue(count.first, now) || now == count.second)
            continue;
        const QByteArray name = count.first.toLatin1();
        if (m_device->setParamIntValue(name.constData(), count.second))
            LOG_INFO("%s %s set %s to %lld: given back %lld", m_device->getCameraKey().toLocal8Bit().constData(),
                     m_command.toLocal8Bit().constData(), name.constData(), static_cast<long long>(now),
                     static_cast<long long>(count.second));
        else
            LOG_ERROR("%s: %s could not be given back its value %lld", m_device->getCameraKey().toLocal8Bit().constData(),
                      name.constData(), static_cast<long long>(count.second));
    }
}

// Shared end for failures and cancels. It does not test m_aborted, so it can show a cancel's own
// outcome, and it sets the flag so that a finish message still in the queue is dropped.
void CTrainingStartPrompt::showExceptionInfo(QString text)
{
    giveBackCodeCounts();
    ui->lbPromptInfo->setText(commandText(text));
    m_aborted = true;
    // Nothing is stored after an error: the configuration choice goes with the save screen.
    setJoinControlsVisible(false);
    showOkOnly();
}

// Goes through the reasons not to save one by one, each ending with a plain OK. m_saveOffered
// turns true when they are all passed, and on_btnOk_clicked relies on it.
void CTrainingStartPrompt::showFinishInfo(QString text)
{
    if (m_aborted)
        return;
    giveBackCodeCounts();
    ui->lbPromptInfo->setText(commandText(text));
    m_saveOffered = false;
    if (!m_device || !m_device->switchCfgEnableRegAvailable()) {
        showOkOnly();
        return;
    }
    // Starts as 1, a failure, because getResult leaves it alone when the register cannot be read;
    // no save is offered then and no result text is shown.
    uint32_t result = 1;
    const QString resultText = getResult(result);
    if (result != 0 || !m_join) {
        if (!resultText.isEmpty()) {
            ui->lbPromptInfo_result->setText(resultText);
            ui->lbPromptInfo_result->show();
        }
        showOkOnly();
        return;
    }
    QString current;
    if (!m_device->getParamEnumValue(QStringLiteral("SwitchCfgIndex"), current)) {
        // Nothing runs any more: the finished screen offers only "OK".
        showOkOnly();
        return;
    }
    m_saveOffered = true;
    {
        // The camera's own entry, by symbol (entry values need not run 0..n-1);
        // selecting it in the list writes nothing.
        const QSignalBlocker block(ui->configName);
        // A name that is not in the list gives -1 and so no selection. The blocker ends with this
        // scope, which lets the fallback selection after it reach currentIndexChanged and be
        // written.
        ui->configName->setCurrentIndex(ui->configName->findText(current, Qt::MatchExactly));
    }
    // An entry the reader cannot store into (no such configuration and not the next
    // new one) gives way to the last one offered, written as a choice is.
    if (ui->configName->currentIndex() < 0 && ui->configName->count() > 0)
        ui->configName->setCurrentIndex(ui->configName->count() - 1);
    // Called directly because the blocked selection did not run currentIndexChanged, which would
    // otherwise refresh the label.
    updateJoinInfo();
    loadMainSwitch();
    setJoinControlsVisible(true);
    ui->btnOk->setText(trTrainingStartPrompt("Save"));
    ui->btnOk->show();
    ui->btnCancel->hide();
}

// On a failed read value keeps what the caller put in and the text is empty. Otherwise value is
// the raw register: 0 is success, 1, 2 and 4 have their own texts, and the rest, 3 for example,
// get the general one.
QString CTrainingStartPrompt::getResult(uint32_t& value)
{
    uint32_t read = 0;
    if (!m_device || m_device->readReg(kTrainResultRegister, read) != 0) {
        LOG_WARN("Not support Train status reg");
        return QString();
    }
    value = read;
    switch (value) {
    case 0: return trTrainingStartPrompt("Train Success!");
    case 1: return trTrainingStartPrompt("Train Fail, Light is not Reasonable");
    case 2: return trTrainingStartPrompt("Train Fail, Please set ROI Area");
    case 4: return trTrainingStartPrompt("Train Fail, Please use complex mode");
    default: return trTrainingStartPrompt("Train Fail");
    }
}

// A choice is written to the camera at once, not on Save. The label is refreshed after the write,
// so it shows the camera's answer for the new entry.
void CTrainingStartPrompt::currentIndexChanged(const QString& text)
{
    if (!m_device || !m_device->switchCfgEnableRegAvailable())
        return;
    if (!m_device->setParamEnumValue("SwitchCfgIndex", text)) {
        LOG_ERROR("CTrainingStartPrompt set SwitchCfgIndex fail");
        return;
    }
    updateJoinInfo();
}

void CTrainingStartPrompt::updateJoinInfo()
{
    bool join = false;
    if (m_device && m_device->getParamBoolValue(QStringLiteral("SwitchCfgEnable"), join))
        ui->lbSaveJoinInfo->setText(join ? trTrainingStartPrompt("Join") : trTrainingStartPrompt("NoJoin"));
}

// Ticking the box here writes nothing: its state goes to the camera when on_btnOk_clicked stores.
// After a failed read the box keeps its earlier state.
void CTrainingStartPrompt::loadMainSwitch()
{
    bool on = false;
    if (m_device && m_device->getParamBoolValue(QStringLiteral("MainSwitchEnable"), on))
        ui->ckmainSwitchEnable->setChecked(on);
}

void CTrainingStartPrompt::setJoinControlsVisible(bool visible)
{
    // The list type is spelled out because the pointers have different classes and could not be
    // deduced as one. lbPromptInfo_result is not among them: startCommand hides it and
    // showFinishInfo shows it.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lbSavetInfoName, ui->configName, ui->lbSaveJoinInfo,
                                                      ui->btnCancelSave, ui->lbMainSwitchEnable,
                                                      ui->ckmainSwitchEnable})
        w->setVisible(visible);
}

void CTrainingStartPrompt::notifyUpdate()
{
    if (connected())
        emit CLumoEventCenter::instance()->eventUpdataProperty(m_command);
}

void CTrainingStartPrompt::on_btnOk_clicked()
{
    stopPolling();
    notifyUpdate();
    // The store command goes first, and if it fails MainSwitchEnable is not touched and the dialog
    // stays open on the error screen, where the next OK just closes it. A failed MainSwitchEnable
    // is logged and the dialog still closes.
    if (m_join && m_saveOffered && !m_aborted) {
        if (!m_device->setParamCmdValue("SwitchCfgStore")) {
            emit msgExceptionInfo(trTrainingStartPrompt(" training save fail"));
            return;
        }
        if (!m_device->setParamBoolValue("MainSwitchEnable", ui->ckmainSwitchEnable->isChecked()))
            LOG_ERROR("set MainSwitchEnable fail");
    }
    close();
}

void CTrainingStartPrompt::on_btnCancel_clicked()
{
    // Set before the thread is stopped, so a progress or finish message it has already queued is
    // dropped instead of covering the outcome of the cancel.
    m_aborted = true;
    stopPolling();
    notifyUpdate();
    // The Cancel command is sent while the signal's argument is worked out, so the camera has been
    // told to stop before showExceptionInfo gives back the code counts. The dialog stays open with
    // the outcome.
    if (!connected())
        emit msgExceptionInfo(trTrainingStartPrompt(" camera connect fail"));
    else
        emit msgExceptionInfo(m_device->setParamCmdValue("Cancel") ? trTrainingStartPrompt(" training cancel success")
                                                                   : trTrainingStartPrompt(" training cancel fail"));
}

// Closes without sending SwitchCfgStore or writing MainSwitchEnable. No Cancel command is needed,
// as the button is shown just on the finished screen.
void CTrainingStartPrompt::cancelSave()
{
    stopPolling();
    notifyUpdate();
    close();
}

// Centres the dialog by its new size: 502 by 362 in a parent of 1000 by 800 goes to 249, 219.
// Without a parent it stays where it is.
void CTrainingStartPrompt::resizeEvent(QResizeEvent* event)
{
    CCommonDlg::resizeEvent(event);
    if (QWidget* p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
}
