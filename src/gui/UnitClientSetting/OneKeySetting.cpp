/*
 * Builds the dialog that collects auto-tune options and hands the camera over for tuning through
 * sig_TrainingStart. Ticking the advanced box unfolds three tabs and fills them from the camera in
 * LoadData; OK then sends the tab values back through three write methods before the signal goes
 * out. Whether a widget is enabled or hidden is shared state: LoadData sets it according to what
 * the camera answered, and the writers skip what is disabled or hidden. Most edits stay in the
 * widgets until OK, but a click on a tune mode radio button reaches the camera at once.
 */
#include "UnitClientSetting/OneKeySetting.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/FormHelpers.h"

#include "Pellor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {
// Looks texts up under the class name as translation context, so that Form and the dialog's
// methods share one set of entries. If no translation is found, Qt returns the text passed in, so
// each key doubles as the English label.
QString trOneKeySetting(const char* text) { return QCoreApplication::translate("COneKeySetting", text); }
} // namespace

// Holds plain pointers to the widgets. The widgets belong to the dialog or to their tab page
// through Qt parenting, so deleting a Form frees the pointers' storage and leaves the widgets to
// their parents.
struct COneKeySetting::Form {
    CCommonTitleBar* titleBar;
    QLabel* label;
    QCheckBox* checkBoxSetting;
    QTabWidget* tabWidget;
    // Display only: LoadData ticks and locks it, and no write method reads it.
    QCheckBox* checkBoxCodeTraining;
    QPushButton* btnCodeTraingingSetting;
    QCheckBox* checkBoxAutoFocusEnable;
    QCheckBox* checkBoxAutoLightEnable;
    QPushButton* btnLightTrainingSetting;
    QLabel* labTrainingSetting;
    QLabel* labTrainingMode;
    QRadioButton* radioStandard;
    QRadioButton* radioComplex;
    QCheckBox* checkBoxPreProEnable;
    QLabel* labelBarCodeNumb;
    QSpinBox* spinBoxBarCodeNumb;
    QLabel* labelMatrixCodeNumb;
    QSpinBox* spinBoxMatrixCodeNumb;
    QLabel* labelAutoLightStrategy;
    QRadioButton* radioExposureFirst;
    QRadioButton* radioGainFirst;
    QLabel* labelTuneMode;
    QRadioButton* radioStatic;
    QRadioButton* radioDynamic;
    QLabel* LineSpeed;
    QDoubleSpinBox* doubleSpinLineSpeed;
    QLabel* CodeResolution;
    QDoubleSpinBox* doubleSpinCodeResolution;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    template <typename T>
    static T* make(QWidget* parent, const char* name) { return tavrin::makeNamed<T>(parent, name); }

    // Creates every widget before the closing retranslateUi call, which dereferences the labels,
    // buttons and tabs. A widget added here needs its text set there as well.
    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("COneKeySetting"));
        d->resize(430, 380);
        auto* v = new QVBoxLayout(d);
        v->setContentsMargins(0, 0, 0, 12);
        v->setSpacing(8);
        titleBar = new CCommonTitleBar(d);
        titleBar->setObjectName(QStringLiteral("titleBar"));
        v->addWidget(titleBar);
        auto* body = new QVBoxLayout();
        body->setContentsMargins(20, 6, 20, 0);
        body->setSpacing(8);
        label = make<QLabel>(d, "label");
        label->setWordWrap(true);
        body->addWidget(label);
        checkBoxSetting = make<QCheckBox>(d, "checkBoxSetting");
        body->addWidget(checkBoxSetting);
        tabWidget = make<QTabWidget>(d, "tabWidget");
        tabWidget->setMinimumHeight(230);

        // The page starts without a parent; addTab below reparents it into the tab widget, which
        // then owns it and everything on it.
        auto* general = new QWidget();
        auto* g = new QGridLayout(general);
        checkBoxCodeTraining = make<QCheckBox>(general, "checkBoxCodeTraining");
        btnCodeTraingingSetting = make<QPushButton>(general, "btnCodeTraingingSetting");
        checkBoxAutoFocusEnable = make<QCheckBox>(general, "checkBoxAutoFocusEnable");
        checkBoxAutoLightEnable = make<QCheckBox>(general, "checkBoxAutoLightEnable");
        btnLightTrainingSetting = make<QPushButton>(general, "btnLightTrainingSetting");
        labTrainingSetting = make<QLabel>(general, "labTrainingSetting");
        labTrainingMode = make<QLabel>(general, "labTrainingMode");
        radioStandard = make<QRadioButton>(general, "radioStandard");
        radioComplex = make<QRadioButton>(general, "radioComplex");
        g->addWidget(labTrainingSetting, 0, 0, 1, 3);
        g->addWidget(checkBoxCodeTraining, 1, 0);
        g->addWidget(btnCodeTraingingSetting, 1, 2);
        g->addWidget(checkBoxAutoLightEnable, 2, 0);
        g->addWidget(btnLightTrainingSetting, 2, 2);
        g->addWidget(checkBoxAutoFocusEnable, 3, 0);
        g->addWidget(labTrainingMode, 4, 0);
        auto* modes = new QHBoxLayout();
        modes->addWidget(radioStandard);
        modes->addWidget(radioComplex);
        modes->addStretch(1);
        g->addLayout(modes, 4, 1, 1, 2);
        g->setColumnStretch(1, 1);
        g->setRowStretch(5, 1);
        // The order of the three addTab calls fixes the indices 0, 1 and 2, on which retranslateUi
        // and the two "Setting" button handlers rely. The titles stay empty until retranslateUi
        // fills them.
        tabWidget->addTab(general, QString());

        auto* code = new QWidget();
        auto* c = new QGridLayout(code);
        checkBoxPreProEnable = make<QCheckBox>(code, "checkBoxPreProEnable");
        labelBarCodeNumb = make<QLabel>(code, "labelBarCodeNumb");
        spinBoxBarCodeNumb = make<QSpinBox>(code, "spinBoxBarCodeNumb");
        labelMatrixCodeNumb = make<QLabel>(code, "labelMatrixCodeNumb");
        spinBoxMatrixCodeNumb = make<QSpinBox>(code, "spinBoxMatrixCodeNumb");
        c->addWidget(checkBoxPreProEnable, 0, 0, 1, 2);
        c->addWidget(labelBarCodeNumb, 1, 0);
        c->addWidget(spinBoxBarCodeNumb, 1, 1);
        c->addWidget(labelMatrixCodeNumb, 2, 0);
        c->addWidget(spinBoxMatrixCodeNumb, 2, 1);
        c->setRowStretch(3, 1);
        tabWidget->addTab(code, QString());

        auto* light = new QWidget();
        auto* l = new QGridLayout(light);
        labelAutoLightStrategy = make<QLabel>(light, "labelAutoLightStrategy");
        radioExposureFirst = make<QRadioButton>(light, "radioExposureFirst");
        radioGainFirst = make<QRadioButton>(light, "radioGainFirst");
        labelTuneMode = make<QLabel>(light, "labelTuneMode");
        radioStatic = make<QRadioButton>(light, "radioStatic");
        radioDynamic = make<QRadioButton>(light, "radioDynamic");
        LineSpeed = make<QLabel>(light, "LineSpeed");
        doubleSpinLineSpeed = make<QDoubleSpinBox>(light, "doubleSpinLineSpeed");
        CodeResolution = make<QLabel>(light, "CodeResolution");
        doubleSpinCodeResolution = make<QDoubleSpinBox>(light, "doubleSpinCodeResolution");
        l->addWidget(labelAutoLightStrategy, 0, 0);
        l->addWidget(radioExposureFirst, 0, 1);
        l->addWidget(radioGainFirst, 0, 2);
        l->addWidget(labelTuneMode, 1, 0);
        l->addWidget(radioStatic, 1, 1);
        l->addWidget(radioDynamic, 1, 2);
        l->addWidget(LineSpeed, 2, 0);
        l->addWidget(doubleSpinLineSpeed, 2, 1, 1, 2);
        l->addWidget(CodeResolution, 3, 0);
        l->addWidget(doubleSpinCodeResolution, 3, 1, 1, 2);
        l->setRowStretch(4, 1);
        tabWidget->addTab(light, QString());
        body->addWidget(tabWidget);
        v->addLayout(body);
        v->addStretch(1);

        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 0, 14, 0);
        buttons->addStretch(1);
        btnOK = make<QPushButton>(d, "btnOK");
        btnCancel = make<QPushButton>(d, "btnCancel");
        btnOK->setProperty("highlight", true);
        btnCancel->setProperty("highlight", false);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return would then
        // click one of them. Switching this off keeps the key from starting a tune or jumping to
        // another tab.
        for (QPushButton* b : {btnOK, btnCancel, btnCodeTraingingSetting, btnLightTrainingSetting})
            b->setAutoDefault(false);
        buttons->addWidget(btnOK);
        buttons->addWidget(btnCancel);
        v->addLayout(buttons);
        retranslateUi();
    }

    // Sets texts only and leaves values, ranges and enabled states alone, so it can be repeated
    // after a language change without losing what the user has entered.
    void retranslateUi()
    {
        titleBar->setTitle(trOneKeySetting("Auto Tune"));
        label->setText(trOneKeySetting("Do you want to perform OneKeySetting Operation ?"));
        checkBoxSetting->setText(trOneKeySetting("Advanced"));
        tabWidget->setTabText(0, trOneKeySetting("General"));
        tabWidget->setTabText(1, trOneKeySetting("CodeTraining"));
        tabWidget->setTabText(2, trOneKeySetting("LightTraining"));
        checkBoxCodeTraining->setText(trOneKeySetting("CodeTrainEnable"));
        btnCodeTraingingSetting->setText(trOneKeySetting("Setting"));
        checkBoxAutoFocusEnable->setText(trOneKeySetting("AutoFocusEnable"));
        checkBoxAutoLightEnable->setText(trOneKeySetting("AutoLightEnable"));
        btnLightTrainingSetting->setText(trOneKeySetting("Setting"));
        labTrainingSetting->setText(trOneKeySetting("TrainingSetting"));
        labTrainingMode->setText(trOneKeySetting("TrainingMode"));
        radioStandard->setText(trOneKeySetting("Standard"));
        radioComplex->setText(trOneKeySetting("Complex"));
        checkBoxPreProEnable->setText(trOneKeySetting("AutoImgPreProcEnable"));
        labelBarCodeNumb->setText(trOneKeySetting("BarCodeNumb"));
        labelMatrixCodeNumb->setText(trOneKeySetting("MatrixCodeNumb"));
        labelAutoLightStrategy->setText(trOneKeySetting("AutoLightStrategy"));
        radioExposureFirst->setText(trOneKeySetting("ExposureFirst"));
        radioGainFirst->setText(trOneKeySetting("GainFirst"));
        labelTuneMode->setText(trOneKeySetting("TuneMode"));
        radioStatic->setText(trOneKeySetting("Static"));
        radioDynamic->setText(trOneKeySetting("Dynamic"));
        LineSpeed->setText(trOneKeySetting("LineSpeed"));
        CodeResolution->setText(trOneKeySetting("CodeResolution"));
        btnOK->setText(trOneKeySetting("OK"));
        btnCancel->setText(trOneKeySetting("Cancel"));
    }
};

// The parent argument is ignored and the base class receives nullptr, so the widget passed in does
// not become this dialog's Qt owner.
COneKeySetting::COneKeySetting(QWidget*) : CCommonDlg(nullptr), ui(new Form)
{
    ui->setupUi(this);
    // Both heights must be taken before the tabs are hidden, because a layout leaves hidden
    // widgets out of its size hint. With a full hint of 400 and a tab hint of 240, the folded
    // dialog is 160 high and the unfolded one 400.
    m_fullHeight = sizeHint().height();
    m_tabsHeight = ui->tabWidget->sizeHint().height();
    ui->tabWidget->hide();
    setFixedHeight(m_fullHeight - m_tabsHeight);
    ui->tabWidget->setAttribute(Qt::WA_StyledBackground);
    ui->tabWidget->setCurrentIndex(0);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The four spin boxes send their events through eventFilter, which gives the Return key a
    // meaning of its own there.
    for (QObject* spin : {static_cast<QObject*>(ui->spinBoxBarCodeNumb), static_cast<QObject*>(ui->spinBoxMatrixCodeNumb),
                          static_cast<QObject*>(ui->doubleSpinLineSpeed),
                          static_cast<QObject*>(ui->doubleSpinCodeResolution)})
        spin->installEventFilter(this);
    ui->doubleSpinLineSpeed->setSingleStep(1);
    ui->doubleSpinLineSpeed->setSuffix(QStringLiteral("mm/s"));
    ui->doubleSpinCodeResolution->setSingleStep(0.01);
    ui->doubleSpinCodeResolution->setSuffix(QStringLiteral("mm"));
    // The handlers hang on clicked, which setChecked does not emit. LoadData can therefore set
    // boxes and radio buttons without triggering camera writes or running these handlers again.
    connect(ui->checkBoxSetting, &QCheckBox::clicked, this, &COneKeySetting::settingEnableClicked);
    connect(ui->checkBoxAutoLightEnable, &QCheckBox::clicked, this, &COneKeySetting::autoLightEnableClicked);
    connect(ui->btnOK, &QPushButton::clicked, this, &COneKeySetting::onOK);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->radioStatic, &QRadioButton::clicked, this, &COneKeySetting::radioStaticClicked);
    connect(ui->radioDynamic, &QRadioButton::clicked, this, &COneKeySetting::radioDynamicClicked);
    connect(ui->btnCodeTraingingSetting, &QPushButton::clicked, this, &COneKeySetting::btnCodeTrainSettingClicked);
    connect(ui->btnLightTrainingSetting, &QPushButton::clicked, this, &COneKeySetting::btnLightTrainSettingClicked);
    // Radio buttons with the same parent exclude one another by default, and the light page holds
    // two independent pairs. Without separate groups, choosing a tune mode would clear the chosen
    // light strategy.
    m_tuneGroup = new QButtonGroup(this);
    m_tuneGroup->addButton(ui->radioStatic, 0);
    m_tuneGroup->addButton(ui->radioDynamic, 1);
    m_strategyGroup = new QButtonGroup(this);
    m_strategyGroup->addButton(ui->radioExposureFirst);
    m_strategyGroup->addButton(ui->radioGainFirst);
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->addButton(ui->radioStandard);
    m_modeGroup->addButton(ui->radioComplex);
    ui->titleBar->setMinButtonVisible(false);
    ui->titleBar->setMaxButtonVisible(false);
    ui->titleBar->setCloseButtonVisible(true);
    ui->titleBar->setMaximizeEnabled(false);
}

// Frees only the Form struct; the widgets are deleted afterwards by the QWidget base destructor as
// children of the dialog.
COneKeySetting::~COneKeySetting() { delete ui; }

void COneKeySetting::retranslateUi() { ui->retranslateUi(); }

// Shows the error and returns false, so that a write method can report and abort in a single
// return statement.
bool COneKeySetting::fail(const QString& text)
{
    showMessageBox(text, this, tavrin::MsgOk, tavrin::MsgCritical);
    return false;
}

// Folds or unfolds the tabs and records the choice in m_advanced, which onOK consults to decide
// whether anything is written. Folding sends nothing to the camera, and unfolding again reloads
// the widgets, so edits made before folding are replaced by the camera's values.
void COneKeySetting::settingEnableClicked(bool checked)
{
    if (!connected()) {
        showMessageBox(trOneKeySetting("Please connect camera!"), this, tavrin::MsgOk, tavrin::MsgWarning);
        // The click has already flipped the box by the time this runs, so it is put back to the
        // last accepted state.
        ui->checkBoxSetting->setChecked(m_advanced);
        return;
    }
    m_advanced = checked;
    ui->checkBoxSetting->setChecked(checked);
    if (checked) {
        ui->tabWidget->show();
        setFixedHeight(m_fullHeight);
        ui->tabWidget->setCurrentIndex(0);
        LoadData();
    } else {
        ui->tabWidget->hide();
        setFixedHeight(m_fullHeight - m_tabsHeight);
    }
}

// Reads one camera value with its limits into the cache and the spin box; getValue reports success
// as 0. On failure the box is disabled. On success the enabled state is left untouched, unlike in
// the integer overload, because here the caller decides by tune mode whether the user may edit.
bool COneKeySetting::loadRange(const char* name, SParamInfo& cache, QDoubleSpinBox* spin)
{
    // Clears bytes left from an earlier read. This holds only while SParamInfo is plain data; a
    // member with its own constructor, such as a QString, would be corrupted.
    std::memset(&cache, 0, sizeof cache);
    if (m_device->getValue(QLatin1String(name), cache) != 0) {
        spin->setValue(0);
        spin->setEnabled(false);
        return false;
    }
    // The range has to come before the value, since a spin box clamps to its current range. With
    // Qt's default maximum of 99.99, a speed of 500 set first would be cut to 99.99 and stay
    // there.
    spin->setRange(cache.floatMin, cache.floatMax);
    spin->setValue(cache.floatValue);
    return true;
}

// Integer counterpart of the overload above, which also enables the box on success. Limits and
// value are narrowed to int because QSpinBox works in int.
bool COneKeySetting::loadRange(const char* name, SParamInfo& cache, QSpinBox* spin)
{
    std::memset(&cache, 0, sizeof cache);
    if (m_device->getValue(QLatin1String(name), cache) != 0) {
        spin->setValue(0);
        spin->setEnabled(false);
        return false;
    }
    spin->setRange(int(cache.intMin), int(cache.intMax));
    spin->setValue(int(cache.intValue));
    spin->setEnabled(true);
    return true;
}

// Fills the tabs from the camera and returns false only when no camera is connected. A parameter
// that cannot be read does not stop the load: its widgets get a fallback and are disabled or
// hidden, which later tells the write methods to leave that parameter alone.
bool COneKeySetting::LoadData()
{
    if (!connected())
        return false;
    ui->checkBoxCodeTraining->setChecked(true);
    ui->checkBoxCodeTraining->setEnabled(false);

    QString mode;
    // Any mode other than "Standard" selects the Complex button.
    if (m_device->getParamEnumValue(QStringLiteral("TrainingMode"), mode)) {
        for (QWidget* w : {static_cast<QWidget*>(ui->labTrainingMode), static_cast<QWidget*>(ui->radioStandard),
                           static_cast<QWidget*>(ui->radioComplex)})
            w->show();
        ui->radioStandard->setEnabled(true);
        ui->radioComplex->setEnabled(true);
        (mode == QLatin1String("Standard") ? ui->radioStandard : ui->radioComplex)->setChecked(true);
    } else {
        // This group is hidden rather than disabled, and writeGeneral tests isHidden for it. That
        // flag reflects an explicit hide, so it stays false for offered buttons even while another
        // tab is in front.
        ui->labTrainingMode->hide();
        ui->radioStandard->hide();
        ui->radioComplex->hide();
    }

    // A non-zero register lets the camera's own AutoLightEnable decide: with support 1 and the
    // parameter off, the box is editable and unticked. A register of 0 ticks and locks the box.
    // The variable is used again below, where 0 sends strategy, tune mode, speed and resolution to
    // their fallbacks.
    uint32_t support = 0;
    if (m_device->readReg(kAutoLightSupportRegister, support) != 0) {
        LOG_WARN("Not support auto light enable reg");
        // Discards whatever the failed read may have left in the variable, since the later blocks
        // test only for zero.
        support = 0;
    } else if (support == 0) {
        ui->checkBoxAutoLightEnable->setChecked(true);
        ui->checkBoxAutoLightEnable->setEnabled(false);
    } else {
        bool on = false;
        if (m_device->getParamBoolValue(QStringLiteral("AutoLightEnable"), on)) {
            ui->checkBoxAutoLightEnable->setEnabled(true);
            ui->checkBoxAutoLightEnable->setChecked(on);
        } else {
            ui->checkBoxAutoLightEnable->setChecked(true);
            ui->checkBoxAutoLightEnable->setEnabled(false);
        }
    }
    // Called directly because setChecked emits no clicked signal, and the light settings button
    // would otherwise keep its old state.
    autoLightEnableClicked(ui->checkBoxAutoLightEnable->isChecked());

    bool focus = false;
    // The AutoFocus node must be present, valid, readable and available before the AutoFocusEnable
    // switch is queried. If any test fails, the box is cleared and locked, so writeGeneral does
    // not touch the parameter.
    auto node = m_device->getParam("AutoFocus");
    if (node && node->isValid() && node->isReadable() && node->isAvailable() &&
        m_device->getParamBoolValue(QStringLiteral("AutoFocusEnable"), focus)) {
        ui->checkBoxAutoFocusEnable->setEnabled(true);
        ui->checkBoxAutoFocusEnable->setChecked(focus);
    } else {
        ui->checkBoxAutoFocusEnable->setChecked(false);
        ui->checkBoxAutoFocusEnable->setEnabled(false);
    }

    QString strategy;
    // Only "GainFirst" selects the gain button; any other answer falls to exposure first. The two
    // buttons are enabled and disabled together, which lets writeLightTraining test just one of
    // them.
    if (support != 0 && m_device->getParamEnumValue(QStringLiteral("AutoLightStrategy"), strategy)) {
        ui->radioExposureFirst->setEnabled(true);
        ui->radioGainFirst->setEnabled(true);
        (strategy == QLatin1String("GainFirst") ? ui->radioGainFirst : ui->radioExposureFirst)->setChecked(true);
    } else {
        ui->radioExposureFirst->setChecked(true);
        ui->radioExposureFirst->setEnabled(false);
        ui->radioGainFirst->setEnabled(false);
    }

    QString tune;
    // Kept in a variable because the spin box loop below needs it too. A mode that was read but is
    // not "Static" counts as dynamic: it selects the dynamic button and leaves speed and
    // resolution editable.
    const bool tuneRead = support != 0 && m_device->getParamEnumValue(QStringLiteral("TuneMode"), tune);
    if (tuneRead) {
        ui->radioStatic->setEnabled(true);
        ui->radioDynamic->setEnabled(true);
        (tune == QLatin1String("Static") ? ui->radioStatic : ui->radioDynamic)->setChecked(true);
    } else {
        ui->radioStatic->setChecked(true);
        ui->radioStatic->setEnabled(false);
        ui->radioDynamic->setEnabled(false);
    }
    // The tuples carry pointers to the member caches, so loadRange updates the members themselves.
    // Without light support the camera is not asked for these two values at all.
    for (auto [name, cache, spin] : {std::make_tuple("LineSpeed", &m_lineSpeed, ui->doubleSpinLineSpeed),
                                     std::make_tuple("CodeResolution", &m_codeResolution, ui->doubleSpinCodeResolution)}) {
        if (support == 0) {
            spin->setValue(0);
            spin->setEnabled(false);
        } else if (loadRange(name, *cache, spin)) {
            // Static or an unknown tune mode: the speed and resolution are not the user's.
            spin->setEnabled(tuneRead && tune != QLatin1String("Static"));
        }
    }

    bool pre = false;
    if (m_device->getParamBoolValue(QStringLiteral("AutoImgPreProcEnable"), pre)) {
        ui->checkBoxPreProEnable->setEnabled(true);
        ui->checkBoxPreProEnable->setChecked(pre);
    } else {
        ui->checkBoxPreProEnable->setChecked(true);
        ui->checkBoxPreProEnable->setEnabled(false);
    }
    loadRange("BarCodeNumb", m_barCodeNumb, ui->spinBoxBarCodeNumb);
    loadRange("MatrixCodeNumb", m_matrixCodeNumb, ui->spinBoxMatrixCodeNumb);
    return true;
}

// Ignores its argument and reads the box, so it gives the same result from a click and from
// LoadData. Only the button changes here; the camera gets the new state on OK.
void COneKeySetting::autoLightEnableClicked(bool)
{
    ui->btnLightTrainingSetting->setEnabled(ui->checkBoxAutoLightEnable->isChecked());
}

// Sends the mode straight to the camera, so closing with Cancel does not take it back. If the
// camera refuses, the method returns before touching the spin boxes; otherwise they are disabled,
// which makes writeLightTraining skip them.
void COneKeySetting::radioStaticClicked(bool)
{
    if (!connected() || !m_device->setParamEnumValue("TuneMode", QStringLiteral("Static")))
        return;
    for (QDoubleSpinBox* spin : {ui->doubleSpinLineSpeed, ui->doubleSpinCodeResolution}) {
        spin->setValue(0);
        spin->setEnabled(false);
    }
}

// Switches the camera first and reads speed and resolution afterwards, so the boxes show what it
// reports in dynamic mode. Each box is enabled here only after its own read succeeded, because
// this loadRange overload does not enable it.
void COneKeySetting::radioDynamicClicked(bool)
{
    if (!connected() || !m_device->setParamEnumValue("TuneMode", QStringLiteral("Dynamic")))
        return;
    if (loadRange("LineSpeed", m_lineSpeed, ui->doubleSpinLineSpeed))
        ui->doubleSpinLineSpeed->setEnabled(true);
    if (loadRange("CodeResolution", m_codeResolution, ui->doubleSpinCodeResolution))
        ui->doubleSpinCodeResolution->setEnabled(true);
}

void COneKeySetting::btnCodeTrainSettingClicked() { ui->tabWidget->setCurrentIndex(1); }

void COneKeySetting::btnLightTrainSettingClicked() { ui->tabWidget->setCurrentIndex(2); }

// Return in a spin box moves the focus to the dialog, which ends the edit and commits the typed
// text. Returning true swallows the key, so it does not travel on to the dialog. Other events go
// to the base class.
bool COneKeySetting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
        setFocus();
        return true;
    }
    return CCommonDlg::eventFilter(watched, event);
}

// Reads the current value first and writes only on a difference: a camera at true with the box
// ticked gets no write. getText and setText are translation keys for a failed read and a failed
// write. m_device is used unchecked, so callers test connected() first.
bool COneKeySetting::writeBool(const char* name, bool value, const char* getText, const char* setText)
{
    bool current = false;
    if (!m_device->getParamBoolValue(QLatin1String(name), current))
        return fail(trOneKeySetting(getText));
    if (current != value && !m_device->setParamBoolValue(name, value))
        return fail(trOneKeySetting(setText));
    return true;
}

// Same read, compare and write sequence for an enumeration, compared by entry name; the comparison
// is case-sensitive.
bool COneKeySetting::writeEnum(const char* name, const QString& value, const char* getText, const char* setText)
{
    QString current;
    if (!m_device->getParamEnumValue(QLatin1String(name), current))
        return fail(trOneKeySetting(getText));
    if (current != value && !m_device->setParamEnumValue(name, value))
        return fail(trOneKeySetting(setText));
    return true;
}

// Sends the code tab and stops at the first failure. Parameters written before that point keep
// their new values, as nothing is rolled back.
bool COneKeySetting::writeCodeTraining()
{
    if (!connected())
        return false;
    // Checked before the first write, so a refusal leaves the camera unchanged. One zero is
    // accepted: 0 bar codes with 3 matrix codes passes, 0 with 0 does not.
    if (ui->spinBoxBarCodeNumb->value() == 0 && ui->spinBoxMatrixCodeNumb->value() == 0)
        return fail(trOneKeySetting("Please ensure BarCodeNumb and MatrixCodeNumb are not 0!"));
    if (ui->checkBoxPreProEnable->isEnabled() &&
        !writeBool("AutoImgPreProcEnable", ui->checkBoxPreProEnable->isChecked(), "get AutoImgPreProcEnable parm failed!",
                   "Set AutoImgPreProcEnable parm failed!"))
        return false;
    for (auto [name, cache, spin, getText, setText] :
         {std::make_tuple("BarCodeNumb", &m_barCodeNumb, ui->spinBoxBarCodeNumb, "get BarCodeNumb parm failed!",
                          "Set BarCodeNumb parm failed!"),
          std::make_tuple("MatrixCodeNumb", &m_matrixCodeNumb, ui->spinBoxMatrixCodeNumb,
                          "get MatrixCodeNumb parm failed!", "Set MatrixCodeNumb parm failed!")}) {
        if (!spin->isEnabled())
            continue;
        // Reads the value afresh instead of trusting the copy from LoadData, which may be outdated
        // by now. If the camera holds 1 and the box shows 3, then 3 is written; if both are 3,
        // nothing is sent.
        std::memset(cache, 0, sizeof *cache);
        if (m_device->getValue(QLatin1String(name), *cache) != 0)
            return fail(trOneKeySetting(getText));
        if (cache->intValue != spin->value() && !m_device->setParamIntValue(name, spin->value()))
            return fail(trOneKeySetting(setText));
    }
    return true;
}

// Sends the light tab in a fixed order: the enable switch, the strategy, the tune mode, and last
// the speed and resolution, which are editable only outside static mode. As in writeCodeTraining,
// the first failure ends the run and earlier writes remain.
bool COneKeySetting::writeLightTraining()
{
    if (!connected())
        return false;
    if (ui->checkBoxAutoLightEnable->isEnabled() &&
        !writeBool("AutoLightEnable", ui->checkBoxAutoLightEnable->isChecked(), "get AutoLightEnable parm failed!",
                   "Set AutoLightEnable parm failed!"))
        return false;
    if (ui->radioExposureFirst->isEnabled() && (ui->radioGainFirst->isChecked() || ui->radioExposureFirst->isChecked()) &&
        !writeEnum("AutoLightStrategy",
                   ui->radioGainFirst->isChecked() ? QStringLiteral("GainFirst") : QStringLiteral("ExposureFirst"),
                   "get AutoLightStrategy parm failed!", "Set AutoLightStrategy failed!"))
        return false;
    if (ui->radioDynamic->isEnabled() && (ui->radioDynamic->isChecked() || ui->radioStatic->isChecked()) &&
        !writeEnum("TuneMode", ui->radioDynamic->isChecked() ? QStringLiteral("Dynamic") : QStringLiteral("Static"),
                   "get TuneMode parm failed!", "Set TuneMode failed!"))
        return false;
    for (auto [name, cache, spin, getText, setText] :
         {std::make_tuple("LineSpeed", &m_lineSpeed, ui->doubleSpinLineSpeed, "get LineSpeed parm failed!",
                          "Set LineSpeed failed!"),
          std::make_tuple("CodeResolution", &m_codeResolution, ui->doubleSpinCodeResolution,
                          "get CodeResolution parm failed!", "Set CodeResolution failed!")}) {
        // In static mode both boxes are disabled, so the zero that radioStaticClicked puts in them
        // as a placeholder is not sent to the camera.
        if (!spin->isEnabled())
            continue;
        std::memset(cache, 0, sizeof *cache);
        if (m_device->getValue(QLatin1String(name), *cache) != 0)
            return fail(trOneKeySetting(getText));
        // Floating-point values are compared with a tolerance instead of for equality. A camera
        // value of 12.5 against 12.5 in the box sends nothing, while 12.51 differs by 0.01 and is
        // written.
        if (std::abs(cache->floatValue - spin->value()) > 1e-9 && !m_device->setParamDoubleValue(name, spin->value()))
            return fail(trOneKeySetting(setText));
    }
    return true;
}

// Sends training mode and auto focus, each only if LoadData found it on the camera.
bool COneKeySetting::writeGeneral()
{
    if (!connected())
        return false;
    // Written whenever the camera offered the choice, whichever tab is shown.
    if (!ui->radioStandard->isHidden() && (ui->radioStandard->isChecked() || ui->radioComplex->isChecked()) &&
        !writeEnum("TrainingMode", ui->radioStandard->isChecked() ? QStringLiteral("Standard") : QStringLiteral("Complex"),
                   "get TrainingMode parm failed!", "Set TrainingMode failed!"))
        return false;
    if (ui->checkBoxAutoFocusEnable->isEnabled() &&
        !writeBool("AutoFocusEnable", ui->checkBoxAutoFocusEnable->isChecked(), "get AutoFocusEnable parm failed!",
                   "Set AutoFocusEnable parm failed!"))
        return false;
    return true;
}

// Without a camera the dialog warns and closes, and no signal is emitted. With the tabs folded it
// skips all writes and lets the tune run on the camera's present settings.
void COneKeySetting::onOK()
{
    if (!connected()) {
        showMessageBox(trOneKeySetting("Device is invalid,autoTune fail,please try again"), this, tavrin::MsgOk, tavrin::MsgWarning);
        close();
        return;
    }
    // The chain stops at the first writer that fails and the dialog stays open, so the user can
    // correct the value and press OK again. A repeated run sends only what still differs from the
    // camera.
    if (m_advanced && !(writeCodeTraining() && writeLightTraining() && writeGeneral()))
        return;
    // Emitted only once the required writes have succeeded, so receivers connected directly find
    // the settings already on the camera. They run before the dialog closes.
    emit sig_TrainingStart(m_device, QStringLiteral("AutoTune"), false);
    close();
}
