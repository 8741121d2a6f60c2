// Device list: the panel's construction and layout, its texts, its own widget events and the
// accessors the tests use.
#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitDeviceList/BatchThread.h"
#include "UnitDeviceList/DeviceFavourites.h"
#include "UnitDeviceList/DeviceInfoPane.h"
#include "UnitDeviceList/DeviceListRefresh.h"
#include "UnitDeviceList/DeviceNameDelegate.h"
#include "UnitDeviceList/DeviceRowStrip.h"
#include "UnitDeviceList/DiscoveryDevicesFormParts.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Corvan::GenICam;
using namespace devicelist;

namespace {
// Item type of the GigE group row and the base for the others: createRootItem subtracts it to
// index its name table, so 1005 gives 0 (GigE) and 1006 gives 1 (USB).
constexpr int kGigEGroup = 1005;
} // namespace

// ---------------------------------------------------------------------------
// Construction

CDiscoveryDevicesForm::CDiscoveryDevicesForm(QWidget* parent)
    : QWidget(parent),
      CObserver(QStringLiteral("CDiscoveryDevicesForm"),
                messageSet({EN_MSG_DISCOVERY_FINISHED, EN_MSG_CONNECTED, EN_MSG_CONNECT_FAILED, EN_MSG_DISCONNECTED,
                            EN_MSG_CLOSED_OFFLINE, EN_MSG_STREAM_STARTED, EN_MSG_STREAM_STOPPED, EN_MSG_ACCESS_CHANGED,
                            EN_MSG_STREAM_STARTED_2, EN_MSG_STREAM_STOPPED_2, EN_MSG_STREAM_EVENT})),
      m_waitDialog([] { return new CWaitDialog(nullptr); })
{
    // The steps below depend on each other: buildForm makes the widgets that the strip and the
    // delegate take, and initDeviceTree makes the information pane and the sort group that
    // retranslateUi dereferences.
    m_refresh = new CDeviceListRefresh(this);
    // One signal is chained to another, so a device reported as reopened reaches the listeners of
    // select_device without a slot in between.
    connect(m_refresh, &CDeviceListRefresh::reopened, this, &CDiscoveryDevicesForm::select_device);
    buildForm();
    // Made before initDeviceTree, which reads the favourites file, and after buildForm, as it is
    // handed the panel itself.
    m_favourites = std::make_unique<CDeviceFavourites>(*this);
    m_strip = std::make_unique<CDeviceRowStrip>(ui->deviceList);
    setMinimumWidth(180);

    // A queued connection copies its arguments into an event and needs their types registered by
    // name. Without this, Qt drops the queued update_receive call at run time with only a warning.
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
    // Queued, so emitting update_receive returns at once and OnUpdateReceive runs later from the
    // event loop of the panel's thread, whichever thread emitted it.
    connect(this, &CDiscoveryDevicesForm::update_receive, this, &CDiscoveryDevicesForm::OnUpdateReceive,
            Qt::QueuedConnection);
    connect(CDiscoveryDevicesThread::instance(), &CDiscoveryDevicesThread::sigUnicastFail, this,
            &CDiscoveryDevicesForm::showUnicastFail);
    ensureBatchThread();

    ui->deviceList->setRootIsDecorated(false);
    ui->deviceInfo->setRootIsDecorated(false);
    ui->deviceList->setIndentation(23);
    // A view does not take ownership of its delegates, so the tree is given as parent to free this
    // one.
    auto* names = new CDeviceNameDelegate(ui->deviceList);
    // The lambda reads m_strip at each call, so the strip has to exist before the delegate first
    // asks for a covered width.
    names->setCovered([this](const QRect& cell) { return m_strip->coveredWidth(cell); });
    ui->deviceList->setItemDelegateForColumn(1, names);
    ui->deviceInfo->setIndentation(25);
    // Before the tree: its first rows (the favourites read from the file) take their marks.
    // The size from the file header; the pictures are decoded when a row first shows one.
    const QSize iconSize = QImageReader(statusIconFile(IconNormal)).size();
    // A size that cannot be read from the picture's header comes back invalid; the tree then keeps
    // its default icon size.
    if (iconSize.isValid())
        ui->deviceList->setIconSize(iconSize);
    initDeviceTree();
    // Comes after the indentation, the icon size and the column count are set, since the width is
    // computed from the first two and column 0 must exist to take it.
    fitIconColumn();
    // Only column 0 is followed. The strip's layout sets the width of column 1 itself, so reacting
    // to that section too would lead back into the layout from its own change.
    connect(ui->deviceList->header(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == 0)
            m_strip->layoutColumns();
    });
    // Rows that come into view get their icon forms before they are painted.
    connect(ui->deviceList->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CDiscoveryDevicesForm::makeIconFormsInView);
    // Opening or closing a group moves other rows into view even when the scroll bar's value stays
    // the same, so valueChanged alone would miss them.
    connect(ui->deviceList, &QTreeWidget::itemExpanded, this, &CDiscoveryDevicesForm::makeIconFormsInView);
    connect(ui->deviceList, &QTreeWidget::itemCollapsed, this, &CDiscoveryDevicesForm::makeIconFormsInView);
    // A resize of the viewport is delivered to the viewport, not to this panel; the filter lets
    // eventFilter see it.
    ui->deviceList->viewport()->installEventFilter(this);
    initContextMenus();

    ui->deviceInfo->setVisible(true);
    ui->frame_DevInfo->setVisible(true);

    connect(m_refresh->timer(), &QTimer::timeout, this, &CDiscoveryDevicesForm::onRefreshTimer);
    connect(this, &CDiscoveryDevicesForm::discoveryDevicesFinished, this,
            &CDiscoveryDevicesForm::on_discoveryDevicesFinished);
    connect(this, &CDiscoveryDevicesForm::openDeviceSuccess, this, &CDiscoveryDevicesForm::on_OpenDeviceSuccess);
    connect(this, &CDiscoveryDevicesForm::closeDeviceSuccess, this, &CDiscoveryDevicesForm::on_CloseDeviceSuccess);
    connectFormSignals();
    // Sets the captions and tool tips, which buildForm leaves empty. It goes through the
    // information pane, the sort actions and the rows, so it runs after all of them are made.
    retranslateUi();

    // From here on the manager can deliver messages to the panel, so this stays behind the
    // building of everything their handling may touch.
    CDeviceManager::instance()->attach(this);
}

CWaitDialog* CDiscoveryDevicesForm::waitDialog() const { return m_waitDialog.get(); }

CDiscoveryDevicesForm::~CDiscoveryDevicesForm()
{
    // Detached first, so that the manager does not notify a panel whose parts are being taken
    // down.
    CDeviceManager::instance()->detach(this);
    // The timer and the reconnect are stopped before the rows go, as their handlers work on the
    // list.
    m_refresh->timer()->stop();
    m_refresh->stopReconnect();
    delete m_batchThread;
    // The dialog is created with a null parent, so no widget deletes it; its holder does, and it
    // is dropped here ahead of the rows.
    m_waitDialog.reset();
    // The strip and m_selectedRow hold plain pointers to rows. They are cleared before clear()
    // deletes those rows, or they would be left dangling.
    m_strip->setRow(nullptr);
    m_strip->setHovered(nullptr);
    m_selectedRow = nullptr;
    // Deletes the rows while the strip and the favourites still exist. Left to the QWidget
    // destructor, the rows would go only after those members had been destroyed.
    ui->deviceList->clear();
    // Frees only the struct of pointers; the widgets belong to their Qt parents and are deleted by
    // the base class. Nothing may use ui after this.
    delete ui;
}

// Stacks four blocks in one column: the heading with its buttons, the search row, the device tree
// and the information frame. Signals are connected later by connectFormSignals, and texts come
// from retranslateUi.
void CDiscoveryDevicesForm::buildForm()
{
    ui = new Form;
    setObjectName(QStringLiteral("DiscoveryDevicesForm"));
    resize(366, 572);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    ui->frame = new QFrame(this);
    ui->frame->setObjectName(QStringLiteral("frame"));
    outer->addWidget(ui->frame);
    auto* column = new QVBoxLayout(ui->frame);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ui->frame_DevList = new QFrame(ui->frame);
    ui->frame_DevList->setObjectName(QStringLiteral("frame_DevList"));
    auto* top = new QHBoxLayout(ui->frame_DevList);
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(8);
    top->setContentsMargins(8, 4, 8, 4);
    ui->Dlist = new QLabel(ui->frame_DevList);
    ui->Dlist->setObjectName(QStringLiteral("Dlist"));
    // The heading takes the free width itself (no spacer and its gap), so that at the
    // settings area's narrowest it keeps the width of its caption.
    top->addWidget(ui->Dlist, 1);
    // Makes a button and appends it to the heading row, so the order of the calls below is the
    // order from left to right. With NoFocus, a click leaves the keyboard focus where it was, for
    // example in the search field.
    auto toolButton = [this, top](const char* name) {
        auto* b = new QPushButton(ui->frame_DevList);
        // The object name is also a look-up key: button() finds a button by it, so renaming one
        // here makes that look-up return null.
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(18, 18);
        b->setFocusPolicy(Qt::NoFocus);
        top->addWidget(b);
        return b;
    };
    ui->btn_ImportCollect = toolButton("btn_ImportCollect");
    ui->btn_ExportCollect = toolButton("btn_ExportCollect");
    ui->btn_Collect = toolButton("btn_Collect");
    ui->btn_sort = toolButton("btn_sort");
    ui->btnConnectAll = toolButton("btnConnectAll");
    ui->disconnectAll = toolButton("disconnectAll");
    ui->reflesh = toolButton("reflesh");
    // The checkable property doubles as a flag: isRefreshAllowed returns it, so it reads false
    // after construction until something sets it.
    ui->reflesh->setCheckable(false);
    column->addWidget(ui->frame_DevList);

    ui->widget = new QWidget(ui->frame);
    ui->widget->setObjectName(QStringLiteral("widget"));
    auto* searchRow = new QHBoxLayout(ui->widget);
    searchRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    searchRow->setContentsMargins(8, 4, 8, 4);
    ui->lineEdit_Search = new QLineEdit(ui->widget);
    ui->lineEdit_Search->setObjectName(QStringLiteral("lineEdit_Search"));
    ui->lineEdit_Search->setMinimumWidth(80);
    // The clear button shows only with text: made with the first text, as its icon's
    // theme look-up would hold up the first window.
    connect(ui->lineEdit_Search, &QLineEdit::textChanged, ui->lineEdit_Search,
            [edit = ui->lineEdit_Search](const QString& text) {
                // The second test keeps the button from being enabled again with each further
                // keystroke; once made it stays enabled, and Qt hides it while the field is empty.
                if (!text.isEmpty() && !edit->isClearButtonEnabled())
                    edit->setClearButtonEnabled(true);
            });
    ui->btn_MultiSel = new QCheckBox(ui->widget);
    ui->btn_MultiSel->setObjectName(QStringLiteral("btn_MultiSel"));
    ui->btn_AllSel = new QCheckBox(ui->widget);
    ui->btn_AllSel->setObjectName(QStringLiteral("btn_AllSel"));
    searchRow->addWidget(ui->lineEdit_Search, 1);
    searchRow->addWidget(ui->btn_MultiSel);
    searchRow->addWidget(ui->btn_AllSel);
    column->addWidget(ui->widget);

    ui->deviceList = new QTreeWidget(ui->frame);
    ui->deviceList->setObjectName(QStringLiteral("deviceList"));
    ui->deviceList->setFrameShape(QFrame::NoFrame);
    ui->deviceList->header()->setVisible(false);
    ui->deviceList->header()->setMinimumSectionSize(28);
    // With stretching on, the header would widen column 1 to fill the view and override the width
    // the strip gives it.
    ui->deviceList->header()->setStretchLastSection(false);
    ui->deviceList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->deviceList->setAlternatingRowColors(false);
    ui->deviceList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Without tracking, itemEntered would come only while a mouse button is held, and
    // on_deviceList_itemEntered would miss plain hovering.
    ui->deviceList->setMouseTracking(true);
    // The stretch factors 3 here and 2 for the information frame share the height: of 500 pixels
    // for both, the list gets about 300 and the information about 200, minimum sizes permitting.
    column->addWidget(ui->deviceList, 3);

    ui->frame_DevInfo = new QFrame(ui->frame);
    ui->frame_DevInfo->setObjectName(QStringLiteral("frame_DevInfo"));
    auto* infoColumn = new QVBoxLayout(ui->frame_DevInfo);
    infoColumn->setObjectName(QStringLiteral("verticalLayout"));
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(0);
    // Made without a parent; addLayout below hands it to infoColumn, which then owns it.
    auto* infoTop = new QHBoxLayout;
    infoTop->setObjectName(QStringLiteral("horizontalLayout_2"));
    infoTop->setContentsMargins(8, 4, 8, 4);
    ui->DInfo = new QLabel(ui->frame_DevInfo);
    ui->DInfo->setObjectName(QStringLiteral("DInfo"));
    ui->btn_Copyinfo = new QPushButton(ui->frame_DevInfo);
    ui->btn_Copyinfo->setObjectName(QStringLiteral("btn_Copyinfo"));
    ui->btn_Copyinfo->setFixedSize(18, 18);
    ui->btn_Copyinfo->setFocusPolicy(Qt::NoFocus);
    infoTop->addWidget(ui->DInfo);
    infoTop->addStretch(1);
    infoTop->addWidget(ui->btn_Copyinfo);
    infoColumn->addLayout(infoTop);
    ui->deviceInfo = new QTreeWidget(ui->frame_DevInfo);
    ui->deviceInfo->setObjectName(QStringLiteral("deviceInfo"));
    ui->deviceInfo->setFrameShape(QFrame::NoFrame);
    ui->deviceInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->deviceInfo->setWordWrap(true);
    ui->deviceInfo->header()->setVisible(false);
    infoColumn->addWidget(ui->deviceInfo, 1);
    column->addWidget(ui->frame_DevInfo, 2);
}

void CDiscoveryDevicesForm::connectFormSignals()
{
    // The form's slots, connected by object and signal name.
    connect(ui->deviceList, &QTreeWidget::itemClicked, this, &CDiscoveryDevicesForm::on_deviceList_itemClicked);
    connect(ui->deviceList, &QTreeWidget::itemEntered, this, &CDiscoveryDevicesForm::on_deviceList_itemEntered);
    connect(ui->deviceList, &QTreeWidget::itemDoubleClicked, this,
            &CDiscoveryDevicesForm::on_deviceList_itemDoubleClicked);
    connect(ui->deviceInfo, &QTreeWidget::itemDoubleClicked, this,
            &CDiscoveryDevicesForm::on_deviceInfo_itemDoubleClicked);
    // clicked comes from the user or click(), not from setChecked, so code that sets either box
    // does not run its slot. The search field differs: textChanged also follows setText.
    connect(ui->btn_MultiSel, &QCheckBox::clicked, this, &CDiscoveryDevicesForm::on_btn_MultiSel_clicked);
    connect(ui->btn_AllSel, &QCheckBox::clicked, this, &CDiscoveryDevicesForm::on_btn_AllSel_clicked);
    connect(ui->lineEdit_Search, &QLineEdit::textChanged, this, &CDiscoveryDevicesForm::on_lineEdit_Search_textChanged);
    connect(ui->reflesh, &QPushButton::clicked, this, &CDiscoveryDevicesForm::on_reflesh_clicked);
    connect(ui->btnConnectAll, &QPushButton::clicked, this, &CDiscoveryDevicesForm::on_btnConnectAll_clicked);
    connect(ui->disconnectAll, &QPushButton::clicked, this, &CDiscoveryDevicesForm::on_disconnectAll_clicked);
    connect(ui->btn_Copyinfo, &QPushButton::clicked, this, &CDiscoveryDevicesForm::on_btn_Copyinfo_clicked);
    connect(ui->btn_Collect, &QPushButton::clicked, this, &CDiscoveryDevicesForm::on_btn_Collect_clicked);
    connect(ui->btn_ExportCollect, &QPushButton::clicked, this, &CDiscoveryDevicesForm::on_btn_ExportCollect_clicked);
    connect(ui->btn_ImportCollect, &QPushButton::clicked, this, &CDiscoveryDevicesForm::on_btn_ImportCollect_clicked);
}

// Adds up what column 0 holds, with a gap on each side of the icon. With the indentation of 23 and
// an icon 16 wide this is 23 + 4 + 16 + 4 = 47, plus the marks.
int CDiscoveryDevicesForm::iconColumnWidth() const
{
    constexpr int kGap = 4;
    QTreeWidget* tree = ui->deviceList;
    int width = tree->indentation() + kGap + tree->iconSize().width() + kGap + CDiscoveryIconForm::marksWidth();
    // The check box takes room only in multi-selection, so the width changes with that mode and
    // fitIconColumn has to run again after a switch.
    if (isMultiSelect())
        width += tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree) + kGap;
    return width;
}

// Once the constructor has connected sectionResized, a changed width also makes the strip lay out
// its columns again.
void CDiscoveryDevicesForm::fitIconColumn() { ui->deviceList->setColumnWidth(0, iconColumnWidth()); }

QSize CDiscoveryDevicesForm::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    const QFontMetrics metrics = ui->deviceList->fontMetrics();
    // Both sample names are measured and the wider one counts, because in a proportional font the
    // longer text need not be the wider.
    const int name = qMax(metrics.horizontalAdvance(QStringLiteral("SimReader-G3 [127.0.100.100]")),
                          metrics.horizontalAdvance(QStringLiteral("SimReader-G1 [192.168.100.100]")));
    const int scrollBar = ui->deviceList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->deviceList);
    // Never narrower than the layout's own hint. For example, an icon column of 60, a name of 200
    // and a scroll bar of 14 ask for 60 + 200 + 16 + 14 = 290.
    hint.setWidth(qMax(hint.width(), iconColumnWidth() + name + 16 + scrollBar));
    return hint;
}

void CDiscoveryDevicesForm::initDeviceTree()
{
    ui->deviceList->setColumnCount(2);
    ui->deviceList->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    // Column 1 is sized by the strip's column layout (CDeviceRowStrip::layoutColumns).
    ui->deviceList->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    ui->deviceInfo->setColumnCount(2);
    ui->deviceInfo->header()->setStretchLastSection(false);
    ui->deviceInfo->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->deviceInfo->header()->setSectionResizeMode(1, QHeaderView::Stretch);

    m_sortMenu = new QMenu(this);
    ui->btn_sort->setMenu(m_sortMenu);
    m_sortGroup = new QActionGroup(this);
    m_sortGroup->setExclusive(true);
    // Counts down, so the menu lists key 3 first and key 0 last, and key 0 starts checked. The key
    // is kept as the action's data, from which retranslateUi looks the name up again.
    for (int key = 3; key >= 0; --key) {
        QAction* action = m_sortMenu->addAction(sortKeyName(key));
        action->setCheckable(true);
        action->setData(key);
        action->setChecked(key == 0);
        m_sortGroup->addAction(action);
    }
    // triggered follows a choice by the user, not setChecked. Sorting moves other rows into view
    // without scrolling, so their icon forms are made here.
    connect(m_sortGroup, &QActionGroup::triggered, this, [this] {
        sortDeviceItems();
        makeIconFormsInView();
    });

    createRootItem(kGigEGroup);
    // The result is ignored: a file beyond the limits leaves the list as it is, and the panel
    // starts without its favourites.
    readCollectRootsByConf(QString());

    m_infoPane = new CDeviceInfoPane(ui->deviceInfo, this);
    connect(m_infoPane->interfaceHeader(), &CDiscoveryRootForm::signalCheckBoxClicked, this,
            &CDiscoveryDevicesForm::onDeviceInfoInterfaceClicked);
    connect(m_infoPane->deviceHeader(), &CDiscoveryRootForm::signalCheckBoxClicked, this,
            &CDiscoveryDevicesForm::onDeviceInfoDeviceClicked);

    // The iterator visits the top-level rows as well as the device rows, so loadItemIcon is also
    // called for the GigE group.
    QTreeWidgetItemIterator it(ui->deviceList);
    for (; *it; ++it)
        loadItemIcon(*it);
    refreshRowWidgets();
}

// Adds a group row at most once for each type. The type is both the item's own type and its key in
// m_interfaceGroups; a repeated call logs a warning and keeps the existing row.
void CDiscoveryDevicesForm::createRootItem(int itemType)
{
    if (m_interfaceGroups.contains(itemType)) {
        LOG_AT(PELLOR_LEVEL_WARN, "this type has been created!");
        return;
    }
    auto* item = new QTreeWidgetItem(ui->deviceList, itemType);
    // Spanning is a property kept by the view, so it takes effect only because the constructor
    // above has already put the item into the tree.
    item->setFirstColumnSpanned(true);
    auto* form = new CDiscoveryRootForm;
    // QT_TR_NOOP only marks the names for the translation tools; tr() below translates the chosen
    // one when the row is made.
    static const char* const names[] = {QT_TR_NOOP("GigE"), QT_TR_NOOP("USB"), QT_TR_NOOP("CameraLink"), QT_TR_NOOP("PCIe")};
    const int index = itemType - kGigEGroup;
    // A type outside the table gets an empty caption instead of reading past its end: 1008 gives
    // index 3 (PCIe), while 1009 gives 4 and no text.
    form->setText(index >= 0 && index < 4 ? tr(names[index]) : QString());
    // The tree takes ownership of the form, which is why it is created without a parent.
    ui->deviceList->setItemWidget(item, 0, form);
    connect(form, &CDiscoveryRootForm::signalCheckBoxClicked, this, &CDiscoveryDevicesForm::onRootItemClicked);
    m_interfaceGroups.insert(itemType, item);
}

// ---------------------------------------------------------------------------
// Widget events

void CDiscoveryDevicesForm::enterEvent(QEvent* event)
{
    // With the left button held, a drag may be under way, so the cursor is left as it is.
    if (!(QApplication::mouseButtons() & Qt::LeftButton))
        setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}

void CDiscoveryDevicesForm::resizeEvent(QResizeEvent* event)
{
    emit sizeChanged(event->size());
    QWidget::resizeEvent(event);
}

bool CDiscoveryDevicesForm::eventFilter(QObject* watched, QEvent* event)
{
    // A changed viewport needs new column widths, as column 1 does not stretch by itself, and a
    // taller one shows further rows that need icon forms. The event is not consumed, so the tree
    // still handles it.
    if (watched == ui->deviceList->viewport() && event->type() == QEvent::Resize) {
        m_strip->layoutColumns();
        makeIconFormsInView();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Texts and small slots

void CDiscoveryDevicesForm::retranslateUi()
{
    ui->Dlist->setText(tr("Device List"));
    ui->lineEdit_Search->setPlaceholderText(tr("Search Device"));
    ui->DInfo->setText(tr("Device Info"));
    // The shortcut acts as a click on the button, so F5 goes through on_reflesh_clicked too.
    ui->reflesh->setShortcut(QKeySequence(QStringLiteral("F5")));
    m_infoPane->retranslateUi();
    for (QAction* action : m_sortGroup->actions())
        action->setText(sortKeyName(action->data().toInt()));
    // The action belongs to the context menus and is null until it is made, hence the test.
    if (m_actionAddRemote)
        m_actionAddRemote->setText(tr("Add Remote Camera"));
    ui->btn_sort->setToolTip(tr("Sort"));
    ui->reflesh->setToolTip(tr("refresh"));
    ui->disconnectAll->setToolTip(tr("disconnect all devices"));
    ui->btnConnectAll->setToolTip(tr("connect all devices"));
    ui->btn_Collect->setToolTip(tr("Collect"));
    ui->btn_ExportCollect->setToolTip(tr("ExportCollect"));
    ui->btn_ImportCollect->setToolTip(tr("ImportCollect"));
    ui->btn_Copyinfo->setToolTip(tr("Copy Device Info"));
    ui->btn_MultiSel->setToolTip(tr("Multi Select"));
    ui->btn_AllSel->setToolTip(tr("All Select"));
    // Finds only the icon forms made so far; rows that have not come into view have none.
    for (CDiscoveryIconForm* form : findChildren<CDiscoveryIconForm*>())
        form->retranslateUi();
    for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it)
        setRowIconTip(*it);
    for (CDiscoveryButtonsForm* strip : findChildren<CDiscoveryButtonsForm*>())
        strip->retranslateUi();
}

void CDiscoveryDevicesForm::onSaveCfg(bool value)
{
    // Only a change is passed on. The flag starts false, so a first call with false emits nothing.
    if (value == m_saveCfg)
        return;
    // Stored before the signal, so a listener that calls back with the same value returns at once
    // instead of emitting again.
    m_saveCfg = value;
    emit signalSaveConfFile();
}

void CDiscoveryDevicesForm::onActionOpenConfigTriggered() { emit open_config_triggered(); }
void CDiscoveryDevicesForm::onActionSaveConfigTriggered() { emit save_config_triggered(); }
void CDiscoveryDevicesForm::onActionFeatureTree() { emit signalPropertyWindow(); }
void CDiscoveryDevicesForm::connectAllBegin() {}
void CDiscoveryDevicesForm::onCloseAllBegin() {}

// ---------------------------------------------------------------------------
// Looking inside

QTreeWidget* CDiscoveryDevicesForm::deviceList() const { return ui->deviceList; }
QTreeWidget* CDiscoveryDevicesForm::deviceInfo() const { return ui->deviceInfo; }
bool CDiscoveryDevicesForm::isRefreshAllowed() const { return ui->reflesh->isCheckable(); }
const QList<QTreeWidgetItem*>& CDiscoveryDevicesForm::collectRoots() const { return m_favourites->roots(); }
QTreeWidgetItem* CDiscoveryDevicesForm::interfaceSection() const { return m_infoPane->interfaceSection(); }
QTreeWidgetItem* CDiscoveryDevicesForm::deviceSection() const { return m_infoPane->deviceSection(); }
QTreeWidgetItem* CDiscoveryDevicesForm::stripRow() const { return m_strip->row(); }
QTreeWidgetItem* CDiscoveryDevicesForm::hoveredRow() const { return m_strip->hovered(); }
QTimer* CDiscoveryDevicesForm::refreshTimer() const { return m_refresh->timer(); }
int CDiscoveryDevicesForm::refreshGap() const { return m_refresh->gap(); }
QCheckBox* CDiscoveryDevicesForm::multiSelectBox() const { return ui->btn_MultiSel; }
QCheckBox* CDiscoveryDevicesForm::allSelectBox() const { return ui->btn_AllSel; }
QLineEdit* CDiscoveryDevicesForm::searchEdit() const { return ui->lineEdit_Search; }

// Searches the panel's children at all depths and gives null when no push button has the name.
// "btn_MultiSel" gives null as well, since that widget is a check box.
QPushButton* CDiscoveryDevicesForm::button(const char* objectName) const
{
    return findChild<QPushButton*>(QLatin1String(objectName));
}
