#include "UnitMainWindow/MainWindow.h"

#include "LogicProcessor/DeviceManager.h"
#include "LogicProcessor/Observer.h"
#include "LogicProcessor/RvDevice.h"
#include "LogicProcessor/RvMessage.h"
#include "UIComponent/CommonTitleBar.h"
#include "UIComponent/RvLineEditSearch.h"

#include "FrameChunkData.h"
#include "Pellor.h"
#include "QtDisplayWndEx.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Tag of the disconnect-all run that a window close starts.
constexpr int kCloseAllTag = 0x4D57;

// Outlines of the decoded codes, on the display's rendering thread. Corners are in
// pixels of the image the reader evaluated; the overlay draws in pixels of the shown
// frame.
void drawCodeOutlines(void* hWnd, void* hDC, void* user, CQtHybridFramePtr frame)
{
    auto* display = static_cast<CQtDisplayWndEx*>(user);
    const auto* record = frame ? static_cast<const CFrameChunkData*>(frame->getUserData()) : nullptr;
    if (!display || !record)
        return;
    const int64_t shownW = frame->getConvertedWidth();
    const int64_t shownH = frame->getConvertedHeight();
    const int64_t inW = record->m_imageScale.m_inWidth > 0 ? record->m_imageScale.m_inWidth : shownW;
    const int64_t inH = record->m_imageScale.m_inHeight > 0 ? record->m_imageScale.m_inHeight : shownH;
    if (shownW <= 0 || shownH <= 0 || inW <= 0 || inH <= 0)
        return;
    auto mapX = [&](int32_t x) { return int(int64_t(x) * shownW / inW); };
    auto mapY = [&](int32_t y) { return int(int64_t(y) * shownH / inH); };

    const CChunkDataBarCode* sets[] = {&record->m_barCode, &record->m_qrCode};
    for (const CChunkDataBarCode* set : sets) {
        const QColor color = set == &record->m_qrCode ? QColor(0, 220, 0) : QColor(255, 160, 0);
        for (const SCodeResult& code : set->m_codeResults) {
            const size_t n = code.corners.size();
            if (n < 2)
                continue;
            for (size_t i = 0; i < n; ++i) {
                const SChunkPoint& a = code.corners[i];
                const SChunkPoint& b = code.corners[(i + 1) % n];
                display->drawLineOverlay(hWnd, hDC, mapX(a.x), mapY(a.y), mapX(b.x), mapY(b.y), color);
            }
            if (!code.codeData.empty())
                display->drawTextOverlay(hWnd, hDC, mapX(code.corners[0].x), mapY(code.corners[0].y),
                                         code.codeData.c_str(), color);
        }
    }
}

} // namespace

// Hands every device message to the window's thread; called on the notifying thread.
class MainWindow::DeviceObserver : public CObserver {
public:
    explicit DeviceObserver(MainWindow* window) : CObserver(QStringLiteral("MainWindow")), m_window(window) {}
    ~DeviceObserver() = default;

    void update(CRvMessagePtr message) override
    {
        if (!message)
            return;
        MainWindow* window = m_window;
        // Queued even on the GUI thread: the subject's lock is held here.
        QMetaObject::invokeMethod(
            window, [window, message] { window->onDeviceMessage(message); }, Qt::QueuedConnection);
    }

private:
    MainWindow* m_window;
};

MainWindow::MainWindow(QWidget* parent) : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QCoreApplication::applicationName());
    setMinimumSize(960, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleBar = new CommonTitleBar(this);
    m_titleBar->setObjectName(QStringLiteral("mainTitleBar"));
    m_titleBar->setFixedHeight(40);
    m_titleBar->setMaximizeEnabled(true);
    m_titleBar->setTitle(QCoreApplication::applicationName());
    setWindowTitle(QCoreApplication::applicationName());
    layout->addWidget(m_titleBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);

    auto* devicePanel = new QFrame(splitter);
    devicePanel->setObjectName(QStringLiteral("devicePanel"));
    auto* deviceLayout = new QVBoxLayout(devicePanel);
    deviceLayout->setContentsMargins(10, 10, 10, 10);
    deviceLayout->setSpacing(8);
    auto* deviceHeader = new QLabel(tr("Devices"), devicePanel);
    deviceHeader->setObjectName(QStringLiteral("panelHeader"));
    deviceLayout->addWidget(deviceHeader);
    auto* filter = new CRvLineEditSearch(devicePanel);
    filter->setObjectName(QStringLiteral("deviceFilter"));
    filter->setPlaceholderText(tr("Search devices"));
    deviceLayout->addWidget(filter);
    m_deviceTree = new QTreeWidget(devicePanel);
    m_deviceTree->setObjectName(QStringLiteral("deviceTree"));
    m_deviceTree->setHeaderHidden(true);
    m_deviceTree->setRootIsDecorated(true);
    m_deviceTree->setColumnCount(2);
    m_deviceTree->header()->setStretchLastSection(false);
    m_deviceTree->header()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    m_deviceTree->header()->setSectionResizeMode(ColumnState, QHeaderView::ResizeToContents);
    m_deviceTree->setExpandsOnDoubleClick(false);
    m_gigeGroup = new QTreeWidgetItem(m_deviceTree, {tr("GigE Interface")});
    m_gigeGroup->setFlags(Qt::ItemIsEnabled);
    m_usbGroup = new QTreeWidgetItem(m_deviceTree, {tr("USB Interface")});
    m_usbGroup->setFlags(Qt::ItemIsEnabled);
    m_deviceTree->expandAll();
    deviceLayout->addWidget(m_deviceTree, 1);
    connect(m_deviceTree, &QTreeWidget::itemDoubleClicked, this, &MainWindow::onDeviceDoubleClicked);

    auto* videoArea = new QFrame(splitter);
    videoArea->setObjectName(QStringLiteral("videoArea"));
    auto* videoLayout = new QVBoxLayout(videoArea);
    videoLayout->setContentsMargins(12, 12, 12, 12);
    auto* videoPane = new QFrame(videoArea);
    videoPane->setObjectName(QStringLiteral("videoPane"));
    m_videoPane = videoPane;
    m_videoGrid = new QGridLayout(videoPane);
    m_videoGrid->setSpacing(6);
    m_noVideo = new QLabel(tr("No camera connected"), videoPane);
    m_noVideo->setObjectName(QStringLiteral("videoPlaceholder"));
    m_noVideo->setAlignment(Qt::AlignCenter);
    m_videoGrid->addWidget(m_noVideo, 0, 0);
    videoLayout->addWidget(videoPane, 1);

    splitter->addWidget(devicePanel);
    splitter->addWidget(videoArea);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 920});
    layout->addWidget(splitter, 1);

    auto* statusBar = new QFrame(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setFixedHeight(26);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(10, 0, 10, 0);
    m_statusText = new QLabel(tr("Ready"), statusBar);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    // Device names come from the cameras: never read as markup.
    m_statusText->setTextFormat(Qt::PlainText);
    statusLayout->addWidget(m_statusText);
    statusLayout->addStretch(1);
    layout->addWidget(statusBar);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize size(qMin(1280, available.width()), qMin(800, available.height()));
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
    } else {
        resize(1280, 800);
    }

    CDeviceManager* manager = CDeviceManager::instance();
    connect(manager, &CDeviceManager::closeAllFinished, this, &MainWindow::onCloseAllFinished);
    m_observer.reset(new DeviceObserver(this));
    manager->attach(m_observer.get());
    // Readers an earlier pass found, then a fresh pass.
    refreshDeviceList();
    manager->refreshDevices();
    setStatus(tr("Searching for devices..."));
}

MainWindow::~MainWindow()
{
    // After the detach no update runs; messages already queued die with the window.
    CDeviceManager::instance()->detach(m_observer.get());
}

QTreeWidgetItem* MainWindow::deviceItem(const QString& key) const
{
    for (QTreeWidgetItem* group : {m_gigeGroup, m_usbGroup})
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(ColumnName, KeyRole).toString() == key)
                return group->child(i);
    return nullptr;
}

CQtDisplayWndEx* MainWindow::displayOf(const QString& key) const
{
    const auto it = m_open.constFind(key);
    return it == m_open.constEnd() ? nullptr : it->display;
}

QString MainWindow::statusText() const
{
    return m_statusText->text();
}

void MainWindow::setStatus(const QString& text)
{
    m_statusText->setText(text);
}

QString MainWindow::deviceTitle(const CRvDevicePtr& device)
{
    if (!device)
        return QString();
    QString name = device->getUserID();
    if (name.isEmpty())
        name = device->getModelName();
    QString address;
    if (device->isUsbCamera()) {
        const Corvan::GenICam::ICameraPtr camera = device->getCamera();
        const char* serial = camera ? camera->getSerialNumber() : nullptr;
        address = QString::fromLocal8Bit(serial ? serial : "");
    } else {
        address = device->getCameraIP();
    }
    return address.isEmpty() ? name : QStringLiteral("%1 [%2]").arg(name, address);
}

void MainWindow::onDeviceMessage(const CRvMessagePtr& message)
{
    const EN_MESSAGE_TYPE type = message->getType();
    if (type == EN_MSG_DISCOVERY_FINISHED) {
        refreshDeviceList();
        return;
    }
    const CRvDevicePtr device = message->getDevice();
    if (!device)
        return;
    const QString key = device->getCameraKey();
    const QString title = deviceTitle(device);
    switch (type) {
    case EN_MSG_OPEN_BEGIN:
        setDeviceState(key, tr("Opening..."));
        setStatus(tr("Opening %1...").arg(title));
        break;
    case EN_MSG_CONNECTED:
        setDeviceState(key, tr("Connected"));
        showVideo(device);
        if (device->startStream()) {
            setStatus(tr("Connected: %1").arg(title));
        } else {
            LOG_ERROR("stream of %s did not start", key.toLocal8Bit().constData());
            setStatus(tr("Connected: %1, but its stream did not start").arg(title));
        }
        break;
    case EN_MSG_CONNECT_FAILED:
        dropVideo(device);
        setDeviceState(key, tr("Failed"));
        setStatus(tr("Could not open %1").arg(title));
        break;
    case EN_MSG_CLOSE_BEGIN:
        dropVideo(device);
        setDeviceState(key, tr("Closing..."));
        break;
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
        dropVideo(device);
        // A device the last pass replaced: its successor keeps the item.
        if (CDeviceManager::instance()->getDevice(key) == device || !CDeviceManager::instance()->getDevice(key)) {
            setDeviceState(key, QString());
            setStatus(tr("Closed: %1").arg(title));
        }
        break;
    default:
        break;
    }
}

void MainWindow::refreshDeviceList()
{
    const QMap<QString, CRvDevicePtr> devices = CDeviceManager::instance()->getDeviceMap();
    // Items of readers that are gone.
    for (QTreeWidgetItem* group : {m_gigeGroup, m_usbGroup})
        for (int i = group->childCount() - 1; i >= 0; --i)
            if (!devices.contains(group->child(i)->data(ColumnName, KeyRole).toString()))
                delete group->takeChild(i);
    for (auto it = devices.constBegin(); it != devices.constEnd(); ++it) {
        const CRvDevicePtr& device = it.value();
        if (!device)
            continue;
        QTreeWidgetItem* item = deviceItem(it.key());
        if (!item) {
            item = new QTreeWidgetItem(device->isUsbCamera() ? m_usbGroup : m_gigeGroup);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(ColumnName, KeyRole, it.key());
        }
        item->setText(ColumnName, deviceTitle(device));
        item->setToolTip(ColumnName, tr("Model: %1\nKey: %2").arg(device->getModelName(), it.key()));
        if (device->isConnected())
            item->setText(ColumnState, tr("Connected"));
        else if (!device->isConnecting() && item->text(ColumnState) != tr("Failed"))
            item->setText(ColumnState, QString());
    }
    m_deviceTree->expandAll();
    const int count = devices.size();
    if (!m_closeRequested)
        setStatus(count == 0 ? tr("No devices found") : tr("%n device(s) found", nullptr, count));
}

void MainWindow::setDeviceState(const QString& key, const QString& state)
{
    if (QTreeWidgetItem* item = deviceItem(key))
        item->setText(ColumnState, state);
}

void MainWindow::onDeviceDoubleClicked(QTreeWidgetItem* item, int)
{
    if (!item || m_closeRequested)
        return;
    const QString key = item->data(ColumnName, KeyRole).toString();
    if (key.isEmpty())
        return;  // a group row
    const CRvDevicePtr device = CDeviceManager::instance()->getDevice(key);
    if (!device) {
        setStatus(tr("The device is no longer available"));
        return;
    }
    if (device->isConnecting()) {
        setStatus(tr("%1 is opening, please wait").arg(deviceTitle(device)));
        return;
    }
    if (device->isConnected()) {
        // The close stops the stream first.
        if (device->closeDevice(false))
            dropVideo(device);
        else
            setStatus(tr("%1 is busy, try again").arg(deviceTitle(device)));
        return;
    }
    device->openDevice(false);
}

void MainWindow::showVideo(const CRvDevicePtr& device)
{
    const QString key = device->getCameraKey();
    if (m_open.contains(key)) {
        if (m_open.value(key).device == device)
            return;
        dropVideo(m_open.value(key).device);
    }
    auto* pane = new QFrame(m_videoPane);
    pane->setObjectName(QStringLiteral("devicePane"));
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(2);
    auto* caption = new QLabel(deviceTitle(device), pane);
    caption->setObjectName(QStringLiteral("deviceCaption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("color: #c8ccd2;"));
    paneLayout->addWidget(caption);
    auto* display = new CQtDisplayWndEx(pane);
    display->SetLineWidth(2);
    display->setTextSize(18);
    display->setDrawCallback(&drawCodeOutlines, display);
    paneLayout->addWidget(display, 1);

    CRvDevice* raw = device.get();
    // Frames come from the device's frame thread; the display's context queues them here.
    connect(raw, &CRvDevice::newFrame, display, [display](CQtHybridFramePtr frame, bool show) {
        if (show)
            display->displayImage(frame);
    });
    connect(display, &CQtDisplayWndEx::signalNewFrameDisplayed, raw, &CRvDevice::onNewFrameDisplayed);

    m_open.insert(key, OpenDevice{device, pane, display});
    layoutVideo();
}

void MainWindow::dropVideo(const CRvDevicePtr& device)
{
    if (!device)
        return;
    const QString key = device->getCameraKey();
    const auto it = m_open.find(key);
    if (it == m_open.end() || it->device != device)
        return;
    // Deleting the pane ends the frame connections with it.
    delete it->pane;
    m_open.erase(it);
    layoutVideo();
}

void MainWindow::layoutVideo()
{
    while (m_videoGrid->count() > 0)
        delete m_videoGrid->takeAt(0); // the layout item; its widget stays
    m_noVideo->setVisible(m_open.isEmpty());
    if (m_open.isEmpty()) {
        m_videoGrid->addWidget(m_noVideo, 0, 0);
        return;
    }
    const int columns = int(std::ceil(std::sqrt(double(m_open.size()))));
    int index = 0;
    for (const OpenDevice& open : qAsConst(m_open)) {
        m_videoGrid->addWidget(open.pane, index / columns, index % columns);
        open.pane->show();
        ++index;
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    CDeviceManager* manager = CDeviceManager::instance();
    if (m_devicesClosed || (!m_closeRequested && manager->getConnectedDeviceCount() == 0)) {
        event->accept();
        return;
    }
    // Open devices close first, on the manager's disconnect-all thread; its end closes the window.
    event->ignore();
    if (m_closeRequested)
        return;
    m_closeRequested = true;
    m_deviceTree->setEnabled(false);
    setStatus(tr("Disconnecting cameras..."));
    manager->disconnectAll(kCloseAllTag);
}

void MainWindow::onCloseAllFinished(int tag)
{
    if (tag != kCloseAllTag || !m_closeRequested)
        return;
    m_devicesClosed = true;
    close();
}
