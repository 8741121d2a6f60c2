// Frameless dialogs keep what the user and the window manager do, on a real X server
// with openbox managing the windows: the multi-configuration dialog maximises and
// restores with one press each, goes full screen and back, and stays where the user
// moves it (into the screen's top-left corner too), at once after it shows or later.
// Where a window stands is asked of the X server, and Qt must know the same place.
// Screens: multiconfig-openbox-*.
#include "MainWindowFixture.h"
#include "OpenboxManager.h"
#include "XServerPlace.h"
#include "XvfbServer.h"

#include "UnitClientSetting/MultiConfigDialog.h"

#include <QPushButton>
#include <QScreen>

#include <cstring>

namespace {

std::string g_display; // empty: no Xvfb on this machine

using testsupport::settledPlace;

// The whole screen as the user sees it.
void keepScreen(const QString& name)
{
    QDir().mkpath(testsupport::screensFolder());
    QGuiApplication::primaryScreen()->grabWindow(0).save(testsupport::screensFolder() + "/" + name + ".png");
}

// The user moves the window, as a pager or a window-manager drag does: the request goes
// to the window manager, which moves the window's frame to `to`.
void userMoves(const testsupport::XServer& x, QWidget* window, const QPoint& to)
{
    xcb_connection_t* c = x.connection();
    const char* name = "_NET_MOVERESIZE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    QVERIFY(atom);
    xcb_client_message_event_t move{};
    move.response_type = XCB_CLIENT_MESSAGE;
    move.format = 32;
    move.window = xcb_window_t(window->winId());
    move.type = atom->atom;
    std::free(atom);
    // North-west gravity, x and y given, asked for by the user (source 2).
    move.data.data32[0] = 1u | (1u << 8) | (1u << 9) | (2u << 12);
    move.data.data32[1] = uint32_t(to.x());
    move.data.data32[2] = uint32_t(to.y());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&move));
    xcb_flush(c);
}

// Where the window stands once the window manager's notices and any mend by the program
// are through: still on the X server, and some time after (a mend is queued at once).
QRect standsAfterAll(const testsupport::XServer& x, QWidget* window)
{
    settledPlace(x, window);
    QTest::qWait(1200);
    return settledPlace(x, window);
}

// Shows `dialog` at `at` and waits until it stands there.
QRect shownAt(const testsupport::XServer& x, QDialog* dialog, const QPoint& at)
{
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return QRect();
    // The window manager's own placement of a new window may come after the first
    // move on a busy machine: the start place is asked for again until it stands.
    QRect stands;
    for (int attempt = 0; attempt < 5 && stands.topLeft() != at; ++attempt) {
        dialog->move(at);
        stands = standsAfterAll(x, dialog);
    }
    return stands;
}

QString where(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

} // namespace

class TestDialogsKeepMoves : public QObject {
    Q_OBJECT
    testsupport::OpenboxManager m_wm;

private slots:
    void initTestCase()
    {
        if (const QString why = testsupport::missingWindowSystem(g_display); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString home = QDir::currentPath() + QStringLiteral("/openbox");
        QVERIFY(QDir().mkpath(home));
        QVERIFY2(m_wm.start(home), "openbox did not start");
        mwtest::applySkin();
    }
    void cleanupTestCase() { m_wm.stop(); }

    // One press maximises, one restores, twice over; Qt knows each place and the buttons follow.
    void maximiseAndRestoreTakeOnePressEach()
    {
        testsupport::XServer x(g_display);
        CMultiConfigDialog dialog;
        const QRect normal = shownAt(x, &dialog, QPoint(300, 150));
        QCOMPARE(normal.topLeft(), QPoint(300, 150));
        keepScreen(QStringLiteral("multiconfig-openbox-normal"));
        auto* max = dialog.findChild<QPushButton*>(QStringLiteral("btn_max"));
        auto* restore = dialog.findChild<QPushButton*>(QStringLiteral("btn_normal"));
        QVERIFY(max && restore);
        const QRect area = dialog.screen()->availableGeometry();
        for (int round = 0; round < 2; ++round) {
            QVERIFY(max->isVisible() && !restore->isVisible());
            QTest::mouseClick(max, Qt::LeftButton);
            const QRect maximised = standsAfterAll(x, &dialog);
            QVERIFY2(maximised == area, qPrintable(where(maximised) + " against " + where(area)));
            QVERIFY(dialog.isMaximized());
            QCOMPARE(dialog.geometry(), maximised);
            QVERIFY(restore->isVisible() && !max->isVisible());
            if (round == 0)
                keepScreen(QStringLiteral("multiconfig-openbox-maximised"));

            QTest::mouseClick(restore, Qt::LeftButton);
            const QRect restored = standsAfterAll(x, &dialog);
            QVERIFY2(restored == normal, qPrintable(where(restored) + " against " + where(normal)));
            QVERIFY(!dialog.isMaximized());
            QCOMPARE(dialog.geometry(), restored);
            QVERIFY(max->isVisible() && !restore->isVisible());
            if (round == 0)
                keepScreen(QStringLiteral("multiconfig-openbox-restored"));
        }
    }

    void fullScreenAndBack()
    {
        testsupport::XServer x(g_display);
        CMultiConfigDialog dialog;
        const QRect normal = shownAt(x, &dialog, QPoint(250, 120));
        QCOMPARE(normal.topLeft(), QPoint(250, 120));
        dialog.showFullScreen();
        const QRect full = standsAfterAll(x, &dialog);
        QVERIFY2(full == dialog.screen()->geometry(), qPrintable(where(full)));
        QVERIFY(dialog.isFullScreen());
        QCOMPARE(dialog.geometry(), full);
        keepScreen(QStringLiteral("multiconfig-openbox-fullscreen"));
        dialog.showNormal();
        const QRect back = standsAfterAll(x, &dialog);
        QVERIFY2(back == normal, qPrintable(where(back) + " against " + where(normal)));
        QCOMPARE(dialog.geometry(), back);
    }

    // The user's move stands, the screen's corner included, at once after the show or later.
    void usersMoveStands_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("atOnce"); // within the first moment after the show
        QTest::newRow("into the top-left corner") << QPoint(0, 0) << false;
        QTest::newRow("into the top-left corner at once") << QPoint(0, 0) << true;
        QTest::newRow("elsewhere at once") << QPoint(640, 330) << true;
        QTest::newRow("elsewhere") << QPoint(90, 400) << false;
    }
    void usersMoveStands()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, atOnce);
        testsupport::XServer x(g_display);
        CMultiConfigDialog dialog;
        dialog.move(300, 150);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (!atOnce)
            QCOMPARE(standsAfterAll(x, &dialog).topLeft(), QPoint(300, 150));
        userMoves(x, &dialog, to);
        const QRect stands = standsAfterAll(x, &dialog);
        QVERIFY2(stands.topLeft() == to, qPrintable(where(stands)));
        QCOMPARE(dialog.geometry().topLeft(), to);
        if (to == QPoint(0, 0) && !atOnce)
            keepScreen(QStringLiteral("multiconfig-openbox-moved-to-corner"));
        // Qt's next resize goes where the dialog stands.
        dialog.resize(dialog.width() - 40, dialog.height());
        QCOMPARE(standsAfterAll(x, &dialog).topLeft(), to);
    }
};

int main(int argc, char** argv)
{
    return testsupport::execOnXvfb<TestDialogsKeepMoves>(argc, argv, g_display, "1600x1000x24");
}

#include "tst_dialogs_keep_moves.moc"
