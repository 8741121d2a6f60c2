/*
 * Keeps one stack of pages: a property form, a device list and an empty page shared by all
 * devices, and behind them up to nine settings pages for each connected device. Device messages
 * enter through update() and are handled later by OnUpdateReceive, which queues pages on
 * connection and removes them on disconnection. Queued pages are built one per timer shot, or at
 * once by ensurePage() when one is needed. m_pageKind and m_device together decide which page is
 * shown, and the strip buttons collapse or widen the whole area.
 */
#include "UnitCentralWidget/CentralWidget.h"

#include "UnitCentralWidget/Pages/AlgorithmSettings.h"
#include "UnitCentralWidget/Pages/AutoSetting.h"
#include "UnitCentralWidget/Pages/CommunicationSettings.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitCentralWidget/Pages/GridPages.h"
#include "UnitCentralWidget/Pages/ImageSettings.h"
#include "UnitCentralWidget/Pages/ImgAlgSettings.h"
#include "UnitCentralWidget/Pages/TuneLogForm.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitDeviceProperty/PropertyForm.h"

#include "UIComponent/Modal/ModalSeam.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Pellor.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Holds plain pointers to the child widgets. Qt's parent chain owns the widgets themselves, so
// deleting this struct frees none of them.
struct CCentralWidget::Form {
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    CPropertyForm* pagePropertyForm = nullptr;
    CDiscoveryDevicesForm* pageDeviceForm = nullptr;
    QWidget* pageBackgroundForm = nullptr;
    QPushButton* btnCollpaseCentral = nullptr;
    QPushButton* btnExpandCentral = nullptr;

    void setupUi(QWidget* w)
    {
        w->setObjectName(QStringLiteral("CCentralWidget"));
        w->resize(349, 639);
        horizontalLayout_2 = new QHBoxLayout(w);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        verticalLayout_3 = new QVBoxLayout;
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        frame = new QFrame(w);
        frame->setObjectName(QStringLiteral("frame"));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        verticalLayout = new QVBoxLayout(frame);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        stackedWidget = new QStackedWidget(frame);
        stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
        pagePropertyForm = new CPropertyForm(stackedWidget);
        pagePropertyForm->setObjectName(QStringLiteral("pagePropertyForm"));
        pageDeviceForm = new CDiscoveryDevicesForm(stackedWidget);
        pageDeviceForm->setObjectName(QStringLiteral("pageDeviceForm"));
        pageBackgroundForm = new QWidget(stackedWidget);
        pageBackgroundForm->setObjectName(QStringLiteral("pageBackgroundForm"));
        // The order of these calls fixes indices 0, 1 and 2, which the constants below name. Pages
        // of a device are appended later and so start at index 3.
        stackedWidget->addWidget(pagePropertyForm);
        stackedWidget->addWidget(pageDeviceForm);
        stackedWidget->addWidget(pageBackgroundForm);
        verticalLayout->addWidget(stackedWidget);
        horizontalLayout->addWidget(frame);
        verticalLayout_3->addLayout(horizontalLayout);
        horizontalLayout_2->addLayout(verticalLayout_3);
        // Both strip buttons sit to the right of the frame. Their fixed width of 14 is also the
        // width of the whole area when collapsed.
        for (QPushButton** b : {&btnCollpaseCentral, &btnExpandCentral}) {
            *b = new QPushButton(w);
            (*b)->setFixedWidth(14);
            (*b)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            (*b)->setFocusPolicy(Qt::NoFocus);
            horizontalLayout_2->addWidget(*b);
        }
        btnCollpaseCentral->setObjectName(QStringLiteral("btnCollpaseCentral"));
        btnExpandCentral->setObjectName(QStringLiteral("btnExpandCentral"));
        stackedWidget->setCurrentIndex(1);
    }
};

namespace {
// Must match the order in which setupUi() adds the pages. setCurrentDevice() also relies on the
// empty page being the last of the shared ones.
constexpr int kPropertyIndex = 0;
constexpr int kDeviceListIndex = 1;
constexpr int kBackgroundIndex = 2;
} // namespace

// Observes every message type except EN_MSG_ALG_RESULT. The device manager is attached at the very
// end, when all the connections a message needs are in place.
CCentralWidget::CCentralWidget(QWidget* parent)
    : QWidget(parent),
      CObserver(QStringLiteral("CCentralWidget"), allMessagesBut({EN_MSG_ALG_RESULT})),
      ui(new Form)
{
    registerWorkModelMetaTypes();
    // update_receive carries this type over a queued connection, and Qt can only store an argument
    // for later if its type is registered.
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
    ui->setupUi(this);
    applyShortcuts();
    ui->btnCollpaseCentral->show();
    connect(ui->btnCollpaseCentral, &QPushButton::clicked, this, &CCentralWidget::onBtnCollpaseCentralClicked);
    connect(ui->btnExpandCentral, &QPushButton::clicked, this, &CCentralWidget::onBtnExpandCentral_clicked);
    ui->btnExpandCentral->hide();
    ui->pageDeviceForm->setCurrentDevice(m_device);
    ui->stackedWidget->setCurrentIndex(kDeviceListIndex);
    m_pageKind = 0;

    connect(ui->pageDeviceForm, &CDiscoveryDevicesForm::sigChangeModel, this, &CCentralWidget::sigChangeModel);
    // While several devices are selected, listeners get a null device instead of the one clicked.
    // The direct connection passes this on before the list's own emit returns.
    connect(
        ui->pageDeviceForm, &CDiscoveryDevicesForm::select_device, this,
        [this](CRvDevicePtr device) { emit select_device(ui->pageDeviceForm->isMultiSelect() ? CRvDevicePtr() : device); },
        Qt::DirectConnection);
    connect(ui->pagePropertyForm, &CPropertyForm::signalAutoTrainning, this, &CCentralWidget::signalAutoTrainning);
    // Queued, so update() returns at once on whatever thread called it, and the pages are touched
    // later from this widget's event loop.
    connect(this, &CCentralWidget::update_receive, this, &CCentralWidget::OnUpdateReceive, Qt::QueuedConnection);
    // An interval of 0 fires once the waiting events are handled, so input and painting get a turn
    // between two pages.
    m_pageBuilder.setSingleShot(true);
    m_pageBuilder.setInterval(0);
    connect(&m_pageBuilder, &QTimer::timeout, this, &CCentralWidget::buildNextPage);
    // Runs while pages wait but none may be built yet; every 500 ms it hands over to
    // schedulePageBuild() for another try.
    m_streamRecheck.setSingleShot(true);
    m_streamRecheck.setInterval(500);
    connect(&m_streamRecheck, &QTimer::timeout, this, &CCentralWidget::schedulePageBuild);
    CDeviceManager::instance()->attach(this);
}

CCentralWidget::~CCentralWidget()
{
    // Detached first, so that no message arrives while the members below are being taken apart.
    CDeviceManager::detachIfAlive(this);
    // The application state lives until the program ends: it keeps no device of this area.
    for (const CRvDevicePtr& device : qAsConst(m_listedDevices))
        CApplicationState::instance()->removeDevice(device);
    m_listedDevices.clear();
    delete ui;
}

QStackedWidget* CCentralWidget::stack() const { return ui->stackedWidget; }
CPropertyForm* CCentralWidget::propertyForm() const { return ui->pagePropertyForm; }
CDiscoveryDevicesForm* CCentralWidget::deviceForm() const { return ui->pageDeviceForm; }
QWidget* CCentralWidget::backgroundPage() const { return ui->pageBackgroundForm; }

// Each map holds at most one page for a device, so the result runs from 0 to 9.
int CCentralWidget::pageCount(const CRvDevicePtr& device) const
{
    return int(m_imagePages.contains(device)) + int(m_algorithmPages.contains(device)) +
           int(m_oneKeyPages.contains(device)) + int(m_dataPages.contains(device)) + int(m_ioPages.contains(device)) +
           int(m_commPages.contains(device)) + int(m_configPages.contains(device)) +
           int(m_autoPages.contains(device)) + int(m_tuneLogs.contains(device));
}

// A device has at most one entry in the list, so the first match settles the answer. An entry is
// dropped with its last kind, hence 0 once everything is built.
int CCentralWidget::pendingPageCount(const CRvDevicePtr& device) const
{
    for (const SPendingPages& p : m_pending)
        if (p.device == device)
            return p.kinds.size();
    return 0;
}

// A negative value pauses background building, because schedulePageBuild() then refuses to start
// the timer; ensurePage() still builds on demand. The timer is stopped first, or a running one
// would keep schedulePageBuild() from starting it afresh.
void CCentralWidget::setPageBuildInterval(int ms)
{
    m_pageBuilder.stop();
    m_pageBuilder.setInterval(ms);
    schedulePageBuild();
}

void CCentralWidget::applyShortcuts()
{
    // Both strip buttons answer Ctrl+F3; only the visible one is live, so the key toggles.
    const QKeySequence toggle(tr("Ctrl+F3"));
    ui->btnCollpaseCentral->setShortcut(toggle);
    ui->btnExpandCentral->setShortcut(toggle);
}

// Called by the device manager as observer and touches no widget. The three connection types are
// passed on even without a device, for other listeners of the signal; OnUpdateReceive itself drops
// a message that has none.
void CCentralWidget::update(CRvMessagePtr message)
{
    if (!message)
        return;
    const int type = message->getType();
    if (type == EN_MSG_CONNECTED || type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE || message->getDevice())
        emit update_receive(message);
}

void CCentralWidget::OnUpdateReceive(CRvMessagePtr message)
{
    if (!message)
        return;
    // Once the program ends, a reader's going only takes its pages away; nothing else
    // (queued before) may make them ask their readers again.
    if (CDeviceManager::isQuitting() && message->getType() != EN_MSG_DISCONNECTED &&
        message->getType() != EN_MSG_CLOSED_OFFLINE)
        return;
    const CRvDevicePtr device = message->getDevice();
    if (!device)
        return;
    const int type = message->getType();
    // The tuning log records while its kind is chosen: one still to be built is built now.
    if (type == EN_MSG_CHANNEL_EVENT && m_pageKind == BUTTON_TUNE_MODEL && ensurePage(BUTTON_TUNE_MODEL, device))
        m_tuneLogs.value(device)->receiveMessage(message);
    // A configuration page built later reads the state these messages report.
    if (CConfigManagement* page = m_configPages.value(device))
        page->receiveMessage(message);
    // A repeated connection message does no harm: queuePages() adds neither a second entry nor a
    // page that already exists.
    if (type == EN_MSG_CONNECTED) {
        queuePages(device);
    } else if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE) {
        // The current device is given up before its pages go, so the stack has already moved to
        // the empty page when they are removed.
        if (device == m_device)
            setCurrentDevice(CRvDevicePtr());
        // The waiting kinds go as well, or the timer would build pages for a device that has left.
        // Stepping i back makes the loop look at the entry that slides into the freed place.
        for (int i = 0; i < m_pending.size(); ++i)
            if (m_pending[i].device == device)
                m_pending.remove(i--);
        removePages(device);
    }
}

// Returns null when the device already has such a page. Callers connect signals only to a non-null
// result, so a page is never connected twice.
template <typename Page> Page* CCentralWidget::createPage(PageMap<Page>& map, const CRvDevicePtr& device)
{
    if (map.contains(device))
        return nullptr;
    auto* page = new Page(device, this);
    map.insert(device, page);
    ui->stackedWidget->addWidget(page);
    return page;
}

void CCentralWidget::queuePages(const CRvDevicePtr& device)
{
    // Order in which the timer builds a device's pages. The kind the user has chosen on the
    // current device is moved ahead of it in buildNextPage().
    static const int kBuildOrder[] = {BUTTON_SCAN_SETTING,          BUTTON_CODE_READING_SETTING, BUTTON_ONE_KEY_SETTING,
                                      BUTTON_TRIGGER_SETTING,       BUTTON_OUTPUT_SETTING,       BUTTON_COMMUNICATION_SETTING,
                                      BUTTON_CFG_MANAGEMENT,        BUTTON_AUTO_TUNE,            BUTTON_TUNE_MODEL};
    bool queued = false;
    for (const SPendingPages& p : qAsConst(m_pending))
        queued = queued || p.device == device;
    if (!queued) {
        SPendingPages pages{device, {}};
        // Kinds that already have a page are left out, so a device that still has all nine gets no
        // entry.
        for (int kind : kBuildOrder)
            if (!pageOfKind(kind, device))
                pages.kinds << kind;
        if (!pages.kinds.isEmpty())
            m_pending << pages;
    }
    // The reader is live now; its pages follow.
    CApplicationState::instance()->addDevice(device);
    // Remembered so that the destructor can take devices still connected at that point out of the
    // application state.
    if (!m_listedDevices.contains(device))
        m_listedDevices << device;
    schedulePageBuild();
}

// Creates the page of one kind and forwards its signals to those of this widget. Kinds without a
// page per device, such as the device list, fall through to the default and build nothing.
void CCentralWidget::buildPage(int kind, const CRvDevicePtr& device)
{
    switch (kind) {
    case BUTTON_SCAN_SETTING:
        if (auto* page = createPage(m_imagePages, device))
            connect(page, &CImageSettings::signPushButtonClicked, this, &CCentralWidget::signalAutoTrainning);
        break;
    case BUTTON_CODE_READING_SETTING:
        if (auto* page = createPage(m_algorithmPages, device))
            connect(page, &CAlgorithmSettings::signPushButtonClicked, this, &CCentralWidget::signalAutoTrainning);
        break;
    case BUTTON_ONE_KEY_SETTING:
        if (auto* page = createPage(m_oneKeyPages, device)) {
            connect(page, &CImgAlgSettings::signPushButtonClicked, this, &CCentralWidget::signalAutoTrainning);
            connect(page, &CImgAlgSettings::signOneKeySetting, this, &CCentralWidget::sigOneKeySetting);
        }
        break;
    case BUTTON_TRIGGER_SETTING: createPage(m_dataPages, device); break;
    case BUTTON_OUTPUT_SETTING: createPage(m_ioPages, device); break;
    case BUTTON_COMMUNICATION_SETTING: createPage(m_commPages, device); break;
    case BUTTON_CFG_MANAGEMENT: createPage(m_configPages, device); break;
    case BUTTON_AUTO_TUNE:
        if (auto* page = createPage(m_autoPages, device))
            connect(page, &CAutoSetting::signPushButtonClicked, this, &CCentralWidget::signalAutoTrainning);
        break;
    case BUTTON_TUNE_MODEL: createPage(m_tuneLogs, device); break;
    default: break;
    }
}

// Returns the device's page of this kind and builds it first if it is still waiting. The result is
// null for a null device, for a kind that has no page per device and for a device whose pages were
// never queued.
QWidget* CCentralWidget::ensurePage(int kind, const CRvDevicePtr& device)
{
    for (int i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i].device != device)
            continue;
        // Taken off the list first: a page's construction may run the event loop.
        if (m_pending[i].kinds.removeOne(kind)) {
            // Done before buildPage(), because an event loop running in there may change the list
            // and make index i point elsewhere.
            if (m_pending[i].kinds.isEmpty())
                m_pending.remove(i);
            buildPage(kind, device);
        }
        break;
    }
    return device ? pageOfKind(kind, device) : nullptr;
}

// Builds a single page and then schedules the next shot. When building has to wait, it starts the
// 500 ms recheck instead, provided something is still queued.
void CCentralWidget::buildNextPage()
{
    // A page built now would read a reader that is closing (its stream stopped first).
    if (CDeviceManager::isQuitting()) {
        m_pending.clear();
        return;
    }
    // The current reader's pages first; none of a reader that streams or starts to,
    // and none while "Connect all" runs: the readers' panes and streams come first.
    if (CDeviceManager::instance()->isConnectingAll()) {
        if (!m_pending.isEmpty())
            m_streamRecheck.start();
        return;
    }
    int at = -1;
    // Takes the first device that may be built, unless the current one turns up later. With A
    // streaming, B idle and C current, A is skipped, B sets at = 1 and C replaces it with 2.
    for (int i = 0; i < m_pending.size(); ++i) {
        const CRvDevicePtr& device = m_pending[i].device;
        if (device && (device->isStreamOpened() || device->isStreamStarting()))
            continue;
        if (at < 0 || (m_device && device == m_device))
            at = i;
    }
    if (at < 0) {
        if (!m_pending.isEmpty())
            m_streamRecheck.start();
        return;
    }
    const SPendingPages& next = m_pending[at];
    // For the current device the page the user is waiting for comes first; otherwise the first
    // kind left in build order.
    const int kind = next.device == m_device && next.kinds.contains(m_pageKind) ? m_pageKind : next.kinds.first();
    // Passes a copy of the device pointer: next refers into m_pending, and ensurePage() may remove
    // that very entry while it still needs the device.
    ensurePage(kind, CRvDevicePtr(next.device));
    schedulePageBuild();
}

// May be called at any time: it does nothing if no page waits, building is paused or a shot is
// already due. Stopping the recheck leaves one timer in charge.
void CCentralWidget::schedulePageBuild()
{
    if (!m_pending.isEmpty() && m_pageBuilder.interval() >= 0 && !m_pageBuilder.isActive()) {
        m_streamRecheck.stop();
        m_pageBuilder.start();
    }
}

template <typename Page> void CCentralWidget::removePage(PageMap<Page>& map, const CRvDevicePtr& device)
{
    // Taken out of the map first, so a lookup during the removal no longer finds the page and a
    // second call ends at the check below.
    Page* page = map.take(device);
    if (!page)
        return;
    // A page left on screen for another device gives way to the empty page, not to a neighbour.
    if (ui->stackedWidget->currentWidget() == page)
        ui->stackedWidget->setCurrentIndex(kBackgroundIndex);
    // removeWidget() only takes the page out of the stack and does not delete it.
    ui->stackedWidget->removeWidget(page);
    // Hidden now, its dialogs closed; deleted once no modal loop runs on it any more
    // (the removal may also run inside one of the page's own signals).
    tavrin::retireWidget(page);
}

// A new kind of page needs a line here as well as in buildPage(), pageOfKind(), pageCount(),
// retranslateUi() and the build order in queuePages(); missing here, its page would outlive the
// connection.
void CCentralWidget::removePages(const CRvDevicePtr& device)
{
    removePage(m_oneKeyPages, device);
    removePage(m_imagePages, device);
    removePage(m_algorithmPages, device);
    removePage(m_dataPages, device);
    removePage(m_ioPages, device);
    removePage(m_commPages, device);
    removePage(m_configPages, device);
    removePage(m_autoPages, device);
    removePage(m_tuneLogs, device);
    CApplicationState::instance()->removeDevice(device);
    m_listedDevices.removeAll(device);
}

// Looks up without building. value() gives null for a device that has no such page yet and adds
// nothing to the map.
QWidget* CCentralWidget::pageOfKind(int kind, const CRvDevicePtr& device) const
{
    switch (kind) {
    case BUTTON_SCAN_SETTING: return m_imagePages.value(device);
    case BUTTON_CODE_READING_SETTING: return m_algorithmPages.value(device);
    case BUTTON_COMMUNICATION_SETTING: return m_commPages.value(device);
    case BUTTON_TRIGGER_SETTING: return m_dataPages.value(device);
    case BUTTON_OUTPUT_SETTING: return m_ioPages.value(device);
    case BUTTON_CFG_MANAGEMENT: return m_configPages.value(device);
    case BUTTON_ONE_KEY_SETTING: return m_oneKeyPages.value(device);
    case BUTTON_TUNE_MODEL: return m_tuneLogs.value(device);
    case BUTTON_AUTO_TUNE: return m_autoPages.value(device);
    default: return nullptr;
    }
}

// The kind is remembered even with no device, so setCurrentDevice() can open the same page as soon
// as one is chosen. A page still waiting is built now instead of in its turn.
void CCentralWidget::showPageOfKind(int kind)
{
    m_pageKind = kind;
    if (QWidget* page = m_device ? ensurePage(kind, m_device) : nullptr)
        ui->stackedWidget->setCurrentWidget(page);
    else
        ui->stackedWidget->setCurrentIndex(kBackgroundIndex);
}

void CCentralWidget::onBtnCameraConnection_clicked()
{
    // No device has a page of this kind, so a later change of device leaves the list on screen.
    m_pageKind = BUTTON_DEVICE_LIST;
    ui->pageDeviceForm->setCurrentDevice(m_device);
    ui->stackedWidget->setCurrentIndex(kDeviceListIndex);
}

void CCentralWidget::onBtnImageSettings_clicked()
{
    showPageOfKind(BUTTON_SCAN_SETTING);
}

void CCentralWidget::onBtnAlgorithmSettings_clicked()
{
    showPageOfKind(BUTTON_CODE_READING_SETTING);
}

void CCentralWidget::onBtnCommunicationSettings_clicked()
{
    showPageOfKind(BUTTON_COMMUNICATION_SETTING);
}

void CCentralWidget::onBtnDataProcessing_clicked()
{
    showPageOfKind(BUTTON_TRIGGER_SETTING);
}

void CCentralWidget::onBtnIOControlSettings_clicked()
{
    showPageOfKind(BUTTON_OUTPUT_SETTING);
}

void CCentralWidget::onBtnConfigManagement_clicked()
{
    showPageOfKind(BUTTON_CFG_MANAGEMENT);
}

void CCentralWidget::onBtnDeviceConfig_clicked()
{
    // The property form is one widget shared by all devices; setCurrentDevice() keeps it pointed
    // at the current one.
    m_pageKind = BUTTON_FULL_PARAM;
    ui->stackedWidget->setCurrentIndex(kPropertyIndex);
}

void CCentralWidget::onBtnImgAlgSetting_clicked()
{
    showPageOfKind(BUTTON_ONE_KEY_SETTING);
}

void CCentralWidget::onBtnTumeModel_clicked()
{
    showPageOfKind(BUTTON_TUNE_MODEL);
}

void CCentralWidget::onBtnAutoTune_clicked()
{
    showPageOfKind(BUTTON_AUTO_TUNE);
}

void CCentralWidget::slotPushButtonClicked(EN_BUTTON_TYPE type)
{
    // Applies the present state again. After lockExpanded() hid both strip buttons, this brings
    // the collapse button back before the new page is chosen; the three pages that lock the area
    // then hide it again.
    if (m_expanded)
        onBtnExpandCentral_clicked();
    else
        onBtnCollpaseCentralClicked();
    switch (int(type)) {
    case BUTTON_DEVICE_LIST:
    case BUTTON_EXIT_CONFIG: onBtnCameraConnection_clicked(); break;
    case BUTTON_SCAN_SETTING: onBtnImageSettings_clicked(); break;
    case BUTTON_CODE_READING_SETTING: onBtnAlgorithmSettings_clicked(); break;
    case BUTTON_COMMUNICATION_SETTING:
        onBtnCommunicationSettings_clicked();
        lockExpanded();
        break;
    case BUTTON_TRIGGER_SETTING:
        onBtnDataProcessing_clicked();
        lockExpanded();
        break;
    case BUTTON_OUTPUT_SETTING:
        onBtnIOControlSettings_clicked();
        lockExpanded();
        break;
    case BUTTON_CFG_MANAGEMENT: onBtnConfigManagement_clicked(); break;
    case BUTTON_FULL_PARAM: onBtnDeviceConfig_clicked(); break;
    case BUTTON_ONE_KEY_SETTING: onBtnImgAlgSetting_clicked(); break;
    case BUTTON_TUNE_MODEL: onBtnTumeModel_clicked(); break;
    case BUTTON_AUTO_TUNE: onBtnAutoTune_clicked(); break;
    default: break;
    }
}

// Keeps the area open for pages that may not be collapsed. With both buttons hidden the shortcut
// has nothing to act on, and m_expanded stays true, so the next page opens wide even if the area
// was collapsed before.
void CCentralWidget::lockExpanded()
{
    m_expanded = true;
    ui->frame->show();
    setMinimumWidth(300);
    setMaximumWidth(3000);
    ui->btnCollpaseCentral->hide();
    ui->btnExpandCentral->hide();
}

void CCentralWidget::onBtnCollpaseCentralClicked()
{
    m_expanded = false;
    ui->btnCollpaseCentral->hide();
    ui->btnExpandCentral->show();
    ui->frame->hide();
    // Equal limits pin the area to the 14 pixels of the strip button, the one thing still visible.
    setMinimumWidth(14);
    setMaximumWidth(14);
}

void CCentralWidget::onBtnExpandCentral_clicked()
{
    m_expanded = true;
    ui->btnExpandCentral->hide();
    ui->frame->show();
    ui->btnCollpaseCentral->show();
    // Between 300 and 3000 pixels the surrounding layout is free to choose the width again.
    setMinimumWidth(300);
    setMaximumWidth(3000);
}

// Normal mode opens the device list, quick mode the one-key page, and expert and multi-device mode
// both open the image page. An unknown mode is logged and leaves the page as it is.
void CCentralWidget::changeModel(EN_WORK_MODEL model)
{
    switch (int(model)) {
    case WORK_MODEL_NORMAL:
        ui->pageDeviceForm->setCurrentDevice(m_device);
        ui->stackedWidget->setCurrentIndex(kDeviceListIndex);
        m_pageKind = BUTTON_DEVICE_LIST;
        break;
    case WORK_MODEL_QUICK: onBtnImgAlgSetting_clicked(); break;
    case WORK_MODEL_EXPERT:
    case WORK_MODEL_MULTI_DEVICE: onBtnImageSettings_clicked(); break;
    default:
        LogPrint(PELLOR_LEVEL_ERROR, "UnitCentralWidget\\CCentralWidget", __LINE__, "CCentralWidget::changeModel",
                 "[ERROR]Unknown mode!");
        break;
    }
}

void CCentralWidget::setCurrentDevice(CRvDevicePtr device)
{
    if (device == m_device)
        return;
    // Stored before the forms are told, so a call that comes back from them with the same device
    // ends at the check above.
    m_device = device;
    ui->pagePropertyForm->setCurrentDevice(device);
    ui->pageDeviceForm->setCurrentDevice(device);
    if (!device) {
        // From index 2 on the stack shows the empty page or one belonging to a device, so it falls
        // back to the empty page. The property form (0) and the device list (1) make sense without
        // a device and stay.
        if (ui->stackedWidget->currentIndex() >= kBackgroundIndex)
            ui->stackedWidget->setCurrentIndex(kBackgroundIndex);
        return;
    }
    // Null for kinds such as the device list, in which case the page on screen stays.
    if (QWidget* page = ensurePage(m_pageKind, device))
        ui->stackedWidget->setCurrentWidget(page);
    // Choosing A, then B, then A again reaches this line twice for A; the unique flag keeps its
    // signal from being delivered twice.
    connect(device.get(), &CRvDevice::signalUpdateCommand, this, &CCentralWidget::onSendUpdateCommandInfo,
            Qt::UniqueConnection);
}

void CCentralWidget::onSendUpdateCommandInfo(QString name, bool confirm)
{
    emit signalAutoTrainning(m_device, name, confirm);
}

void CCentralWidget::onCompleteTraining(QString command)
{
    // Reaches the page only if it is already built; one still waiting is not built just for this.
    if (CImageSettings* page = m_device ? m_imagePages.value(m_device) : nullptr)
        page->onCompleteTraining(command);
}

// The argument is ignored: the properties are reloaded whether chunk data is switched on or off.
void CCentralWidget::slotShowChunkData(bool)
{
    if (m_device && m_device->isConnected())
        ui->pagePropertyForm->reloadProperties();
}

void CCentralWidget::enterEvent(QEvent* event)
{
    // With the left button held a drag may have entered from outside, and its cursor has to last
    // until the button is released.
    if (!(QApplication::mouseButtons() & Qt::LeftButton))
        setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}

void CCentralWidget::retranslateUi()
{
    setWindowTitle(tr("Form"));
    ui->btnCollpaseCentral->setText(QString());
    ui->btnExpandCentral->setText(QString());
    // Must follow the setText() calls, since QAbstractButton replaces its shortcut whenever its
    // text is set, and an empty text leaves none.
    applyShortcuts();
    ui->pageDeviceForm->retranslateUi();
    ui->pagePropertyForm->retranslateUi();
    // The maps hold only pages that were really built, so neither this loop nor those after it
    // need a null check.
    for (CImgAlgSettings* p : qAsConst(m_oneKeyPages))
        p->retranslateUi();
    for (CImageSettings* p : qAsConst(m_imagePages))
        p->retranslateUi();
    for (CAlgorithmSettings* p : qAsConst(m_algorithmPages))
        p->retranslateUi();
    for (CDataProcessing* p : qAsConst(m_dataPages))
        p->retranslateUi();
    for (CIOControlSettings* p : qAsConst(m_ioPages))
        p->retranslateUi();
    for (CCommunicationSettings* p : qAsConst(m_commPages))
        p->retranslateUi();
    for (CConfigManagement* p : qAsConst(m_configPages))
        p->retranslateUi();
    for (CAutoSetting* p : qAsConst(m_autoPages))
        p->retranslateUi();
    for (CTuneLogForm* p : qAsConst(m_tuneLogs))
        p->retranslateUi();
}
