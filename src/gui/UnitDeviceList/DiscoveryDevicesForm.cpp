#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitDeviceList/BatchThread.h"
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
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Corvan::GenICam;

namespace {
constexpr int kIconRole = Qt::UserRole + 20; // which status icon a row shows
constexpr int kIconWhyRole = Qt::UserRole + 22; // why it shows it (untranslated), for a warning or an error
constexpr int kInfoLabelRole = Qt::UserRole + 23; // an information row's field name, untranslated

// An information row shows its field name as the SDK names it (field names are not
// translated); the tool tip holds name and value.
void showInfoLabel(QTreeWidgetItem* row)
{
    const QString label = row->data(0, kInfoLabelRole).toString();
    row->setText(0, label);
    const QString tip = label + QStringLiteral("     ") + row->text(1);
    row->setToolTip(0, tip);
    row->setToolTip(1, tip);
}
constexpr int kGigEGroup = 1005;
constexpr int kCollectRoot = 1009;

QString local(const CString& text) { return QString::fromLocal8Bit(text.c_str()); }

template <typename Info, typename Getter>
QString infoText(const Info& info, Getter getter)
{
    CString text;
    return (info.*getter)(text) ? local(text) : QString();
}

// The device fields of CameraLink and PCIe cameras.
template <typename Info, typename Put>
void putFiveFields(const Info& info, Put put)
{
    put("Vendor", infoText(info, &Info::getVenderName));
    put("Model", infoText(info, &Info::getModelName));
    put("Version", infoText(info, &Info::getVersion));
    put("Manufacture", infoText(info, &Info::getManufactureInfo));
    put("Serial Number", infoText(info, &Info::getSerialNum));
}
} // namespace

struct CDiscoveryDevicesForm::Form {
    QFrame* frame = nullptr;
    QFrame* frame_DevList = nullptr;
    QLabel* Dlist = nullptr;
    QPushButton* btn_ImportCollect = nullptr;
    QPushButton* btn_ExportCollect = nullptr;
    QPushButton* btn_Collect = nullptr;
    QPushButton* btn_sort = nullptr;
    QPushButton* btnConnectAll = nullptr;
    QPushButton* disconnectAll = nullptr;
    QPushButton* reflesh = nullptr;
    QWidget* widget = nullptr;
    QLineEdit* lineEdit_Search = nullptr;
    QCheckBox* btn_MultiSel = nullptr;
    QCheckBox* btn_AllSel = nullptr;
    QTreeWidget* deviceList = nullptr;
    QFrame* frame_DevInfo = nullptr;
    QLabel* DInfo = nullptr;
    QPushButton* btn_Copyinfo = nullptr;
    QTreeWidget* deviceInfo = nullptr;
};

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
    m_refreshTimer = new QTimer(this);
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &CDiscoveryDevicesForm::reconnectNext);
    buildForm();
    setMinimumWidth(180);

    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
    connect(this, &CDiscoveryDevicesForm::update_receive, this, &CDiscoveryDevicesForm::OnUpdateReceive,
            Qt::QueuedConnection);
    connect(CDiscoveryDevicesThread::instance(), &CDiscoveryDevicesThread::sigUnicastFail, this,
            &CDiscoveryDevicesForm::showUnicastFail);
    ensureBatchThread();

    ui->deviceList->setRootIsDecorated(false);
    ui->deviceInfo->setRootIsDecorated(false);
    ui->deviceList->setIndentation(23);
    ui->deviceInfo->setIndentation(25);
    // Before the tree: its first rows (the favourites read from the file) take their marks.
    // The size from the file header; the pictures are decoded when a row first shows one.
    const QSize iconSize = QImageReader(statusIconFile(IconNormal)).size();
    if (iconSize.isValid())
        ui->deviceList->setIconSize(iconSize);
    initDeviceTree();
    ui->deviceList->setColumnWidth(0, 140);
    // Rows that come into view get their icon forms before they are painted.
    connect(ui->deviceList->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CDiscoveryDevicesForm::makeIconFormsInView);
    connect(ui->deviceList, &QTreeWidget::itemExpanded, this, &CDiscoveryDevicesForm::makeIconFormsInView);
    connect(ui->deviceList, &QTreeWidget::itemCollapsed, this, &CDiscoveryDevicesForm::makeIconFormsInView);
    ui->deviceList->viewport()->installEventFilter(this);
    initContextMenus();

    ui->deviceInfo->setVisible(true);
    ui->frame_DevInfo->setVisible(true);

    m_refreshTimer->setInterval(5000);
    connect(m_refreshTimer, &QTimer::timeout, this, &CDiscoveryDevicesForm::onRefreshTimer);
    connect(this, &CDiscoveryDevicesForm::discoveryDevicesFinished, this,
            &CDiscoveryDevicesForm::on_discoveryDevicesFinished);
    connect(this, &CDiscoveryDevicesForm::openDeviceSuccess, this, &CDiscoveryDevicesForm::on_OpenDeviceSuccess);
    connect(this, &CDiscoveryDevicesForm::closeDeviceSuccess, this, &CDiscoveryDevicesForm::on_CloseDeviceSuccess);
    connectFormSignals();
    retranslateUi();

    CDeviceManager::instance()->attach(this);
}

CWaitDialog* CDiscoveryDevicesForm::waitDialog() const { return m_waitDialog.get(); }

CDiscoveryDevicesForm::~CDiscoveryDevicesForm()
{
    CDeviceManager::instance()->detach(this);
    m_refreshTimer->stop();
    m_reconnectTimer->stop();
    delete m_batchThread;
    m_waitDialog.reset();
    m_stripRow = m_hoveredRow = m_selectedRow = nullptr;
    ui->deviceList->clear();
    delete ui;
}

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
    auto toolButton = [this, top](const char* name) {
        auto* b = new QPushButton(ui->frame_DevList);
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
    ui->deviceList->header()->setStretchLastSection(false);
    ui->deviceList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->deviceList->setAlternatingRowColors(false);
    ui->deviceList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ui->deviceList->setMouseTracking(true);
    column->addWidget(ui->deviceList, 3);

    ui->frame_DevInfo = new QFrame(ui->frame);
    ui->frame_DevInfo->setObjectName(QStringLiteral("frame_DevInfo"));
    auto* infoColumn = new QVBoxLayout(ui->frame_DevInfo);
    infoColumn->setObjectName(QStringLiteral("verticalLayout"));
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(0);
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

void CDiscoveryDevicesForm::initDeviceTree()
{
    ui->deviceList->setColumnCount(2);
    ui->deviceList->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    ui->deviceList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->deviceInfo->setColumnCount(2);
    ui->deviceInfo->header()->setStretchLastSection(false);
    ui->deviceInfo->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->deviceInfo->header()->setSectionResizeMode(1, QHeaderView::Stretch);

    m_sortMenu = new QMenu(this);
    ui->btn_sort->setMenu(m_sortMenu);
    m_sortGroup = new QActionGroup(this);
    m_sortGroup->setExclusive(true);
    for (int key = 3; key >= 0; --key) {
        QAction* action = m_sortMenu->addAction(sortKeyName(key));
        action->setCheckable(true);
        action->setData(key);
        action->setChecked(key == 0);
        m_sortGroup->addAction(action);
    }
    connect(m_sortGroup, &QActionGroup::triggered, this, [this] {
        sortDeviceItems();
        makeIconFormsInView();
    });

    createRootItem(kGigEGroup);
    readCollectRootsByConf(QString());

    m_interfaceHeader = new CDiscoveryRootForm;
    m_interfaceHeader->setText(tr("Interface Info"));
    m_deviceHeader = new CDiscoveryRootForm;
    m_deviceHeader->setText(tr("Device Info"));
    connect(m_interfaceHeader, &CDiscoveryRootForm::signalCheckBoxClicked, this,
            &CDiscoveryDevicesForm::onDeviceInfoInterfaceClicked);
    connect(m_deviceHeader, &CDiscoveryRootForm::signalCheckBoxClicked, this,
            &CDiscoveryDevicesForm::onDeviceInfoDeviceClicked);
    m_interfaceSection = new QTreeWidgetItem(ui->deviceInfo);
    m_deviceSection = new QTreeWidgetItem(ui->deviceInfo);
    for (auto* section : {m_interfaceSection, m_deviceSection})
        section->setFirstColumnSpanned(true);
    ui->deviceInfo->setItemWidget(m_interfaceSection, 0, m_interfaceHeader);
    ui->deviceInfo->setItemWidget(m_deviceSection, 0, m_deviceHeader);
    showInfoSections(false);

    QTreeWidgetItemIterator it(ui->deviceList);
    for (; *it; ++it)
        loadItemIcon(*it);
    refreshRowWidgets();
}

void CDiscoveryDevicesForm::createRootItem(int itemType)
{
    if (m_interfaceGroups.contains(itemType)) {
        LOG_AT(PELLOR_LEVEL_WARN, "this type has been created!");
        return;
    }
    auto* item = new QTreeWidgetItem(ui->deviceList, itemType);
    item->setFirstColumnSpanned(true);
    auto* form = new CDiscoveryRootForm;
    static const char* const names[] = {QT_TR_NOOP("GigE"), QT_TR_NOOP("USB"), QT_TR_NOOP("CameraLink"), QT_TR_NOOP("PCIe")};
    const int index = itemType - kGigEGroup;
    form->setText(index >= 0 && index < 4 ? tr(names[index]) : QString());
    ui->deviceList->setItemWidget(item, 0, form);
    connect(form, &CDiscoveryRootForm::signalCheckBoxClicked, this, &CDiscoveryDevicesForm::onRootItemClicked);
    m_interfaceGroups.insert(itemType, item);
}

const QIcon& CDiscoveryDevicesForm::statusIcon(StatusIcon which) const
{
    QIcon& icon = m_icons[which];
    if (icon.isNull())
        icon = QIcon(statusIconFile(which));
    return icon;
}

QString CDiscoveryDevicesForm::statusIconFile(StatusIcon which)
{
    static const char* const names[] = {"Error", "Connected", "Normal", "Acquisition", "Warn", "OffLine"};
    return QStringLiteral("Skins/Default/LumoIco/Icon_DevList_DeviceStatus_%1.png").arg(QLatin1String(names[which]));
}

// ---------------------------------------------------------------------------
// Device messages

void CDiscoveryDevicesForm::update(CRvMessagePtr message)
{
    if (!message)
        return;
    switch (message->getType()) {
    case EN_MSG_DISCOVERY_FINISHED:
    case EN_MSG_CONNECTED:
    case EN_MSG_CONNECT_FAILED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_ACCESS_CHANGED:
    case EN_MSG_STREAM_STARTED_2:
    case EN_MSG_STREAM_STOPPED_2:
        emit update_receive(message);
        break;
    case EN_MSG_STREAM_EVENT: // only the silence is told here
        if (message->getStreamArg().eventId == Corvan::GenICam::eStreamSilent)
            emit update_receive(message);
        break;
    default:
        break;
    }
}

void CDiscoveryDevicesForm::OnUpdateReceive(CRvMessagePtr message)
{
    if (!message)
        return;
    const CRvDevicePtr device = message->getDevice();
    switch (message->getType()) {
    case EN_MSG_DISCOVERY_FINISHED:
        emit discoveryDevicesFinished();
        ui->reflesh->setCheckable(true);
        break;
    case EN_MSG_CONNECTED:
        emit openDeviceSuccess(device);
        if (device)
            CDeviceManager::instance()->setPlayState(device->getDeviceTag(), 0);
        break;
    case EN_MSG_CONNECT_FAILED: {
        if (!device)
            break;
        QString text = tavrin::escapeMessageText(device->getCameraKey()) + tr(" Connection failed!");
        const QString reason = device->connectError();
        if (!reason.isEmpty())
            text += tavrin::escapeMessageText(QStringLiteral("\n") + reason);
        loadItemIcon(findDeviceItem(device));
        showMessageBox(text, window(), tavrin::MsgOk, tavrin::MsgCritical, QString());
        break;
    }
    case EN_MSG_DISCONNECTED:
        emit closeDeviceSuccess(device);
        break;
    case EN_MSG_CLOSED_OFFLINE:
        armEarlyRefresh();
        if (device && device->takeLostNotice())
            showLostNotice(device->getCameraKey());
        break;
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STARTED_2:
        setStreamIcon(device, true);
        break;
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_STREAM_STOPPED_2:
        setStreamIcon(device, false);
        break;
    case EN_MSG_ACCESS_CHANGED:
        onRefreshAccessStatus(device);
        break;
    case EN_MSG_STREAM_EVENT:
        if (device && message->getStreamArg().eventId == Corvan::GenICam::eStreamSilent)
            showSilentStreamNotice(device->getCameraKey());
        break;
    default:
        break;
    }
}

// A camera that answers but sends no images while grabbing: one notice per camera at a time.
void CDiscoveryDevicesForm::showSilentStreamNotice(const QString& cameraKey)
{
    const QString name = QStringLiteral("silentStreamNotice:") + cameraKey;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return;
    auto* box = new CCommonMessageBox(window());
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setText(tavrin::escapeMessageText(tr("%1 stopped sending images; it still answers.").arg(cameraKey)));
    box->setButtons(tavrin::MsgOk);
    box->setIcon(tavrin::MsgWarning);
    connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->show();
}

// Told without a modal loop: nothing waits on the notice, and dialogs about the work of
// the gone camera close as they would without it.
void CDiscoveryDevicesForm::showLostNotice(const QString& cameraKey)
{
    auto* box = new CCommonMessageBox(window());
    box->setObjectName(QStringLiteral("deviceLostNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setText(tavrin::escapeMessageText(tr("%1 stopped answering and has been closed.").arg(cameraKey)));
    box->setButtons(tavrin::MsgOk);
    box->setIcon(tavrin::MsgWarning);
    connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->show();
}

void CDiscoveryDevicesForm::on_OpenDeviceSuccess(CRvDevicePtr device) { refreshDeviceState(device); }
void CDiscoveryDevicesForm::on_CloseDeviceSuccess(CRvDevicePtr device) { refreshDeviceState(device); }

void CDiscoveryDevicesForm::refreshDeviceState(const CRvDevicePtr& device)
{
    if (!device)
        return;
    if (device->isGigECamera())
        device->refreshAccessPermission();
    QTreeWidgetItem* item = findDeviceItem(device);
    if (!item)
        return;
    loadItemIcon(item);
    refleshDeviceInfo(item);
    if (item == m_hoveredRow)
        on_deviceList_itemEntered(item, 0);
}

void CDiscoveryDevicesForm::setStreamIcon(const CRvDevicePtr& device, bool grabbing)
{
    if (QTreeWidgetItem* item = findDeviceItem(device))
        setRowIcon(item, grabbing ? IconAcquisition : IconConnected);
}

void CDiscoveryDevicesForm::onRefreshAccessStatus(CRvDevicePtr device)
{
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "sptrDevice is NULL!");
        return;
    }
    QTreeWidgetItem* item = findDeviceItem(device);
    if (item && item->type() == 1001) {
        loadItemIcon(item);
        if (item == m_hoveredRow)
            on_deviceList_itemEntered(item, 0);
    }
    QTreeWidgetItem* current = ui->deviceList->currentItem();
    if (!current || current->type() != 1001)
        return;
    const CRvDevicePtr currentDevice = deviceOf(current);
    if (!currentDevice) {
        LOG_AT(PELLOR_LEVEL_ERROR, "sptrCamera is NULL!");
        return;
    }
    if (currentDevice.get() != device.get())
        return;
    const QString label = QStringLiteral("Access Status");
    for (int i = 0; i < m_deviceSection->childCount(); ++i) {
        QTreeWidgetItem* row = m_deviceSection->child(i);
        if (row->data(0, kInfoLabelRole).toString() != label)
            continue;
        row->setText(1, accessStatusName(device->getAccessPermission()));
        showInfoLabel(row);
        break;
    }
}

// ---------------------------------------------------------------------------
// Row queries

CRvDevicePtr CDiscoveryDevicesForm::deviceOf(QTreeWidgetItem* item) const
{
    const QString key = getDeviceKey(item);
    return key.isEmpty() ? CRvDevicePtr() : findDevice(key);
}

CRvDevicePtr CDiscoveryDevicesForm::findDevice(const QString& key) const
{
    if (m_snapshot) {
        const auto row = m_snapshotRows.constFind(key);
        if (row != m_snapshotRows.constEnd())
            return row->device;
        const auto it = m_snapshot->constFind(key);
        if (it != m_snapshot->constEnd())
            return it.value();
    }
    return CDeviceManager::instance()->getDevice(key);
}

QString CDiscoveryDevicesForm::getDeviceKey(QTreeWidgetItem* item) const
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return QString();
    }
    if (isGroupItemType(item->type()) || item->isDisabled())
        return QString();
    const QString key = item->data(1, KeyRole).toString();
    if (key.isEmpty() || !findDevice(key))
        return QString();
    return key;
}

int CDiscoveryDevicesForm::getDeviceType(QTreeWidgetItem* item) const
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return 0;
    }
    const QString key = item->data(1, KeyRole).toString();
    if (m_snapshot) {
        const auto row = m_snapshotRows.constFind(key);
        if (row != m_snapshotRows.constEnd())
            return row->kind;
    }
    const CRvDevicePtr device = findDevice(key);
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "getDeviceType getDeviceByKey failed.");
        return 0;
    }
    return device->getCameraType();
}

QTreeWidgetItem* CDiscoveryDevicesForm::findDeviceItem(const CRvDevicePtr& device) const
{
    if (!device)
        return nullptr;
    const CInternalCameraPtr camera = device->getInternalCamera();
    if (!camera)
        return nullptr;
    const int type = 1001 + int(camera->getType());
    const QString key = device->getCameraKey();
    for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it)
        if ((*it)->type() == type && (*it)->data(1, KeyRole).toString() == key)
            return *it;
    return nullptr;
}

bool CDiscoveryDevicesForm::isRootItem(QTreeWidgetItem* item) const
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return false;
    }
    return m_interfaceGroups.values().contains(item) || m_collectRoots.contains(item);
}

namespace {
// The row's device and SDK camera for the row checks; null after logging the failure.
CInternalCameraPtr rowCamera(const CDiscoveryDevicesForm* form, QTreeWidgetItem* item, const char* what)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return nullptr;
    }
    if (isGroupItemType(item->type()) || item->isDisabled())
        return nullptr;
    const QString key = item->data(1, CDiscoveryDevicesForm::KeyRole).toString();
    const CRvDevicePtr device = key.isEmpty() ? CRvDevicePtr() : form->findDevice(key);
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "%s getDeviceByKey failed.", what);
        return nullptr;
    }
    const CInternalCameraPtr camera = device->getInternalCamera();
    if (!camera)
        LOG_ERROR("%s get Camera by Key fail!", what);
    return camera;
}
} // namespace

// The row checks follow the device's own open rule (CRvDevice::openRefusal), which
// "Connect all" follows too.
bool CDiscoveryDevicesForm::isValidIp(QTreeWidgetItem* item) const
{
    const CInternalCameraPtr camera = rowCamera(this, item, "isValidIp");
    if (!camera)
        return false;
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    return device && device->openRefusal() != CRvDevice::EOpenRefusal::AddressInvalid;
}

bool CDiscoveryDevicesForm::isUsbInstallDriver(QTreeWidgetItem* item) const
{
    const CInternalCameraPtr camera = rowCamera(this, item, "isUsbInstallDriver");
    if (!camera || camera->getType() != eTypeUsb3)
        return false;
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    return device && device->openRefusal() != CRvDevice::EOpenRefusal::UsbDriverMissing;
}

bool CDiscoveryDevicesForm::isUSB3Interface(QTreeWidgetItem* item) const
{
    const CInternalCameraPtr camera = rowCamera(this, item, "isUSB3Interface");
    if (!camera || camera->getType() != eTypeUsb3)
        return false;
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    return device && device->openRefusal() == CRvDevice::EOpenRefusal::None;
}

QString CDiscoveryDevicesForm::getUSBSpeed(QTreeWidgetItem* item) const
{
    const CInternalCameraPtr camera = rowCamera(this, item, "getUSBSpeed");
    if (!camera || camera->getType() != eTypeUsb3)
        return QString();
    return infoText(CInternalUsbCameraInfo(camera), &CInternalUsbCameraInfo::getSpeedType);
}

QString CDiscoveryDevicesForm::accessStatusName(int status)
{
    switch (status) {
    case 0: return QStringLiteral("Open");
    case 1: return QStringLiteral("Exclusive");
    case 2: return QStringLiteral("Control");
    case 3: return QStringLiteral("ControlWithSwitchover");
    case 255: return QStringLiteral("Undefined");
    default: return QStringLiteral("Unknown");
    }
}

// ---------------------------------------------------------------------------
// Status icons

void CDiscoveryDevicesForm::setRowIcon(QTreeWidgetItem* item, StatusIcon which, const char* why)
{
    const QByteArray reason(why ? why : "");
    if (rowIcon(item) == int(which) && item->data(0, kIconWhyRole).toByteArray() == reason)
        return;
    if (rowIcon(item) != int(which))
        item->setIcon(0, statusIcon(which));
    item->setData(0, kIconRole, int(which));
    item->setData(0, kIconWhyRole, reason);
    setRowIconTip(item);
}

void CDiscoveryDevicesForm::setRowIconTip(QTreeWidgetItem* item)
{
    static const char* const states[] = {QT_TR_NOOP("Error"),     QT_TR_NOOP("Connected"),
                                         QT_TR_NOOP("Not connected"), QT_TR_NOOP("Connected, acquiring images"),
                                         QT_TR_NOOP("Warning"),   QT_TR_NOOP("Offline")};
    const int which = rowIcon(item);
    if (which < 0 || which >= IconCount)
        return;
    const QByteArray why = item->data(0, kIconWhyRole).toByteArray();
    item->setToolTip(0, why.isEmpty() ? tr(states[which]) : tr(states[which]) + tr(": ") + tr(why.constData()));
}

int CDiscoveryDevicesForm::rowIcon(QTreeWidgetItem* item) const
{
    const QVariant v = item ? item->data(0, kIconRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void CDiscoveryDevicesForm::loadItemIcon(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is NULL.");
        return;
    }
    if (item->isDisabled()) {
        setRowIcon(item, IconOffLine);
        return;
    }
    if (isDeviceItemType(item->type())) {
        switch (getDeviceType(item)) {
        case 1: loadGigEItemIcon(item); break;
        case 2: loadUsbItemIcon(item); break;
        case 3: loadCLItemIcon(item); break;
        case 4: loadPCIeItemIcon(item); break;
        default: LOG_AT(PELLOR_LEVEL_ERROR, "device type is invalid."); break;
        }
        return;
    }
    if (!isGroupItemType(item->type()))
        LOG_AT(PELLOR_LEVEL_ERROR, "Item type %d is error.", item->type());
}

void CDiscoveryDevicesForm::loadConnectedIcon(QTreeWidgetItem* item, const CRvDevicePtr& device)
{
    if (device->isConnected())
        setRowIcon(item, device->isGrabbing() ? IconAcquisition : IconConnected);
    else
        setRowIcon(item, IconNormal);
}

void CDiscoveryDevicesForm::loadGigEItemIcon(QTreeWidgetItem* item)
{
    if (item->type() == 1001 && !isValidIp(item)) {
        setRowIcon(item, IconWarn,
                   QT_TR_NOOP("the camera's IP address does not fit the network card. Use Force IP to change it."));
        return;
    }
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    if (!device)
        return;
    if (!device->isConnected() && device->getAccessPermission() == 2) {
        setRowIcon(item, IconError, QT_TR_NOOP("the camera is in use by another program or PC."));
        return;
    }
    loadConnectedIcon(item, device);
}

void CDiscoveryDevicesForm::loadUsbItemIcon(QTreeWidgetItem* item)
{
    if (!isUsbInstallDriver(item)) {
        setRowIcon(item, IconWarn, QT_TR_NOOP("the USB3 camera driver is not installed."));
        return;
    }
    if (!isUSB3Interface(item)) {
        setRowIcon(item, IconError, QT_TR_NOOP("the camera is not on a USB 3 port."));
        return;
    }
    if (getUSBSpeed(item) != QLatin1String("Super")) {
        setRowIcon(item, IconWarn, QT_TR_NOOP("the camera does not run at USB 3 SuperSpeed."));
        return;
    }
    if (const CRvDevicePtr device = deviceOf(item))
        loadConnectedIcon(item, device);
}

void CDiscoveryDevicesForm::loadCLItemIcon(QTreeWidgetItem* item)
{
    if (const CRvDevicePtr device = deviceOf(item))
        loadConnectedIcon(item, device);
}

void CDiscoveryDevicesForm::loadPCIeItemIcon(QTreeWidgetItem* item) { loadCLItemIcon(item); }

// ---------------------------------------------------------------------------
// Action strip

void CDiscoveryDevicesForm::removeButtonStrip(QTreeWidgetItem* item)
{
    if (item && ui->deviceList->columnCount() > 2 && ui->deviceList->itemWidget(item, 2))
        ui->deviceList->removeItemWidget(item, 2);
}

void CDiscoveryDevicesForm::clearOtherButtonStrips(QTreeWidgetItem* keep)
{
    if (ui->deviceList->columnCount() < 3)
        return;
    for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it)
        if (*it != keep)
            removeButtonStrip(*it);
}

void CDiscoveryDevicesForm::dropStrip()
{
    removeButtonStrip(m_stripRow);
    m_stripRow = nullptr;
    ui->deviceList->setColumnCount(2);
}

void CDiscoveryDevicesForm::disableButtonStrip(QTreeWidgetItem* item)
{
    if (QWidget* strip = ui->deviceList->itemWidget(item, 2))
        strip->setEnabled(false);
}

template <typename Apply>
void CDiscoveryDevicesForm::showStrip(QTreeWidgetItem* item, Apply apply)
{
    ui->deviceList->setColumnCount(3);
    auto* strip = new CDiscoveryButtonsForm;
    apply(strip);
    // Column 2 is as wide as the strip's buttons; column 1 gives way.
    ui->deviceList->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    ui->deviceList->header()->resizeSection(2, strip->sizeHint().width());
    ui->deviceList->setItemWidget(item, 2, strip);
    ui->deviceList->viewport()->update();
}

void CDiscoveryDevicesForm::refleshConnectStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.\n");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setConnectedState(this, item); });
}

void CDiscoveryDevicesForm::refleshDisconnectStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setDisconnectedState(this, item); });
}

void CDiscoveryDevicesForm::refleshDeviceAccessControlInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setAccessControlState(this, item); });
}

void CDiscoveryDevicesForm::refleshIpValidStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setIpInvalidState(this, item); });
}

void CDiscoveryDevicesForm::refleshUsbDisconnectStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setUsbDisconnectedState(this, item); });
}

void CDiscoveryDevicesForm::on_deviceList_itemEntered(QTreeWidgetItem* item, int)
{
    clearOtherButtonStrips(item);
    m_hoveredRow = item;
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return;
    }
    if (isGroupItemType(item->type()) || item->isDisabled()) {
        dropStrip();
        return;
    }
    if (m_stripRow)
        removeButtonStrip(m_stripRow);
    if (item->type() == 1001 && !isValidIp(item)) {
        refleshIpValidStatInfo(item);
        m_stripRow = item;
        return;
    }
    if (item->type() == 1002 && (!isUsbInstallDriver(item) || !isUSB3Interface(item))) {
        refleshUsbDisconnectStatInfo(item);
        m_stripRow = item;
        return;
    }
    const CRvDevicePtr device = deviceOf(item);
    if (item->type() == 1001 && !device) {
        refleshDisconnectStatInfo(item);
    } else if (item->type() == 1001 && !device->isConnected() && device->getAccessPermission() == 2) {
        refleshDeviceAccessControlInfo(item);
        m_stripRow = item;
        return;
    } else if (device && device->isConnected()) {
        refleshConnectStatInfo(item);
    } else {
        refleshDisconnectStatInfo(item);
    }
    if (device && (device->isConnecting() || device->isClosing()))
        disableButtonStrip(item);
    m_stripRow = item;
}

void CDiscoveryDevicesForm::leaveEvent(QEvent* event)
{
    dropStrip();
    m_hoveredRow = nullptr;
    QWidget::leaveEvent(event);
}

void CDiscoveryDevicesForm::enterEvent(QEvent* event)
{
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
    if (watched == ui->deviceList->viewport() && event->type() == QEvent::Resize)
        makeIconFormsInView();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Selection and information pane

void CDiscoveryDevicesForm::on_deviceList_itemClicked(QTreeWidgetItem* item, int)
{
    m_selectedRow = item;
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is Null.");
        return;
    }
    const QVariant state = item->data(0, Qt::CheckStateRole);
    if (state.isValid())
        item->setCheckState(0, Qt::CheckState(2 - state.toInt()));
    if (isDeviceItemType(item->type()) && !item->isDisabled()) {
        showInfoSections(true);
        refleshDeviceInfo(item);
        if (const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString()))
            emit select_device(device);
    } else {
        showInfoSections(false);
    }
}

void CDiscoveryDevicesForm::on_deviceList_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    m_selectedRow = item;
    if (!item)
        return;
    if (isRootItem(item)) {
        if (CDiscoveryRootForm* form = rootForm(item))
            form->setChecked(!item->isExpanded());
        return;
    }
    on_connectDevice();
}

void CDiscoveryDevicesForm::setCurrentDevice(CRvDevicePtr device)
{
    ui->deviceList->setCurrentItem(nullptr);
    if (device) {
        const QString key = device->getCameraKey();
        for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it) {
            if (isGroupItemType((*it)->type()) || (*it)->data(1, KeyRole).toString() != key)
                continue;
            ui->deviceList->setCurrentItem(*it);
            (*it)->setSelected(true);
            showInfoSections(true);
            m_selectedRow = *it;
            refleshDeviceInfo(*it);
            return;
        }
    }
    showInfoSections(false);
}

void CDiscoveryDevicesForm::showInfoSections(bool visible)
{
    m_interfaceSection->setHidden(!visible);
    m_deviceSection->setHidden(!visible);
}

void CDiscoveryDevicesForm::hideSectionRows(QTreeWidgetItem* section)
{
    for (int i = 0; i < section->childCount(); ++i)
        section->child(i)->setHidden(true);
}

void CDiscoveryDevicesForm::updateDeviceInfoItem(QTreeWidgetItem* section, const QString& label, const QString& value)
{
    if (!section || section->parent())
        return;
    // Rows are reused by label and kept in the order the fields are written, so a
    // camera of another kind shows its own fields in its own order.
    int position = 0;
    for (int i = 0; i < section->childCount(); ++i)
        if (!section->child(i)->isHidden())
            position = i + 1;
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < section->childCount() && !row; ++i) {
        if (section->child(i)->data(0, kInfoLabelRole).toString() != label)
            continue;
        row = section->child(i);
        if (i != position && i >= position)
            section->insertChild(position, section->takeChild(i));
    }
    if (!row) {
        row = new QTreeWidgetItem;
        section->insertChild(position, row);
    }
    row->setHidden(false);
    row->setData(0, kInfoLabelRole, label);
    row->setText(1, value);
    showInfoLabel(row);
}

void CDiscoveryDevicesForm::refleshDeviceInfo(QTreeWidgetItem* item)
{
    if (!item || !item->parent() || isMultiSelect() || isGroupItemType(item->type()) || item->isDisabled()) {
        showInfoSections(false);
        return;
    }
    showInfoSections(true);
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "refleshDeviceInfo getDeviceByKey failed.");
        hideSectionRows(m_interfaceSection);
        hideSectionRows(m_deviceSection);
    } else if (!device->getInternalCamera()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "refleshDeviceInfo getCamera by Key failed.");
        hideSectionRows(m_interfaceSection);
        hideSectionRows(m_deviceSection);
    } else {
        fillInterfaceInfo(device);
        fillDeviceInfo(device);
    }
    ui->deviceInfo->expandAll();
    for (auto pair : {std::make_pair(m_interfaceSection, m_interfaceHeader), std::make_pair(m_deviceSection, m_deviceHeader)}) {
        bool rows = false;
        for (int i = 0; i < pair.first->childCount(); ++i)
            rows = rows || !pair.first->child(i)->isHidden();
        pair.second->setCheckBoxVisible(rows);
        pair.second->setChecked(rows);
    }
}

void CDiscoveryDevicesForm::fillInterfaceInfo(const CRvDevicePtr& device)
{
    hideSectionRows(m_interfaceSection);
    const CInternalCameraPtr camera = device->getInternalCamera();
    auto put = [this](const char* label, const QString& value) {
        updateDeviceInfoItem(m_interfaceSection, QLatin1String(label), value);
    };
    CInternalSystem& system = CInternalSystem::getInstance();
    switch (camera->getType()) {
    case eTypeGigE:
        if (const auto info = system.getGigEInterfaceInfoByCamera(camera)) {
            using I = CInternalGigEInterfaceInfo;
            put("Description", infoText(*info, &I::getDescription));
            put("MAC", infoText(*info, &I::getMacAddress));
            put("IP Address", infoText(*info, &I::getIpAddress));
            put("Subnet Mask", infoText(*info, &I::getSubnetMask));
            put("Gateway", infoText(*info, &I::getGateway));
        }
        break;
    case eTypeUsb3:
        if (const auto info = system.getUsbInterfaceInfoByCamera(camera)) {
            using I = CInternalUsbInterfaceInfo;
            put("Description", infoText(*info, &I::getDescription));
            put("Vendor ID", infoText(*info, &I::getVendorId));
            put("Device ID", infoText(*info, &I::getDeviceId));
            put("Subsystem ID", infoText(*info, &I::getSubsystemId));
            put("Revision", infoText(*info, &I::getsubRevision));
            put("Speed", infoText(*info, &I::getSpeed));
        }
        break;
    case eTypeCameraLink:
        if (const auto info = system.getCLInterfaceInfoByCamera(camera)) {
            using I = CInternalCLInterfaceInfo;
            put("Description", infoText(*info, &I::getDescription));
            put("Vendor Name", infoText(*info, &I::getVendorName));
            put("Port ID", infoText(*info, &I::getPortId));
        }
        break;
    default: // PCIe boards have no interface information
        break;
    }
}

void CDiscoveryDevicesForm::fillDeviceInfo(const CRvDevicePtr& device)
{
    hideSectionRows(m_deviceSection);
    const CInternalCameraPtr camera = device->getInternalCamera();
    auto put = [this](const char* label, const QString& value) {
        updateDeviceInfoItem(m_deviceSection, QLatin1String(label), value);
    };
    switch (camera->getType()) {
    case eTypeGigE: {
        using I = CInternalGigECameraInfo;
        const I info(camera);
        put("MAC", infoText(info, &I::getMacAddress));
        put("IP Address", infoText(info, &I::getIpAddress));
        put("Subnet Mask", infoText(info, &I::getSubnetMask));
        put("Gateway", infoText(info, &I::getGateway));
        put("Vendor", infoText(info, &I::getVenderName));
        put("Model", infoText(info, &I::getModelName));
        put("Manufacture", infoText(info, &I::getManufactureInfo));
        put("Version", infoText(info, &I::getVersion));
        put("Serial Number", infoText(info, &I::getSerialNum));
        put("Protocol Version", infoText(info, &I::getProtocolVersion));
        put("IP Configuration", infoText(info, &I::getIpconfig));
        put("Access Status", accessStatusName(device->getAccessPermission()));
        break;
    }
    case eTypeUsb3: {
        using I = CInternalUsbCameraInfo;
        const I info(camera);
        put("Vendor", infoText(info, &I::getVenderName));
        put("Model", infoText(info, &I::getModelName));
        put("Version", infoText(info, &I::getVersion));
        put("Manufacture", infoText(info, &I::getManufactureInfo));
        put("Serial Number", infoText(info, &I::getSerialNum));
        put("User Defined Name", infoText(info, &I::getUserDefinedName));
        put("Configuration Valid", infoText(info, &I::getConfigurationValid));
        put("GenCP Version", infoText(info, &I::getGenCPVersion));
        put("U3V Version", infoText(info, &I::getProtocolVersion));
        put("Device GUID", infoText(info, &I::getDeviceGuid));
        put("Family Name", infoText(info, &I::getFamilyName));
        put("U3V Serial Number", infoText(info, &I::getU3VSerialNumber));
        TVector<CString> supported;
        info.getSpeedSupportType(supported);
        auto supports = [&supported](const char* speed) {
            return std::find(supported.begin(), supported.end(), CString(speed)) != supported.end()
                       ? QStringLiteral("True")
                       : QStringLiteral("False");
        };
        put("Low Speed Support", supports("Low"));
        put("Full Speed Support", supports("Full"));
        put("High Speed Support", supports("High"));
        put("Super Speed Support", supports("Super"));
        put("Speed", infoText(info, &I::getSpeedType));
        put("Max Power", infoText(info, &I::getMaxPower));
        put("Driver Installed", infoText(info, &I::getDriverValid));
        break;
    }
    case eTypeCameraLink:
        putFiveFields(CInternalCLCameraInfo(camera), put);
        break;
    case eTypePCIe:
        putFiveFields(CInternalPCIeCameraInfo(camera), put);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Sorting, searching, multi-selection, expanding

QString CDiscoveryDevicesForm::sortKeyName(int key)
{
    switch (key) {
    case 0: return tr("Device Model");
    case 1: return tr("Serial Number");
    case 2: return tr("MAC Address");
    case 3: return tr("IP Address");
    default: return QString();
    }
}

void CDiscoveryDevicesForm::sortDeviceItems()
{
    QAction* checked = m_sortGroup->checkedAction();
    if (!checked)
        return;
    const int key = checked->data().toInt();
    for (int i = 0; i < ui->deviceList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = ui->deviceList->topLevelItem(i);
        if (group->childCount() <= 1)
            continue;
        for (int c = group->childCount() - 1; c >= 0; --c)
            if (auto* row = dynamic_cast<SortTreeWidgetItem*>(group->child(c)))
                row->setSortKey(key);
        // A stable sort leaves rows in order as they are: skip it and the relayout it brings.
        bool sorted = true;
        for (int c = 0; c + 1 < group->childCount() && sorted; ++c)
            sorted = !(*group->child(c) < *group->child(c + 1));
        if (!sorted)
            group->sortChildren(1, Qt::DescendingOrder);
    }
}

QList<QTreeWidgetItem*> CDiscoveryDevicesForm::allGroups() const
{
    QList<QTreeWidgetItem*> groups = m_interfaceGroups.values();
    groups += m_collectRoots;
    return groups;
}

void CDiscoveryDevicesForm::forEachChildRow(const std::function<void(QTreeWidgetItem*)>& fn) const
{
    for (QTreeWidgetItem* group : allGroups())
        for (int c = 0; c < group->childCount(); ++c)
            fn(group->child(c));
}

void CDiscoveryDevicesForm::on_lineEdit_Search_textChanged(const QString& text)
{
    const bool all = text.trimmed().isEmpty();
    for (QTreeWidgetItem* group : allGroups()) {
        bool any = false;
        for (int c = 0; c < group->childCount(); ++c) {
            QTreeWidgetItem* row = group->child(c);
            const bool shown = all || row->text(1).contains(text, Qt::CaseSensitive);
            row->setHidden(!shown);
            any = any || shown;
        }
        group->setHidden(!all && !any);
    }
    makeIconFormsInView();
}

bool CDiscoveryDevicesForm::isMultiSelect() const
{
    return ui->btn_MultiSel->isChecked() || ui->btn_AllSel->isChecked();
}

void CDiscoveryDevicesForm::on_btn_MultiSel_clicked()
{
    if (ui->btn_MultiSel->isChecked()) {
        forEachChildRow([](QTreeWidgetItem* row) { row->setCheckState(0, Qt::Unchecked); });
    } else {
        forEachChildRow([](QTreeWidgetItem* row) { row->setData(0, Qt::CheckStateRole, QVariant()); });
        ui->btn_AllSel->setChecked(false);
    }
    emit discoveryDevicesFinished();
}

void CDiscoveryDevicesForm::on_btn_AllSel_clicked()
{
    if (ui->btn_AllSel->isChecked()) {
        forEachChildRow([](QTreeWidgetItem* row) { row->setCheckState(0, Qt::Checked); });
    } else {
        forEachChildRow([](QTreeWidgetItem* row) { row->setData(0, Qt::CheckStateRole, QVariant()); });
        ui->btn_MultiSel->setChecked(false);
    }
    emit discoveryDevicesFinished();
}

void CDiscoveryDevicesForm::onRootItemClicked(bool expand)
{
    QTreeWidgetItem* row = m_hoveredRow;
    // The header that was clicked belongs to the row under the mouse; fall back to the sender's row.
    if (auto* form = qobject_cast<CDiscoveryRootForm*>(sender()))
        for (QTreeWidgetItem* group : allGroups())
            if (rootForm(group) == form)
                row = group;
    if (row)
        row->setExpanded(expand);
}

void CDiscoveryDevicesForm::onDeviceInfoInterfaceClicked(bool expand) { m_interfaceSection->setExpanded(expand); }
void CDiscoveryDevicesForm::onDeviceInfoDeviceClicked(bool expand) { m_deviceSection->setExpanded(expand); }

void CDiscoveryDevicesForm::on_deviceInfo_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    if (!item || item->childCount() == 0)
        return;
    if (auto* form = qobject_cast<CDiscoveryRootForm*>(ui->deviceInfo->itemWidget(item, 0))) {
        form->setChecked(!item->isExpanded());
        item->setExpanded(!item->isExpanded());
    }
}

void CDiscoveryDevicesForm::checkGroupHeaders()
{
    for (QTreeWidgetItem* group : allGroups())
        if (CDiscoveryRootForm* form = rootForm(group))
            form->setChecked(true);
}

CDiscoveryRootForm* CDiscoveryDevicesForm::rootForm(QTreeWidgetItem* item) const
{
    return item ? qobject_cast<CDiscoveryRootForm*>(ui->deviceList->itemWidget(item, 0)) : nullptr;
}

CDiscoveryIconForm* CDiscoveryDevicesForm::iconForm(QTreeWidgetItem* item) const
{
    return item ? qobject_cast<CDiscoveryIconForm*>(ui->deviceList->itemWidget(item, 0)) : nullptr;
}

CDiscoveryIconForm* CDiscoveryDevicesForm::ensureIconForm(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, OwesIconFormRole).toBool())
        return iconForm(item);
    item->setData(0, OwesIconFormRole, QVariant());
    auto* form = new CDiscoveryIconForm(this);
    // Bound as every rebuild binds the forms it finds.
    if (const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString()))
        form->setDevice(device);
    form->setConfigStatus(2);
    form->setCommunicationStatus(2);
    ui->deviceList->setItemWidget(item, 0, form);
    return form;
}

int CDiscoveryDevicesForm::iconFormCount() const
{
    return ui->deviceList->findChildren<CDiscoveryIconForm*>().size();
}

void CDiscoveryDevicesForm::makeIconFormsInView()
{
    QTreeWidget* tree = ui->deviceList;
    // Not inside a rebuild (it ends with this) nor inside a layout this caused.
    if (m_inRebuild || m_makingIconForms || tree->topLevelItemCount() == 0)
        return;
    const QScopedValueRollback<bool> making(m_makingIconForms, true);
    // The scroll bar counts rows: from the top one in view, as many rows as the view can
    // hold at the least row height. Asking the view where rows are would lay out every
    // row of the tree, and a new item widget has it laid out again before the paint.
    constexpr int kLeastRowHeight = 24;
    auto shown = [](QTreeWidgetItem* item) {
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            if (!p->isExpanded() || p->isHidden())
                return false;
        return !item->isHidden();
    };
    // A new form can make its row taller, which moves the scroll range and the rows in
    // view: then again for the rows in view now.
    for (int pass = 0; pass < 4; ++pass) {
        const int value = tree->verticalScrollBar()->value();
        // Before the first show the viewport has no size yet: the tree's own stands in.
        const int height = std::max(tree->viewport()->height(), tree->height());
        int skip = tree->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? value : value / kLeastRowHeight;
        int left = height / kLeastRowHeight + 1;
        for (QTreeWidgetItemIterator it(tree); *it && left > 0; ++it) {
            if (!shown(*it))
                continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            ensureIconForm(*it);
            --left;
        }
        if (tree->verticalScrollBar()->value() == value
            && std::max(tree->viewport()->height(), tree->height()) == height)
            break;
    }
}

void CDiscoveryDevicesForm::refreshRowWidgets()
{
    forEachChildRow([this](QTreeWidgetItem* row) {
        CDiscoveryIconForm* form = iconForm(row);
        if (!form)
            return;
        const QString key = row->data(1, KeyRole).toString();
        if (const CRvDevicePtr device = findDevice(key))
            form->setDevice(device);
        form->setConfigStatus(2);
        form->setCommunicationStatus(2);
    });
}

void CDiscoveryDevicesForm::refreshAllIcons()
{
    for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it)
        loadItemIcon(*it);
    refreshRowWidgets();
}

// ---------------------------------------------------------------------------
// Texts and small slots

void CDiscoveryDevicesForm::retranslateUi()
{
    ui->Dlist->setText(tr("Device List"));
    ui->lineEdit_Search->setPlaceholderText(tr("Search Device"));
    ui->DInfo->setText(tr("Device Info"));
    ui->reflesh->setShortcut(QKeySequence(QStringLiteral("F5")));
    m_interfaceHeader->setText(tr("Interface Info"));
    m_deviceHeader->setText(tr("Device Info"));
    for (QAction* action : m_sortGroup->actions())
        action->setText(sortKeyName(action->data().toInt()));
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
    for (CDiscoveryIconForm* form : findChildren<CDiscoveryIconForm*>())
        form->retranslateUi();
    for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it)
        setRowIconTip(*it);
    for (QTreeWidgetItem* section : {m_interfaceSection, m_deviceSection})
        for (int i = 0; section && i < section->childCount(); ++i)
            showInfoLabel(section->child(i));
    for (CDiscoveryButtonsForm* strip : findChildren<CDiscoveryButtonsForm*>())
        strip->retranslateUi();
}

void CDiscoveryDevicesForm::onSaveCfg(bool value)
{
    if (value == m_saveCfg)
        return;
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
QCheckBox* CDiscoveryDevicesForm::multiSelectBox() const { return ui->btn_MultiSel; }
QCheckBox* CDiscoveryDevicesForm::allSelectBox() const { return ui->btn_AllSel; }
QLineEdit* CDiscoveryDevicesForm::searchEdit() const { return ui->lineEdit_Search; }

QPushButton* CDiscoveryDevicesForm::button(const char* objectName) const
{
    return findChild<QPushButton*>(QLatin1String(objectName));
}
