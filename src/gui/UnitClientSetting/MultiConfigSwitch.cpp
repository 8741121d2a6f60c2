/*
 * Fills a panel of check boxes, combo boxes and a configuration table from camera features, and
 * writes user changes back. getCameraData reads feature records into paramInfos, and initUI then
 * turns those records into widget state, so the read must come first. User actions reach the
 * camera through writeEnum or setParamBoolValue; device messages enter at OnUpdateReceive and are
 * re-emitted so that onUpdateParam can change the widgets. While userSetSwitching is set, the same
 * read and fill refresh the existing table instead of building it, and incoming messages are
 * dropped.
 */
#include "UnitClientSetting/MultiConfigSwitch.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Widgets/MyTableWidget.h"

#include "Pellor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <algorithm>
#include <cstring>

using namespace Corvan::Logic;
using tavrin::makeNamed;

// Holds plain pointers to the panel's widgets and layouts. Deleting the struct frees none of them:
// the widgets belong to their Qt parents and go when the panel does.
struct CMultiConfigSwitch::Form {
    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_mainSwitch = nullptr;
    QCheckBox* check_MainSwitch = nullptr;
    QLabel* label_barCodeSwitch = nullptr;
    QCheckBox* check_BarCodeMainSwitch = nullptr;
    QLabel* label_matrixSwitch = nullptr;
    QCheckBox* check_MatrixSwitch = nullptr;
    QLabel* label_4 = nullptr;
    QComboBox* comBox_startStrategy = nullptr;
    QLabel* label_5 = nullptr;
    QComboBox* comBox_stopStrategy = nullptr;
    QLabel* CurrentConfig = nullptr;
    QComboBox* comboBox_currentConfig = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* lab_config = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    MyTableWidget* tableWidget = nullptr;
};

namespace {
// strnlen stops at the first zero or after size bytes, so a field filled to its last byte with no
// zero is still read within its bounds.
QString symbolText(const char* field, std::size_t size) { return QString::fromLocal8Bit(field, int(strnlen(field, size))); }
} // namespace

CMultiConfigSwitch::CMultiConfigSwitch(QWidget* parent) : QWidget(parent), ui(new Form)
{
    buildForm();
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                     | Qt::WindowCloseButtonHint));
}

// The signals are cut first because connectSignals goes through ui, which must still exist then.
// The widgets themselves outlive this body and are destroyed by the QWidget base.
CMultiConfigSwitch::~CMultiConfigSwitch()
{
    initialised = false;
    connectSignals(false);
    delete ui;
}

// Stacks four rows in the outer grid: the controls, a 13-pixel spacer, the table's caption and the
// table. The inner grid repeats label, control and gap across columns 0 to 7, and a stretch in
// column 8 takes the spare width so the controls stay to the left.
void CMultiConfigSwitch::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CMultiConfigSwitch"));
    resize(1040, 573);
    Form& f = *ui;
    f.gridLayout_2 = new QGridLayout(this);
    f.gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    f.gridLayout = new QGridLayout;
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    f.gridLayout->setSpacing(0);

    auto label = [this](const char* name, int minWidth, int maxWidth) {
        auto* l = makeNamed<QLabel>(this, name);
        l->setMinimumSize(minWidth, 30);
        // A maxWidth of 0 means no upper limit; CurrentConfig is the one label built that way.
        if (maxWidth > 0)
            l->setMaximumWidth(maxWidth);
        return l;
    };
    auto combo = [this](const char* name) {
        auto* c = makeNamed<QComboBox>(this, name);
        c->setFixedSize(150, 30);
        return c;
    };
    auto check = [this](const char* name) {
        auto* c = makeNamed<QCheckBox>(this, name);
        c->setIconSize(QSize(24, 24));
        return c;
    };
    auto gap = [] { return new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum); };
    auto stretch = [] { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); };

    f.label_mainSwitch = label("label_mainSwitch", 150, 150);
    f.check_MainSwitch = check("check_MainSwitch");
    f.check_MainSwitch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    f.label_barCodeSwitch = label("label_barCodeSwitch", 150, 150);
    f.check_BarCodeMainSwitch = check("check_BarCodeMainSwitch");
    f.label_matrixSwitch = label("label_matrixSwitch", 170, 170);
    f.check_MatrixSwitch = check("check_MatrixSwitch");
    f.gridLayout->addWidget(f.label_mainSwitch, 0, 0);
    f.gridLayout->addWidget(f.check_MainSwitch, 0, 1);
    f.gridLayout->addItem(gap(), 0, 2);
    f.gridLayout->addWidget(f.label_barCodeSwitch, 0, 3);
    f.gridLayout->addWidget(f.check_BarCodeMainSwitch, 0, 4);
    f.gridLayout->addItem(gap(), 0, 5);
    f.gridLayout->addWidget(f.label_matrixSwitch, 0, 6);
    f.gridLayout->addWidget(f.check_MatrixSwitch, 0, 7);
    f.gridLayout->addItem(stretch(), 0, 8);

    f.label_4 = label("label_4", 120, 150);
    f.comBox_startStrategy = combo("comBox_startStrategy");
    f.label_5 = label("label_5", 120, 150);
    f.comBox_stopStrategy = combo("comBox_stopStrategy");
    f.CurrentConfig = label("CurrentConfig", 120, 0);
    f.comboBox_currentConfig = combo("comboBox_currentConfig");
    f.gridLayout->addWidget(f.label_4, 1, 0);
    f.gridLayout->addWidget(f.comBox_startStrategy, 1, 1);
    f.gridLayout->addItem(gap(), 1, 2);
    f.gridLayout->addWidget(f.label_5, 1, 3);
    f.gridLayout->addWidget(f.comBox_stopStrategy, 1, 4);
    f.gridLayout->addItem(gap(), 1, 5);
    f.gridLayout->addWidget(f.CurrentConfig, 1, 6);
    f.gridLayout->addWidget(f.comboBox_currentConfig, 1, 7);
    f.gridLayout->addItem(stretch(), 1, 8);
    f.gridLayout_2->addLayout(f.gridLayout, 0, 0);

    f.gridLayout_2->addItem(new QSpacerItem(1019, 13, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);

    f.horizontalLayout = new QHBoxLayout;
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.lab_config = makeNamed<QLabel>(this, "lab_config");
    f.horizontalLayout->addWidget(f.lab_config);
    f.horizontalLayout->addItem(stretch());
    f.gridLayout_2->addLayout(f.horizontalLayout, 2, 0);

    f.widget = makeNamed<QWidget>(this, "widget");
    f.horizontalLayout_4 = new QHBoxLayout(f.widget);
    f.horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    f.horizontalLayout_4->setSpacing(0);
    f.horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    f.tableWidget = makeNamed<MyTableWidget>(f.widget, "tableWidget");
    f.horizontalLayout_4->addWidget(f.tableWidget);
    f.gridLayout_2->addWidget(f.widget, 3, 0);
    f.widget->raise();
    f.comBox_startStrategy->raise();

    setWindowTitle(QStringLiteral("Form"));
    // The captions set without tr are feature keys that stand in until initUI or retranslateUi
    // replaces them with the device's text for the same key.
    f.label_5->setText(QStringLiteral("StopSwitchStrategy"));
    f.label_mainSwitch->setText(QStringLiteral("MainSwitchEnable"));
    f.label_barCodeSwitch->setText(QStringLiteral("BarCodeMainEnable"));
    f.label_4->setText(QStringLiteral("StartSwitchStrategy"));
    f.label_matrixSwitch->setText(QStringLiteral("MatrixCodeMainEnable"));
    f.CurrentConfig->setText(tr("CurrentConfig"));
    f.lab_config->setText(tr("Independent Configuration"));
}

MyTableWidget* CMultiConfigSwitch::table() const { return ui->tableWidget; }

// Without a device the key itself is shown, so the labels never go blank for lack of a translation
// source.
QString CMultiConfigSwitch::nameText(const QString& key) const
{
    return device ? device->translateName(key, false) : key;
}

// The feature name goes along with the symbol, so the text is looked up under that feature;
// without a device the raw symbol is returned.
QString CMultiConfigSwitch::childText(const QString& parent, const QString& child) const
{
    return device ? device->translateChildName(parent, child, false) : child;
}

void CMultiConfigSwitch::setDevice(CRvDevicePtr d)
{
    device = std::move(d);
    // Passes on the member, not the parameter d, which has been moved from by now.
    ui->tableWidget->setDevice(device);
    QString symbol;
    // The read serves as a probe: its success decides whether all four code switch widgets show,
    // and the symbol it returns is not used. With no device they are hidden.
    const bool codeSwitches = device && device->getParamEnumValue(barCodeSwitchName, symbol);
    // The casts give the braced list a single element type, which the loop needs because it mixes
    // labels and check boxes.
    for (QWidget* w : {static_cast<QWidget*>(ui->label_barCodeSwitch), static_cast<QWidget*>(ui->check_BarCodeMainSwitch),
                       static_cast<QWidget*>(ui->label_matrixSwitch), static_cast<QWidget*>(ui->check_MatrixSwitch)})
        w->setVisible(codeSwitches);
}

// Rebuilds paramInfos from nothing, so a feature that cannot be read is absent from the map rather
// than stale. A false result can leave the map partly filled: if the start strategy fails, only
// the main switch record is there.
bool CMultiConfigSwitch::getCameraData()
{
    paramInfos.clear();
    if (!device)
        return false;
    auto read = [this](const QString& name) {
        // The record starts zeroed and enters the map only after a successful read, so presence in
        // paramInfos means that the feature was read.
        SParamInfo info{};
        if (device->getValue(name, info) != 0) {
            LOG_AT_FUNCTION(PELLOR_LEVEL_INFO, "CMultiConfigSwitch::getCameraData",
                            "get property node failed, name: %s", name.toLocal8Bit().constData());
            return false;
        }
        paramInfos.insert(name, info);
        return true;
    };
    // These three are required: the first failure ends the read without trying the rest.
    for (const QString& name : {mainSwitchName, startStrategyName, configSelectorName})
        if (!read(name))
            return false;
    // These three are optional, so their results are ignored; initUI later hides the widgets of
    // those missing from the map.
    for (const QString& name : {matrixSwitchName, barCodeSwitchName, stopStrategyName})
        read(name);
    // After a user set change the table only refreshes its data, and configNames keeps the list
    // from the first full load.
    if (userSetSwitching) {
        ui->tableWidget->switchUserSetData();
        return true;
    }
    if (!ui->tableWidget->loadAllData())
        return false;
    // Taken only after the table has loaded, since the list comes from the table.
    // onCurrentConfigChanged looks names up in it by index.
    configNames = ui->tableWidget->configNameList();
    return true;
}

// Handles the two code switches, which are enum features and not booleans. A feature without a
// record hides both box and label, and nothing here shows them again.
void CMultiConfigSwitch::applyRecordToCheck(QCheckBox* box, QLabel* label, const QString& feature)
{
    const auto it = paramInfos.constFind(feature);
    if (it == paramInfos.cend()) {
        box->hide();
        label->hide();
        return;
    }
    // Only the exact symbol "Enable" ticks the box; an empty or different symbol unticks it.
    box->setChecked(symbolText(it->enumSymbol, PARAM_SYMBOL_LEN) == QLatin1String("Enable"));
    box->setEnabled(it->writable);
    label->setText(nameText(feature));
}

// The caller must have checked that the feature is in paramInfos, because operator[] on this map
// would insert a blank record for a missing key. The signals must be off as well: clear and
// addItem change the current index, and that would be written to the camera.
void CMultiConfigSwitch::fillCombo(QComboBox* box, const QString& feature)
{
    const SParamInfo& info = paramInfos[feature];
    box->clear();
    // Keeps the loop inside the record's fixed array: a negative count gives no entries, and a
    // count above PARAM_MAX_ENUM_ENTRIES is cut to it.
    const int count = std::clamp<int>(info.enumCount, 0, PARAM_MAX_ENUM_ENTRIES);
    for (int i = 0; i < count; ++i) {
        const QString symbol = symbolText(info.enumEntries[i], PARAM_SYMBOL_LEN);
        // The translated text is what the user sees, while the raw symbol is kept as item data for
        // the change handlers to send.
        box->addItem(childText(feature, symbol), symbol);
    }
    // Selects by translated text, the same text the items were added with. If nothing matches, the
    // box stays on its first entry, which became current when it was added.
    box->setCurrentText(childText(feature, symbolText(info.enumSymbol, PARAM_SYMBOL_LEN)));
    box->setEnabled(info.writable);
}

// Runs with the signals disconnected from start to end, because filling the combo boxes moves
// their index and would otherwise send values back to the camera. It relies on the records of an
// earlier getCameraData.
void CMultiConfigSwitch::initUI()
{
    connectSignals(false);
    bool mainOn = false;
    const auto main = paramInfos.constFind(mainSwitchName);
    if (main != paramInfos.cend()) {
        mainOn = main->boolValue;
        ui->check_MainSwitch->setChecked(mainOn);
        ui->check_MainSwitch->setEnabled(main->writable);
        ui->label_mainSwitch->setText(nameText(mainSwitchName));
    }
    applyRecordToCheck(ui->check_BarCodeMainSwitch, ui->label_barCodeSwitch, barCodeSwitchName);
    applyRecordToCheck(ui->check_MatrixSwitch, ui->label_matrixSwitch, matrixSwitchName);
    if (paramInfos.contains(startStrategyName)) {
        fillCombo(ui->comBox_startStrategy, startStrategyName);
        ui->label_4->setText(nameText(startStrategyName));
    }
    if (paramInfos.contains(stopStrategyName)) {
        fillCombo(ui->comBox_stopStrategy, stopStrategyName);
        ui->label_5->setText(nameText(stopStrategyName));
    } else {
        ui->label_5->hide();
        ui->comBox_stopStrategy->hide();
    }
    if (paramInfos.contains(configSelectorName))
        fillCombo(ui->comboBox_currentConfig, configSelectorName);
    // The refresh path works on table widgets that an earlier init built, which is why
    // refreshUserSetUI refuses to run before the first initUI.
    if (userSetSwitching)
        ui->tableWidget->updateAllParamWidgets();
    else
        ui->tableWidget->init();
    // Must follow the table's build or refresh so that it acts on the widgets now in place. With
    // the main switch off, the table's own enabling is left as it is.
    if (mainOn)
        ui->tableWidget->setParamWidgetsEnabled(false);
    // From here on reloadUserSetData and refreshUserSetUI are allowed to run.
    initialised = true;
    connectSignals(true);
}

// Can be called repeatedly with the same argument: UniqueConnection prevents a slot from firing
// twice, and disconnecting an absent connection does nothing. Check boxes use clicked, which
// setChecked does not emit, but currentIndexChanged also fires on changes made by code, so such
// changes need the signals off or blocked.
void CMultiConfigSwitch::connectSignals(bool on)
{
    // currentIndexChanged is overloaded in Qt 5, so the int version has to be picked by name.
    const auto index = QOverload<int>::of(&QComboBox::currentIndexChanged);
    if (on) {
        // The connection type stays automatic, so a message emitted on another thread is queued to
        // the panel's thread before it touches a widget.
        connect(this, &CMultiConfigSwitch::update_receive, this, &CMultiConfigSwitch::onUpdateParam,
                Qt::UniqueConnection);
        connect(ui->comBox_startStrategy, index, this, &CMultiConfigSwitch::onStartStrategyChange, Qt::UniqueConnection);
        connect(ui->comBox_stopStrategy, index, this, &CMultiConfigSwitch::onStopStrategyChange, Qt::UniqueConnection);
        connect(ui->comboBox_currentConfig, index, this, &CMultiConfigSwitch::onCurrentConfigChanged,
                Qt::UniqueConnection);
        connect(ui->check_MainSwitch, &QCheckBox::clicked, this, &CMultiConfigSwitch::onMainSwitchClicked,
                Qt::UniqueConnection);
        connect(ui->check_BarCodeMainSwitch, &QCheckBox::clicked, this, &CMultiConfigSwitch::onBarCodeSwitchClicked,
                Qt::UniqueConnection);
        connect(ui->check_MatrixSwitch, &QCheckBox::clicked, this, &CMultiConfigSwitch::onMatrixCodeSwitchClicked,
                Qt::UniqueConnection);
        return;
    }
    // While this is disconnected, messages emitted by OnUpdateReceive reach no slot here; the
    // table's own path is not affected.
    disconnect(this, &CMultiConfigSwitch::update_receive, this, &CMultiConfigSwitch::onUpdateParam);
    disconnect(ui->comBox_startStrategy, index, this, &CMultiConfigSwitch::onStartStrategyChange);
    disconnect(ui->comBox_stopStrategy, index, this, &CMultiConfigSwitch::onStopStrategyChange);
    disconnect(ui->comboBox_currentConfig, index, this, &CMultiConfigSwitch::onCurrentConfigChanged);
    disconnect(ui->check_MainSwitch, &QCheckBox::clicked, this, &CMultiConfigSwitch::onMainSwitchClicked);
    disconnect(ui->check_BarCodeMainSwitch, &QCheckBox::clicked, this, &CMultiConfigSwitch::onBarCodeSwitchClicked);
    disconnect(ui->check_MatrixSwitch, &QCheckBox::clicked, this, &CMultiConfigSwitch::onMatrixCodeSwitchClicked);
}

// Reads the new user set's values without touching the panel's own widgets; refreshUserSetUI shows
// them afterwards. The flag sends getCameraData down its refresh branch and holds off device
// messages during the read. False means either that initUI has not run yet or that the read
// failed.
bool CMultiConfigSwitch::reloadUserSetData()
{
    if (!initialised)
        return false;
    userSetSwitching = true;
    const bool ok = getCameraData();
    userSetSwitching = false;
    return ok;
}

// Repeats initUI under the flag, so the table updates its widgets instead of building them, and
// messages arriving meanwhile are dropped.
bool CMultiConfigSwitch::refreshUserSetUI()
{
    if (!initialised)
        return false;
    userSetSwitching = true;
    initUI();
    userSetSwitching = false;
    return true;
}

void CMultiConfigSwitch::setUserSetReloading(bool on) { ui->tableWidget->setReloading(on); }

int CMultiConfigSwitch::getProgress() const { return ui->tableWidget->getProgress(); }

// Reaches the table's loading only; the feature reads in getCameraData do not look at it.
void CMultiConfigSwitch::setStopUpdata(bool stop) { ui->tableWidget->setStopLoading(stop); }

void CMultiConfigSwitch::retranslateUi()
{
    ui->CurrentConfig->setText(tr("CurrentConfig"));
    ui->lab_config->setText(tr("Independent Configuration"));
    ui->label_mainSwitch->setText(nameText(mainSwitchName));
    ui->label_barCodeSwitch->setText(nameText(barCodeSwitchName));
    ui->label_matrixSwitch->setText(nameText(matrixSwitchName));
    ui->label_4->setText(nameText(startStrategyName));
    // Renames the entries in place from the raw symbols in their item data. The current index does
    // not move, so no change is written to the camera.
    for (int i = 0; i < ui->comBox_startStrategy->count(); ++i)
        ui->comBox_startStrategy->setItemText(
            i, childText(startStrategyName, ui->comBox_startStrategy->itemData(i).toString()));
    ui->label_5->setText(nameText(stopStrategyName));
    if (ui->comBox_stopStrategy->count() == 0)
        ui->label_5->hide();
    for (int i = 0; i < ui->comBox_stopStrategy->count(); ++i)
        ui->comBox_stopStrategy->setItemText(
            i, childText(stopStrategyName, ui->comBox_stopStrategy->itemData(i).toString()));
    ui->tableWidget->retranslateUi();
}

// One message can take both ways: a parameter update goes to the panel's widgets through the
// signal, and any message carrying a parameter item also goes to the table. During a user set
// switch neither gets it.
void CMultiConfigSwitch::OnUpdateReceive(CRvMessagePtr message)
{
    if (userSetSwitching || !message)
        return;
    if (message->getType() == EN_MSG_PARAM_UPDATE)
        emit update_receive(message);
    if (message->getParamItem())
        ui->tableWidget->OnUpdateReceive(message);
}

void CMultiConfigSwitch::onUpdateParam(CRvMessagePtr message)
{
    // A queued message may arrive after setDevice has changed the device, so its origin is
    // compared again here.
    if (!message || !device || message->getDevice() != device)
        return;
    const updateParamItemPtr item = message->getParamItem();
    if (!item)
        return;
    const QString& name = item->name;
    // A cast to the wrong type gives null, and then only the enabled state is updated and the
    // shown value stays.
    auto* boolValue = dynamic_cast<BoolParam*>(item->value.get());
    auto* enumValue = dynamic_cast<EnumParam*>(item->value.get());
    // Shown values are never written back: the widgets' signals stay blocked.
    if (name == mainSwitchName) {
        ui->check_MainSwitch->setEnabled(item->writable && item->valid);
        if (boolValue) {
            const QSignalBlocker block(ui->check_MainSwitch);
            ui->check_MainSwitch->setChecked(boolValue->value);
        }
        return;
    }
    QCheckBox* check = name == barCodeSwitchName ? ui->check_BarCodeMainSwitch
                       : name == matrixSwitchName ? ui->check_MatrixSwitch
                                                  : nullptr;
    if (check) {
        check->setEnabled(item->writable);
        if (enumValue) {
            const QString symbol = QString::fromStdString(enumValue->currentSymbol);
            const QSignalBlocker block(check);
            // Any other symbol leaves the tick as it was, whereas applyRecordToCheck would untick
            // the box.
            if (symbol == QLatin1String("Disable"))
                check->setChecked(false);
            else if (symbol == QLatin1String("Enable"))
                check->setChecked(true);
        }
        return;
    }
    QComboBox* box = name == startStrategyName ? ui->comBox_startStrategy
                     : name == stopStrategyName ? ui->comBox_stopStrategy
                     : name == configSelectorName ? ui->comboBox_currentConfig
                                                  : nullptr;
    if (!box)
        return;
    box->setEnabled(item->writable);
    if (enumValue) {
        const QSignalBlocker block(box);
        // Looks for the translated text because fillCombo used it for the items; without a match
        // the selection stays.
        box->setCurrentText(childText(name, QString::fromStdString(enumValue->currentSymbol)));
    }
}

// The result of the write is not looked at, so after a refusal the widget keeps the user's choice
// until a parameter update corrects it. The temporary byte array lives until the call returns,
// which keeps the pointer valid.
void CMultiConfigSwitch::writeEnum(const QString& feature, const QString& symbol)
{
    if (device)
        device->setParamEnumValue(feature.toLocal8Bit().constData(), symbol);
}

void CMultiConfigSwitch::onStartStrategyChange(int index)
{
    // Sends the raw symbol stored by fillCombo, so the written value does not depend on the
    // display language.
    writeEnum(startStrategyName, ui->comBox_startStrategy->itemData(index).toString());
}

void CMultiConfigSwitch::onStopStrategyChange(int index)
{
    writeEnum(stopStrategyName, ui->comBox_stopStrategy->itemData(index).toString());
}

void CMultiConfigSwitch::onMainSwitchClicked()
{
    // This feature is a boolean, unlike the two code switches below, which write the symbols
    // "Enable" and "Disable".
    if (device)
        device->setParamBoolValue("MainSwitchEnable", ui->check_MainSwitch->isChecked());
}

void CMultiConfigSwitch::onBarCodeSwitchClicked()
{
    // isChecked already gives the new state, since clicked is emitted after the toggle.
    writeEnum(barCodeSwitchName, ui->check_BarCodeMainSwitch->isChecked() ? "Enable" : "Disable");
}

void CMultiConfigSwitch::onMatrixCodeSwitchClicked()
{
    writeEnum(matrixSwitchName, ui->check_MatrixSwitch->isChecked() ? "Enable" : "Disable");
}

// Takes the symbol from configNames by position, not from the item data, so the list must be in
// the same order as the combo entries. With four names, indexes 0 to 3 are written, while -1 and 4
// are ignored.
void CMultiConfigSwitch::onCurrentConfigChanged(int index)
{
    if (index < 0 || index >= configNames.size())
        return;
    writeEnum(configSelectorName, configNames.at(index));
}
