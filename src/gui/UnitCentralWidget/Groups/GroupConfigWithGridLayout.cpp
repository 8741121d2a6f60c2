/*
 * Lays camera parameters out in a grid of two columns that falls back to one when the frame is
 * narrow, and can tie a row to one entry of a selector parameter. setGroup, called after
 * setDevice, sorts the entries by position and builds the rows once. Messages enter at updateParam
 * and are queued to handleUpdate, which updates the controls, the visibility and the fold. Full
 * reads go through readOrder, so that a selector's own control is read after the rows tied to it.
 * Resizing the parameter frame reaches eventFilter, which has placeRows move the existing rows.
 */
#include "UnitCentralWidget/Groups/GroupConfigWithGridLayout.h"

#include "UnitCentralWidget/Controls/Control.h"
#include "UnitCentralWidget/Controls/ControlWithDepend.h"
#include "UnitCentralWidget/Groups/GroupRows.h"
#include "UnitCentralWidget/Groups/LabelColumn.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using grouprows::SSuffix;
// Searched in this order; the first found decides. ":NOKeyboard" is no suffix here.
const SSuffix kGridSuffixes[] = {
    {":Lock", true, false, 3},
    {":KB_Special", false, true, 0},
    {":KB_Result", false, true, 1},
    {":KB_Format", false, true, 2},
};
} // namespace

CGroupConfigWithGridLayout::CGroupConfigWithGridLayout(QWidget* parent)
    : QWidget(parent), m_labelColumn(new CLabelColumn(this))
{
    buildForm();
    // Equal stretch gives both columns the same share of the width; placeRows takes the second
    // one's share away in one-column mode. The horizontal spacing set here also enters
    // twoColumnWidth.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->setHorizontalSpacing(100);
    m_grid->setVerticalSpacing(20);
    for (QLabel* l : {m_head.title, m_head.foldHint, m_head.foldIcon})
        l->installEventFilter(this);
    // Watched for its resize events, from which eventFilter picks the number of columns.
    m_paramsFrame->installEventFilter(this);
    // Being queued, handleUpdate runs later in the event loop of this object's thread, so
    // updateParam can return without touching widgets. A queued call copies its argument, so the
    // message pointer type has to be known to Qt's meta-type system.
    connect(this, &CGroupConfigWithGridLayout::sigUpdateRecieve, this, &CGroupConfigWithGridLayout::handleUpdate,
            Qt::QueuedConnection);
}

CGroupConfigWithGridLayout::~CGroupConfigWithGridLayout()
{
    // Controls and captions are held in separate lists, and a row is in only one of them. Both go
    // before the base destructor destroys the child widgets.
    qDeleteAll(m_controls);
    qDeleteAll(m_captions);
}

void CGroupConfigWithGridLayout::buildForm()
{
    setObjectName(QStringLiteral("CGroupConfigWithGridLayout"));
    setWindowTitle(QCoreApplication::translate("CGroupConfigWithGridLayout", "CGroupConfig"));
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(6);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_frame, 0, 0);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setObjectName(QStringLiteral("verticalLayout"));
    frameLayout->setSpacing(6);
    m_head = SGroupHeader::build(m_frame, QStringLiteral("label_foldname"), QStringLiteral("label_fold"),
                                 tr("Click to collapse"), true);
    m_head.frame->setFixedHeight(30);
    m_head.foldIcon->setMaximumWidth(30);
    frameLayout->addWidget(m_head.frame);
    m_paramsFrame = new QFrame(m_frame);
    m_paramsFrame->setObjectName(QStringLiteral("paramsFrame"));
    m_paramsFrame->setLineWidth(0);
    frameLayout->addWidget(m_paramsFrame);
    m_grid = new QGridLayout(m_paramsFrame);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    // The left margin of 20 is not available to the columns; eventFilter subtracts it before
    // comparing widths.
    m_grid->setContentsMargins(20, 0, 0, 2);
}

void CGroupConfigWithGridLayout::setDevice(const CRvDevicePtr& device) { m_device = device; }

// Positions are keyed by the full entry text, suffix and selector part included, so sorting has to
// happen before createControls cuts the entries down to bare names.
void CGroupConfigWithGridLayout::setGroup(const QString& name, const QStringList& entries, const Positions& positions)
{
    m_name = name;
    m_positions = positions;
    m_entries = entries;
    auto pos = [this](const QString& e) {
        auto it = m_positions.find(e);
        return it == m_positions.end() ? QPair<int, int>(0, 0) : it->second;
    };
    // Pairs compare by grid row, then by column: (1,0) comes before (1,1), and that before (2,0).
    // An entry without a position counts as (0,0), and equal positions keep the order given. The
    // sorted order is also the order of the rows in one-column mode.
    std::stable_sort(m_entries.begin(), m_entries.end(), [&pos](const QString& a, const QString& b) { return pos(a) < pos(b); });
    createControls();
}

QString CGroupConfigWithGridLayout::title() const
{
    // These two names are translated from the application's own texts; others are translated by
    // the device, or stay as they are when no device is set.
    if (m_name == QLatin1String("BarCodeResuleFilterRules") || m_name == QLatin1String("MatrixCodeResuleFilterRules"))
        return QCoreApplication::translate("CGroupConfigWithGridLayout", m_name.toLatin1().constData());
    return m_device ? m_device->translateName(m_name) : m_name;
}

void CGroupConfigWithGridLayout::createControls()
{
    // Without a device nothing is marked as built, so showEvent can try again.
    if (m_built || !m_device)
        return;
    const QString text = title();
    if (!text.isEmpty())
        m_head.title->setText(text);
    else
        m_head.frame->hide();

    // Handed on negated as the third field of SDependInfo: true for rows up to the first "config"
    // caption, false for the ones after it. Category captions do not change it.
    bool captionSeen = false;
    std::map<QString, QString> firstEntries; // selector -> entry of its first bound row
    std::vector<std::pair<CBaseControl*, QString>> names;
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString original = m_entries[i];
        // Looked up with the untouched text, since the positions are keyed by it.
        auto posIt = m_positions.find(original);
        const int x = posIt == m_positions.end() ? 0 : posIt->second.first;
        const int y = posIt == m_positions.end() ? 0 : posIt->second.second;

        QString entry = original;
        const SSuffix* suffix = grouprows::findSuffix(kGridSuffixes, entry);
        const bool lock = suffix && suffix->lock;
        // Unlike in CGroupConfig, an entry without a suffix gets no keyboard button here, and its
        // keyboard kind is 3.
        const bool keyboardButton = suffix && suffix->keyboardButton;
        const int keyboardKind = suffix ? suffix->keyboardKind : 3;
        QString name = entry, selector, selectorEntry;
        // Splits "name&selector&&entry". For "Gain&Mode&&Fast" amp is 4 and dbl is 9, which gives
        // "Gain", then 4 characters from 5, "Mode", and the rest from 11, "Fast". In "Gain&&Fast"
        // both indexes are 4, so the selector stays empty.
        if (entry.contains(QLatin1String("&&"))) {
            const int amp = entry.indexOf(QLatin1Char('&'));
            const int dbl = entry.indexOf(QLatin1String("&&"));
            name = entry.left(amp);
            selector = amp < dbl ? entry.mid(amp + 1, dbl - amp - 1) : QString();
            selectorEntry = entry.mid(dbl + 2);
        }
        // handleUpdate compares message names with this list, so it must hold the bare parameter
        // name.
        m_entries[i] = name;
        const SDependInfo depend{selector, selectorEntry, !captionSeen};
        // "config" is no camera parameter but asks for a caption, so it skips the test for being
        // implemented and the type reads below.
        const bool isConfig = name == QLatin1String("config");
        const QByteArray latinName = name.toLocal8Bit();
        if (!isConfig && !m_device->isPropertyImplemented(latinName.constData()))
            continue;
        if (!selector.isEmpty()) {
            QStringList offered;
            // A row tied to an entry the device does not offer is left out. If the list cannot be
            // read, the row is kept.
            if (m_device->getParamEnumList(selector.toLocal8Bit().constData(), offered) && !offered.contains(selectorEntry))
                continue;
        }

        QLabel* icon = nullptr;
        QLabel* nameLabel = nullptr;
        QWidget* row = grouprows::makeRow(m_paramsFrame, name, 34, name + QStringLiteral("_icon_w"),
                                          m_device->translateName(name), &icon, &nameLabel);
        nameLabel->setObjectName(name);
        auto* rowLayout = static_cast<QHBoxLayout*>(row->layout());
        // In two-column mode the fillers go one row below this.
        m_highestRow = std::max(m_highestRow, x);

        // The parameter record is tried first and the separate type query only when that fails. If
        // both fail the type stays 0; for "config" it is always 0, which leads to the caption
        // branch.
        int type = 0;
        SParamInfo record;
        if (!isConfig && CBaseControl::readRecord(m_device, name, record))
            type = record.type;
        else if (!isConfig) {
            int t = 0;
            if (m_device->getParamType(latinName.constData(), t) == 0)
                type = t;
        }
        // True whenever the two texts differ, so also when only one of them is given. "Gain&&Fast"
        // is bound but not boundBoth: it gets the dependent line edit, yet the plain float slider,
        // because floats and two-entry enumerations ask for both parts.
        const bool bound = selector != selectorEntry; // both empty: no binding
        const bool boundBoth = !selector.isEmpty() && !selectorEntry.isEmpty();
        CBaseControl* control = nullptr;
        QWidget* widget = nullptr;
        QLayout* widgets = nullptr;
        bool lockList = lock;

        // A caption is kept in m_captions and not in m_controls, so it does not count when the
        // group decides whether to show itself. The continue skips the steps that finish a control
        // row.
        if (isConfig && type == 0) {
            icon->hide();
            auto* caption = new CLabelShowControl;
            caption->init(m_device, nameLabel, selector, selectorEntry);
            m_captions.push_back(caption);
            if (!selector.isEmpty() || !selectorEntry.isEmpty())
                icon->setObjectName(selector + QStringLiteral("_") + selectorEntry + QStringLiteral("_icon"));
            captionSeen = true;
            rowLayout->addWidget(icon);
            rowLayout->addWidget(nameLabel);
            m_cells.push_back({row, x, y});
            continue;
        }
        switch (type) {
        case PARAM_TYPE_INT: {
            unsigned representation = 7;
            if (m_device->getParamRepresentation(latinName.constData(), representation) != 0)
                representation = 7;
            if (representation >= 4 && representation <= 6) {
                auto* edit = new QLineEdit(row);
                if (bound) {
                    auto* c = new CLineEditControlWithDepend(keyboardKind, lock, this);
                    c->init(m_device, depend, name, nameLabel, edit, nullptr, true, static_cast<int>(representation));
                    control = c;
                } else {
                    auto* c = new CLineEditControl(keyboardKind, lock, this);
                    c->init(m_device, name, nameLabel, edit, nullptr, true, static_cast<int>(representation));
                    control = c;
                }
                widget = edit;
            } else {
                QSlider* slider = nullptr;
                QSpinBox* spin = nullptr;
                QHBoxLayout* inner = grouprows::sliderWidgets(row, 10, &slider, &spin);
                if (bound) {
                    auto* c = new CSliderIntControlWithDepend(true);
                    c->init(m_device, depend, name, nameLabel, slider, spin);
                    control = c;
                } else {
                    auto* c = new CSliderIntControl(true);
                    c->init(m_device, name, nameLabel, slider, spin);
                    control = c;
                }
                widgets = inner;
                // Sliders join the lock list with or without ":Lock".
                lockList = true;
            }
            break;
        }
        case PARAM_TYPE_FLOAT: {
            QSlider* slider = nullptr;
            QDoubleSpinBox* spin = nullptr;
            QHBoxLayout* inner = grouprows::sliderWidgets(row, 10, &slider, &spin);
            if (boundBoth) {
                auto* c = new CSliderDoubleControlWithDepend(true);
                c->init(m_device, depend, name, nameLabel, slider, spin);
                control = c;
            } else {
                auto* c = new CSliderDoubleControl(true);
                c->init(m_device, name, nameLabel, slider, spin);
                control = c;
            }
            widgets = inner;
            lockList = true;
            break;
        }
        case PARAM_TYPE_ENUM: {
            QStringList symbols;
            // Exactly two entries give radio buttons, any other number a combo box. When the list
            // cannot be read, the count from the parameter record decides.
            const int count = m_device->getParamEnumList(latinName.constData(), symbols) ? symbols.size() : record.enumCount;
            if (count == 2) {
                auto* inner = new QHBoxLayout;
                auto* first = new QRadioButton(row);
                auto* second = new QRadioButton(row);
                auto* group = new QButtonGroup(row);
                group->addButton(first, 0);
                group->addButton(second, 1);
                // The button group is exclusive by default, so one button is checked from the
                // start and the row shows a choice before the first read.
                first->setChecked(true);
                inner->addWidget(first);
                inner->addWidget(second);
                if (boundBoth) {
                    auto* c = new CRadioButtonControlWithDepend(lock);
                    c->init(m_device, depend, name, nameLabel, group);
                    control = c;
                } else {
                    auto* c = new CRadioButtonControl(lock);
                    c->init(m_device, name, nameLabel, group);
                    control = c;
                }
                widgets = inner;
            } else {
                auto* combo = grouprows::combo(row);
                if (bound) {
                    auto* c = new CComboBoxControlWithDepend(lock);
                    c->init(m_device, depend, name, nameLabel, combo);
                    control = c;
                    widget = combo;
                } else if (name == QLatin1String("CodeAngleFilterSelector")) {
                    auto* inner = new QHBoxLayout;
                    auto* tool = new QToolButton(row);
                    tool->setObjectName(QStringLiteral("btnKeyboard"));
                    inner->addWidget(combo);
                    inner->addWidget(tool);
                    inner->addStretch();
                    auto* c = new CComboBoxControl(lock);
                    c->init(m_device, name, nameLabel, combo, tool);
                    control = c;
                    widgets = inner;
                } else {
                    auto* c = new CComboBoxControl(lock);
                    c->init(m_device, name, nameLabel, combo);
                    control = c;
                    widget = combo;
                }
            }
            break;
        }
        case PARAM_TYPE_BOOL: {
            auto* box = new QCheckBox(row);
            if (bound) {
                auto* c = new CCheckBoxControlWithDepend(lock);
                c->init(m_device, depend, name, nameLabel, box);
                control = c;
            } else {
                auto* c = new CCheckBoxControl(lock);
                c->init(m_device, name, nameLabel, box);
                control = c;
            }
            widget = box;
            break;
        }
        case PARAM_TYPE_STRING: {
            QLineEdit* edit = nullptr;
            QToolButton* button = nullptr;
            QHBoxLayout* inner = grouprows::textWidgets(row, keyboardButton, &edit, &button);
            if (bound) {
                auto* c = new CLineEditControlWithDepend(keyboardKind, lock, this);
                c->init(m_device, depend, name, nameLabel, edit, button, false, 7);
                control = c;
            } else {
                auto* c = new CLineEditControl(keyboardKind, lock, this);
                c->init(m_device, name, nameLabel, edit, button, false, 7);
                control = c;
            }
            widgets = inner;
            break;
        }
        case PARAM_TYPE_COMMAND: {
            auto* button = new QPushButton(row);
            // Held as the base type so that one connect serves both kinds; init is called on the
            // dependent type because it takes the extra argument.
            CPushButtonControl* c = nullptr;
            if (bound) {
                auto* d = new CPushButtonControlWithDepend(lock);
                d->init(m_device, depend, name, nameLabel, button);
                c = d;
            } else {
                c = new CPushButtonControl(lock);
                c->init(m_device, name, nameLabel, button);
            }
            connect(c, &CPushButtonControl::signPushButtonClicked, this,
                    &CGroupConfigWithGridLayout::signPushButtonClicked);
            control = c;
            widget = button;
            break;
        }
        // A category becomes a caption here, not a nested group as in CGroupConfig. Its own name
        // is passed in the place of the selector, with an empty entry.
        case PARAM_TYPE_CATEGORY: {
            icon->hide();
            auto* caption = new CLabelShowControl;
            caption->init(m_device, nameLabel, name, QString());
            m_captions.push_back(caption);
            rowLayout->addWidget(icon);
            rowLayout->addWidget(nameLabel);
            m_cells.push_back({row, x, y});
            continue;
        }
        default:
            // Neither m_cells nor the label column knows the row yet, so it can simply be deleted.
            delete row;
            continue;
        }
        grouprows::finishRow(row, icon, nameLabel, widget, widgets);
        m_labelColumn->addLabel(static_cast<CNameLabel*>(nameLabel), icon->minimumWidth());
        m_cells.push_back({row, x, y});
        m_controls.push_back(control);
        names.emplace_back(control, name);
        if (!selector.isEmpty() && !selectorEntry.isEmpty()) {
            // emplace keeps the entry already stored, so the first row tied to a selector sets its
            // first entry. With rows for "Fast", "Slow" and "Fast" again, the first and third are
            // marked as first entry and the second is not.
            const QString& first = firstEntries.emplace(selector, selectorEntry).first->second;
            m_bindings[control] = {selector, first == selectorEntry};
            if (!m_selectorNames.contains(selector))
                m_selectorNames << selector;
        }
        if (lockList)
            m_lockControls.push_back(control);
    }
    // Has to wait until the loop is done, because a selector's own row may come before the rows
    // tied to it. It replaces a binding made in the loop, so a selector that is itself tied to
    // another one counts as a selector.
    for (auto& [control, name] : names)
        if (m_selectorNames.contains(name))
            m_bindings[control] = {name, false, true};
    for (QLabel*& filler : m_fillers) {
        filler = new QLabel(m_paramsFrame);
        filler->setMaximumHeight(0);
    }
    // Needs all cells and both fillers in place. m_built is set only afterwards, which keeps
    // eventFilter from placing rows on a resize during the build.
    placeRows(m_columns);
    m_built = true;
    if (m_controls.empty())
        m_hasControls = false;
}

// Only checks the message and passes it on. The queued call runs later, so handleUpdate tests the
// message and device pointers again.
void CGroupConfigWithGridLayout::updateParam(CRvMessagePtr message)
{
    if (!message || !message->getDevice() || !message->getDevice()->isConnected() || !m_built || !m_hasControls
        || !message->getParamItem())
        return;
    emit sigUpdateRecieve(message);
}

void CGroupConfigWithGridLayout::handleUpdate(CRvMessagePtr message)
{
    if (!message || !m_device)
        return;
    bool hiddenNow = false;
    // Stands before the name filter, so a message for a parameter outside the group applies the
    // rule too. With version code 1, "TransCmdTriggerCtl" shows only while "TriggerSource" reads
    // "Software". showEvent uses the remembered result, and a failed read leaves it unchanged.
    if (m_device->getDeviceVersionCode() == 1 && m_name == QLatin1String("TransCmdTriggerCtl")) {
        QString source;
        if (m_device->getParamEnumValue(QStringLiteral("TriggerSource"), source)) {
            m_hiddenByRule = source != QLatin1String("Software");
            hiddenNow = m_hiddenByRule;
            if (m_hiddenByRule)
                hide();
            else
                show();
        }
    }
    const updateParamItemPtr item = message->getParamItem();
    if (!item)
        return;
    if (!m_entries.contains(item->name) && item->name != QLatin1String("UserSetSave")
        && item->name != QLatin1String("ConfigLoad"))
        return;
    bool visible = false;
    for (CBaseControl* c : m_controls) {
        c->updateParam(message);
        visible = visible || c->isShown();
    }
    m_visible = visible;
    update();
    // When the rule has just hidden the group, the state of its controls must not show it again.
    if (!hiddenNow)
        setVisible(visible);
    // A group the user has folded stays folded. Otherwise the fold follows the visibility, and
    // because setExpand leaves m_foldState alone, the group unfolds again once a control is shown.
    if (m_foldState)
        setExpand(visible);
}

// Rank 0 is a row without binding or tied to a later entry, rank 1 a row tied to the first entry,
// rank 2 a selector. Given Mode, Gain for its first entry "Fast", Gain for "Slow" and Width, the
// order becomes Gain for "Slow", Width, Gain for "Fast", Mode. The sort is stable, so equal ranks
// keep their grid order, and the selector's control reads what the device holds after its rows
// were read.
std::vector<CBaseControl*> CGroupConfigWithGridLayout::readOrder(const std::vector<CBaseControl*>& controls) const
{
    auto rank = [this](const CBaseControl* c) {
        const auto it = m_bindings.find(c);
        if (it == m_bindings.end())
            return 0;
        return it->second.isSelector ? 2 : it->second.firstEntry ? 1 : 0;
    };
    std::vector<CBaseControl*> out(controls);
    std::stable_sort(out.begin(), out.end(),
                     [&rank](const CBaseControl* a, const CBaseControl* b) { return rank(a) < rank(b); });
    return out;
}

// Stores the visibility but does not apply it, so that showEvent can combine the result with the
// rule from handleUpdate.
bool CGroupConfigWithGridLayout::readAll()
{
    bool visible = false;
    for (CBaseControl* c : readOrder(m_controls)) {
        c->readCameraValue();
        visible = visible || c->isShown();
    }
    m_visible = visible;
    return visible;
}

void CGroupConfigWithGridLayout::showEvent(QShowEvent* event)
{
    if (!m_device || !m_device->isConnected())
        return;
    createControls();
    // The rule outweighs the controls: a group hidden by it hides again even if its controls are
    // shown.
    setVisible(readAll() && !m_hiddenByRule);
    QWidget::showEvent(event);
}

void CGroupConfigWithGridLayout::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }

void CGroupConfigWithGridLayout::readCameraValues()
{
    if (!m_device || !m_device->isConnected() || !m_built || !m_hasControls)
        return;
    const bool visible = readAll();
    update();
    setVisible(visible);
    m_paramsFrame->show();
}

void CGroupConfigWithGridLayout::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("CGroupConfigWithGridLayout", "CGroupConfig"));
    // Goes through title() so that the two names with texts of the application's own are handled
    // as in the build.
    m_head.title->setText(title());
    for (CBaseControl* c : m_controls)
        c->retranslateUi();
    for (CLabelShowControl* c : m_captions)
        c->retranslateUi();
    m_head.foldHint->setText(m_head.isExpanded() ? tr("Click to collapse") : tr("Click to expand"));
}

void CGroupConfigWithGridLayout::setExpand(bool expand)
{
    m_head.showFold(expand, expand ? tr("Click to collapse") : tr("Click to expand"), m_paramsFrame);
}

bool CGroupConfigWithGridLayout::eventFilter(QObject* watched, QEvent* event)
{
    // Ignored until the build is done, because the fillers do not exist before that.
    if (watched == m_paramsFrame && event && event->type() == QEvent::Resize && m_built) {
        const QMargins margins = m_grid->contentsMargins();
        // A frame 720 wide with margins of 20 and 0 offers 700, and this is compared with
        // twoColumnWidth().
        const int columns = m_paramsFrame->width() - margins.left() - margins.right() >= twoColumnWidth() ? 2 : 1;
        // Rows move only when the number of columns changes. Placing them alters the layout and
        // can resize the frame again, which would otherwise repeat the work.
        if (columns != m_columns)
            placeRows(columns);
        // The resize is only observed; returning false lets the frame handle it as usual.
        return false;
    }
    if (m_head.isPress(watched, event)) {
        // Remembers the user's choice for handleUpdate, which reopens the rows only when this is
        // true.
        m_foldState = m_paramsFrame->isHidden();
        setExpand(m_foldState);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CGroupConfigWithGridLayout::refreshLockControls()
{
    if (!m_device || !m_device->isConnected() || !m_built || !m_hasControls)
        return;
    // Uses the same order as a full read, so a selector in the lock list is still read after the
    // rows tied to it.
    for (CBaseControl* c : readOrder(m_lockControls))
        c->readCameraValue();
}

void CGroupConfigWithGridLayout::placeRows(int columns)
{
    m_columns = columns;
    // removeWidget takes a row out of the layout but neither deletes nor reparents it, so the
    // controls keep working on the same widgets. On the first call nothing is in the grid yet and
    // it has no effect.
    for (const SCell& cell : m_cells)
        m_grid->removeWidget(cell.row);
    for (QLabel* filler : m_fillers)
        m_grid->removeWidget(filler);
    int next = 0;
    for (const SCell& cell : m_cells) {
        if (columns == 2)
            m_grid->addWidget(cell.row, cell.x, cell.y);
        else
            m_grid->addWidget(cell.row, next++, 0);
    }
    // The empty labels close the grid (in one column both in one cell).
    for (int column = 0; column < 2; ++column)
        m_grid->addWidget(m_fillers[column], columns == 2 ? m_highestRow + 1 : next, columns == 2 ? column : 0);
    // Without this the empty second column would still claim half of the width in one-column mode.
    m_grid->setColumnStretch(1, columns == 2 ? 1 : 0);
    m_grid->setVerticalSpacing(columns == 2 ? 20 : 10);
}

int CGroupConfigWithGridLayout::twoColumnWidth() const
{
    // Wider than two columns of the widest row at its narrowest, so that the group can
    // always get narrow enough to fall back to one column.
    int row = 0;
    for (const SCell& cell : m_cells)
        row = std::max(row, cell.row->minimumSizeHint().width());
    // If the widest row needs at least 400 and the spacing is 100, the limit is 2 * 400 + 100 + 1
    // = 901, unless kTwoColumnWidth is larger. Two such columns need 900, so the frame can still
    // shrink below the limit.
    return std::max(kTwoColumnWidth, 2 * row + m_grid->horizontalSpacing() + 1);
}
