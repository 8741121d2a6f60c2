// The main window's placements on a private X server, once without a window manager and
// once under openbox: maximise, restore, the title bar's double click and drag, the video's
// full screen and Escape always bring the window back to where it was.
#include "MainWindowFixture.h"
#include "XvfbServer.h"

#include "UnitCentralWidget/CentralWidget.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "UnitVideoDisplay/VideoManagerForm.h"

#include <QScreen>
#include <QToolButton>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using mwtest::Rig;

namespace {

std::string g_display; // empty: no Xvfb on this machine

bool haveOpenbox()
{
    return testsupport::haveTool(QStringLiteral("openbox"));
}

// openbox on the test's display; its start-up command leaves a file once it manages windows.
class WindowManager {
public:
    // A failed QVERIFY or a QSKIP returns early from the test function, so the destructor is what
    // ends openbox on those paths.
    ~WindowManager() { stop(); }

    // Forks and runs openbox with scratch as its HOME, then waits for the file that its start-up
    // command touches. Returns false if the fork fails or the file has not appeared within 15
    // seconds.
    bool start(const QString& scratch)
    {
        const QString ready = scratch + QStringLiteral("/wm-ready");
        // A file left by an earlier start would end the wait below before this openbox manages any
        // window.
        QFile::remove(ready);
        const QByteArray startup = QByteArrayLiteral("touch ") + QFile::encodeName(ready);
        const QByteArray openbox = QFile::encodeName(testsupport::toolPath(QStringLiteral("openbox")));
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            setenv("HOME", QFile::encodeName(scratch).constData(), 1);
            execl(openbox.constData(), "openbox", "--sm-disable", "--startup", startup.constData(),
                   static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers and stdio flushes it inherited from the test process; the parent then finds
            // no ready file and start returns false.
            _exit(127);
        }
        return QTest::qWaitFor([&] { return QFile::exists(ready); }, 15000);
    }

    // Can be called twice: the pid is reset after the first call. The test for a positive pid
    // matters, because kill with -1 would signal every process the user may signal. waitpid blocks
    // until openbox has gone and leaves no zombie.
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
};

QToolButton* titleButton(Rig& rig, const char* name)
{
    return rig.ui().customTitleWidget->findChild<QToolButton*>(QLatin1String(name));
}

// Delivers the event straight to the widget, past the X server and the window manager, and returns
// once it is handled. On release the set of held buttons is empty, as Qt reports it after the
// button goes up.
void mouseOn(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button)
{
    QMouseEvent e(type, local, w->mapToGlobal(local), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void keepScreen(QWidget* w, const QString& name)
{
    // What the X server shows once the window has painted at its new size.
    w->repaint();
    // Runs the event loop so that pending paint and resize events are handled before the grab.
    QTest::qWait(100);
    QDir().mkpath(testsupport::screensFolder());
    const QRect g = w->geometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
        .save(testsupport::screensFolder() + "/" + name + ".png", "PNG");
}

} // namespace

class TestWindowStates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the rows of cycle as well.
        if (g_display.empty())
            QSKIP("Xvfb is not installed");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mwtest::applySkin();
    }

    void cycle_data()
    {
        QTest::addColumn<bool>("withWindowManager");
        QTest::newRow("no window manager") << false;
        QTest::newRow("openbox") << true;
    }

    // One pass through the placements, in a fixed order: each step starts from the geometry the
    // one before left. State flags are checked straight after a click, while geometry is polled
    // because the X server and window manager apply it later.
    void cycle()
    {
        QFETCH(bool, withWindowManager);
        Rig rig;
        // Declared after rig, so it is destroyed first and openbox ends before the rig whose
        // program root serves as its HOME.
        WindowManager wm;
        if (withWindowManager) {
            if (!haveOpenbox())
                QSKIP("openbox is not installed (scripts/packages/windowmanager.txt)");
            QVERIFY2(wm.start(rig.readers.program().root()), "openbox did not start");
        }
        const QString suffix = withWindowManager ? QStringLiteral("openbox") : QStringLiteral("bare");
        MainWindow* w = rig.make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Right edge 1220 and bottom edge 810 fit the 1600x1000 screen, so both maximised and full
        // screen differ visibly from this place.
        const QRect normal(120, 90, 1100, 720);
        w->setGeometry(normal);
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), normal, 5000);

        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without reserved panel space this can equal the whole screen, so the steps below also
        // check the state flags and not geometry alone.
        const QRect work = screen->availableGeometry();
        const QRect whole = screen->geometry();
        QToolButton* maxBtn = titleButton(rig, "maxBtn");
        QToolButton* restoreBtn = titleButton(rig, "shipingBtn");
        QPushButton* fullBtn = rig.ui().videoManagerForm->ui()->btnFullScreen;

        // Maximise and restore with the buttons.
        maxBtn->click();
        QVERIFY(w->isMaximised());
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), work, 5000);
        QVERIFY(!w->isFullScreen());
        QVERIFY(maxBtn->isHidden() && !restoreBtn->isHidden());
        keepScreen(w, QStringLiteral("main-window-maximised-") + suffix);
        restoreBtn->click();
        QVERIFY(!w->isMaximised());
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), normal, 5000);
        QVERIFY(!w->isFullScreen());
        QVERIFY(!maxBtn->isHidden() && restoreBtn->isHidden());

        // The title bar's double click toggles the same way.
        CCustomTitleWidget* title = rig.ui().customTitleWidget;
        // Taken at the normal width and reused while the window is maximised, where the title is
        // wider and still contains it.
        const QPoint onTitle(title->width() / 2, 10);
        mouseOn(title, QEvent::MouseButtonDblClick, onTitle, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), work, 5000);
        mouseOn(title, QEvent::MouseButtonDblClick, onTitle, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), normal, 5000);

        // The video's full screen covers the screen; its button and Escape come back.
        fullBtn->click();
        QVERIFY(w->isVideoFullScreen());
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), whole, 5000);
        keepScreen(w, QStringLiteral("main-window-video-full-") + suffix);
        fullBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), normal, 5000);
        QVERIFY(!w->isFullScreen());
        QVERIFY(!rig.ui().customTitleWidget->isHidden());

        fullBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), whole, 5000);
        // Sent to the focused child if there is one, otherwise to the window, so Escape has to
        // work from either.
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
        QVERIFY(!w->isVideoFullScreen());
        // Escape does not go through the button, so its checked state has to be brought back
        // separately; left checked, the next click would uncheck it.
        QVERIFY(!fullBtn->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), normal, 5000);
        QVERIFY(!rig.ui().centralWidget->isHidden());

        // Full screen from maximised returns to maximised, and restore still knows the normal place.
        maxBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), work, 5000);
        fullBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), whole, 5000);
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), work, 5000);
        QVERIFY(w->isMaximised());
        restoreBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), normal, 5000);

        // Dragging the title bar of a maximised window restores it first.
        maxBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), work, 5000);
        mouseOn(title, QEvent::MouseButtonPress, onTitle, Qt::LeftButton);
        mouseOn(title, QEvent::MouseMove, onTitle + QPoint(30, 20), Qt::LeftButton);
        mouseOn(title, QEvent::MouseButtonRelease, onTitle + QPoint(30, 20), Qt::LeftButton);
        QVERIFY(!w->isMaximised());
        // The window returns to exactly 120, 90, not to 150, 110: the 30, 20 drag restores it
        // without adding its own offset.
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), normal, 5000);
        QVERIFY(!maxBtn->isHidden());
        keepScreen(w, QStringLiteral("main-window-restored-") + suffix);
    }
};

int main(int argc, char** argv)
{
    return testsupport::execOnXvfb<TestWindowStates>(argc, argv, g_display, "1600x1000x24");
}

#include "tst_window_states.moc"
