// The configuration table: edits written to the camera, and updates from it.
#include "UIComponent/Widgets/MyTableWidgetShared.h"

using namespace Corvan::Logic;
using namespace mytable;

// ---------------------------------------------------------------- editing

template <typename Write>
void MyTableWidget::writeCell(QWidget* editor, const char* function, Write write)
{
    // A cell describes itself: the container's whatsThis holds the configuration symbol and the
    // editor's object name is the parameter. This lets one slot per editor kind serve the cells of
    // every column.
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
    // Made only after the selector has been moved, so the early returns above have nothing to
    // undo.
    SelectorRestore restore(device, saved);
    restore.arm();
    // The callback must run here, while the cell's own configuration is selected; earlier or later
    // it would write into whichever one the camera had selected.
    if (!write(param.constData())) {
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "set param:%s failed", param.constData());
        return;
    }
    // The cell is shaded only when both the write and the return to the previous selector
    // succeeded. If only the return fails, the value has been written but the cell stays unshaded.
    if (restore.restoreNow())
        shadeCellWidget(container);
    else
        TABLE_LOG(PELLOR_LEVEL_ERROR, function, "set param:%s failed", kSelector);
}

void MyTableWidget::onBoolParamChange(int index)
{
    // sender() is null when the slot is called directly and not through a signal; nothing is
    // written then.
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    // The value comes from the item's data, so the text shown for it may be translated freely.
    const bool value = box->itemData(index).toBool();
    writeCell(box, "MyTableWidget::onBoolParamChange",
              [&](const char* name) { return device->setParamBoolValue(name, value); });
}

void MyTableWidget::onEnumParamChange(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    // The item's data goes to the camera, not its text, which is only for display.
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
    // Starts from a default palette, so colours set on the container earlier are dropped, not
    // merged.
    QPalette palette;
    palette.setColor(QPalette::Base, shadeColor());
    container->setPalette(palette);
}

void MyTableWidget::onItemClicked(QTableWidgetItem* item)
{
    if (!item || !device)
        return;
    // Unlike writeCell, a successful click leaves the camera on the chosen configuration; nothing
    // puts the previous one back.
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
    // Touches no record or widget: other kinds of message end here, and parameter updates go on
    // through the signal.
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
    // The cast gives null for a value of any other type, so the main switch branches below run
    // only for a real bool.
    auto* boolValue = dynamic_cast<BoolParam*>(item->value.get());
    if (name == QLatin1String(kMainSwitch) && boolValue)
        mainSwitchOn = boolValue->value;
    // mainSwitchOn has just been renewed above, so the test uses the latest state; while the
    // switch is on, cells take no updates.
    if (allParams.contains(name) && !mainSwitchOn) {
        QString symbol;
        // The update is credited to the configuration selected on the camera at this moment, and
        // that picks the column.
        if (device->getParamEnumValue(QString::fromLatin1(kSelector), symbol)) {
            configParamPtr record;
            findParam(name, symbol, record);
            if (record) {
                // The record takes over only the writable state. The value goes straight to the
                // editor or waits in lateUpdates, where a newer update of the same record replaces
                // the older one.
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
        // Any mode other than Preview, not just Vision, counts as not preview here.
        onWorkModeChanged(QString::fromStdString(enumValue->currentSymbol) != QLatin1String("Preview"));
    }
    if (name == QLatin1String(kMainSwitch) && boolValue)
        onMainSwitchChanged(boolValue->value);
}

// The search goes by class as well as name, so the type must match the editor that was made. Types
// without a value editor, such as commands, give null, and callers then show nothing.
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
    // The whole container follows the writable state, even when no editor in it matches the
    // update.
    container->setEnabled(item.writable);
    showItemValues(container, item);
}

void MyTableWidget::showItemValues(QWidget* container, const updateParamItem& item)
{
    QWidget* editor = findEditor(container, item.type, item.name);
    if (!editor)
        return;
    // Setting a value emits change signals, and an editor connected to the slots above would write
    // the camera's own value back to it.
    const QSignalBlocker block(editor);
    IProcessLogicParam* value = item.value.get();
    switch (item.type) {
    case PARAM_TYPE_INT:
        // The cast gives null both for a missing value and for one whose class does not fit
        // item.type; the editor then keeps what it shows.
        if (auto* v = dynamic_cast<InterParam*>(value)) {
            auto* box = static_cast<QSpinBox*>(editor);
            box->setValue(clamp32(v->value));
            box->setRange(clamp32(v->minimum), clamp32(v->maximum));
            // An increment of 0 or less becomes 1, as a step of 0 would leave the arrows without
            // effect.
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
        // The box is set by its shown text, so the symbol goes through childText first. In a box
        // that is not editable, a text missing from the list changes nothing.
        if (auto* v = dynamic_cast<EnumParam*>(value))
            static_cast<QComboBox*>(editor)->setCurrentText(
                childText(item.name, QString::fromStdString(v->currentSymbol)));
        break;
    case PARAM_TYPE_BOOL:
        // Item 0 means true and item 1 means false, so the box must be filled in that order.
        if (auto* v = dynamic_cast<BoolParam*>(value))
            static_cast<QComboBox*>(editor)->setCurrentIndex(v->value ? 0 : 1);
        break;
    default:
        break;
    }
}

void MyTableWidget::showRecordValues(QWidget* editor, const SParamInfo& info)
{
    // Blocked for the same reason as in showItemValues: showing a loaded value must not count as
    // an edit.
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
        // The length is bounded because a symbol that fills the whole array has no terminator.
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
    // The editor keeps its content, since the record holds no value that was read for it.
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
    // Waiting updates are dropped, so cells made from now on show the values of their records.
    lateUpdates.clear();
    for (auto it = configRows.cbegin(); it != configRows.cend(); ++it)
        for (const configParamPtr& record : it.value()) {
            if (!record->editor)
                continue;
            updateParamWidget(record);
            // Applied even to a parameter that is not readable, for which updateParamWidget has
            // just shown nothing.
            record->editor->setEnabled(record->info.writable);
        }
}

void MyTableWidget::setParamWidgetsEnabled(bool on)
{
    for (auto it = configRows.cbegin(); it != configRows.cend(); ++it)
        for (const configParamPtr& record : it.value()) {
            if (record->editor)
                record->editor->setEnabled(on);
            // Kept in the record too, for cells that have no container yet. It lasts until
            // refreshItem or an update of the parameter sets it again.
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
                // A child that is not in the table, or a configuration that was not loaded, leaves
                // the pointer empty and is passed over.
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
    // Everything is unlocked first and the code parameters are set after it; the other way round,
    // this call would undo the lock that Preview puts on them. When the mode cannot be read or is
    // neither of the two below, all cells stay enabled.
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
    // While the main switch is on, onMainSwitchChanged keeps all cells locked, and a change of
    // mode must not unlock some of them. Nothing is lost, as the mode is read afresh when the
    // switch goes off.
    if (!on)
        setCodeParamWidgetsEnabled(notPreview);
}
