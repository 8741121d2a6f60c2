/*
 * Shows the everyday image settings of one reader and starts focus and brightness training, on the
 * whole frame or on a region the user draws. setDevice() fills the common group at once and reads
 * the LED package on a worker; when that finishes, showLight() picks the LED panel or the plain
 * light group. Parameter updates pass from updateParam() through a queued signal to onUpdate(),
 * which hands them to the groups. Drawing a region grabs an image, opens a modal editor, writes
 * the edges to the reader and then emits the training command for the owner to carry out.
 */
#include "UnitCentralWidget/Pages/ImageCommonSetting.h"

#include "UnitCentralWidget/Groups/GroupConfig.h"
#include "UnitCentralWidget/Light/LedSetting.h"
#include "UnitCentralWidget/Groups/PageGroups.h"
#include "UnitCentralWidget/Framework/RegionDrawing.h"

#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/RegionEdit/RegionEditorSeam.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QtConcurrent/QtConcurrentRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Read the reader's LED package and unpack it below "./Picture". The worker holds
// the device while it reads, so the page neither waits for the read nor outlives
// the device; its reference goes back to the GUI thread, where the device was
// made, to be released there.
CImageCommonSetting::LightRead readLightPackage(CRvDevicePtr device)
{
    CImageCommonSetting::LightRead read;
    // Only the address is kept: an owning reference inside the result would tie the life of the
    // device to the future.
    read.device = device.get();
    QByteArray package;
    device->getCameraLedInfo(package);
    // Read before the reference is moved into the lambda below, since device is empty after that
    // move.
    const QString folder = device->getCameraIP();
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        QMetaObject::invokeMethod(app, [held = std::move(device)]() mutable { held.reset(); }, Qt::QueuedConnection);
    // An empty package leaves hasPackage false, which makes showLight() choose the plain light
    // group.
    if (package.isEmpty())
        return read;
    read.hasPackage = true;
    read.light.setData(package, folder);
    return read;
}

// The label wraps between words and is never narrower than its widest word.
void setWrappedLabel(QLabel* label, const QString& text)
{
    label->setWordWrap(true);
    // Applies the style sheet first, so that the font measured below is the one the label is drawn
    // with.
    label->ensurePolished();
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, label->fontMetrics().horizontalAdvance(word));
    // Two pixels are added to the widest word: if the widest word measures 60, the label never
    // gets narrower than 62. An empty text gives a minimum of 2.
    label->setMinimumWidth(widest + 2);
    label->setText(text);
}

QFrame* styledFrame(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}
} // namespace

CImageCommonSetting::CImageCommonSetting(QWidget* parent) : QWidget(parent)
{
    setWindowTitle("CImageCommonSetting");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frameAll = new QFrame(this);
    m_frameAll->setObjectName("frame_all");
    auto* v = new QVBoxLayout(m_frameAll);
    v->setSpacing(20);
    v->setContentsMargins(10, 20, 10, 20);

    auto* buttons = new QHBoxLayout;
    m_autoFocus = new QToolButton(m_frameAll);
    m_autoFocus->setObjectName("btn_autoFocus");
    m_autoLight = new QToolButton(m_frameAll);
    m_autoLight->setObjectName("btn_autoLight");
    buttons->addStretch();
    for (QToolButton* b : {m_autoFocus, m_autoLight}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(b);
        buttons->addStretch();
    }
    v->addLayout(buttons);

    m_common = new CGroupConfig(m_frameAll);
    m_common->setObjectName("widget_common");
    v->addWidget(m_common);
    m_led = new CLedSetting(m_frameAll);
    m_led->setObjectName("ledSettingWidget");
    v->addWidget(m_led);
    m_light = new CGroupConfig(m_frameAll);
    m_light->setObjectName("widget_lightSetting");
    v->addWidget(m_light);

    m_frameFocus = styledFrame(m_frameAll, "frame_focus");
    auto* fv = new QVBoxLayout(m_frameFocus);
    // A child of frame_focus, as is frame_focusROI below, so hiding frame_focus takes both rows
    // away.
    m_frameAutoLight = styledFrame(m_frameFocus, "frame_autoLight");
    auto* lh = new QHBoxLayout(m_frameAutoLight);
    auto* lightIcon = new QLabel(m_frameAutoLight);
    lightIcon->setObjectName("label_LightROI_icon");
    m_lightRoiLabel = new QLabel(m_frameAutoLight);
    m_lightRoiLabel->setObjectName("label");
    // Ignored keeps the text length out of the layout, so the stretch factors 2 and 3 share the
    // row; the lower limit is the minimum width set by setWrappedLabel().
    m_lightRoiLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_lightRoiButton = new QPushButton(m_frameAutoLight);
    m_lightRoiButton->setObjectName("btnAutoLightROI");
    m_lightRoiButton->setMinimumHeight(30);
    lh->addWidget(lightIcon);
    lh->addWidget(m_lightRoiLabel, 2);
    lh->addWidget(m_lightRoiButton, 3);
    fv->addWidget(m_frameAutoLight);

    m_frameFocusRoi = styledFrame(m_frameFocus, "frame_focusROI");
    m_focusLayout = new QVBoxLayout(m_frameFocusRoi);
    auto* focusRow = new QHBoxLayout;
    auto* focusIcon = new QLabel(m_frameFocusRoi);
    focusIcon->setObjectName("label_FocusROI_icon");
    m_focusRoiLabel = new QLabel(m_frameFocusRoi);
    m_focusRoiLabel->setObjectName("label_2");
    m_focusRoiLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_focusRoiButton = new QPushButton(m_frameFocusRoi);
    m_focusRoiButton->setObjectName("btnAutoFocusROI");
    m_focusRoiButton->setMinimumHeight(30);
    focusRow->addWidget(focusIcon);
    focusRow->addWidget(m_focusRoiLabel, 2);
    focusRow->addWidget(m_focusRoiButton, 3);
    m_focusLayout->addLayout(focusRow);
    fv->addWidget(m_frameFocusRoi);
    v->addWidget(m_frameFocus);
    v->addStretch();
    outer->addWidget(m_frameAll);

    // Queued, so the widgets are updated from the page's own event loop and not inside the call to
    // updateParam().
    connect(this, &CImageCommonSetting::update_recieve, this, &CImageCommonSetting::onUpdate, Qt::QueuedConnection);
    connect(&m_lightTask, &QFutureWatcherBase::finished, this, [this] {
        // A finish posted by a read the page has since replaced is dropped.
        if (!m_lightTask.isFinished())
            return;
        // The page may have been given another reader since this read began, so the result counts
        // only if its address is still that of the current device.
        const LightRead read = m_lightTask.result();
        if (read.device == m_device.get())
            showLight(read.light, read.hasPackage);
    });
    retranslateUi();
    // Connects the on_<object>_<signal> slots by object name, so it has to follow the creation of
    // the buttons; renaming a button object without its slot cuts the connection.
    QMetaObject::connectSlotsByName(this);
}

CImageCommonSetting::~CImageCommonSetting()
{
    // No finish may reach the page once it is being torn down. The read itself is not waited for,
    // as the worker uses nothing that belongs to the page.
    m_lightTask.disconnect(this);
    // Deleted ahead of the QWidget destructor. A child deleted first leaves its parent's list, so
    // Qt does not delete it again.
    for (CGroupConfig* g : m_groups)
        delete g;
}

bool CImageCommonSetting::connected() const { return m_device && m_device->isConnected(); }

void CImageCommonSetting::setDevice(const CRvDevicePtr& device)
{
    m_device = device;
    // The three widgets get the device before loadDeviceData() gives them their groups.
    m_led->setDevice(device);
    m_common->setDevice(device);
    m_light->setDevice(device);
    loadDeviceData();
}

void CImageCommonSetting::addGroup(QBoxLayout* layout, const QString& title, const QStringList& entries)
{
    // Kept in m_groups so that later updates, value reads, retranslation and the destructor reach
    // the group.
    m_groups.push_back(pagegroups::addGroup(layout, m_device, title, entries));
}

void CImageCommonSetting::loadDeviceData()
{
    if (!m_device) {
        m_frameAll->hide();
        return;
    }
    m_common->setGroup(QString(), m_commonNames);
    // Both light widgets wait for the package: reading and unpacking it would hold up
    // the GUI thread.
    m_led->hide();
    m_light->hide();
    m_lightLoaded = false;
    // The watcher lets go of an earlier future here; that read still runs to its end, but its
    // result is not shown.
    m_lightTask.setFuture(QtConcurrent::run(readLightPackage, m_device));
    const bool focus = m_device->autoFocusAvailable(), light = m_device->autoLightAvailable();
    if (!light)
        m_frameAutoLight->hide();
    m_autoFocus->setEnabled(focus);
    m_autoLight->setEnabled(light);
    // With focus alone only the brightness row is hidden, with brightness alone only the focus
    // row. With neither, the enclosing frame goes as well, so that no empty border is left.
    if (focus) {
        addGroup(m_focusLayout, QString(), {"FocusPosition:Lock"});
    } else {
        m_frameFocusRoi->hide();
        if (!light)
            m_frameFocus->hide();
    }
}

void CImageCommonSetting::showLight(const CLightBase& light, bool hasPackage)
{
    // Keeps a copy, because the argument belongs to the finished read; the panel is filled from
    // this member below.
    m_lightBase = light;
    // Also read by retranslateUi(), which leaves the LED panel alone until a package has been
    // shown.
    m_hasLed = hasPackage;
    m_lightLoaded = true;
    // Each group before it is shown: a shown group makes its controls at once.
    if (!m_hasLed) {
        m_led->hide();
        m_light->setGroup(QString(), m_lightNames);
        m_light->show();
    } else {
        m_led->setGroup(QStringLiteral("InnerLightControl"), m_lightBase.itemList());
        m_led->setLightGroups(m_lightBase.lightGroups());
        m_led->setBackground(m_lightBase.backgroundImage(), m_lightBase.folder());
        m_led->setBackgroundSize(m_lightBase.backgroundWidth(), m_lightBase.backgroundHeight());
        m_led->show();
        m_light->hide();
    }
}

void CImageCommonSetting::updateParam(CRvMessagePtr message)
{
    // Messages of other types, of other devices or from a disconnected reader end here, so
    // onUpdate() gets only updates that were valid when sent.
    if (message && message->getType() == EN_MSG_PARAM_UPDATE && m_device && message->getDevice() == m_device
        && m_device->isConnected())
        emit update_recieve(message);
}

void CImageCommonSetting::onUpdate(CRvMessagePtr message)
{
    // Both light widgets get the update, although at most one of them is on show.
    m_light->updateParam(message);
    m_led->updateParam(message);
    m_common->updateParam(message);
    for (CGroupConfig* g : m_groups)
        g->updateParam(message);
}

QString CImageCommonSetting::captureStatusText(int status)
{
    return regiondraw::grabErrorText(regiondraw::EGrab::CaptureStatus, status, "CImageCommonSetting",
                                     "CImageCommonSetting");
}

// Turns the region on and then writes its four edges in sensor coordinates. Returns false without
// a device or when switching on fails, and in both cases no edge is written.
bool CImageCommonSetting::setRect(const QString& name, int top, int left, int right, int bottom)
{
    if (!m_device)
        return false;
    // Version codes 1 and 2 take the value "ROI", all others "FocusROI1"; code 3, for example,
    // gives "FocusROI1". The same choice serves the focus and the brightness region.
    const int version = m_device->getDeviceVersionCode();
    const QString on = version == 1 || version == 2 ? QStringLiteral("ROI") : QStringLiteral("FocusROI1");
    if (!regiondraw::switchOn(m_device, name, on))
        return false;
    // SEdges is filled left first, while the parameters of setRect() start with top; keep both
    // orders in mind when changing a call.
    return regiondraw::writeEdges(m_device, name, regiondraw::SEdges{left, top, right, bottom});
}

// The command is emitted only after a successful grab, an accepted dialog and a reader that is
// still connected; each earlier return leaves the region on the reader as it was.
void CImageCommonSetting::drawRegion(const QString& region, const QString& command)
{
    regiondraw::SGrab grab;
    const regiondraw::EGrab result = regiondraw::grabImage(m_device, grab);
    if (result != regiondraw::EGrab::Ok) {
        regiondraw::showPageMessage(this, regiondraw::grabErrorText(result, grab.status, "CImageCommonSetting",
                                                                    "CImageCommonSetting"));
        return;
    }
    // The stored edges are in sensor coordinates and the editor works on the grabbed image, so
    // they are converted here and back again after the dialog. The editor changes rect in place.
    QRectF rect = regiondraw::sensorToImage(grab, regiondraw::readEdges(m_device, region));
    // Taken before the dialog, whose nested event loop may delete the page. Afterwards live must
    // be tested first, because connected() already reads a member.
    const tavrin::LiveCheck live(this);
    if (tavrin::editSingleRegion(this, m_roiDialog, region, grab.image, rect) != QDialog::Accepted)
        return;
    // The reader may have gone while the dialog was open.
    if (!live.alive() || !connected())
        return;
    const regiondraw::SEdges e = regiondraw::imageToSensor(grab, rect);
    // Opens the region to the full image before the new edges are written, so that no old edge
    // conflicts with a new one. Moving columns 100 to 200 to 300 to 400 would otherwise put the
    // left edge at 300 while the right one is still 200. Edges are inclusive: a width of 1280
    // gives a right edge of 1279.
    setRect(region, 0, 0, int(grab.width - 1), int(grab.height - 1));
    setRect(region, e.top, e.left, e.right, e.bottom);
    // False here, where the user has just accepted the region dialog; the two whole-frame buttons
    // pass true for confirm.
    emit signPushButtonClicked(m_device, command, false);
}

void CImageCommonSetting::on_btnAutoFocusROI_clicked() { drawRegion(QStringLiteral("FocusROI"), QStringLiteral("AutoFocus")); }

void CImageCommonSetting::on_btnAutoLightROI_clicked() { drawRegion(QStringLiteral("AutoROI"), QStringLiteral("AutoLight")); }

void CImageCommonSetting::on_btn_autoFocus_clicked()
{
    if (!connected())
        return;
    // Set before the signal, so that the mode is already in place when a receiver starts the
    // training.
    m_device->setParamEnumValue("FocusMeterMode", QStringLiteral("FullFrame"));
    emit signPushButtonClicked(m_device, QStringLiteral("AutoFocus"), true);
}

void CImageCommonSetting::on_btn_autoLight_clicked()
{
    if (connected())
        emit signPushButtonClicked(m_device, QStringLiteral("AutoLight"), true);
}

void CImageCommonSetting::onCompleteTraining(QString command)
{
    // Brightness training needs nothing here. After focus training the meter mode goes back to the
    // full frame, also when a drawn region was used, and the added groups, which include
    // FocusPosition, are read again.
    if (command != "AutoFocus" || !connected())
        return;
    m_device->setParamEnumValue("FocusMeterMode", QStringLiteral("FullFrame"));
    for (CGroupConfig* g : m_groups)
        g->readCameraValues();
}

void CImageCommonSetting::showEvent(QShowEvent* event)
{
    // Reads the values afresh, since they may have changed on the reader while the page was
    // hidden.
    m_common->readCameraValues();
    QWidget::showEvent(event);
}

void CImageCommonSetting::retranslateUi()
{
    m_autoFocus->setText(tr("Auto Focus"));
    m_autoLight->setText(tr("Auto Brightness"));
    // A narrow page puts a label on two lines; the buttons keep their whole text.
    setWrappedLabel(m_lightRoiLabel, tr("Assign AutoLight ROI"));
    m_lightRoiButton->setText(tr("Draw AutoLight ROI"));
    setWrappedLabel(m_focusRoiLabel, tr("Assign AutoFocus ROI"));
    m_focusRoiButton->setText(tr("Draw AutoFocus ROI"));
    // Without a package the panel has been given no group. This also covers the call from the
    // constructor, when nothing has been read yet.
    if (m_hasLed)
        m_led->retranslateUi();
    m_common->retranslateUi();
    for (CGroupConfig* g : m_groups)
        g->retranslateUi();
}
