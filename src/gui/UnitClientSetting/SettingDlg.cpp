/*
 * Edits the image-saving settings held by a CConfiguration: which results to keep, a time range, a
 * folder and a file name pattern. The constructor builds the widgets, loads them from the
 * configuration and then connects the check boxes. Edits stay in the widgets until OK, which
 * checks the time range and lets saveConfig update the configuration, signal the change and write
 * it out. Cancel and closing the window reload the widgets, so unsaved edits are dropped. Handlers
 * that change check boxes themselves first cut the boxes' connections and restore them at the end.
 */
#include "UnitClientSetting/SettingDlg.h"

#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/ModalSeam.h"

#include "Pellor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVariant>

namespace {
// Form is no QObject and has no tr of its own, so the context is named here; it is the class name,
// which puts these texts in the same context as the tr calls in the dialog's methods.
QString trSettingDlg(const char* text) { return QCoreApplication::translate("CSettingDlg", text); }
} // namespace

// Holds plain pointers. The widgets have the dialog, or a frame inside it, as parent, so Qt
// deletes them with the dialog and deleting Form frees just the pointers.
struct CSettingDlg::Form {
    CCommonTitleBar* widgetTitleBar;
    QLabel* labelPolicy;
    QCheckBox* checkBox_All;
    QCheckBox* checkBox_Pass;
    QCheckBox* checkBox_Fail;
    QCheckBox* checkBox_Partial;
    QCheckBox* checkBox_Time;
    QLabel* labelTime;
    QSpinBox* spinBox_timeLeft;
    QLabel* labelTo;
    QSpinBox* spinBox_timeRight;
    QCheckBox* checkBox_grade;
    QComboBox* comboBox_grade;
    QLabel* labelLocation;
    QLineEdit* lineEditLocation;
    QPushButton* btnLocation;
    QCheckBox* cbSnapLocation;
    QFrame* nameFormatFrame;
    QLabel* labelNameFormat;
    QComboBox* cbNameFormat;
    QLabel* labelPrefix;
    QLineEdit* lineEditPrefix;
    QCheckBox* noDropCheck;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    template <typename T>
    static T* make(QWidget* parent, const char* name) { return tavrin::makeNamed<T>(parent, name); }

    // Has to run before any other method touches ui, because the pointers are unset until then.
    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("CSettingDlg"));
        d->setFixedSize(707, 437);
        auto* v = new QVBoxLayout(d);
        v->setContentsMargins(0, 0, 0, 14);
        v->setSpacing(0);
        widgetTitleBar = make<CCommonTitleBar>(d, "widgetTitleBar");
        widgetTitleBar->setFixedHeight(36);
        v->addWidget(widgetTitleBar);
        auto* line = tavrin::makeHLine(d, "line");
        v->addWidget(line);

        auto* grid = new QGridLayout();
        grid->setContentsMargins(24, 18, 24, 12);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(14);
        labelPolicy = make<QLabel>(d, "labelPolicy");
        grid->addWidget(labelPolicy, 0, 0);
        auto* results = new QHBoxLayout();
        results->setSpacing(18);
        checkBox_All = make<QCheckBox>(d, "checkBox_All");
        checkBox_Pass = make<QCheckBox>(d, "checkBox_Pass");
        checkBox_Fail = make<QCheckBox>(d, "checkBox_Fail");
        checkBox_Partial = make<QCheckBox>(d, "checkBox_Partial");
        checkBox_Time = make<QCheckBox>(d, "checkBox_Time");
        for (QCheckBox* b : {checkBox_All, checkBox_Pass, checkBox_Fail, checkBox_Partial, checkBox_Time})
            results->addWidget(b);
        results->addStretch(1);
        grid->addLayout(results, 0, 1, 1, 3);

        labelTime = make<QLabel>(d, "labelTime");
        grid->addWidget(labelTime, 1, 0);
        auto* times = new QHBoxLayout();
        spinBox_timeLeft = make<QSpinBox>(d, "spinBox_timeLeft");
        spinBox_timeRight = make<QSpinBox>(d, "spinBox_timeRight");
        spinBox_timeLeft->setMinimumSize(120, 26);
        spinBox_timeRight->setMinimumSize(120, 26);
        labelTo = make<QLabel>(d, "labelTo");
        times->addWidget(spinBox_timeLeft);
        times->addWidget(labelTo);
        times->addWidget(spinBox_timeRight);
        times->addStretch(1);
        grid->addLayout(times, 1, 1, 1, 3);

        checkBox_grade = make<QCheckBox>(d, "checkBox_grade");
        grid->addWidget(checkBox_grade, 2, 0);
        comboBox_grade = make<QComboBox>(d, "comboBox_grade");
        grid->addWidget(comboBox_grade, 2, 1);

        labelLocation = make<QLabel>(d, "labelLocation");
        grid->addWidget(labelLocation, 3, 0);
        auto* location = new QHBoxLayout();
        location->setSpacing(6);
        lineEditLocation = make<QLineEdit>(d, "lineEditLocation");
        lineEditLocation->setMinimumSize(356, 26);
        btnLocation = make<QPushButton>(d, "btnLocation");
        btnLocation->setFixedSize(26, 26);
        btnLocation->setAutoDefault(false);
        location->addWidget(lineEditLocation, 1);
        location->addWidget(btnLocation);
        grid->addLayout(location, 3, 1, 1, 3);

        cbSnapLocation = make<QCheckBox>(d, "cbSnapLocation");
        grid->addWidget(cbSnapLocation, 4, 1, 1, 3);

        nameFormatFrame = make<QFrame>(d, "nameFormatFrame");
        auto* names = new QHBoxLayout(nameFormatFrame);
        names->setContentsMargins(0, 0, 0, 0);
        names->setSpacing(12);
        labelNameFormat = make<QLabel>(nameFormatFrame, "labelNameFormat");
        cbNameFormat = make<QComboBox>(nameFormatFrame, "cbNameFormat");
        cbNameFormat->setMinimumSize(202, 26);
        labelPrefix = make<QLabel>(nameFormatFrame, "labelPrefix");
        lineEditPrefix = make<QLineEdit>(nameFormatFrame, "lineEditPrefix");
        lineEditPrefix->setMinimumSize(120, 26);
        names->addWidget(labelNameFormat);
        names->addWidget(cbNameFormat);
        names->addSpacing(12);
        names->addWidget(labelPrefix);
        names->addWidget(lineEditPrefix);
        names->addStretch(1);
        grid->addWidget(nameFormatFrame, 5, 0, 1, 4);
        // Column 3 alone stretches and takes the spare width, so rows spanning columns 1 to 3
        // reach the right edge while a widget in column 1 keeps its natural width.
        grid->setColumnStretch(3, 1);
        grid->setColumnMinimumWidth(0, 110);
        v->addLayout(grid);
        v->addStretch(1);

        auto* bottom = new QHBoxLayout();
        bottom->setContentsMargins(24, 0, 14, 0);
        noDropCheck = make<QCheckBox>(d, "noDropCheck");
        bottom->addWidget(noDropCheck);
        bottom->addStretch(1);
        btnOk = make<QPushButton>(d, "btnOk");
        btnCancel = make<QPushButton>(d, "btnCancel");
        btnOk->setFixedSize(80, 32);
        btnCancel->setFixedSize(80, 32);
        // Enter presses OK. Cancel and the folder button have auto-default off, since a focused
        // auto-default button would become the default and take Enter for itself.
        btnOk->setDefault(true);
        btnCancel->setAutoDefault(false);
        bottom->addWidget(btnOk);
        bottom->addWidget(btnCancel);
        v->addLayout(bottom);
        retranslateUi(d);
        // Binds the on_btnOk, on_btnCancel and on_btnLocation slots by object name, so it has to
        // come after the buttons are made; changing a button's name string would unhook its slot
        // without a compile error.
        QMetaObject::connectSlotsByName(d);
    }

    void retranslateUi(QDialog* d)
    {
        d->setWindowTitle(trSettingDlg("CSettingDlg"));
        labelPolicy->setText(trSettingDlg("Saving Policy"));
        checkBox_All->setText(trSettingDlg("All"));
        checkBox_Pass->setText(trSettingDlg("Pass"));
        checkBox_Fail->setText(trSettingDlg("Fail"));
        checkBox_Partial->setText(trSettingDlg("Partial"));
        checkBox_Time->setText(trSettingDlg("Time-consuming"));
        labelTime->setText(trSettingDlg("Time-consuming"));
        labelTo->setText(QStringLiteral("--"));
        checkBox_grade->setText(trSettingDlg("Code Quality Grade"));
        labelLocation->setText(trSettingDlg("Location"));
        cbSnapLocation->setText(trSettingDlg("Specify location by path select dialog when snapshot."));
        labelNameFormat->setText(trSettingDlg("Naming Format"));
        labelPrefix->setText(trSettingDlg("Prefix"));
        noDropCheck->setText(trSettingDlg("NO Drop Image"));
        btnOk->setText(trSettingDlg("OK"));
        btnCancel->setText(trSettingDlg("Cancel"));
    }
};

CSettingDlg::CSettingDlg(QWidget* parent, CConfiguration* config)
    : CCommonDlg(parent, false, false), ui(new Form), m_config(config ? config : CConfiguration::instance())
{
    ui->setupUi(this);
    init();
}

// m_config is borrowed and stays; it has to outlive the dialog, which reads it again on closing.
CSettingDlg::~CSettingDlg() { delete ui; }

// Meant to run once, from the constructor: a second call would add the connections again, and
// connectBoxes would overwrite the handles of the first set, which disconnectBoxes could then no
// longer cut.
void CSettingDlg::init()
{
    ui->lineEditLocation->setProperty("dialog", 1);
    ui->lineEditPrefix->setProperty("dialog", 1);
    ui->cbNameFormat->setProperty("dialog", 1);
    for (QSpinBox* spin : {ui->spinBox_timeLeft, ui->spinBox_timeRight}) {
        // Set before restoreConfig, because setValue clamps to the range: with the default maximum
        // of 99 a stored 500 would show as 99. A stored 70000 shows as 60000, and the next save
        // writes that.
        spin->setRange(0, 60000);
        spin->setSuffix(QStringLiteral(" ms"));
    }
    ui->checkBox_grade->hide();
    ui->comboBox_grade->hide();
    ui->comboBox_grade->clear();
    // Filled although hidden, since restoreConfig and saveConfig still use it. Both rely on the
    // form of the entries: the index counts from A, and the third character is the grade letter.
    ui->comboBox_grade->addItems({QStringLiteral("<=A"), QStringLiteral("<=B"), QStringLiteral("<=C"),
                                  QStringLiteral("<=D")});
    ui->comboBox_grade->setCurrentIndex(0);
    // A longer stored prefix is cut to 8 characters when it is shown, and the next save stores the
    // cut text.
    ui->lineEditPrefix->setMaxLength(8);
    ui->lineEditLocation->setReadOnly(true);
    ui->cbNameFormat->clear();
    // The position of an entry is the stored format number (0 with time stamp, 1 without), so
    // reordering the entries would change the meaning of saved settings.
    ui->cbNameFormat->addItem(tr("Prefix_TimeStamp_No."));
    ui->cbNameFormat->addItem(tr("Prefix_No."));

    ui->widgetTitleBar->setTitle(tr("ImageSave"));
    ui->widgetTitleBar->setMaxButtonVisible(false);
    ui->widgetTitleBar->setMinButtonVisible(false);
    ui->btnOk->setProperty("highlight", 1);
    ui->btnCancel->setProperty("highlight", 0);

    // Comes before connectBoxes, so this first fill runs no check box handler.
    restoreConfig();

    // Passes the dialog's signal on through the configuration's own, so a listener can connect to
    // the configuration without knowing this dialog.
    connect(this, &CSettingDlg::signalSaveConfigChanged, m_config, &CConfiguration::signalSaveConfigChanged);
    connect(m_config, &CConfiguration::signalSaveLocationChanged, this, &CSettingDlg::onSaveLocationChanged);
    connectBoxes();
}

// Keeps the handles so that disconnectBoxes can cut exactly these connections. The list is
// replaced, not extended, so it must be empty when this is called.
void CSettingDlg::connectBoxes()
{
    m_boxConnections = {
        connect(ui->checkBox_All, &QCheckBox::stateChanged, this, &CSettingDlg::onCheckBoxAllStateChanged),
        connect(ui->checkBox_Pass, &QCheckBox::stateChanged, this, &CSettingDlg::onCheckBoxPassStateChanged),
        connect(ui->checkBox_Fail, &QCheckBox::stateChanged, this, &CSettingDlg::onCheckBoxFailStateChanged),
        connect(ui->checkBox_Partial, &QCheckBox::stateChanged, this, &CSettingDlg::onCheckBoxPartialStateChanged),
        connect(ui->checkBox_Time, &QCheckBox::stateChanged, this, &CSettingDlg::onCheckBoxTimeStateChanged),
        connect(ui->checkBox_grade, &QCheckBox::stateChanged, this, &CSettingDlg::onCheckBoxGradeChanged),
    };
}

void CSettingDlg::disconnectBoxes()
{
    for (const QMetaObject::Connection& c : qAsConst(m_boxConnections))
        disconnect(c);
    m_boxConnections.clear();
}

// A null device is ignored and the previous one stays.
void CSettingDlg::setDevice(const CRvDevicePtr& device)
{
    if (device && device != m_device)
        m_device = device;
}

void CSettingDlg::retranslateUi()
{
    ui->retranslateUi(this);
    ui->widgetTitleBar->setTitle(tr("ImageSave"));
    // Replacing the texts in place keeps the chosen index; clearing and refilling the list would
    // lose it.
    ui->cbNameFormat->setItemText(0, tr("Prefix_TimeStamp_No."));
    ui->cbNameFormat->setItemText(1, tr("Prefix_No."));
}

// Call it with the boxes disconnected. If Fail is unchecked while all four were on, this unchecks
// All; were All still connected, its handler would then clear Pass, Partial and Time as well.
void CSettingDlg::applyAllRule()
{
    const bool all = ui->checkBox_Pass->isChecked() && ui->checkBox_Fail->isChecked() &&
                     ui->checkBox_Partial->isChecked() && ui->checkBox_Time->isChecked();
    ui->checkBox_All->setChecked(all);
}

// Copies the state of All to the other boxes. They are disconnected meanwhile, otherwise the first
// one changed would run applyAllRule on a half-updated set and flip All back.
void CSettingDlg::onCheckBoxAllStateChanged(int state)
{
    disconnectBoxes();
    const bool on = state != Qt::Unchecked;
    // The grade box follows All too, although it is hidden and plays no part in applyAllRule, so
    // saveConfig stores the state it gets here.
    for (QCheckBox* b : {ui->checkBox_Pass, ui->checkBox_Fail, ui->checkBox_Partial, ui->checkBox_Time, ui->checkBox_grade})
        b->setChecked(on);
    ui->spinBox_timeLeft->setEnabled(on);
    ui->spinBox_timeRight->setEnabled(on);
    ui->comboBox_grade->setEnabled(on);
    if (on)
        ui->checkBox_Time->setEnabled(true);
    connectBoxes();
}

// Also serves Fail and Partial: the state argument is unused, because applyAllRule reads the boxes
// themselves.
void CSettingDlg::onCheckBoxPassStateChanged(int)
{
    disconnectBoxes();
    applyAllRule();
    connectBoxes();
}

void CSettingDlg::onCheckBoxFailStateChanged(int state) { onCheckBoxPassStateChanged(state); }
void CSettingDlg::onCheckBoxPartialStateChanged(int state) { onCheckBoxPassStateChanged(state); }

// Besides the rule for All, the time limits can be edited just while this box is checked.
void CSettingDlg::onCheckBoxTimeStateChanged(int state)
{
    disconnectBoxes();
    applyAllRule();
    const bool on = state != Qt::Unchecked;
    ui->spinBox_timeLeft->setEnabled(on);
    ui->spinBox_timeRight->setEnabled(on);
    connectBoxes();
}

void CSettingDlg::onCheckBoxGradeChanged(int state)
{
    disconnectBoxes();
    applyAllRule();
    ui->comboBox_grade->setEnabled(state != Qt::Unchecked);
    connectBoxes();
}

void CSettingDlg::restoreConfig()
{
    // The local pointer keeps this snapshot alive for the whole read, so the reference below stays
    // valid even if the configuration takes a new record meanwhile.
    const std::shared_ptr<const SImageSaveSettings> settings = m_config->imageSaveSettings();
    const SImageSaveSettings& c = *settings;
    // All goes first: once the boxes are connected, changing it sets the others, and the stored
    // values that follow then put the real mix back.
    ui->checkBox_All->setChecked(c.saveAllCheck != 0);
    ui->checkBox_Pass->setChecked(c.savePassCheck != 0);
    ui->checkBox_Fail->setChecked(c.saveFailCheck != 0);
    ui->checkBox_Partial->setChecked(c.savePartialCheck != 0);
    ui->checkBox_Time->setChecked(c.saveTimeCheck != 0);
    ui->spinBox_timeLeft->setValue(int(c.timeConsumingL));
    ui->spinBox_timeRight->setValue(int(c.timeConsumingR));
    ui->checkBox_grade->setChecked(c.saveGradeCheck != 0);
    // 'C' gives 2 and selects "<=C"; 'E' gives 4, which is past the last entry, so the list falls
    // back to index 0.
    const int grade = c.worstGrade - 'A';
    ui->comboBox_grade->setCurrentIndex(grade >= 0 && grade < ui->comboBox_grade->count() ? grade : 0);
    ui->lineEditLocation->setText(c.imageSavePath);
    ui->cbSnapLocation->setChecked(c.imageSaveOnePopDlg);
    ui->noDropCheck->setChecked(c.noDropCheck != 0);
    const int format = int(c.imageSaveFileNameFormat);
    ui->cbNameFormat->setCurrentIndex(format >= 0 && format < ui->cbNameFormat->count() ? format : 0);
    ui->lineEditPrefix->setText(c.imageSavePrefix);
    // Needed on the first load, when no handler is connected, and whenever the box already has the
    // stored state, since setChecked then emits nothing.
    if (!ui->checkBox_Time->isChecked()) {
        ui->spinBox_timeLeft->setEnabled(false);
        ui->spinBox_timeRight->setEnabled(false);
    }
    if (!ui->checkBox_grade->isChecked())
        ui->comboBox_grade->setEnabled(false);
}

bool CSettingDlg::isValidPrefix(const QString& prefix)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : prefix)
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// Does not check the time range; on_btnOk_clicked does that before calling. The configuration is
// updated in memory first, then listeners are told, then it is written out.
void CSettingDlg::saveConfig()
{
    // The dialog's record: the stored one with the widgets' values, handed over whole.
    SImageSaveSettings c = *m_config->imageSaveSettings();
    c.saveAllCheck = ui->checkBox_All->isChecked() ? 1 : 0;
    c.savePassCheck = ui->checkBox_Pass->isChecked() ? 1 : 0;
    c.saveFailCheck = ui->checkBox_Fail->isChecked() ? 1 : 0;
    c.savePartialCheck = ui->checkBox_Partial->isChecked() ? 1 : 0;
    c.saveTimeCheck = ui->checkBox_Time->isChecked() ? 1 : 0;
    c.timeConsumingL = uint(ui->spinBox_timeLeft->value());
    c.timeConsumingR = uint(ui->spinBox_timeRight->value());
    c.saveGradeCheck = ui->checkBox_grade->isChecked() ? 1 : 0;

    c.imageSavePath = ui->lineEditLocation->text();
    c.imageSaveOnePopDlg = ui->cbSnapLocation->isChecked();
    c.noDropCheck = ui->noDropCheck->isChecked() ? 1 : 0;
    // currentIndex is -1 when nothing is selected, which as uint would become 4294967295; such a
    // case is stored as 0.
    c.imageSaveFileNameFormat = uint(qMax(0, ui->cbNameFormat->currentIndex()));
    // The letter is the third character: "<=B" stores 'B'. With a shorter or empty text the stored
    // grade stays.
    const QString gradeText = ui->comboBox_grade->currentText();
    if (gradeText.size() >= 3)
        c.worstGrade = gradeText.at(2).toLatin1();

    const QString prefix = ui->lineEditPrefix->text();
    // A refused prefix does not stop the save: the copy still holds the stored prefix, which goes
    // back into the box, and the other settings are taken over.
    if (isValidPrefix(prefix)) {
        c.imageSavePrefix = prefix;
    } else {
        // Control characters are replaced in the logged copy, so a tab or line break in the prefix
        // cannot break up the log line.
        QString shown = prefix;
        for (QChar& ch : shown)
            if (ch.category() == QChar::Other_Control)
                ch = QLatin1Char('?');
        LOG_AT(PELLOR_LEVEL_ERROR, "Invalid prefix!  [%s]", shown.toLocal8Bit().constData());
        ui->lineEditPrefix->setText(c.imageSavePrefix);
    }
    m_config->setImageSaveSettings(c);

    // Comes after setImageSaveSettings, so a listener that reads the configuration gets the new
    // values; it is sent even if the write that follows fails.
    emit signalSaveConfigChanged();

    // Has to be a named local: it then lives until the function returns and spans saveUserConfig,
    // while an unnamed temporary would end at its own semicolon.
    tavrin::CallerTellsSaveFailure tells;
    if (!m_config->saveUserConfig())
        showMessageBox(tr("Save Config failed."), this, tavrin::MsgOk, tavrin::MsgCritical);
}

// Equal limits pass: 200 and 200 is accepted, 300 and 200 is refused, leaving the dialog open and
// nothing stored. The test applies even with the time box unchecked. The reload in closeEvent does
// no harm after a save, as it reads back the values just stored.
void CSettingDlg::on_btnOk_clicked()
{
    if (ui->spinBox_timeLeft->value() <= ui->spinBox_timeRight->value()) {
        saveConfig();
        close();
        return;
    }
    showMessageBox(tr("The time on the left cannot be longer than the time on the right."), this, tavrin::MsgOk,
                   tavrin::MsgCritical);
}

void CSettingDlg::on_btnCancel_clicked()
{
    restoreConfig();
    close();
}

void CSettingDlg::on_btnLocation_clicked()
{
    // An empty result leaves the path as it was. A chosen folder gets a trailing slash, so
    // "D:/img" becomes "D:/img/", and reaches the configuration with OK.
    const QString folder = tavrin::getExistingDirectory(this, tr("Save as"), ui->lineEditLocation->text());
    if (!folder.isEmpty())
        ui->lineEditLocation->setText(folder + QLatin1Char('/'));
}

// Takes over a path changed elsewhere while the other widgets keep their edits; a folder picked
// here but not yet confirmed is replaced.
void CSettingDlg::onSaveLocationChanged() { ui->lineEditLocation->setText(m_config->imageSavePath()); }

// The widgets outlive a close, so without this reload the next showing would start with the
// abandoned edits.
void CSettingDlg::closeEvent(QCloseEvent* event)
{
    restoreConfig();
    CCommonDlg::closeEvent(event);
}
