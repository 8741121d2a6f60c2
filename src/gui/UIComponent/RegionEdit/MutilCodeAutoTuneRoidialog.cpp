/*
 * Shows a device's live picture with auto-tune ROIs drawn over it and lets the user edit them,
 * adjust the image and start the tuning. A capture thread feeds frames to the view, while edits
 * made in the view come back as signals that carry a selector name, which the slots here turn into
 * ROI manager selections and writes. View and dialog share one ROI manager, so a rectangle changed
 * by the mouse is already in the record when a slot runs. The thread is steered by atomic-style
 * flags: startCapture sets them before the thread exists, and stopCapture must end it before the
 * device is changed or the view destroyed.
 */
#include "UIComponent/RegionEdit/MutilCodeAutoTuneRoidialog.h"

#include "LogicProcessor/Images/QImageParam.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Images/CaptureImage.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/RegionEdit/MultiRectView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

// Bare pointers to the page's children. Qt's parent chain owns the widgets and layouts, so
// deleting the Form frees only this struct.
struct MutilCodeAutoTuneRoidialog::Form {
    QVBoxLayout* verticalLayout;
    CMultiCodeAutoTuneROIDrawableImageView* imageWidget;
    QHBoxLayout* horizontalLayout;
    QPushButton* btnimageadjust;
    QPushButton* btnRestore;
    QPushButton* btnOk;

    void setupUi(QWidget* page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("MutilCodeAutoTuneRoidialog"));
        page->resize(1221, 707);
        page->setWindowTitle(QStringLiteral("MutilCodeAutoTuneRoidialog"));
        verticalLayout = new QVBoxLayout(page);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(11, 11, 11, 11);
        imageWidget = new CMultiCodeAutoTuneROIDrawableImageView(page);
        imageWidget->setObjectName(QStringLiteral("imageWidget"));
        verticalLayout->addWidget(imageWidget);
        // Created without a parent because addLayout below hands it to the vertical layout.
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        btnimageadjust = new QPushButton(MutilCodeAutoTuneRoidialog::tr(" Image Adjust"), page);
        btnimageadjust->setObjectName(QStringLiteral("btnimageadjust"));
        btnimageadjust->setMinimumSize(50, 34);
        horizontalLayout->addWidget(btnimageadjust);
        // The expanding spacer takes the spare width and keeps Restore and OK at the right edge.
        horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnRestore = new QPushButton(MutilCodeAutoTuneRoidialog::tr("Restore"), page);
        btnRestore->setObjectName(QStringLiteral("btnRestore"));
        horizontalLayout->addWidget(btnRestore);
        horizontalLayout->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        btnOk = new QPushButton(MutilCodeAutoTuneRoidialog::tr("OK"), page);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        horizontalLayout->addWidget(btnOk);
        verticalLayout->addLayout(horizontalLayout);
    }
};

MutilCodeAutoTuneRoidialog::MutilCodeAutoTuneRoidialog(QWidget* parent) : CFrameDialog(parent), ui(new Form)
{
    auto* page = new QWidget(this);
    ui->setupUi(page);
    setContentWidget(page);
    CMultiCodeAutoTuneROIDrawableImageView* v = ui->imageWidget;
    v->setRoiManager(&m_roiManager);
    // The view keeps the returned name: the slot runs inside the emission.
    connect(v, &CMultiRectViewBase::addNewRect, this, &MutilCodeAutoTuneRoidialog::addNewRect, Qt::DirectConnection);
    connect(v, &CMultiRectViewBase::delRect, this, &MutilCodeAutoTuneRoidialog::delRect);
    connect(v, &CMultiRectViewBase::resizeRect, this, &MutilCodeAutoTuneRoidialog::resizeRect);
    connect(v, &CMultiRectViewBase::moveRect, this, &MutilCodeAutoTuneRoidialog::moveRect);
    connect(v, &CMultiRectViewBase::selectRect, this, &MutilCodeAutoTuneRoidialog::selectRect);
    connect(ui->btnRestore, &QPushButton::clicked, v, &CMultiCodeAutoTuneROIDrawableImageView::restoreAll);
    connect(ui->btnOk, &QPushButton::clicked, this, &MutilCodeAutoTuneRoidialog::onOk);
    connect(ui->btnimageadjust, &QPushButton::clicked, this, &MutilCodeAutoTuneRoidialog::onImageAdjust);
}

MutilCodeAutoTuneRoidialog::~MutilCodeAutoTuneRoidialog()
{
    // The loop reads the view: it ends before anything goes.
    stopCapture();
    delete ui;
}

CMultiCodeAutoTuneROIDrawableImageView* MutilCodeAutoTuneRoidialog::view() const { return ui->imageWidget; }

// A null image is still stored in m_image, but the view keeps its previous picture and the caller
// gets false.
bool MutilCodeAutoTuneRoidialog::setImage(const QImage& image)
{
    m_image = image;
    if (image.isNull())
        return false;
    ui->imageWidget->setImage(image);
    return true;
}

void MutilCodeAutoTuneRoidialog::setDevice(const CRvDevicePtr& device, double scaleX, double scaleY)
{
    // The old loop must end while m_device is still the old device, since stopCapture cancels the
    // waits through m_device.
    stopCapture();
    m_device = device;
    m_roiManager.setDevice(device);
    m_roiManager.loadFromDevice(scaleX, scaleY);
    startCapture();
    // One of the two functions is enough to keep the button usable: each is tested separately
    // before its command is sent.
    if (device && !device->autoLightAvailable() && !device->autoFocusAvailable())
        ui->btnimageadjust->setEnabled(false);
}

// A loop that ended by itself leaves its thread joinable, so this does nothing until stopCapture
// has joined it.
void MutilCodeAutoTuneRoidialog::startCapture()
{
    if (!m_device || m_captureThread.joinable())
        return;
    // Both flags are set before the thread starts. With m_running still false the loop would exit
    // at once, and a stale m_loopDone would make stopCapture skip the cancelling and block in join
    // for the rest of a frame wait.
    m_running = true;
    m_loopDone = false;
    // The thread gets its own copy of the device pointer and so does not read m_device.
    m_captureThread = std::thread(&MutilCodeAutoTuneRoidialog::captureLoop, this, m_device);
}

void MutilCodeAutoTuneRoidialog::stopCapture()
{
    m_running = false;
    if (!m_captureThread.joinable())
        return;
    // A wait for the next frame ends at once instead of running out its time.
    while (!m_loopDone.load()) {
        // Cancelled again on each pass, because the loop may have tested m_running just before it
        // was cleared and enter a new wait after the first cancel.
        if (m_device)
            m_device->captureImage().cancelWaits();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_captureThread.join();
}

void MutilCodeAutoTuneRoidialog::captureLoop(CRvDevicePtr device)
{
    while (m_running.load()) {
        if (!device || !device->isConnected())
            break;
        QImageParam frame;
        // A nonzero result ends the whole loop, not just this frame. m_running is read again
        // because a stop may have come during the wait.
        if (device->captureImage().captureImage(frame) != 0 || !m_running.load())
            break;
        if (!frame.image.isNull())
            ui->imageWidget->setImage(frame.image);
        // Autofocus requested by onImageAdjust is tried once per frame and stays pending while the
        // check returns nonzero. The message is dropped, as this thread must not open a message
        // box.
        if (m_pendingAutoFocus.load() == 1) {
            QString message;
            if (device->checkCommandRunning(QStringLiteral("AutoFocus"), message) == 0) {
                if (device->autoFocusAvailable())
                    device->setParamCmdValue("AutoFocus");
                // Cleared even if the device has no autofocus, otherwise the check would repeat
                // with every frame.
                m_pendingAutoFocus = 0;
            }
        }
    }
    // Every way out of the loop has to reach this line, because stopCapture spins on the flag.
    m_loopDone = true;
}

void MutilCodeAutoTuneRoidialog::showEvent(QShowEvent* event)
{
    ui->imageWidget->setRoiManager(&m_roiManager);
    startCapture(); // a dialog shown again takes up the live picture again
    CFrameDialog::showEvent(event);
}

void MutilCodeAutoTuneRoidialog::hideEvent(QHideEvent* event)
{
    // Blocks the GUI thread until the loop has ended. An accepted close of a visible dialog also
    // hides it and so comes through here.
    stopCapture();
    CFrameDialog::hideEvent(event);
}

void MutilCodeAutoTuneRoidialog::closeEvent(QCloseEvent* event)
{
    m_running = false;
    ui->imageWidget->close();
    emit sigROIDlgClosed();
    event->accept();
}

void MutilCodeAutoTuneRoidialog::showDeviceMessage(const QString& text)
{
    showMessageBox(text, this, tavrin::MsgOk, tavrin::MsgCritical);
}

// Makes the ROI current and returns its record, or null if the manager did not switch to it, so
// callers never write through a different selector.
CAutoTuneRoiRect* MutilCodeAutoTuneRoidialog::selected(const QString& name)
{
    m_roiManager.selectRoi(name);
    return m_roiManager.currentSelector() == name ? m_roiManager.roi(name) : nullptr;
}

QString MutilCodeAutoTuneRoidialog::addNewRect(QRectF rect)
{
    const QString name = m_roiManager.nextFreeRoi();
    // An empty name means no ROI is free. The empty string is also what the view receives as the
    // result of its signal.
    if (name.isEmpty()) {
        showDeviceMessage(tr("Fail to add region, over Limit!"));
        return QString();
    }
    CAutoTuneRoiRect* record = selected(name);
    if (!record)
        return QString();
    // The camera's own edges of the free ROI decide the safe write order.
    record->readFromDevice();
    record->setEnableApy(true);
    record->setRect(rect);
    record->setRectApy();
    return name;
}

void MutilCodeAutoTuneRoidialog::delRect(QString selectorName)
{
    if (CAutoTuneRoiRect* record = selected(selectorName))
        record->setEnableApy(false);
}

void MutilCodeAutoTuneRoidialog::resizeRect(QString selectorName) { moveRect(selectorName); }

// Only the name arrives: setRectApy works from the rectangle the record already holds.
void MutilCodeAutoTuneRoidialog::moveRect(QString selectorName)
{
    if (CAutoTuneRoiRect* record = selected(selectorName))
        record->setRectApy();
}

void MutilCodeAutoTuneRoidialog::selectRect(QString selectorName)
{
    // A repeated click on the current ROI does not read the device again.
    if (selectorName == m_roiManager.currentSelector())
        return;
    if (CAutoTuneRoiRect* record = selected(selectorName))
        record->readFromDevice();
}

void MutilCodeAutoTuneRoidialog::onImageAdjust()
{
    if (!m_device)
        return;
    QString message;
    if (m_device->checkCommandRunning(QStringLiteral("AutoLight"), message) != 0) {
        showDeviceMessage(message);
        return;
    }
    if (m_device->autoLightAvailable())
        m_device->setParamCmdValue("AutoLight");
    // Set even when auto light is unavailable, so a device with autofocus alone still gets its
    // command from the capture loop.
    m_pendingAutoFocus = 1;
}

// A nonzero check keeps the dialog open and shows the message. Without a device the check is
// skipped and the final signal carries the empty pointer.
void MutilCodeAutoTuneRoidialog::onOk()
{
    if (m_device) {
        QString message;
        if (m_device->checkCommandRunning(QStringLiteral("AutoTune"), message) != 0) {
            showDeviceMessage(message);
            return;
        }
    }
    emit sigROIDlgClosed();
    close();
    m_running = false;
    emit signPushButtonClicked(m_device, QStringLiteral("AutoTune"), true);
}
