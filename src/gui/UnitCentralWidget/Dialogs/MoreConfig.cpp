/*
 * Lets the user load, save and choose the start-up configuration among the user sets a device
 * offers. The dialog reads the list of sets once it gets a device, then creates a tile for each
 * and a matching combo box entry. Tiles and dialog hold the same device and work through its one
 * user set selector, so an action in a tile also moves the selector for the dialog. Symbols go to
 * the device, while the user sees translated captions. Commands run after a confirmation, and a
 * refused step ends the sequence with a failure box.
 */
#include "UnitCentralWidget/Dialogs/MoreConfig.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitMultiConfig/PanelFold.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using tavrin::makeNamed;

namespace {
// kSelector decides which set the load and save commands act on; kDefault holds the start-up
// choice and also supplies the list of sets. The symbols read from kDefault are written to
// kSelector unchanged, so the code relies on both using the same names.
const char* const kSelector = "UserSetSelector";
const char* const kDefault = "UserSetDefault";

// Blocks until the box is closed. Any result other than MsgOk counts as a no.
bool ask(const QString& title, const QString& text)
{
    CMoreConfigMessageBox box;
    box.setTitle(title);
    box.setText(text);
    return box.exec() == tavrin::MsgOk;
}
} // namespace

void showUserSetStepFailed(QWidget* parent)
{
    // A free function has no tr() of its own, so the translation context is named; tiles and
    // dialog thus share one translated message.
    tavrin::showFailureBox(QCoreApplication::translate("CMoreConfig", "Set parameter failed!"), parent);
}

// ---------------------------------------------------------------- tile

CUserCfgSession::CUserCfgSession(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CUserCfgSession"));
    setWindowTitle(QStringLiteral("CUserCfgSession"));
    resize(294, 91);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* frame = makeNamed<QFrame>(this, "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    grid->addWidget(frame, 0, 0);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(11, 11, 11, 11);
    row->addWidget(makeNamed<QLabel>(frame, "labImg"));
    labCfgIndex = makeNamed<QLabel>(frame, "labCfgIndex");
    row->addWidget(labCfgIndex, 1);
    auto* load = makeNamed<QPushButton>(frame, "btnLoad");
    auto* save = makeNamed<QPushButton>(frame, "btnSave");
    load->setText(tr("load"));
    save->setText(tr("save"));
    row->addWidget(load);
    row->addWidget(save);
    // Connects on_btnLoad_clicked and on_btnSave_clicked by matching the children's object names,
    // so it must run after the buttons exist, and renaming a button or slot silently breaks the
    // link.
    QMetaObject::connectSlotsByName(this);
}

CUserCfgSession::~CUserCfgSession() = default;

// A null device is ignored and the earlier one kept. The caption is built from userSet at once, so
// setUserSet has to be called before this.
void CUserCfgSession::setDevice(CRvDevicePtr d)
{
    if (!d)
        return;
    device = std::move(d);
    updateName();
}

void CUserCfgSession::updateName()
{
    labCfgIndex->setText(device->translateChildName(QString::fromLatin1(kDefault), userSet, false));
}

// Without a device the user is not even asked, and a declined question ends quietly without a
// failure box. The short-circuit matters: if the selector write is refused, the command is not
// sent, as it would act on whichever set was selected before.
void CUserCfgSession::selectAndRun(const QString& title, const QString& text, const char* command)
{
    if (!device || !ask(title, text))
        return;
    if (!device->setParamEnumValue(kSelector, userSet) || !device->setParamCmdValue(command))
        showUserSetStepFailed(this);
}

void CUserCfgSession::on_btnLoad_clicked()
{
    selectAndRun(tr("Prompt for loading configuration parameters!"),
                 tr("    Do you want to load the parameters for changing user configuration groups? \n"), "UserSetLoad");
}

void CUserCfgSession::on_btnSave_clicked()
{
    selectAndRun(tr("Save configuration prompt!"),
                 tr("    Do you want to save the current parameters to the specified user configuration group? \n"),
                 "UserSetSave");
}

// ---------------------------------------------------------------- dialog

CMoreConfig::CMoreConfig(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CMoreConfig"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(800, 400);
    // Also caps the adjustSize call in exec, however many tiles there are.
    setMaximumSize(800, 506);
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 3, 0, 0);
    titleBar = new CCommonTitleBar(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(36);
    titleBar->setStyleSheet(QString());
    column->addWidget(titleBar);
    auto* line = makeNamed<QFrame>(this, "line_xx");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    line->setFixedHeight(2);
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    line->setStyleSheet(QStringLiteral("background-color: rgba(77, 78, 78, 0.6);"));
    column->addWidget(line);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addSpacing(40);
    auto* label = makeNamed<QLabel>(this, "labDefaultCfg");
    label->setFixedHeight(30);
    label->setText(tr("Default startup enable configuration group:"));
    row->addWidget(label);
    row->addSpacing(20);
    cmbCfgIndex = makeNamed<QComboBox>(this, "cmbCfgIndex");
    row->addWidget(cmbCfgIndex);
    row->addSpacing(20);
    btnOK = makeNamed<QPushButton>(this, "btnOK");
    btnOK->setText(tr("OK"));
    row->addWidget(btnOK);
    row->addStretch();
    column->addLayout(row);
    widgetUserConfigs = makeNamed<QWidget>(this, "widgetUserConfigs");
    column->addWidget(widgetUserConfigs, 1);
    // Links on_btnOK_clicked to btnOK by object name, so the button must already exist.
    QMetaObject::connectSlotsByName(this);
    titleBar->setMaxButtonVisible(false);
    titleBar->setMinButtonVisible(false);
    titleBar->setMaximizeEnabled(false);
    titleBar->setTitle(QCoreApplication::applicationName());
    // There is nothing to choose from until initUserSets has read the list.
    btnOK->setEnabled(false);
}

CMoreConfig::~CMoreConfig() = default;

// Null leaves the dialog as it is. Otherwise the combo box and tiles are filled straight away, so
// this belongs before exec.
void CMoreConfig::setDevice(CRvDevicePtr d)
{
    if (!d)
        return;
    device = std::move(d);
    initUserSets();
}

void CMoreConfig::initUserSets()
{
    titleBar->setTitleCentered(tr("More user configuration group settings"));
    userSets.clear();
    device->getParamEnumList(kDefault, userSets);
    auto* grid = new QGridLayout(widgetUserConfigs);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    // Combo entry i and userSets[i] are added in step, and on_btnOK_clicked depends on that to get
    // from the chosen row back to the symbol. Tiles fill three columns: i = 4 lands in row 1,
    // column 1.
    for (int i = 0; i < userSets.size(); ++i) {
        cmbCfgIndex->addItem(device->translateChildName(QString::fromLatin1(kDefault), userSets[i], false));
        auto* tile = new CUserCfgSession(widgetUserConfigs);
        // Must precede setDevice, which builds the tile's caption from the symbol.
        tile->setUserSet(userSets[i]);
        tile->setDevice(device);
        grid->addWidget(tile, i / 3, i % 3);
    }
    QString current;
    // setCurrentText looks for an entry with equal text, so the current symbol goes through the
    // same translation as the entries. If the read fails, the first entry stays selected.
    if (device->getParamEnumValue(QString::fromLatin1(kDefault), current))
        cmbCfgIndex->setCurrentText(device->translateChildName(QString::fromLatin1(kDefault), current, false));
    // No user set, no choice: OK stays disabled.
    btnOK->setEnabled(!userSets.isEmpty());
}

// Sizing waits until here because the tiles are added by setDevice, after the constructor.
int CMoreConfig::exec()
{
    adjustSize();
    return tavrin::execModal(this);
}

void CMoreConfig::on_btnOK_clicked()
{
    // currentIndex is -1 for an empty combo box, which the check below turns away along with a
    // missing device.
    const int index = cmbCfgIndex->currentIndex();
    if (!device || index < 0 || index >= userSets.size())
        return;
    if (!ask(tr("Default startup enables configuration group switching prompt"),
             tr("    Do you want to switch the default startup to enable user configuration groups? The current "
                "configuration parameters will be saved to the original configuration group. The new user "
                "configuration group parameters will be enabled and set to the configuration group enabled on "
                "power. \n")))
        return;
    // The save comes before the selector moves, so the running parameters go into the set selected
    // until now. Then the chosen set is selected and loaded, and it becomes the start-up set only
    // if the load was accepted. Steps already taken are not undone when a later one is refused.
    const QString symbol = userSets.at(index);
    // Each step only after the one before it: a refused step never acts on another user set.
    const bool ok = device->setParamCmdValue("UserSetSave") && device->setParamEnumValue(kSelector, symbol)
        && device->setParamCmdValue("UserSetLoad") && device->setParamEnumValue(kDefault, symbol);
    if (!ok)
        showUserSetStepFailed(this);
}
