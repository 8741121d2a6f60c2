// The whole window as a user drives it: two simulated readers, one connected from
// the device list, its live picture with the code outlines the reader reported,
// expert mode and back, four panes, and closing through disconnect-all. Shared by
// the offscreen run and the run on a private X server.
#pragma once

#include "MainWindowFixture.h"

#include "FrameChunkData.h"
#include "QtDisplayWndEx.h"
#include "QtHybridFrame.h"
#include "ViewWidgets.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/DeviceConnectThread.h"
#include "LogicProcessor/Acquisition/ParamUpdateThread.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitMainWindow/CustomTitleForm.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "UnitVideoDisplay/DisplayLayer.h"
#include "UnitVideoDisplay/MultiVideoForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoForm.h"
#include "UnitVideoDisplay/VideoManagerForm.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QHeaderView>
#include <QTreeWidget>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

constexpr QRgb kGreen = 0x00FF00;

inline int countNear(const QImage& img, QPoint at, QRgb colour, int radius = 3)
{
    int n = 0;
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (img.rect().contains(x, y) && (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

// Distinct grey levels in the picture: a live image has many, an empty pane a few.
inline int greyLevels(const QImage& img)
{
    QSet<int> levels;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            levels.insert(qGray(img.pixel(x, y)));
    return levels.size();
}

// How the test reads a widget's picture and keeps a screen: grab() by default; on
// an X server the pixels on the screen.
inline std::function<QImage(QWidget*)>& capture()
{
    static std::function<QImage(QWidget*)> f = [](QWidget* w) { return w->grab().toImage(); };
    return f;
}
inline std::function<void(QWidget*, const QString&)>& keepScreen()
{
    static std::function<void(QWidget*, const QString&)> f = [](QWidget* w, const QString& name) {
        testsupport::saveScreen(w, name);
    };
    return f;
}

inline CVideoForm* paneOf(CMultiVideoForm* grid, const CRvDevicePtr& device)
{
    for (int id = 0; id < 16; ++id)
        if (grid->pane(id) && grid->pane(id)->isShowingDevice(device))
            return grid->pane(id);
    return nullptr;
}

inline DisplayWidget* surfaceOf(CVideoForm* pane)
{
    CQtDisplayWndEx* wnd = pane && pane->displayForm() ? pane->displayForm()->displayWindow() : nullptr;
    return wnd && wnd->bigVideoWidget() ? wnd->bigVideoWidget()->videoWidget()->displayWidget() : nullptr;
}

// Where an image pixel lands on the display widget.
inline QPoint toWidget(CVideoForm* pane, QPoint image)
{
    VideoWidget* video = pane->displayForm()->displayWindow()->bigVideoWidget()->videoWidget();
    const QRect d = video->displayRect();
    const QSize s = video->displayWidget()->size();
    return QPoint(int((qint64(image.x()) - d.left()) * s.width() / qMax(1, d.width())),
                  int((qint64(image.y()) - d.top()) * s.height() / qMax(1, d.height())));
}

// Double-clicks the reader's row in the device list of the settings area.
inline void connectFromDeviceList(mwtest::Rig& rig, const CRvDevicePtr& device)
{
    auto* list = rig.window->findChild<CDiscoveryDevicesForm*>();
    QVERIFY(list);
    // The list fills from the next discovery pass (the readers were found before it existed).
    CDeviceManager::instance()->refreshDevices();
    QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(device), 10000);
    QTreeWidgetItem* row = list->findDeviceItem(device);
    QTreeWidget* tree = list->deviceList();
    tree->scrollToItem(row);
    QVERIFY(tree->isVisible());
    QVERIFY(!tree->visualItemRect(row).isEmpty());
    // What the view reports for a double click on the reader's name.
    tree->setCurrentItem(row);
    emit tree->itemDoubleClicked(row, 1);
    QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
}

// Waits for live frames in the device's pane and checks the picture and the green
// outline at every corner the reader reported for a shown frame.
inline void checkLivePane(mwtest::Rig& rig, const CRvDevicePtr& device, const QString& screen)
{
    CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
    CVideoForm* pane = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pane = paneOf(grid, device)) != nullptr, 10000);
    DisplayWidget* surface = surfaceOf(pane);
    QVERIFY(surface);
    QSignalSpy shown(pane->displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 3, 15000);

    // The scene stands still: the codes keep their places (within a pixel or two). A code
    // near the edge may be decoded in one frame and missed in the next, so only codes
    // decoded in each of the last frames due for display count (the shown one is among them).
    using Codes = QMap<std::string, std::vector<SChunkPoint>>;
    const auto decoded = [](const CQtHybridFramePtr& frame) {
        Codes codes;
        const auto* r = static_cast<const CFrameChunkData*>(frame->getUserData());
        for (const auto* set : {static_cast<const CChunkDataBarCode*>(&r->m_barCode),
                                static_cast<const CChunkDataBarCode*>(&r->m_qrCode)})
            for (const SCodeResult& code : set->m_codeResults)
                if (!code.codeData.empty() && code.corners.size() == 4)
                    codes.insert(code.codeData, code.corners);
        return codes;
    };
    // Only the codes of the last six frames are kept (frames are large).
    QList<Codes> due;
    CQtHybridFramePtr last;
    // The frames arrive queued: calls still posted when this check ends go with `receiver`.
    QObject receiver;
    QObject::connect(device.get(), &CRvDevice::newFrame, &receiver,
                                                 [&](CQtHybridFramePtr frame, bool toDisplay) {
                                                     if (!frame || !frame->getUserData() || !toDisplay)
                                                         return;
                                                     due << decoded(frame);
                                                     if (due.size() > 6)
                                                         due.removeFirst();
                                                     last = frame;
                                                 });
    QTRY_VERIFY_WITH_TIMEOUT(due.size() == 6, 10000);
    const int before = shown.count();
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= before + 2, 10000);
    QTest::qWait(50);
    const QImage img = capture()(surface).convertToFormat(QImage::Format_RGB32);
    QObject::disconnect(device.get(), &CRvDevice::newFrame, &receiver, nullptr);
    QVERIFY(greyLevels(img) > 20);

    Codes stable = due.last();
    for (const Codes& other : due)
        for (auto it = stable.begin(); it != stable.end();)
            it = other.contains(it.key()) ? std::next(it) : stable.erase(it);
    const auto* record = static_cast<const CFrameChunkData*>(last->getUserData());
    float sx = 1, sy = 1;
    QVERIFY(CDisplayLayerAdapter::scaleOf(record->m_imageScale, sx, sy));
    int corners = 0;
    for (const std::vector<SChunkPoint>& points : stable)
        for (const SChunkPoint& p : points) {
            const QPoint at = toWidget(pane, CDisplayLayerAdapter::toImage(p.x, p.y, sx, sy));
            QVERIFY2(countNear(img, at, kGreen) > 0, qPrintable(QString("corner %1,%2").arg(p.x).arg(p.y)));
            ++corners;
        }
    QVERIFY2(corners >= 4, "the reader reported no decoded code");
    if (!screen.isEmpty())
        keepScreen()(rig.window.get(), screen);
}

// Nothing of the readers runs any more: no connection, no stream, no device thread.
inline void checkAllClosed()
{
    QTRY_COMPARE_WITH_TIMEOUT(CDeviceManager::instance()->getConnectedDeviceCount(), 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!CDisconnectAllThread::instance()->isRunning(), 10000);
    for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap()) {
        QVERIFY(!d->isConnected());
        QVERIFY(!d->isGrabbing());
        const QList<QThread*> threads{d->paramUpdateThread(), d->autoUpdateThread(), d->connectThread(),
                                      d->getStreamRetrieveThread()};
        for (QThread* t : threads)
            QVERIFY(!t || !t->isRunning());
    }
}

// The scenario; `prefix` names the screens of expert mode and four panes, `liveScreen`
// the one of the first live pane.
inline void run(mwtest::Rig& rig, const QString& prefix, bool screens, const QString& liveScreen)
{
    const QString keyA = rig.readers.addGigE("E2E-A", "127.0.0.71");
    const QString keyB = rig.readers.addGigE("E2E-B", "127.0.0.72", "SimReader-G1.json");
    QVERIFY(!keyA.isEmpty() && !keyB.isEmpty());
    rig.readers.camera(keyA)->setSceneSpeed(0);
    MainWindow* w = rig.show();
    CRvDevicePtr device = rig.readers.device(keyA);

    connectFromDeviceList(rig, device);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w->currentDevice(), device);
    QVERIFY(!rig.readers.device(keyB)->isConnected());
    checkLivePane(rig, device, liveScreen);
    if (QTest::currentTestFailed())
        return;

    // Expert mode from the video area's single-device button, back with "Exit".
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_EXPERT));
    QVERIFY(rig.ui().customTitleWidget->form()->btnExitConfig->isVisible());
    QTest::qWait(300);
    if (screens)
        keepScreen()(w, prefix + "-expert");
    rig.ui().customTitleWidget->form()->btnExitConfig->click();
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_NORMAL));
    QVERIFY(!rig.ui().customTitleWidget->form()->btnExitConfig->isVisible());
    QVERIFY(rig.ui().videoManagerForm->isVisible());
    checkLivePane(rig, device, QString());
    if (QTest::currentTestFailed())
        return;

    // Four panes; the live one keeps its picture.
    QAction* four = nullptr;
    for (QAction* a : rig.ui().videoManagerForm->layoutMenu()->actions())
        if (a->text() == QLatin1String("4"))
            four = a;
    QVERIFY(four);
    emit rig.ui().videoManagerForm->ui()->btn_One->triggered(four);
    CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
    QCOMPARE(grid->paneCount(), 4);
    checkLivePane(rig, device, screens ? prefix + "-4" : QString());
    if (QTest::currentTestFailed())
        return;

    // Closing: the wait dialog shows while every reader is disconnected.
    w->close();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QCOMPARE(rig.answers.texts("wait"), QStringList{"Disconnecting cameras..."});
    checkAllClosed();
}

} // namespace e2e
