// The configuration table: the switch guard, its editors, and loading from the camera.
#include "UIComponent/Widgets/MyTableWidget.h"
#include "UIComponent/Widgets/MyTableWidgetShared.h"

using namespace Corvan::Logic;
using namespace mytable;

// ---------------------------------------------------------------- guard

CMainSwitchAdapter::CMainSwitchAdapter(CRvDevicePtr device) : m_device(std::move(device))
{
    if (!m_device)
        return;
    m_device->writeInvalidFlag(1);
    // A switch that cannot be read counts as off, so the destructor does not turn on what was not
    // turned off here.
    if (!m_device->getParamBoolValue(kMainSwitch, m_wasOn)) {
        m_wasOn = false;
        TABLE_LOG(PELLOR_LEVEL_ERROR, "CMainSwitchAdapter::CMainSwitchAdapter",
                  "[ERROR] getParamEnumList MainSwitchEnable fail");
        return;
    }
    // From here m_wasOn is true only if the switch was on and the write turning it off succeeded;
    // the destructor goes by that.
    if (m_wasOn && !m_device->setParamBoolValue(kMainSwitch, false)) {
        m_wasOn = false;
        TABLE_LOG(PELLOR_LEVEL_ERROR, "CMainSwitchAdapter::CMainSwitchAdapter",
                  "[ERROR] CMainSwitchAdapter set param : %s is failed", kMainSwitch);
    }
}

// Undoes the constructor's steps in reverse order: the switch first, then the flag.
CMainSwitchAdapter::~CMainSwitchAdapter()
{
    if (!m_device || !m_device->isConnected())
        return;
    if (m_wasOn && !m_device->setParamBoolValue(kMainSwitch, true))
        TABLE_LOG(PELLOR_LEVEL_ERROR, "CMainSwitchAdapter::~CMainSwitchAdapter",
                  "[ERROR] CMainSwitchAdapter set param : %s is failed", kMainSwitch);
    m_device->writeInvalidFlag(0);
}

// ---------------------------------------------------------------- editors

void myComboBox::showPopup()
{
    // Without the flag each opening would add one more delegate as a child of the box.
    if (!m_delegateSet) {
        m_delegateSet = true;
        setItemDelegate(new QStyledItemDelegate(this));
    }
    QComboBox::showPopup();
}

// ---------------------------------------------------------------- table

const QColor& MyTableWidget::shadeColor()
{
    static const QColor color(240, 240, 240);
    return color;
}

MyTableWidget::MyTableWidget(QWidget* parent) : QTableWidget(parent)
{
    // initParamList leaves these out of the ungrouped rows; the members of a category are not
    // checked against them.
    excludedParams << "MainSwitchEnable" << "StartSwitchStrategy" << "StopSwitchStrategy" << "BarCodeMainEnable"
                   << "MatrixCodeMainEnable" << "ConfigSelector";
    initHeaderTable();
    initTableView();
}

MyTableWidget::~MyTableWidget()
{
    // The cell editors outlive this part of the object: closing the window moves the
    // focus, and an editor's editing-finished must not reach a half-destroyed table.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    delete headerTable;
    headerTable = nullptr;
    configRows.clear();
}

void MyTableWidget::setDevice(CRvDevicePtr d) { device = std::move(d); }

// ---------------------------------------------------------------- loading

bool MyTableWidget::initHListHead()
{
    // The order of this list decides the order of the columns, as loadConfigData walks it from
    // first to last.
    configNames.clear();
    if (!device || !device->getParamEnumList(kSelector, configNames)) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, "MyTableWidget::initHListHead",
                  "[ERROR] getParamEnumList MultiConfigSwitchControl fail");
        return false;
    }
    return true;
}

// Sorts the children of the switch category into groups (the nested categories with their members)
// and general parameters (the rest). An empty answer from the camera gives empty lists, and the
// result is still true.
bool MyTableWidget::initParamList()
{
    generalParams.clear();
    groupParams.clear();
    allParams.clear();
    paramCount = 0;
    std::vector<SParamInfo> children;
    if (device)
        device->getGroupList(kSwitchCategory, children);
    for (const SParamInfo& child : children) {
        if (child.visibility == 3)
            continue;
        const QString name = QString::fromLocal8Bit(child.name);
        if (child.type == PARAM_TYPE_CATEGORY) {
            std::vector<SParamInfo> members;
            device->getGroupList(name, members);
            QStringList list;
            for (const SParamInfo& member : members) {
                const QString memberName = QString::fromLocal8Bit(member.name);
                allParams << memberName;
                list << memberName;
                ++paramCount;
            }
            // The map is sorted by key, so the groups' rows follow the order of their names, not
            // the order in which the camera lists them.
            groupParams[name] = list;
            continue;
        }
        if (excludedParams.contains(name) || name == QLatin1String("ModifyEnable"))
            continue;
        allParams << name;
        generalParams << name;
        ++paramCount;
    }
    return true;
}

// The order is fixed: loadConfigData needs the configuration names and the parameter lists that
// the first two steps fill in. After a failure or a stop, progress stays below 100.
bool MyTableWidget::loadAllData()
{
    progress = 0;
    if (!initHListHead() || stopLoading)
        return false;
    initParamList();
    if (stopLoading)
        return false;
    bool ok = false;
    {
        // The inner block ends the guard before progress reaches 100, so whoever polls the
        // progress sees the end only after the guard has tried to turn the main switch back on.
        CMainSwitchAdapter guard(device);
        ok = loadConfigData();
    }
    if (!ok)
        return false;
    progress = 100;
    return true;
}

bool MyTableWidget::loadConfigData()
{
    static const char* const function = "MyTableWidget::loadConfigData";
    bool on = false;
    uint64_t saved = 0;
    if (!device || !device->getParamBoolValue(kMainSwitch, on) || !device->getParamEnumValue(kSelector, saved))
        return false;
    mainSwitchOn = on;
    savedConfigSelector = saved;
    SelectorRestore restore(device, saved);

    const int total = groupParams.size() * configNames.size();
    int done = 0;
    int column = kFirstConfigColumn;
    configRows.clear();
    for (const QString& symbol : qAsConst(configNames)) {
        if (stopLoading)
            return false;
        // A configuration the camera refuses gets no entry in configRows, and the next one takes
        // its column, so no gap is left.
        if (!device->setParamEnumValue(kSelector, symbol))
            continue;
        // Armed only once the selector has been moved; before that there is nothing to put back.
        restore.arm();
        if (!device->isConnected())
            return false;
        // Rows start again at 0 for each configuration and run on through the general parameters
        // and then the groups, which puts a parameter on the same row in every column.
        int row = 0;
        QList<configParamPtr> rows;
        // The result 1 means a stop as well as a failed read, and either one ends the whole load.
        if (makeItems(device, generalParams, rows, row, column) == 1)
            return false;
        for (auto it = groupParams.cbegin(); it != groupParams.cend(); ++it) {
            if (stopLoading)
                return false;
            // The groups fill the first 90 percent. With 3 groups and 4 configurations total is
            // 12, and the seventh group reports 6 * 90 / 12 = 45.
            progress = total > 0 ? done * 90 / total : 0;
            ++done;
            if (makeItems(device, it.value(), rows, row, column) == 1)
                return false;
        }
        ++column;
        // Stored only when complete, so a load that breaks off leaves no half-read column in
        // configRows.
        configRows[symbol] = rows;
    }
    progress = 90;
    // Values read in full still count as a failed load when the selector cannot be put back.
    if (!restore.restoreNow()) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "set param:%s failed", kSelector);
        return false;
    }
    return true;
}

// The caller's row counter runs on across calls, and moves only after a record has been appended.
int MyTableWidget::makeItems(const CRvDevicePtr& d, const QStringList& names, QList<configParamPtr>& rows, int& row,
                             int column)
{
    for (const QString& name : names) {
        if (stopLoading)
            return 1;
        configParamPtr record;
        if (makeItem(d, name, record, row, column) == 1)
            return 1;
        rows.append(record);
        ++row;
    }
    return 0;
}

int MyTableWidget::makeItem(const CRvDevicePtr& d, const QString& name, configParamPtr& out, int row, int column)
{
    static const char* const function = "MyTableWidget::makeItem";
    // The caller's pointer is replaced before any check, so a failure leaves it with a record that
    // has a name but no values; makeItems does not append that one.
    out = std::make_shared<configParam>();
    const QByteArray bytes = local8(name);
    std::strncpy(out->info.name, bytes.constData(), PARAM_TEXT_LEN - 1);
    if (!d || !d->isConnected()) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "[ERROR] makeItem %s isConnected fail", bytes.constData());
        return 1;
    }
    if (d->getValue(name, out->info) != 0) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "[ERROR] makeItem %s getValue fail", bytes.constData());
        return 1;
    }
    out->row = row;
    out->column = column;
    return 0;
}

// Renews the record in place: its address, row, column and editor stay the same. lateUpdates is
// keyed by that address, so a new record here would lose its pending update.
int MyTableWidget::refreshItem(const CRvDevicePtr& d, const configParamPtr& record)
{
    static const char* const function = "MyTableWidget::refreshItem";
    if (!d || !d->isConnected()) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "[ERROR] refreshItem %s isConnected fail", record->info.name);
        return 1;
    }
    // A failed read keeps the previous values.
    SParamInfo fresh = record->info;
    if (d->getValue(QString::fromLocal8Bit(record->info.name), fresh) != 0) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "[ERROR] refreshItem %s getValue fail", record->info.name);
        return 1;
    }
    record->info = fresh;
    return 0;
}

// Rereads the records that loadConfigData made, without adding or removing any. A configuration
// that cannot be selected is skipped with its old values, while a selector that cannot be read or
// put back ends the pass.
bool MyTableWidget::switchUserSetData()
{
    static const char* const function = "MyTableWidget::switchUserSetData";
    if (configRows.isEmpty() || !device)
        return false;
    for (auto it = configRows.cbegin(); it != configRows.cend(); ++it) {
        uint64_t saved = 0;
        if (!device->getParamEnumValue(kSelector, saved)) {
            TABLE_LOG(PELLOR_LEVEL_ERROR, function, "update param:%s failed  line:%d", kSelector, __LINE__);
            return false;
        }
        savedConfigSelector = saved;
        if (!device->setParamEnumValue(kSelector, it.key())) {
            TABLE_LOG(PELLOR_LEVEL_ERROR, function, "update param:%s failed  line:%d", kSelector, __LINE__);
            continue;
        }
        // One failed parameter is logged and keeps its old values; the others are still read, and
        // the result stays true.
        for (const configParamPtr& record : it.value())
            if (refreshItem(device, record) != 0)
                TABLE_LOG(PELLOR_LEVEL_ERROR, function, "update param:%s failed  line:%d", record->info.name,
                          __LINE__);
        if (!device->setParamEnumValue(kSelector, saved)) {
            TABLE_LOG(PELLOR_LEVEL_ERROR, function, "set param:%s failed  line:%d", kSelector, __LINE__);
            return false;
        }
    }
    return true;
}

// Leaves the output untouched when nothing matches, so callers pass in an empty pointer and test
// it afterwards.
void MyTableWidget::findParam(const QString& paramName, const QString& configName, configParamPtr& out) const
{
    const auto it = configRows.constFind(configName);
    if (it == configRows.cend())
        return;
    const QByteArray name = local8(paramName);
    for (const configParamPtr& record : it.value())
        if (record && name == record->info.name) {
            out = record;
            return;
        }
}
