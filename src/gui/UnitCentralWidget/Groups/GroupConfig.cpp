/*
 * Builds one row of widgets per camera parameter from a list of names, choosing the kind of
 * control from the type the device reports, and keeps the rows and the visibility of the box in
 * step with the device. setDevice and setEntryBudget come first, because setGroup builds at once
 * through createControls. A category parameter becomes a nested group built the same way from the
 * same entry budget. Later values arrive through readCameraValues or updateParam, which pass
 * through the controls and nested groups and show the box only if one of them is shown. The group
 * owns its controls and nested groups.
 */
#include "UnitCentralWidget/Groups/GroupConfig.h"

#include "UnitCentralWidget/Controls/Control.h"
#include "UnitCentralWidget/Groups/GroupRows.h"
#include "UnitCentralWidget/Groups/LabelColumn.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using grouprows::SSuffix;
// Searched in this order; the first found decides.
const SSuffix kListSuffixes[] = {
    {":Lock", true, true, 0},
    {":NOKeyboard", false, false, 0},
    {":KB_Result", false, true, 1},
    {":KB_Format", false, true, 2},
};
// Between a nested group's box and the box of the group holding it.
constexpr int kNestedInset = 10;
} // namespace

// The filters bring mouse presses on these four labels to eventFilter, which folds and unfolds the
// group. buildForm has to run first because it creates the labels.
CGroupConfig::CGroupConfig(QWidget* parent) : QWidget(parent), m_labelColumn(new CLabelColumn(this))
{
    buildForm();
    m_groupIcon->setProperty("Expand", 1);
    m_paramsFrame->show();
    for (QLabel* l : {m_head.foldIcon, m_head.title, m_head.foldHint, m_groupIcon})
        l->installEventFilter(this);
}

CGroupConfig::~CGroupConfig()
{
    // Deletion goes through the list and not the map: a name given twice has one map entry but two
    // controls. It runs before the QWidget base destructor destroys the child widgets, so the
    // controls go before the widgets they were given.
    for (CBaseControl* c : m_allControls)
        delete c;
    m_allControls.clear();
    m_controls.clear();
    qDeleteAll(m_nested);
    m_nested.clear();
}

void CGroupConfig::buildForm()
{
    setObjectName(QStringLiteral("CGroupConfig"));
    setWindowTitle(QStringLiteral("CGroupConfig"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_border = new QWidget(this);
    m_border->setObjectName(QStringLiteral("GroupConfigBorder"));
    m_border->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(m_border);
    auto* borderLayout = new QVBoxLayout(m_border);
    borderLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    borderLayout->setContentsMargins(1, 1, 1, 1);
    borderLayout->setSpacing(0);
    m_head = SGroupHeader::build(m_border, QStringLiteral("label_groupName_2"), QStringLiteral("label_icon"),
                                 tr("Click to collapse"), false);
    m_head.frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    borderLayout->addWidget(m_head.frame);
    m_groupIcon = new QLabel(m_head.frame);
    m_groupIcon->setObjectName(QStringLiteral("label_icon_1"));
    m_groupIcon->setFixedSize(22, 22);
    m_groupIcon->setMouseTracking(true);
    // The icon takes index 0 and the spacer index 1, which moves whatever the header already holds
    // to the right of both.
    m_head.row->insertWidget(0, m_groupIcon);
    m_head.row->insertSpacerItem(1, new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_head.foldIcon->setFixedSize(22, 22);
    m_head.foldIcon->setMouseTracking(true);
    m_paramsFrame = new QFrame(m_border);
    m_paramsFrame->setObjectName(QStringLiteral("paramsFrame"));
    m_paramsFrame->setLineWidth(0);
    borderLayout->addWidget(m_paramsFrame);
    m_paramsLayout = new QVBoxLayout(m_paramsFrame);
    m_paramsLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_paramsLayout->setContentsMargins(0, 0, 0, 0);
    m_paramsLayout->setSpacing(0);
}

void CGroupConfig::setDevice(const CRvDevicePtr& device) { m_device = device; }

// Builds immediately if a device is set; otherwise showEvent builds later from the name and
// entries kept here. Rows are made once, so a call after the build does not remake them.
void CGroupConfig::setGroup(const QString& name, const QStringList& entries)
{
    m_name = name;
    m_entries = entries;
    createControls();
}

void CGroupConfig::createControls()
{
    // With no device m_built stays false, so a later call can still build.
    if (m_built || !m_device)
        return;
    const QString title = m_device->translateName(m_name);
    if (!title.isEmpty())
        m_head.title->setText(title);
    else
        m_head.frame->hide();
    m_groupIcon->setObjectName(m_name + QStringLiteral("_icon"));

    for (int i = 0; i < m_entries.size(); ++i) {
        // An entry costs one unit whether or not it yields a row. With a budget of 3 and 5
        // entries, the pass at i = 3 cuts entries 3 and 4 and sets the flag. With exactly 3
        // entries the loop ends before this test, and the flag stays false.
        if (m_entryBudget <= 0) {
            m_entries.erase(m_entries.begin() + i, m_entries.end());
            m_entriesLeftOut = true;
            break;
        }
        --m_entryBudget;
        QString name = m_entries[i];
        // An entry without a suffix is not locked, has the keyboard button and uses keyboard kind
        // 0.
        const SSuffix* suffix = grouprows::findSuffix(kListSuffixes, name);
        const bool lock = suffix && suffix->lock;
        const bool keyboardButton = !suffix || suffix->keyboardButton;
        const int keyboardKind = suffix ? suffix->keyboardKind : 0;
        // Stored back in the form the suffix search leaves it in, because updateParam looks up the
        // names of incoming messages in m_entries.
        m_entries[i] = name;
        const QByteArray latinName = name.toLocal8Bit();
        if (name.isEmpty() || !m_device->isPropertyImplemented(latinName.constData()))
            continue;

        QLabel* icon = nullptr;
        QLabel* nameLabel = nullptr;
        QWidget* row = grouprows::makeRow(m_paramsFrame, name, 35, name + QStringLiteral("_icon"),
                                          m_device->translateName(name), &icon, &nameLabel);

        int type = 0x90000000;
        if (m_device->getParamType(latinName.constData(), type) != 0)
            type = 0x90000000;
        CBaseControl* control = nullptr;
        QLayout* widgets = nullptr;
        QWidget* widget = nullptr;
        // Starts from the suffix, but both slider branches set it to true. Sliders are therefore
        // in the list that refreshLockControls reads even without ":Lock".
        bool lockList = lock;
        switch (type) {
        case PARAM_TYPE_INT: {
            // A failed read counts as 7. Values 4 to 6 get a line edit, which is also handed the
            // representation; other values get a slider with a spin box.
            unsigned representation = 7;
            if (m_device->getParamRepresentation(latinName.constData(), representation) != 0)
                representation = 7;
            if (representation >= 4 && representation <= 6) {
                auto* edit = new QLineEdit(row);
                auto* c = new CLineEditControl(keyboardKind, lock, this);
                c->init(m_device, name, nameLabel, edit, nullptr, true, static_cast<int>(representation));
                control = c;
                widget = edit;
            } else {
                QSlider* slider = nullptr;
                QSpinBox* spin = nullptr;
                QHBoxLayout* inner = grouprows::sliderWidgets(row, -1, &slider, &spin);
                auto* c = new CSliderIntControl(true);
                c->init(m_device, name, nameLabel, slider, spin);
                control = c;
                widgets = inner;
                lockList = true;
            }
            break;
        }
        case PARAM_TYPE_FLOAT: {
            QSlider* slider = nullptr;
            QDoubleSpinBox* spin = nullptr;
            QHBoxLayout* inner = grouprows::sliderWidgets(row, -1, &slider, &spin);
            auto* c = new CSliderDoubleControl(true);
            c->init(m_device, name, nameLabel, slider, spin);
            control = c;
            widgets = inner;
            lockList = true;
            break;
        }
        case PARAM_TYPE_ENUM: {
            auto* combo = grouprows::combo(row);
            auto* c = new CComboBoxControl(lock);
            c->init(m_device, name, nameLabel, combo);
            control = c;
            widget = combo;
            break;
        }
        case PARAM_TYPE_BOOL: {
            auto* box = new QCheckBox(row);
            auto* c = new CCheckBoxControl(lock);
            c->init(m_device, name, nameLabel, box);
            control = c;
            widget = box;
            break;
        }
        case PARAM_TYPE_STRING: {
            QLineEdit* edit = nullptr;
            QToolButton* button = nullptr;
            QHBoxLayout* inner = grouprows::textWidgets(row, keyboardButton, &edit, &button);
            auto* c = new CLineEditControl(keyboardKind, lock, this);
            c->init(m_device, name, nameLabel, edit, button, false, 7);
            control = c;
            widgets = inner;
            break;
        }
        case PARAM_TYPE_COMMAND: {
            auto* button = new QPushButton(this);
            button->setParent(row);
            auto* c = new CPushButtonControl(lock);
            c->init(m_device, name, nameLabel, button);
            connect(c, &CPushButtonControl::signPushButtonClicked, this, &CGroupConfig::signPushButtonClicked);
            control = c;
            widget = button;
            break;
        }
        case PARAM_TYPE_CATEGORY: {
            // A category has no row of its own, so the one just made is dropped. The continue
            // below also keeps its icon and label pointers from being used again.
            delete row;
            std::vector<std::string> children;
            m_device->getGroupChildList(name, children);
            QStringList childNames;
            for (const std::string& c : children)
                childNames << QString::fromStdString(c);
            auto* nested = new CGroupConfig(this);
            nested->setDevice(m_device);
            // The budget has to be passed before setGroup, which builds at once, and the remainder
            // is taken back afterwards. With 10 left, the category entry takes 1, the nested group
            // gets 9, looks at 4 and hands back 5. Since a deeper level costs at least one unit, a
            // category that lists itself runs out of budget instead of nesting without end.
            nested->setEntryBudget(m_entryBudget);
            nested->setGroup(name, childNames);
            m_entryBudget = nested->entryBudget();
            m_entriesLeftOut = m_entriesLeftOut || nested->entriesLeftOut();
            if (nested->hasControls()) {
                // A box inside this one: set in from its border, so that both edges show.
                nested->layout()->setContentsMargins(kNestedInset, kNestedInset, kNestedInset, kNestedInset);
                m_paramsLayout->addWidget(nested);
                m_nested.push_back(nested);
            } else {
                // Not yet in the layout or in m_nested, so nothing else has to be undone.
                delete nested;
            }
            continue;
        }
        default:
            delete row;
            continue;
        }
        grouprows::finishRow(row, icon, nameLabel, widget, widgets);
        // The cast relies on makeRow having created the name label as a CNameLabel.
        m_labelColumn->addLabel(static_cast<CNameLabel*>(nameLabel), icon->minimumWidth());
        m_paramsLayout->addWidget(row);
        // A repeated name: the later control is the one in the map; both stay listed.
        m_controls.insert(name, control);
        m_allControls.push_back(control);
        if (lockList)
            m_ownLockControls.push_back(control);
    }
    m_built = true;
    // Makes the update and read methods return early for a group that has no control of its own.
    if (m_controls.isEmpty())
        m_hasControls = false;
}

// Keeps the result in m_visible as well, because QWidget::isVisible is also false while a parent
// is hidden. The enclosing group asks for this stored value through isGroupVisible.
void CGroupConfig::applyVisibility(bool visible)
{
    m_visible = visible;
    update();
    setVisible(visible);
}

void CGroupConfig::updateParam(CRvMessagePtr message)
{
    if (!message || !m_device || message->getDevice() != m_device || !m_device->isConnected() || !m_built
        || !m_hasControls)
        return;
    const updateParamItemPtr item = message->getParamItem();
    if (!item)
        return;
    // "UserSetSave" and "ConfigLoad" pass even when they are not among the entries; other unlisted
    // names are ignored.
    if (!m_entries.contains(item->name) && item->name != QLatin1String("UserSetSave")
        && item->name != QLatin1String("ConfigLoad"))
        return;
    // Worked out anew from false on every message, so the box hides once nothing in it is shown.
    // The update call stands before the ||, so a control is updated even when an earlier one has
    // already settled the result.
    bool visible = false;
    for (CBaseControl* c : m_allControls) {
        c->updateParam(message);
        visible = visible || c->isShown();
    }
    for (CGroupConfig* g : m_nested) {
        g->updateParam(message);
        visible = visible || g->isGroupVisible();
    }
    applyVisibility(visible);
}

void CGroupConfig::readCameraValues()
{
    if (!m_device || !m_device->isConnected() || !m_built || !m_hasControls)
        return;
    bool visible = false;
    for (CBaseControl* c : m_allControls) {
        c->readCameraValue();
        visible = visible || c->isShown();
    }
    for (CGroupConfig* g : m_nested) {
        g->readCameraValues();
        visible = visible || g->isGroupVisible();
    }
    applyVisibility(visible);
}

void CGroupConfig::showEvent(QShowEvent* event)
{
    if (!m_device || !m_device->isConnected())
        return;
    // Builds here if setGroup was called before a device was set; otherwise it returns at once.
    createControls();
    bool visible = false;
    for (CBaseControl* c : m_allControls) {
        c->readCameraValue();
        visible = visible || c->isShown();
    }
    m_visible = visible;
    setVisible(visible);
    QWidget::showEvent(event);
}

void CGroupConfig::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }

void CGroupConfig::retranslateUi()
{
    if (m_device)
        m_head.title->setText(m_device->translateName(m_name));
    for (CBaseControl* c : m_allControls)
        c->retranslateUi();
    for (CGroupConfig* g : m_nested)
        g->retranslateUi();
    // The hint names what the next click does, so it depends on the current fold state and not
    // only on the language.
    m_head.foldHint->setText(isExpanded() ? tr("Click to collapse") : tr("Click to expand"));
}

bool CGroupConfig::isExpanded() const { return m_head.isExpanded(); }

void CGroupConfig::setExpand(bool expand)
{
    m_head.showFold(expand, expand ? tr("Click to collapse") : tr("Click to expand"), m_paramsFrame);
}

void CGroupConfig::hideTitleBar()
{
    m_head.foldIcon->hide();
    m_groupIcon->hide();
    m_head.foldHint->hide();
    m_head.title->setAlignment(Qt::AlignCenter);
    // The title label stays visible and keeps its event filter, so this flag is what stops a press
    // on it from folding the group.
    m_headerless = true;
}

bool CGroupConfig::eventFilter(QObject* watched, QEvent* event)
{
    // m_groupIcon is added by this class after the header is built, so a press on it is tested
    // here in addition to the header's own check.
    const bool iconPress = watched == m_groupIcon && event && event->type() == QEvent::MouseButtonPress;
    if (!m_headerless && (m_head.isPress(watched, event) || iconPress)) {
        // isHidden tells whether the frame itself was hidden, not whether it is on screen, so the
        // toggle is right even while a parent is hidden.
        setExpand(m_paramsFrame->isHidden());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Own controls come first, then those of the nested groups at any depth, with no control listed
// twice. The pointers stay owned by the groups and are valid only as long as these exist.
std::vector<CBaseControl*> CGroupConfig::lockControls() const
{
    std::vector<CBaseControl*> out;
    auto add = [&out](CBaseControl* c) {
        if (std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    };
    for (CBaseControl* c : m_ownLockControls)
        add(c);
    for (CGroupConfig* g : m_nested)
        for (CBaseControl* c : g->lockControls())
            add(c);
    return out;
}

// Reads the values again without working out the visibility of the box.
void CGroupConfig::refreshLockControls()
{
    if (!m_device || !m_device->isConnected() || !m_built || !m_hasControls)
        return;
    for (CBaseControl* c : lockControls())
        c->readCameraValue();
}
