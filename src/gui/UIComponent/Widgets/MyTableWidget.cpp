#include "UIComponent/Widgets/MyTableWidget.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Core/RvMessage.h"

#include "Pellor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>
#include <cstring>

using namespace Corvan::Logic;

namespace {

const char* const kSelector = "ConfigSelector";
const char* const kMainSwitch = "MainSwitchEnable";
const char* const kSwitchCategory = "MultiConfigSwitchControl";
const QString kGeneral = QStringLiteral("General Configuration");
const QString kCorner = QStringLiteral("Setting Project");
constexpr int kColumns = 10;
constexpr int kFirstConfigColumn = 2;
constexpr int kHeadHeight = 42;

#define TABLE_LOG(level, function, ...) LOG_AT_FUNCTION(level, function, __VA_ARGS__)

int clamp32(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

QByteArray local8(const QString& text) { return text.toLocal8Bit(); }

Qt::ItemFlags labelFlags(const QTableWidgetItem* item)
{
    return item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// Writes "ConfigSelector" back to the value it had, unless released: no path of a
// read or an edit leaves the camera on another configuration.
class SelectorRestore {
public:
    SelectorRestore(CRvDevicePtr device, uint64_t value) : m_device(std::move(device)), m_value(value) {}
    ~SelectorRestore()
    {
        if (m_armed && m_device && m_device->isConnected())
            m_device->setParamEnumValue(kSelector, m_value);
    }
    void arm() { m_armed = true; }
    // Writes now; the destructor then writes nothing.
    bool restoreNow()
    {
        m_armed = false;
        return m_device && m_device->setParamEnumValue(kSelector, m_value);
    }

private:
    CRvDevicePtr m_device;
    uint64_t m_value;
    bool m_armed = false;
};

} // namespace

// ---------------------------------------------------------------- guard

CMainSwitchAdapter::CMainSwitchAdapter(CRvDevicePtr device) : m_device(std::move(device))
{
    if (!m_device)
        return;
    m_device->writeInvalidFlag(1);
    if (!m_device->getParamBoolValue(kMainSwitch, m_wasOn)) {
        m_wasOn = false;
        TABLE_LOG(PELLOR_LEVEL_ERROR, "CMainSwitchAdapter::CMainSwitchAdapter",
                  "[ERROR] getParamEnumList MainSwitchEnable fail");
        return;
    }
    if (m_wasOn && !m_device->setParamBoolValue(kMainSwitch, false)) {
        m_wasOn = false;
        TABLE_LOG(PELLOR_LEVEL_ERROR, "CMainSwitchAdapter::CMainSwitchAdapter",
                  "[ERROR] CMainSwitchAdapter set param : %s is failed", kMainSwitch);
    }
}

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
    configNames.clear();
    if (!device || !device->getParamEnumList(kSelector, configNames)) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, "MyTableWidget::initHListHead",
                  "[ERROR] getParamEnumList MultiConfigSwitchControl fail");
        return false;
    }
    return true;
}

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
        if (!device->setParamEnumValue(kSelector, symbol))
            continue;
        restore.arm();
        if (!device->isConnected())
            return false;
        int row = 0;
        QList<configParamPtr> rows;
        if (makeItems(device, generalParams, rows, row, column) == 1)
            return false;
        for (auto it = groupParams.cbegin(); it != groupParams.cend(); ++it) {
            if (stopLoading)
                return false;
            progress = total > 0 ? done * 90 / total : 0;
            ++done;
            if (makeItems(device, it.value(), rows, row, column) == 1)
                return false;
        }
        ++column;
        configRows[symbol] = rows;
    }
    progress = 90;
    if (!restore.restoreNow()) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "set param:%s failed", kSelector);
        return false;
    }
    return true;
}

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

// ---------------------------------------------------------------- view

void MyTableWidget::initHeaderTable()
{
    headerTable = new QTableWidget(this);
    headerTable->setObjectName(QStringLiteral("headerTable"));
    headerTable->horizontalHeader()->hide();
    headerTable->verticalHeader()->hide();
    headerTable->setShowGrid(true);
    headerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    headerTable->horizontalHeader()->setStretchLastSection(false);
    headerTable->setFocusPolicy(Qt::NoFocus);
    headerTable->setFrameShape(QFrame::NoFrame);
    headerTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    headerTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    headerTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->stackUnder(headerTable);
    headerTable->setColumnCount(kColumns);
    headerTable->setRowCount(1);
    headerTable->setRowHeight(0, kHeadHeight);
    headerTable->setColumnWidth(0, 150);
    headerTable->setColumnWidth(1, 150);
    connect(headerTable->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, headerTable->verticalScrollBar(), &QScrollBar::setValue);
    connect(headerTable->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, headerTable->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &MyTableWidget::makeCellsInView);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &MyTableWidget::makeCellsInView);
    updateHeaderTableGeometry();
    headerTable->show();
}

void MyTableWidget::initTableView()
{
    clearContents();
    setColumnCount(kColumns);
    horizontalHeader()->setVisible(true);
    horizontalHeader()->setFixedHeight(headerTable->rowHeight(0));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    setColumnWidth(0, 120);
    setColumnWidth(1, 180);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->hide();
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void MyTableWidget::updateHeaderTableGeometry()
{
    if (headerTable)
        headerTable->setGeometry(frameWidth(), frameWidth(), viewport()->width(), horizontalHeader()->height());
}

void MyTableWidget::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    updateHeaderTableGeometry();
    makeCellsInView();
}

void MyTableWidget::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    makeCellsInView();
}

QModelIndex MyTableWidget::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = QTableWidget::moveCursor(cursorAction, modifiers);
    if (cursorAction == MoveUp && index.row() > 0) {
        const int top = visualRect(index).top();
        if (top < headerTable->rowHeight(1))
            verticalScrollBar()->setValue(verticalScrollBar()->value() + top - headerTable->rowHeight(0)
                                          - headerTable->rowHeight(1));
    }
    return index;
}

void MyTableWidget::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (index.row() > 0)
        QTableWidget::scrollTo(index, hint);
}

QString MyTableWidget::nameText(const QString& key) const
{
    return device ? device->translateName(key, false) : key;
}

QString MyTableWidget::childText(const QString& parent, const QString& child) const
{
    return device ? device->translateChildName(parent, child, false) : child;
}

void MyTableWidget::init()
{
    initTable();
    if (!updatesConnected) {
        connect(this, &MyTableWidget::update_receive, this, &MyTableWidget::onUpdateParam);
        updatesConnected = true;
    }
}

void MyTableWidget::initTable()
{
    if (!device || !device->isConnected())
        return;
    clearSpans();
    clear();
    setRowCount(0);
    headerTable->clearSpans();
    headerTable->clear();

    auto label = [](const QString& text, const QString& key, Qt::Alignment align, bool shade) {
        auto* item = new QTableWidgetItem(text);
        item->setData(Qt::UserRole, key);
        item->setTextAlignment(int(align));
        item->setFlags(labelFlags(item));
        if (shade)
            item->setBackground(shadeColor());
        return item;
    };

    headerTable->setSpan(0, 0, 1, 2);
    headerTable->setItem(0, 0, label(tr("Setting Project"), kCorner, Qt::AlignCenter, true));
    for (int i = 0; i < configNames.size() && i + kFirstConfigColumn < kColumns; ++i) {
        const QString& symbol = configNames.at(i);
        headerTable->setColumnWidth(i + kFirstConfigColumn, 100);
        headerTable->setItem(0, i + kFirstConfigColumn,
                             label(childText(kSelector, symbol), symbol, Qt::AlignCenter, true));
    }

    QStringList categories = groupParams.keys();
    categories.removeAll(kGeneral);
    setRowCount(paramCount);

    const int generalCount = generalParams.size();
    if (generalCount > 1)
        setSpan(0, 0, generalCount, 1);
    setItem(0, 0, label(tr("General Configuration"), kGeneral, Qt::AlignCenter, false));
    int row = 0;
    for (const QString& name : qAsConst(generalParams)) {
        setItem(row, 1, label(nameText(name), name, Qt::AlignLeft | Qt::AlignVCenter, row % 2 == 1));
        ++row;
    }
    int group = 1;
    for (const QString& category : qAsConst(categories)) {
        const QStringList& children = groupParams[category];
        const int first = row;
        if (children.size() > 1)
            setSpan(first, 0, children.size(), 1);
        setItem(first, 0, label(nameText(category), category, Qt::AlignCenter, group % 2 == 1));
        for (const QString& child : children) {
            setItem(row, 1, label(nameText(child), child, Qt::AlignLeft | Qt::AlignVCenter, row % 2 == 1));
            ++row;
        }
        ++group;
    }

    // Cells get their containers as they come into view: a grid of every parameter in
    // eight configurations would otherwise make thousands of editors nobody looks at.
    pendingCells.clear();
    lateUpdates.clear();
    madeCells = 0;
    for (auto it = configRows.cbegin(); it != configRows.cend(); ++it) {
        const int k = configNames.indexOf(it.key());
        if (k < 0 || k + kFirstConfigColumn >= kColumns)
            continue;
        for (const configParamPtr& record : it.value()) {
            if (!record)
                continue;
            if (record->editor) // from an earlier grid
                delete record->editor.data();
            if (!record->info.readable) {
                TABLE_LOG(PELLOR_LEVEL_INFO, "MyTableWidget::createParamWidget", "param name: %s is not readable",
                          record->info.name);
                continue;
            }
            pendingCells.insert(qMakePair(record->row, k + kFirstConfigColumn), record);
        }
    }
    makeCellsInView();
}

void MyTableWidget::makeCell(const configParamPtr& record, int column, const QString& config)
{
    createParamWidget(record, record->row % 2 == 1);
    const updateParamItemPtr late = lateUpdates.take(record.get());
    if (!record->editor)
        return;
    // What the cell would show had it been made with the grid.
    if (late)
        showItemValues(record->editor, *late);
    record->editor->setWhatsThis(config);
    record->editor->setEnabled(record->info.writable);
    setCellWidget(record->row, column, record->editor);
    ++madeCells;
}

void MyTableWidget::makeCellsInView()
{
    if (pendingCells.isEmpty() || rowCount() == 0)
        return;
    // Before the first show the viewport has no size yet: the table's own stands in.
    const int h = std::max(viewport()->height(), height());
    const int w = std::max(viewport()->width(), width());
    const int firstRow = std::max(0, rowAt(0));
    int lastRow = rowAt(h - 1);
    if (lastRow < 0)
        lastRow = rowCount() - 1;
    int firstColumn = columnAt(0);
    int lastColumn = columnAt(w - 1);
    firstColumn = std::max(kFirstConfigColumn, firstColumn < 0 ? 0 : firstColumn);
    lastColumn = lastColumn < 0 ? kColumns - 1 : lastColumn;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const configParamPtr record = pendingCells.take(qMakePair(row, column));
            if (record)
                makeCell(record, column, configNames.value(column - kFirstConfigColumn));
        }
}

QWidget* MyTableWidget::ensureCellWidget(const configParamPtr& record)
{
    if (!record)
        return nullptr;
    for (auto it = pendingCells.begin(); it != pendingCells.end(); ++it)
        if (it.value() == record) {
            const int column = it.key().second;
            pendingCells.erase(it);
            makeCell(record, column, configNames.value(column - kFirstConfigColumn));
            break;
        }
    return record->editor;
}

void MyTableWidget::createParamWidget(const configParamPtr& record, bool shade)
{
    if (!record)
        return;
    const SParamInfo& info = record->info;
    const QString name = QString::fromLocal8Bit(info.name);
    if (!info.readable) {
        TABLE_LOG(PELLOR_LEVEL_INFO, "MyTableWidget::createParamWidget", "param name: %s is not readable", info.name);
        return;
    }
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft);

    QWidget* editor = nullptr;
    switch (info.type) {
    case PARAM_TYPE_INT: {
        auto* box = new mySpinBox;
        box->setRange(clamp32(info.intMin), clamp32(info.intMax));
        box->setValue(clamp32(info.intValue));
        box->setSingleStep(std::max(1, clamp32(info.intInc)));
        editor = box;
        break;
    }
    case PARAM_TYPE_FLOAT: {
        auto* box = new myDoubleSpinBox;
        if (name == QLatin1String("Gammas") || name == QLatin1String("GainRaws"))
            box->setSingleStep(0.1);
        box->setRange(info.floatMin, info.floatMax);
        box->setValue(info.floatValue);
        box->setSuffix(QString::fromLocal8Bit(info.floatUnit, int(strnlen(info.floatUnit, PARAM_UNIT_LEN))));
        editor = box;
        break;
    }
    case PARAM_TYPE_ENUM: {
        auto* box = new myComboBox;
        const int count = std::clamp<int>(info.enumCount, 0, PARAM_MAX_ENUM_ENTRIES);
        for (int i = 0; i < count; ++i) {
            const QString symbol = QString::fromLocal8Bit(info.enumEntries[i], int(strnlen(info.enumEntries[i], PARAM_SYMBOL_LEN)));
            box->addItem(childText(name, symbol), symbol);
        }
        box->setCurrentText(
            childText(name, QString::fromLocal8Bit(info.enumSymbol, int(strnlen(info.enumSymbol, PARAM_SYMBOL_LEN)))));
        editor = box;
        break;
    }
    case PARAM_TYPE_BOOL: {
        auto* box = new myComboBox;
        box->addItem(tr("True"), true);
        box->addItem(tr("False"), false);
        box->setCurrentIndex(info.boolValue ? 0 : 1);
        editor = box;
        break;
    }
    default:
        break;
    }
    if (editor) {
        editor->setObjectName(name);
        layout->addWidget(editor);
        connectEditor(editor, info.type, true);
    }
    container->setLayout(layout);
    if (shade) {
        container->setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Base, shadeColor());
        container->setPalette(palette);
    }
    record->editor = container;
}

void MyTableWidget::connectEditor(QWidget* editor, int type, bool on)
{
    switch (type) {
    case PARAM_TYPE_INT:
        if (auto* box = qobject_cast<QSpinBox*>(editor)) {
            if (on)
                connect(box, &QSpinBox::editingFinished, this, &MyTableWidget::onIntParamChange);
            else
                disconnect(box, &QSpinBox::editingFinished, this, &MyTableWidget::onIntParamChange);
        }
        break;
    case PARAM_TYPE_FLOAT:
        if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
            if (on)
                connect(box, &QDoubleSpinBox::editingFinished, this, &MyTableWidget::onDoubleParamChange);
            else
                disconnect(box, &QDoubleSpinBox::editingFinished, this, &MyTableWidget::onDoubleParamChange);
        }
        break;
    case PARAM_TYPE_ENUM:
    case PARAM_TYPE_BOOL:
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const auto slot = type == PARAM_TYPE_ENUM ? &MyTableWidget::onEnumParamChange
                                                      : &MyTableWidget::onBoolParamChange;
            if (on)
                connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slot);
            else
                disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slot);
        }
        break;
    default:
        break;
    }
}

void MyTableWidget::retranslateUi()
{
    headerTable->setSpan(0, 0, 1, 2);
    auto* corner = new QTableWidgetItem(tr("Setting Project"));
    corner->setData(Qt::UserRole, kCorner);
    corner->setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
    headerTable->setItem(0, 0, corner);
    for (int i = 0; i < configNames.size() && i + kFirstConfigColumn < kColumns; ++i) {
        auto* head = new QTableWidgetItem(childText(kSelector, configNames.at(i)));
        head->setData(Qt::UserRole, configNames.at(i));
        head->setTextAlignment(Qt::AlignCenter);
        headerTable->setItem(0, i + kFirstConfigColumn, head);
    }
    if (rowCount() == 0)
        setRowCount(1);
    auto* general = new QTableWidgetItem(tr("General Configuration"));
    general->setData(Qt::UserRole, kGeneral);
    general->setTextAlignment(Qt::AlignCenter);
    setItem(0, 0, general);
    auto leftItem = [](const QString& text, const QString& key) {
        auto* item = new QTableWidgetItem(text);
        item->setData(Qt::UserRole, key);
        item->setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
        return item;
    };
    int row = 0;
    for (const QString& name : qAsConst(generalParams))
        setItem(row++, 1, leftItem(nameText(name), name));
    for (auto it = groupParams.cbegin(); it != groupParams.cend(); ++it) {
        if (it.key() == kGeneral)
            continue;
        setItem(row, 0, leftItem(nameText(it.key()), it.key()));
        for (const QString& child : it.value())
            setItem(row++, 1, leftItem(nameText(child), child));
    }
    for (const QString& symbol : qAsConst(configNames)) {
        const auto rows = configRows.constFind(symbol);
        if (rows == configRows.cend())
            continue;
        for (const configParamPtr& record : rows.value()) {
            if (!record->editor)
                continue;
            const QString name = QString::fromLocal8Bit(record->info.name);
            auto* box = record->editor->findChild<QComboBox*>(name);
            if (!box)
                continue;
            if (record->info.type == PARAM_TYPE_ENUM) {
                for (int j = 0; j < box->count(); ++j)
                    box->setItemText(j, childText(name, box->itemData(j).toString()));
            } else if (record->info.type == PARAM_TYPE_BOOL && box->count() == 2) {
                box->setItemText(0, tr("True"));
                box->setItemText(1, tr("False"));
            }
        }
    }
}

// ---------------------------------------------------------------- editing

template <typename Write>
void MyTableWidget::writeCell(QWidget* editor, const char* function, Write write)
{
    QWidget* container = editor->parentWidget();
    if (!container || !device)
        return;
    const QString config = container->whatsThis();
    const QByteArray param = local8(editor->objectName());
    uint64_t saved = 0;
    if (!device->getParamEnumValue(kSelector, saved)) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "get param:%s failed", kSelector);
        return;
    }
    savedConfigSelector = saved;
    if (!device->setParamEnumValue(kSelector, config)) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "set param:%s failed", local8(config).constData());
        return;
    }
    SelectorRestore restore(device, saved);
    restore.arm();
    if (!write(param.constData())) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "set param:%s failed", param.constData());
        return;
    }
    if (restore.restoreNow())
        shadeCellWidget(container);
    else
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "set param:%s failed", kSelector);
}

void MyTableWidget::onBoolParamChange(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    const bool value = box->itemData(index).toBool();
    writeCell(box, "MyTableWidget::onBoolParamChange",
              [&](const char* name) { return device->setParamBoolValue(name, value); });
}

void MyTableWidget::onEnumParamChange(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    const QString symbol = box->itemData(index).toString();
    writeCell(box, "MyTableWidget::onEnumParamChange",
              [&](const char* name) { return device->setParamEnumValue(name, symbol); });
}

void MyTableWidget::onIntParamChange()
{
    auto* box = qobject_cast<QSpinBox*>(sender());
    if (!box)
        return;
    const int64_t value = box->value();
    writeCell(box, "MyTableWidget::onIntParamChange",
              [&](const char* name) { return device->setParamIntValue(name, value); });
}

void MyTableWidget::onDoubleParamChange()
{
    auto* box = qobject_cast<QDoubleSpinBox*>(sender());
    if (!box)
        return;
    const double value = box->value();
    writeCell(box, "MyTableWidget::onDoubleParamChange",
              [&](const char* name) { return device->setParamDoubleValue(name, value); });
}

void MyTableWidget::onCommandClicked()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    writeCell(button, "MyTableWidget::onCommandClicked",
              [&](const char* name) { return device->setParamCmdValue(name); });
}

void MyTableWidget::shadeCellWidget(QWidget* container)
{
    if (!container)
        return;
    container->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Base, shadeColor());
    container->setPalette(palette);
}

void MyTableWidget::onItemClicked(QTableWidgetItem* item)
{
    if (!item || !device)
        return;
    const QString symbol = item->data(Qt::UserRole).toString();
    if (device->setParamEnumValue(kSelector, symbol)) {
        item->setBackground(QColor(90, 90, 90));
        item->setForeground(QBrush(Qt::white));
    } else {
        TABLE_LOG(PELLOR_LEVEL_ERROR, "MyTableWidget::onItemClicked", "set param : %s is failed  line:%d", kSelector,
                  __LINE__);
    }
}

// ---------------------------------------------------------------- updates

void MyTableWidget::OnUpdateReceive(CRvMessagePtr message)
{
    if (message && message->getType() == EN_MSG_PARAM_UPDATE)
        emit update_receive(message);
}

void MyTableWidget::onUpdateParam(CRvMessagePtr message)
{
    if (!message || !device || message->getDevice() != device || reloading)
        return;
    const updateParamItemPtr item = message->getParamItem();
    if (!item)
        return;
    const QString& name = item->name;
    auto* boolValue = dynamic_cast<BoolParam*>(item->value.get());
    if (name == QLatin1String(kMainSwitch) && boolValue)
        mainSwitchOn = boolValue->value;
    if (allParams.contains(name) && !mainSwitchOn) {
        QString symbol;
        if (device->getParamEnumValue(QString::fromLatin1(kSelector), symbol)) {
            configParamPtr record;
            findParam(name, symbol, record);
            if (record) {
                record->info.writable = item->writable;
                if (record->editor)
                    updateParamWidgetFromItem(record->editor, *item);
                else if (record->info.readable)
                    lateUpdates.insert(record.get(), item); // shown when its cell is made
            }
        }
    }
    if (name == QLatin1String("WorkMode")) {
        auto* enumValue = dynamic_cast<EnumParam*>(item->value.get());
        if (!enumValue)
            return;
        onWorkModeChanged(QString::fromStdString(enumValue->currentSymbol) != QLatin1String("Preview"));
    }
    if (name == QLatin1String(kMainSwitch) && boolValue)
        onMainSwitchChanged(boolValue->value);
}

QWidget* MyTableWidget::findEditor(QWidget* container, int type, const QString& name) const
{
    if (!container)
        return nullptr;
    switch (type) {
    case PARAM_TYPE_INT:
        return container->findChild<QSpinBox*>(name);
    case PARAM_TYPE_FLOAT:
        return container->findChild<QDoubleSpinBox*>(name);
    case PARAM_TYPE_ENUM:
    case PARAM_TYPE_BOOL:
        return container->findChild<QComboBox*>(name);
    default:
        return nullptr;
    }
}

void MyTableWidget::updateParamWidgetFromItem(const QPointer<QWidget>& container, const updateParamItem& item)
{
    if (!container)
        return;
    container->setEnabled(item.writable);
    showItemValues(container, item);
}

void MyTableWidget::showItemValues(QWidget* container, const updateParamItem& item)
{
    QWidget* editor = findEditor(container, item.type, item.name);
    if (!editor)
        return;
    const QSignalBlocker block(editor);
    IProcessLogicParam* value = item.value.get();
    switch (item.type) {
    case PARAM_TYPE_INT:
        if (auto* v = dynamic_cast<InterParam*>(value)) {
            auto* box = static_cast<QSpinBox*>(editor);
            box->setValue(clamp32(v->value));
            box->setRange(clamp32(v->minimum), clamp32(v->maximum));
            box->setSingleStep(std::max(1, clamp32(v->increment)));
        }
        break;
    case PARAM_TYPE_FLOAT:
        if (auto* v = dynamic_cast<DoubleParam*>(value)) {
            auto* box = static_cast<QDoubleSpinBox*>(editor);
            box->setValue(v->value);
            box->setRange(v->minimum, v->maximum);
        }
        break;
    case PARAM_TYPE_ENUM:
        if (auto* v = dynamic_cast<EnumParam*>(value))
            static_cast<QComboBox*>(editor)->setCurrentText(
                childText(item.name, QString::fromStdString(v->currentSymbol)));
        break;
    case PARAM_TYPE_BOOL:
        if (auto* v = dynamic_cast<BoolParam*>(value))
            static_cast<QComboBox*>(editor)->setCurrentIndex(v->value ? 0 : 1);
        break;
    default:
        break;
    }
}

void MyTableWidget::showRecordValues(QWidget* editor, const SParamInfo& info)
{
    const QSignalBlocker block(editor);
    switch (info.type) {
    case PARAM_TYPE_INT: {
        auto* box = static_cast<QSpinBox*>(editor);
        box->setValue(clamp32(info.intValue));
        box->setRange(clamp32(info.intMin), clamp32(info.intMax));
        box->setSingleStep(std::max(1, clamp32(info.intInc)));
        break;
    }
    case PARAM_TYPE_FLOAT: {
        auto* box = static_cast<QDoubleSpinBox*>(editor);
        box->setValue(info.floatValue);
        box->setRange(info.floatMin, info.floatMax);
        break;
    }
    case PARAM_TYPE_ENUM:
        static_cast<QComboBox*>(editor)->setCurrentText(
            childText(QString::fromLocal8Bit(info.name),
                      QString::fromLocal8Bit(info.enumSymbol, int(strnlen(info.enumSymbol, PARAM_SYMBOL_LEN)))));
        break;
    case PARAM_TYPE_BOOL:
        static_cast<QComboBox*>(editor)->setCurrentIndex(info.boolValue ? 0 : 1);
        break;
    default:
        break;
    }
}

void MyTableWidget::updateParamWidget(const configParamPtr& record)
{
    if (!record || !record->editor)
        return;
    if (!record->info.readable) {
        TABLE_LOG(PELLOR_LEVEL_INFO, "MyTableWidget::updateParamWidget", "param name: %s is not readable",
                  record->info.name);
        return;
    }
    if (QWidget* editor = findEditor(record->editor, record->info.type, QString::fromLocal8Bit(record->info.name)))
        showRecordValues(editor, record->info);
}

void MyTableWidget::updateAllParamWidgets()
{
    lateUpdates.clear();
    for (auto it = configRows.cbegin(); it != configRows.cend(); ++it)
        for (const configParamPtr& record : it.value()) {
            if (!record->editor)
                continue;
            updateParamWidget(record);
            record->editor->setEnabled(record->info.writable);
        }
}

void MyTableWidget::setParamWidgetsEnabled(bool on)
{
    for (auto it = configRows.cbegin(); it != configRows.cend(); ++it)
        for (const configParamPtr& record : it.value()) {
            if (record->editor)
                record->editor->setEnabled(on);
            record->info.writable = on;
        }
}

void MyTableWidget::setCodeParamWidgetsEnabled(bool on)
{
    if (!device)
        return;
    for (const char* category : {"BarCode", "MatrixCode"}) {
        std::vector<std::string> children;
        device->getGroupChildList(category, children);
        for (const std::string& child : children)
            for (const QString& symbol : qAsConst(configNames)) {
                configParamPtr record;
                findParam(QString::fromStdString(child), symbol, record);
                // A cell not made yet takes the state when it is made.
                if (record && record->info.readable) {
                    if (record->editor)
                        record->editor->setEnabled(on);
                    record->info.writable = on;
                }
            }
    }
}

void MyTableWidget::onMainSwitchChanged(bool on)
{
    if (on) {
        setParamWidgetsEnabled(false);
        return;
    }
    setParamWidgetsEnabled(true);
    QString mode;
    if (!device || !device->getParamEnumValue(QStringLiteral("WorkMode"), mode))
        return;
    if (mode == QLatin1String("Vision"))
        setCodeParamWidgetsEnabled(true);
    else if (mode == QLatin1String("Preview"))
        setCodeParamWidgetsEnabled(false);
}

void MyTableWidget::onWorkModeChanged(bool notPreview)
{
    bool on = false;
    // An unreadable main switch changes nothing.
    if (!device || !device->getParamBoolValue(kMainSwitch, on))
        return;
    if (!on)
        setCodeParamWidgetsEnabled(notPreview);
}
