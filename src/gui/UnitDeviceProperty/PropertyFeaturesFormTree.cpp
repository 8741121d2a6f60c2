// CPropertyFeaturesForm: building the feature tree and refreshing its values from the camera.
#include "UnitDeviceProperty/PropertyFeaturesForm.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "UnitDeviceProperty/PropertyFeaturesFormUi.h"

#include "LogicProcessor/Core/Preferences.h"
#include "Ostrakam/ParameterNode.h"
#include "Pellor.h"
#include "UIComponent/Widgets/ComboBoxEx.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/RvLineEditSearch.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitDeviceProperty/DecoratedDoubleProperty.h"
#include "Utils/NumberRange.h"
#include "Utils/Utils.h"

#include <qteditorfactory.h>
#include <qttreepropertybrowser.h>

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace featuretree;

namespace {

// Builds the rows of the feature tree from camera snapshots and later brings them up to date.
// getGenProperty walks the snapshot tree, picks an add method by feature type and records the row
// under both its pointer and its feature name. A refresh reads one feature under m_mutex, and
// applyRefresh passes the snapshot to the matching update method, which looks the row up by name
// in a manager. Rows must therefore be built before a refresh can find them, and a feature type
// must use the same managers in both. This icon marks a value outside its limits.
const char* const kExclamationIcon = "Skins/Default/LumoIco/Icon_Common_Exclamation_Mark.png";

// Equal when the difference times 10^12 is at most the smaller magnitude.
bool fuzzyEqual(double a, double b) { return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b)); }

// Rounds by way of decimal text: 10.004 becomes "10.00" and then 10.0.
double roundTwo(double v) { return QString::number(v, 'f', 2).toDouble(); }

// Turns a camera value into a position in the list, since enum rows are set by position. With
// entry values 0, 2 and 5, the value 5 gives 2. The first match wins, and -1 means that no entry
// has the value.
int entryIndexByValue(const std::vector<SEnumEntry>& entries, uint64_t value)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].value == value)
            return int(i);
    return -1;
}

} // namespace

// ---- building -----------------------------------------------------------------------------

QtProperty* CPropertyFeaturesForm::createProperty(QtAbstractPropertyManager* manager, const SFeatureSnapshot& node,
                                                  bool writable)
{
    // The row is titled with the display name, while lookups go by node.name, which getGenProperty
    // records.
    QtProperty* p = manager->addProperty(node.displayName);
    // `node` lies in the kept tree (m_builtRoot), which outlives the property.
    p->setTipSource([&node] { return creationToolTip(node); });
    p->setEnabled(writable);
    return p;
}

void CPropertyFeaturesForm::markOutOfRangeAtCreation(QtProperty* p, bool outOfRange)
{
    // In range, the tool tip stays the creation text (made when read).
    if (outOfRange)
        markOutOfRange(p, true, QString());
}

// The toolTip argument is used for a value in range; out of range, the fixed warning takes its
// place.
void CPropertyFeaturesForm::markOutOfRange(QtProperty* p, bool outOfRange, const QString& toolTip)
{
    if (outOfRange) {
        p->setStateIcon(QIcon(QLatin1String(kExclamationIcon)));
        p->setOutOfRange(1);
        p->setToolTip(QStringLiteral("Parameter out of range"));
    } else {
        p->setOutOfRange(0);
        p->setToolTip(toolTip);
    }
}

// Adds the row for one node under parent, which must not be null, then calls itself for the
// children. Returning nullptr early also leaves out the whole branch below the node, because the
// children are reached at the end.
QtProperty* CPropertyFeaturesForm::getGenProperty(const SFeatureSnapshot& node, QtProperty* parent)
{
    const QByteArray name = node.name.toUtf8();
    if (!node.valid) {
        LOG_ERROR("getGenProperty get param fail");
        return nullptr;
    }
    // Levels above 2 get no row; levels 0 to 2 are built and carry their level with them.
    if (node.visibility > 2) {
        LOG_TRACE("getGenProperty %s invisiable", name.constData());
        return nullptr;
    }
    QtProperty* p = nullptr;
    switch (node.type) {
    // Integers to be shown as text go to the text manager, and floats with a unit to a manager of
    // their own. The update methods search those same managers.
    case eInt: p = node.isIntAsText() ? addERepresentProperty(node) : addIntProperty(node); break;
    case eFloat: p = node.unitRead ? addDecDoubleProperty(node) : addDoubleProperty(node); break;
    case eEnum: p = addEnumProperty(node); break;
    case eBool: p = addBoolProperty(node); break;
    case eString: p = addStringProperty(node); break;
    case eCommand: p = addCmdProperty(node); break;
    case eCategory: p = addGroupProperty(node); break;
    case eRegister: p = addRegProperty(node); break;
    default: break;
    }
    // Null here means a type without a case or an add method that declined, such as an enum with
    // no entries.
    if (!p)
        return nullptr;
    p->setAvailable(node.available);
    p->setVisibilityLevel(node.visibility);
    if (node.type == eCommand)
        p->setCommand(true);
    parent->addSubProperty(p);
    SParamControlInfo info;
    info.readNode(m_device, node, &m_boolNames);
    m_mapParamToControl.insert(p, info);
    // The name maps to a list, so a feature that appears under several parents keeps an entry for
    // each of its rows.
    m_propertiesByName[node.name].append(p);
    for (const SFeatureSnapshot& child : node.children)
        getGenProperty(child, p);
    return p;
}

QtProperty* CPropertyFeaturesForm::addIntProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_intManager, node, node.writable);
    m_intManager->setDecimals(p, 0);
    bool outOfRange = false;
    if (node.intRead) {
        // A step that is unread or 0 falls back to 1, so the arrows still change the value.
        m_intManager->setSingleStep(p, node.incRead && node.inc != 0 ? double(node.inc) : 1.0);
        m_intManager->setValue(p, double(node.intValue), false);
        if (node.intRangeRead) {
            m_intManager->setRange(p, double(node.intMin), double(node.intMax));
            // Compared as 64-bit integers from the snapshot, because a double cannot hold every
            // integer beyond 2^53.
            outOfRange = node.intValue < node.intMin || node.intValue > node.intMax;
        } else {
            // The upper limit is 2^63, one more than the largest int64_t, so
            // onIntPropertyValueChanged has to check the conversion before it writes.
            m_intManager->setRange(p, 0, 9223372036854775808.0);
        }
    } else {
        m_intManager->setSingleStep(p, 0);
        m_intManager->setValue(p, 0, false);
        m_intManager->setRange(p, 0, 9223372036854775808.0);
    }
    markOutOfRangeAtCreation(p, outOfRange);
    return p;
}

// Uses the text manager, like string features, so an edit has to be told apart by the camera's
// type, as onStringPropertyValueChanged does. An unread value leaves the row without text.
QtProperty* CPropertyFeaturesForm::addERepresentProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_textManager, node, node.writable);
    if (node.intRead)
        m_textManager->setValue(p, representationText(node), false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addDoubleProperty(const SFeatureSnapshot& node)
{
    // The same test on unitRead chose between the two add methods, so addDecDoubleProperty can
    // rely on the row being in m_unitFloatManager.
    QtDoublePropertyManager* m = node.unitRead ? m_unitFloatManager : m_floatManager;
    QtProperty* p = createProperty(m, node, node.writable);
    double minimum = 0, maximum = 0;
    if (node.floatRangeRead) {
        minimum = roundTwo(node.floatMin);
        maximum = roundTwo(node.floatMax);
        m->setRange(p, minimum, maximum);
    }
    m->setDecimals(p, 2);
    m->setValue(p, node.floatRead ? node.floatValue : 0.0, false);
    // The limits are rounded to two decimals, as the row shows them, and a value is marked once it
    // is 0.01 or more outside. With a maximum of 10.004, rounded to 10.00, the value 10.005 passes
    // and 10.02 is marked.
    const bool outOfRange = node.floatRangeRead && node.floatRead &&
                            (node.floatValue <= minimum - 0.01 || node.floatValue >= maximum + 0.01);
    // The 0.0 set above is a placeholder when the read failed, so the row is locked to keep it
    // from being edited.
    if (!node.floatRead)
        p->setEnabled(false);
    markOutOfRangeAtCreation(p, outOfRange);
    return p;
}

QtProperty* CPropertyFeaturesForm::addDecDoubleProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = addDoubleProperty(node);
    m_unitFloatManager->setSuffix(p, QStringLiteral(" ") + node.unit);
    return p;
}

QtProperty* CPropertyFeaturesForm::addEnumProperty(const SFeatureSnapshot& node)
{
    // An enum without entries has nothing to choose from, so it gets no row and its children are
    // skipped too.
    if (!node.entriesRead || node.entries.empty())
        return nullptr;
    QtProperty* p = createProperty(m_enumManager, node, node.writable);
    m_enumManager->setEnumNames(p, node.entryDisplayNames);
    // An unread value is looked up as 0. If no entry matches, the index is -1.
    m_enumManager->setValue(p, entryIndexByValue(node.entries, node.enumRead ? node.enumValue : 0), false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addBoolProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_boolManager, node, node.writable);
    m_boolManager->setEnumNames(p, m_boolNames);
    // Booleans are shown as a two-name list in which index 1 is true. An unread value shows as
    // index 0.
    m_boolManager->setValue(p, node.boolRead && node.boolValue ? 1 : 0, false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addStringProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_textManager, node, node.writable);
    // A length of 0 is set when the camera gave no maximum.
    p->setMaxLength(node.maxLenRead ? int(node.maxLen) : 0);
    m_textManager->setValue(p, node.stringRead && !node.stringValue.isEmpty() ? node.stringValue : QStringLiteral(" "), false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addCmdProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_commandManager, node, node.writable);
    m_commandManager->setValue(p, node.displayName, false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addGroupProperty(const SFeatureSnapshot& node)
{
    if (!node.valid)
        return nullptr;
    // A category holds no value to write, so its row is enabled whatever the node's writable flag
    // says.
    return createProperty(m_categoryManager, node, true);
}

// Shows a fixed placeholder in a disabled row, titled with node.name rather than the display name,
// which is why createProperty is not used. A missing length is logged but the row is still added.
QtProperty* CPropertyFeaturesForm::addRegProperty(const SFeatureSnapshot& node)
{
    if (!node.regLengthRead || node.regLength == 0)
        LOG_AT(PELLOR_LEVEL_INFO, "getRegParam failed.");
    QtProperty* p = m_textManager->addProperty(node.name);
    p->setTipSource([&node] { return creationToolTip(node); });
    p->setEnabled(false);
    m_textManager->setValue(p, QStringLiteral("{Register}"), false);
    return p;
}

// ---- refresh -------------------------------------------------------------------------------

SFeatureSnapshot CPropertyFeaturesForm::readForRefresh(const QString& name)
{
    // Held for the whole read, so it does not overlap with checkCommandDone. Without a connected
    // device an empty snapshot is returned, so callers test valid before using it.
    QMutexLocker lock(&m_mutex);
    if (!m_device || !m_device->isConnected())
        return SFeatureSnapshot();
    return readFeature(m_device, name, false);
}

void CPropertyFeaturesForm::UpdateParameter(const QString& name)
{
    if (name.isEmpty())
        return;
    // The mutex is already released when the row is changed, so widget work does not hold up other
    // camera reads.
    applyRefresh(readForRefresh(name));
}

void CPropertyFeaturesForm::OnAutoUpdateTimer()
{
    if (CDeviceManager::isQuitting())
        return;
    QStringList names;
    // Limited to visible rows, which keeps camera traffic down when the tree is long. Rows missing
    // from the map have no feature name to read and are skipped.
    for (QtProperty* p : ui->wxPropertyBrowser->visibleProperties())
        if (m_mapParamToControl.contains(p))
            names << m_mapParamToControl.value(p).name;
    m_updateThread->replaceQueue(names);
}

// Sends a snapshot to the update method for its type. An invalid snapshot changes nothing, and a
// category has no value to refresh.
void CPropertyFeaturesForm::applyRefresh(const SFeatureSnapshot& node)
{
    if (!node.valid)
        return;
    switch (node.type) {
    case eInt:
        if (node.isIntAsText())
            UpdateERepresentParameter(node);
        else
            UpdateIntParameter(node);
        break;
    case eFloat: UpdateFloatParameter(node); break;
    case eEnum: UpdateEnumParameter(node); break;
    case eBool: UpdateBoolParameter(node); break;
    case eString: UpdateStringParameter(node); break;
    case eCommand: UpdateCmdParameter(node); break;
    case eCategory: break;
    default: LOG_INFO("%s property unknown", node.name.toUtf8().constData()); break;
    }
}

void CPropertyFeaturesForm::UpdateIntParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_intManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateIntParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.readable) {
        const double shown = m_intManager->value(p);
        if (node.intRangeRead) {
            // A shown value that falls outside the new limits is first moved to the minimum, so
            // the range is not set around a value it excludes. If 500 is shown and the limits
            // become 0 to 100, the row goes to 0, takes the range, and then gets the camera's
            // value, say 80.
            int64_t cut = 0;
            if (!tavrin::doubleToInt64(shown, cut) || cut < node.intMin || cut > node.intMax)
                m_intManager->setValue(p, double(node.intMin), false);
            m_intManager->setRange(p, double(node.intMin), double(node.intMax));
        }
        if (node.intRead && !fuzzyEqual(double(node.intValue), m_intManager->value(p)))
            m_intManager->setValue(p, double(node.intValue), false);
        m_intManager->setDecimals(p, 0);
    }
    updatePropertyToolTip(node, p, eInt);
    updatePropertyState(node, p, !node.intRead);
}

void CPropertyFeaturesForm::UpdateFloatParameter(const SFeatureSnapshot& node)
{
    QtDoublePropertyManager* m = m_floatManager;
    QtProperty* p = findProperty(m, node.name);
    if (!p) {
        // The row was placed by whether a unit was read at creation, so both managers are searched
        // rather than trusting the unit flag of this snapshot.
        m = m_unitFloatManager;
        p = findProperty(m, node.name);
    }
    if (!p) {
        LOG_ERROR("UpdateFloatParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.floatRead) {
        if (node.floatRangeRead)
            m->setRange(p, node.floatMin, node.floatMax);
        // Leaves the row alone when the value is the same to about twelve digits. A zero equals
        // nothing but zero, because the smaller magnitude is then 0.
        if (!fuzzyEqual(node.floatValue, m->value(p))) {
            m->setDecimals(p, 2);
            m->setValue(p, node.floatValue, false);
        }
    }
    updatePropertyToolTip(node, p, eFloat);
    updatePropertyState(node, p, !node.floatRead);
}

void CPropertyFeaturesForm::UpdateEnumParameter(const SFeatureSnapshot& node)
{
    const QByteArray name = node.name.toUtf8();
    QtProperty* p = findProperty(m_enumManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateEnumParameter findProperty %s fail", name.constData());
        return;
    }
    auto it = m_mapParamToControl.find(p);
    if (it == m_mapParamToControl.end()) {
        LOG_ERROR("UpdateEnumParameter m_mapParamToControl find %s fail", name.constData());
        return;
    }
    if (node.enumRead) {
        // Entries are taken again from the snapshot because the choices may change. Names and
        // index both come from this record, so the position fits the list; the names are set first
        // because the index refers to them.
        it->readNode(m_device, node);
        m_enumManager->setEnumNames(p, it->displayNames);
        m_enumManager->setValue(p, entryIndexByValue(it->entries, node.enumValue), false);
    }
    p->setToolTip(node.enumToolTip);
    p->setStatusTip(node.enumToolTip);
    p->setEnabled(node.writable);
    p->setAvailable(node.available);
}

void CPropertyFeaturesForm::UpdateBoolParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_boolManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateBoolParameter findProperty %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.boolRead && m_boolManager->value(p) != (node.boolValue ? 1 : 0))
        m_boolManager->setValue(p, node.boolValue ? 1 : 0, false);
    updatePropertyToolTip(node, p, eBool);
    updatePropertyState(node, p, !node.boolRead);
}

void CPropertyFeaturesForm::UpdateStringParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_textManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateStringParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.stringRead) {
        if (m_textManager->value(p) != node.stringValue)
            m_textManager->setValue(p, node.stringValue, false);
        // The length limit matters for editing, so it is updated while the feature is writable.
        if (node.writable)
            p->setMaxLength(node.maxLenRead ? int(node.maxLen) : 0);
    }
    updatePropertyToolTip(node, p, eString);
    updatePropertyState(node, p, !node.stringRead);
}

void CPropertyFeaturesForm::UpdateERepresentParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_textManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateERepresentParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.intRead) {
        const QString text = representationText(node);
        if (m_textManager->value(p) != text)
            m_textManager->setValue(p, text, false);
    }
    // Passes eString although the feature is an integer: with eInt, updatePropertyToolTip would
    // set a step in m_intManager for a row that belongs to m_textManager.
    updatePropertyToolTip(node, p, eString);
    p->setEnabled(node.intRead && node.writable);
    p->setAvailable(node.intRead && node.available);
}

void CPropertyFeaturesForm::UpdateCmdParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_commandManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateCmdParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    updatePropertyToolTip(node, p, eCommand);
    p->setEnabled(node.writable);
    p->setAvailable(node.available);
    // This command's writable flag is also sent out as a signal, whose bool matches what
    // onResetEnable applies to the reset button.
    if (node.name == QLatin1String("UserSetLoad"))
        emit signalResetEnable(node.writable);
}

void CPropertyFeaturesForm::updatePropertyToolTip(const SFeatureSnapshot& node, QtProperty* p, int code)
{
    const QString html = refreshToolTip(node, code);
    bool outOfRange = false;
    if (code == eInt) {
        outOfRange = node.intRangeRead && node.intRead && (node.intValue < node.intMin || node.intValue > node.intMax);
        m_intManager->setSingleStep(p, node.incRead && node.inc != 0 ? double(node.inc) : 1.0);
    } else if (code == eFloat) {
        // Uses the limits as read, unlike the rounded ones at creation. With a minimum of 1.0, the
        // value 0.995 passes and 0.98 is marked.
        outOfRange = node.floatRangeRead && node.floatRead &&
                     (node.floatValue <= node.floatMin - 0.01 || node.floatValue >= node.floatMax + 0.01);
    }
    // Called for other types as well, with outOfRange false, which clears the mark and sets the
    // normal tip.
    markOutOfRange(p, outOfRange, html);
    // The status tip keeps the full description even while the tool tip shows the range warning.
    p->setStatusTip(html);
}

// A failed read overrides the access flags: the row is locked and shown as unavailable until a
// later refresh succeeds.
void CPropertyFeaturesForm::updatePropertyState(const SFeatureSnapshot& node, QtProperty* p, bool readFailed)
{
    if (readFailed) {
        p->setEnabled(false);
        p->setAvailable(false);
    } else {
        p->setEnabled(node.writable);
        p->setAvailable(node.available);
    }
}
