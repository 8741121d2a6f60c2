// ROI rectangles on simulated readers: which kinds are shown, the hit test and
// its cursors, moves and resizes with their borders, the order of the writes in
// the reader's log, and the locked state.
#include "UnitVideoDisplay/VideoRect.h"

#include "LogCapture.h"
#include "Screens.h"
#include "SimReaders.h"
#include "VideoTestUtil.h"

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QGuiApplication>
#include <QtTest>

using namespace videotest;

namespace {

using Sim = Corvan::GenICam::Sim::CSimulatedCameraPtr;

// Parameter updates of one device to a rectangle, on the GUI thread.
class RectForwarder : public CObserver {
public:
    // The device is moved into its member, so the caller's argument is used up. The rectangle
    // stays a plain pointer the forwarder does not own, so it has to be declared before the
    // forwarder and outlive it.
    RectForwarder(CVideoRect* rect, CRvDevicePtr device)
        : CObserver(QStringLiteral("test")), m_rect(rect), m_device(std::move(device))
    {
        // Attaching comes last, when both members are set, because an update may arrive as soon as
        // the manager knows this observer.
        CDeviceManager::instance()->attach(this);
    }
    // Detaching in the destructor body means the manager has let go of the observer while its
    // members still exist.
    ~RectForwarder() { CDeviceManager::instance()->detach(this); }
    void update(CRvMessagePtr m) override
    {
        // Null messages, other devices and other message types are dropped here, so the queued
        // call below can use the message without checking it again.
        if (!m || m->getDevice() != m_device || m->getType() != EN_MSG_PARAM_UPDATE)
            return;
        // The lambda captures this local copy and not the forwarder itself. A queued call may run
        // after the forwarder is gone, while Qt discards calls still pending for a destroyed
        // context object, here the rectangle.
        CVideoRect* rect = m_rect;
        QMetaObject::invokeMethod(rect, [rect, m] {
            if (rect->isRelatedParam(m))
                rect->onUpdateReceive(m);
        }, Qt::QueuedConnection);
    }

private:
    CVideoRect* m_rect;
    CRvDevicePtr m_device;
};

// Members are destroyed in reverse order, so the device and camera handles are released before the
// simulated readers they came from.
struct Rig {
    testsupport::SimReaders readers;
    QString key;
    Sim cam;
    CRvDevicePtr device;
    bool ok = false;

    // A failed camera lookup or connect leaves ok false instead of failing the test here. Tests
    // have to check ok, directly or through prepareBarCode, before calling set or roiWrites, which
    // dereference cam.
    explicit Rig(const char* serial)
    {
        key = readers.addGigE(serial, "127.0.33.1");
        cam = readers.camera(key);
        device = readers.connect(key);
        ok = cam && device;
    }
    // The value goes in on the camera side, as if another client had written it, and does not pass
    // through the program's own device object. The result tells whether the camera took it.
    bool set(const char* name, const QString& value)
    {
        return cam->setValueFromOtherClient(name, value.toStdString());
    }
    // Hands the rectangle a stream-start message directly, although no stream runs. The rectangle
    // needs its device first, because the message carries the rig's device and geometry is
    // expected only after such a message.
    void started(CVideoRect& rect)
    {
        rect.onUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_STREAM_STARTED, device)));
    }
    // Keeps the log's order, which the write-order test depends on. The match is by prefix:
    // "BarCodeROI" picks up all four coordinates, and would pick up "BarCodeROINum" as well.
    QStringList roiWrites(const QString& kind) const
    {
        QStringList out;
        for (const auto& line : cam->writeLog()) {
            const QString l = QString::fromStdString(line);
            if (l.startsWith(kind))
                out << l;
        }
        return out;
    }
};

// Builds one pointer report in image coordinates. As the test rows use it, button 0 is no button,
// 1 the left and 2 the right one; the remaining fields keep their defaults.
SDispStatusInfoEx at(int x, int y, int button)
{
    SDispStatusInfoEx s;
    s.nImageX = x;
    s.nImageY = y;
    s.nButton = button;
    return s;
}

// Qt's cursor shapes start at 0, so -1 cannot be mistaken for a real shape and stands for "no
// override cursor set".
int cursorShape() { return QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1; }

// A Vision-mode reader with a bar-code rectangle at (l, t, r, b), unlocked, scale 1.
bool prepareBarCode(Rig& rig, CVideoRect& rect, int l, int t, int r, int b)
{
    // The coordinates are on the camera before the rectangle is bound and started, so its first
    // geometry already has them. The chain stops at the first refused write and reports failure to
    // the caller.
    if (!rig.ok || !rig.set("WorkMode", "Vision") || !rig.set("BarCodeROILeft", QString::number(l))
        || !rig.set("BarCodeROITop", QString::number(t)) || !rig.set("BarCodeROIRight", QString::number(r))
        || !rig.set("BarCodeROIBottom", QString::number(b)))
        return false;
    rect.setDevice(rig.device);
    rig.started(rect);
    // With scale 1 the distances in the tests, such as 8 pixels from an edge, can be given
    // directly in image pixels.
    rect.setScale(1.0f, 1.0f);
    // A locked rectangle ignores the pointer, as the end of hitTest checks, so the mouse tests
    // need it unlocked.
    rect.setLocked(false);
    return rect.geometry().drawable();
}

} // namespace

class TestRoiRects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { videotest::applyProgramStyle(); }
    // Override cursors form a stack that belongs to the application. A test that fails halfway
    // would leave its cursor to the next row, so the whole stack is emptied after every test.
    void cleanup()
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    void enabledPerKind_data();
    void enabledPerKind();
    void focusRegionFollowsMeterMode();
    void hitTest_data();
    void hitTest();
    void moveBorders_data();
    void moveBorders();
    void resizeKeepsMinimum();
    void writeOrderAndUnmovedRelease();
    void refusedWriteLogged();
    void lockedShowsNoHandles();
};

// Rows that expect no rectangle differ from a drawable row of the same kind by one setting, so a
// failure points at that setting.
void TestRoiRects::enabledPerKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("settings");  // name=value written by another client first
    QTest::addColumn<bool>("drawable");
    QTest::newRow("bar code, vision") << "BarCodeROI" << QStringList{"WorkMode=Vision"} << true;
    QTest::newRow("bar code, normal mode") << "BarCodeROI" << QStringList{"WorkMode=Normal"} << false;
    // The work mode stays at Vision here and in the next row, which leaves the second setting as
    // the sole reason for hiding the rectangle.
    QTest::newRow("bar code, config off") << "BarCodeROI" << QStringList{"WorkMode=Vision", "ConfigEnable=false"} << false;
    QTest::newRow("bar code, count 0") << "BarCodeROI" << QStringList{"WorkMode=Vision", "BarCodeROINum=0"} << false;
    QTest::newRow("matrix, vision") << "MatrixCodeROI" << QStringList{"WorkMode=Vision"} << true;
    QTest::newRow("vision") << "VisionROI" << QStringList{"WorkMode=Vision"} << true;
    QTest::newRow("vision, preview") << "VisionROI" << QStringList{"WorkMode=Preview"} << false;
    QTest::newRow("focus ROI mode") << "FocusROI" << QStringList{"FocusMeterMode=ROI"} << true;
    QTest::newRow("focus auto") << "FocusROI" << QStringList{"FocusMeterMode=Auto"} << false;
    QTest::newRow("exposure ROI mode") << "ExposureROI" << QStringList{"ExposureMeterMode=ROI"} << true;
    QTest::newRow("exposure spot") << "ExposureROI" << QStringList{"ExposureMeterMode=Spot"} << false;
}

void TestRoiRects::enabledPerKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, settings);
    QFETCH(bool, drawable);
    Rig rig("ROI0001");
    QVERIFY(rig.ok);
    // Each entry is split at its first '=': "WorkMode=Vision" gives the name "WorkMode" and the
    // value "Vision". The settings are written before the rectangle exists, so they reach it as
    // initial state and not as updates.
    for (const QString& s : settings)
        QVERIFY2(rig.set(s.section('=', 0, 0).toLatin1().constData(), s.section('=', 1)), qPrintable(s));
    CVideoRect rect(kind, Qt::blue);
    rect.setDevice(rig.device);
    QVERIFY(!rect.geometry().drawable());  // nothing before a stream start
    rig.started(rect);
    QCOMPARE(rect.geometry().drawable(), drawable);
    if (drawable) {
        // The right coordinate is inclusive: an image 2448 pixels wide has its last column at
        // 2447.
        QCOMPARE(rect.geometry().right, qint64(2447));
        QCOMPARE(rect.maxWidth(), qint64(2448));
        QCOMPARE(rect.maxHeight(), qint64(2048));
    }
}

void TestRoiRects::focusRegionFollowsMeterMode()
{
    Rig rig("ROI0002");
    QVERIFY(rig.ok);
    QVERIFY(rig.set("FocusMeterMode", "ROI"));
    QVERIFY(rig.set("FocusROILeft", "120"));
    CVideoRect rect(QStringLiteral("FocusROI"), Qt::cyan);
    rect.setDevice(rig.device);
    rig.started(rect);
    QVERIFY(rect.geometry().drawable());
    // Attached after the first geometry was taken over, so the later changes reach the rectangle
    // through forwarded parameter updates alone. Being declared after the rectangle, it is also
    // destroyed before it.
    RectForwarder forward(&rect, rig.device);
    QVERIFY(rig.set("FocusMeterMode", "Auto"));
    // The update is queued to the GUI thread, so the check has to run the event loop until it
    // arrives. A plain check would still see the old geometry.
    QTRY_VERIFY_WITH_TIMEOUT(!rect.geometry().drawable(), 5000);
    QCOMPARE(rect.geometry().count, qint64(0));
    QVERIFY(rig.set("FocusMeterMode", "ROI"));
    QTRY_VERIFY_WITH_TIMEOUT(rect.geometry().drawable(), 5000);
    // The coordinate written before the first start is back, so hiding the rectangle in Auto mode
    // did not lose its place.
    QCOMPARE(rect.geometry().left, qint64(120));
    // A coordinate changed by another client follows.
    QVERIFY(rig.set("FocusROILeft", "140"));
    QTRY_COMPARE_WITH_TIMEOUT(rect.geometry().left, qint64(140), 5000);
}

void TestRoiRects::hitTest_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<int>("button");
    // The zone is a sum of edges: top 1, bottom 2, left 4, right 8. A corner adds two of them, so
    // top left is 4 + 1 = 5 and bottom right is 8 + 2 = 10.
    QTest::addColumn<int>("zone");
    // State 1 goes with an edge or corner under the pointer, 2 with a left press inside, and 3
    // with neither of them.
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("shape");
    // Rectangle 1000..1400 x 800..1200: L 1000, T 800, R 1399, B 1199.
    QTest::newRow("8 left of left edge") << QPoint(992, 820) << 0 << 4 << 1 << int(Qt::SizeHorCursor);
    // One pixel further out than the row above: 1000 - 991 = 9 is past the reach of 8, so the
    // pointer counts as outside.
    QTest::newRow("9 left of left edge") << QPoint(991, 820) << 0 << 0 << 3 << -1;
    QTest::newRow("top left") << QPoint(1003, 797) << 0 << 5 << 1 << int(Qt::SizeFDiagCursor);
    QTest::newRow("top right") << QPoint(1399, 800) << 0 << 9 << 1 << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom right") << QPoint(1405, 1205) << 0 << 10 << 1 << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom left") << QPoint(1000, 1199) << 0 << 6 << 1 << int(Qt::SizeBDiagCursor);
    QTest::newRow("top") << QPoint(1200, 806) << 0 << 1 << 1 << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << QPoint(1200, 1199) << 0 << 2 << 1 << int(Qt::SizeVerCursor);
    QTest::newRow("right") << QPoint(1399, 1000) << 0 << 8 << 1 << int(Qt::SizeHorCursor);
    // Edges react to a pointer without a button, but the inside needs the left one: the next two
    // rows use the same point and expect no reaction.
    QTest::newRow("inside, left button") << QPoint(1200, 1000) << 1 << 0 << 2 << int(Qt::OpenHandCursor);
    QTest::newRow("inside, no button") << QPoint(1200, 1000) << 0 << 0 << 3 << -1;
    QTest::newRow("inside, right button") << QPoint(1200, 1000) << 2 << 0 << 3 << -1;
}

void TestRoiRects::hitTest()
{
    QFETCH(QPoint, pointer);
    QFETCH(int, button);
    QFETCH(int, zone);
    QFETCH(int, edit);
    QFETCH(int, shape);
    Rig rig("ROI0003");
    CVideoRect rect(QStringLiteral("BarCodeROI"), Qt::blue);
    QVERIFY(prepareBarCode(rig, rect, 1000, 800, 1400, 1200));
    bool handled = false;
    rect.onDispStatus(at(pointer.x(), pointer.y(), button), handled);
    QCOMPARE(handled, shape >= 0);
    QCOMPARE(rect.editState(), edit);
    // Rows with zone 0 leave the zone unchecked; for them the edit state carries the result.
    if (zone)
        QCOMPARE(rect.zone(), zone);
    QCOMPARE(cursorShape(), shape);
    // A second rectangle does not stack a second override cursor.
    CVideoRect other(QStringLiteral("BarCodeROI"), Qt::red);
    QVERIFY(prepareBarCode(rig, other, 1000, 800, 1400, 1200));
    bool again = false;
    other.onDispStatus(at(pointer.x(), pointer.y(), button), again);
    int depth = 0;
    // Counting by popping also empties the stack, so the locked check below starts without a
    // cursor.
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    QCOMPARE(depth, shape >= 0 ? 1 : 0);
    // Locked: the pointer never changes the cursor.
    rect.setLocked(true);
    handled = false;
    rect.onDispStatus(at(pointer.x(), pointer.y(), 0), handled);
    QVERIFY(!handled);
    QCOMPARE(cursorShape(), -1);
}

// The start is 1000..1100 by 800..900. A border stops the leading side and the other follows at
// distance 100: 2000 to the right would give 3100, so right becomes 2447 and left 2347.
void TestRoiRects::moveBorders_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QList<int>>("expected");  // left, top, right, bottom
    QTest::newRow("inside") << 10 << -20 << QList<int>{1010, 780, 1110, 880};
    QTest::newRow("past the right border") << 2000 << 0 << QList<int>{2347, 800, 2447, 900};
    QTest::newRow("past the left border") << -2000 << 0 << QList<int>{0, 800, 100, 900};
    QTest::newRow("past the bottom border") << 0 << 5000 << QList<int>{1000, 1947, 1100, 2047};
    QTest::newRow("past the top corner") << -5000 << -5000 << QList<int>{0, 0, 100, 100};
}

void TestRoiRects::moveBorders()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(QList<int>, expected);
    Rig rig("ROI0004");
    CVideoRect rect(QStringLiteral("BarCodeROI"), Qt::blue);
    QVERIFY(prepareBarCode(rig, rect, 1000, 800, 1100, 900));
    bool handled = false;
    rect.onDispStatus(at(1050, 850, 1), handled);  // press inside: move
    QCOMPARE(rect.editState(), 2);
    // The way is split into four reports, as a mouse would send them. With dx = 2000 the third
    // step already meets the border, so the fourth checks that pushing on neither shifts nor
    // squeezes the rectangle.
    for (int step = 1; step <= 4; ++step) {
        handled = false;
        rect.onDispStatus(at(1050 + dx * step / 4, 850 + dy * step / 4, 1), handled);
    }
    const CVideoRect::Geometry g = rect.geometry();
    QCOMPARE((QList<int>{int(g.left), int(g.top), int(g.right), int(g.bottom)}), expected);
    QCOMPARE(g.right - g.left, qint64(100));  // the size is kept
}

void TestRoiRects::resizeKeepsMinimum()
{
    Rig rig("ROI0005");
    CVideoRect rect(QStringLiteral("BarCodeROI"), Qt::blue);
    QVERIFY(prepareBarCode(rig, rect, 1000, 800, 1400, 1200));
    bool handled = false;
    rect.onDispStatus(at(1200, 800, 1), handled);  // top edge, pressed
    QCOMPARE(rect.zone(), 1);
    handled = false;
    // The edge picked at the press stays in hand while the button is down, although the pointer is
    // now far away from it.
    rect.onDispStatus(at(1200, 1500, 1), handled);  // dragged far below the bottom
    // The bottom stays at 1200 and the height may not fall below 30, so the top stops at 1170.
    QCOMPARE(rect.geometry().top, qint64(1200 - 30));
    handled = false;
    rect.onDispStatus(at(1200, -40, 1), handled);  // above the image
    QCOMPARE(rect.geometry().top, qint64(0));
    // Right edge outward, then back inside past the left edge: never narrower than 30.
    handled = false;
    // Releasing at the same point ends the first drag; without it the next report would go on
    // pulling the top edge.
    rect.onDispStatus(at(1200, -40, 0), handled);
    handled = false;
    rect.onDispStatus(at(1399, 1000, 2), handled);  // right edge, right button
    QCOMPARE(rect.zone(), 8);
    handled = false;
    rect.onDispStatus(at(1010, 1000, 2), handled);
    QCOMPARE(rect.geometry().right, qint64(1000 + 30));
}

void TestRoiRects::writeOrderAndUnmovedRelease()
{
    Rig rig("ROI0006");
    CVideoRect rect(QStringLiteral("BarCodeROI"), Qt::blue);
    QVERIFY(prepareBarCode(rig, rect, 1000, 800, 1100, 900));
    // Empties the log after the setup, so the lists below hold the writes of the drags and nothing
    // earlier.
    rig.cam->clearWriteLog();
    bool handled = false;
    // Press and release without moving: nothing written.
    rect.onDispStatus(at(1050, 850, 1), handled);
    handled = false;
    rect.onDispStatus(at(1050, 850, 0), handled);
    QVERIFY(rig.roiWrites("BarCodeROI").isEmpty());
    // Down by more than the height: Bottom before Top, then Left and Right.
    handled = false;
    rect.onDispStatus(at(1050, 850, 1), handled);
    handled = false;
    // Moving down by 150 turns 800..900 into 950..1050. The new top lies below the old bottom of
    // 900, so writing Top first would leave the camera with top past bottom for a moment.
    rect.onDispStatus(at(1050, 1000, 1), handled);
    // Dragging changes the rectangle and marks it; the camera is written at the release.
    QVERIFY(rect.isDirty());
    handled = false;
    rect.onDispStatus(at(1050, 1000, 0), handled);
    QCOMPARE(rig.roiWrites("BarCodeROI"), (QStringList{"BarCodeROIBottom=1050", "BarCodeROITop=950",
                                                        "BarCodeROILeft=1000", "BarCodeROIRight=1100"}));
    QVERIFY(!rect.isDirty());
    // Left by a little: Top first, Left first.
    rig.cam->clearWriteLog();
    handled = false;
    rect.onDispStatus(at(1050, 1000, 1), handled);
    handled = false;
    // The rectangle is now 1000..1100 by 950..1050 and moves by -10 both ways. The new top 940 is
    // still above the old bottom 1050, so here the smaller coordinate can go first.
    rect.onDispStatus(at(1040, 990, 1), handled);
    handled = false;
    rect.onDispStatus(at(1040, 990, 0), handled);
    QCOMPARE(rig.roiWrites("BarCodeROI"), (QStringList{"BarCodeROITop=940", "BarCodeROIBottom=1040",
                                                        "BarCodeROILeft=990", "BarCodeROIRight=1090"}));
}

void TestRoiRects::refusedWriteLogged()
{
    Rig rig("ROI0007");
    CVideoRect rect(QStringLiteral("BarCodeROI"), Qt::blue);
    QVERIFY(prepareBarCode(rig, rect, 1000, 800, 1100, 900));
    // One of the four coordinates is refused and the others are still accepted, which makes a
    // partly failed write.
    rig.cam->setFeatureWriteRefused("BarCodeROITop", true, 0x10201);
    LogCapture log;
    bool handled = false;
    rect.onDispStatus(at(1050, 850, 1), handled);
    handled = false;
    rect.onDispStatus(at(1060, 860, 1), handled);
    handled = false;
    rect.onDispStatus(at(1060, 860, 0), handled);
    const QStringList lines = log.take();
    // The single 0 among the four results belongs to the refused Top; the other three writes went
    // through.
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [](const QString& l) { return l.contains("[ERROR] set rect fail 1 0 1 1"); }),
             qPrintable(lines.join('\n')));
    // The refusal did not hold back the rest: Left was written with its new value, 1000 + 10.
    QVERIFY(rig.roiWrites("BarCodeROI").contains("BarCodeROILeft=1010"));
}

void TestRoiRects::lockedShowsNoHandles()
{
    Rig rig("ROI0008");
    CVideoRect rect(QStringLiteral("BarCodeROI"), QColor(0, 0, 255));
    QVERIFY(prepareBarCode(rig, rect, 100, 80, 300, 220));
    Surface s;
    s.adapter.addLayer(&rect);
    // Without text, no lettering can add pixels near the points that are probed.
    s.adapter.textEnabled = false;
    const QRgb blue = qRgb(0, 0, 255);
    // Every call draws a fresh picture, so a change of the lock shows in the next image.
    auto render = [&s] { return s.render(withRecord(greyFrame(400, 300), record(400, 300, 400, 300))); };
    rect.setLocked(true);
    QImage img = render();
    // Handles of 400 x 300 frames: side 4, centred on the corners (top-left 98, 78).
    QVERIFY(countNear(img, s.toWidget(QPoint(200, 80)), blue, 2) > 0);   // outline
    // The point lies two pixels outside the corner at (100, 80), away from the outline, so blue
    // there would have to come from a handle.
    QCOMPARE(countNear(img, s.toWidget(QPoint(98, 78)), blue, 1), 0);    // no handles
    QCOMPARE(countNear(img, s.toWidget(QPoint(299, 78)), blue, 1), 0);
    rect.setLocked(false);
    img = render();
    QVERIFY(countNear(img, s.toWidget(QPoint(98, 78)), blue, 1) > 0);    // handles at the top corners
    QVERIFY(countNear(img, s.toWidget(QPoint(299, 78)), blue, 1) > 0);
    testsupport::saveScreen(&s.form, QStringLiteral("videodisplay-roi-unlocked"));
}

QTEST_MAIN(TestRoiRects)
#include "tst_roi_rects.moc"
