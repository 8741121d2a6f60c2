// The typing engine types into a focused Qt window on a private Xvfb server,
// through the real X11 key injector.
#include "DataThread.h"
#include "FileLogger.h"
#include "X11KeyInjector.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb server on a display number it picks itself; stopped at exit.
class Xvfb {
public:
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 15000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        m_display = ":" + number;
        return true;
    }
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

bool haveXvfb()
{
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

std::string g_display; // empty: no Xvfb on this machine

} // namespace

class TestX11Typing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (g_display.empty())
            QSKIP("Xvfb is not installed");
        FileLogger::instance().setConsoleOutput(false);
    }

    void typesTextAndChordsIntoTheFocusedWindow()
    {
        QWidget window;
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QSignalSpy returned(second, &QLineEdit::returnPressed);

        auto injector = std::make_shared<wendax::X11KeyInjector>(g_display);
        QVERIFY(injector->available());
        DataThread engine(injector, std::make_shared<wendax::SystemEngineClock>());
        engine.setSpeed(0);
        engine.startOutput();
        // ASCII with and without Shift, a character on no key, UTF-8 and a Latin-1 byte.
        const QByteArray text = "Hello, World! 42~ caf\xC3\xA9 \xE2\x82\xAC\xE9<VK_TAB>Line\r";
        engine.pushData(text.constData(), text.size());

        const QString expectedFirst = QString::fromUtf8("Hello, World! 42~ caf\xC3\xA9 \xE2\x82\xAC") + QChar(0xE9);
        QTRY_COMPARE_WITH_TIMEOUT(second->text(), QString("Line"), 15000);
        QCOMPARE(first->text(), expectedFirst);
        QVERIFY(second->hasFocus());
        QTRY_COMPARE(returned.count(), 1);

        // Shift+Tab takes the focus back (the group split across two pieces),
        // which selects the text; Right moves to its end.
        engine.pushData("<VK_SHIFT+V", 11);
        QTest::qWait(30);
        engine.pushData("K_TAB><VK_RIGHT>!", 17);
        QTRY_VERIFY_WITH_TIMEOUT(first->hasFocus(), 10000);
        QTRY_COMPARE(first->text(), expectedFirst + "!");
        engine.stopOutput();
        QCOMPARE(second->text(), QString("Line"));
    }

    void capsLockDoesNotChangeTheLettersOfTheLayout()
    {
        Display* dpy = XOpenDisplay(g_display.c_str());
        QVERIFY(dpy);
        auto toggleCapsLock = [dpy] {
            const KeyCode kc = XKeysymToKeycode(dpy, XK_Caps_Lock);
            XTestFakeKeyEvent(dpy, kc, True, CurrentTime);
            XTestFakeKeyEvent(dpy, kc, False, CurrentTime);
            XSync(dpy, False);
        };
        auto capsLocked = [dpy] {
            XkbStateRec state;
            return XkbGetState(dpy, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask);
        };
        toggleCapsLock();
        QVERIFY(capsLocked());

        QLineEdit edit;
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        DataThread engine(std::make_shared<wendax::X11KeyInjector>(g_display),
                          std::make_shared<wendax::SystemEngineClock>());
        engine.setSpeed(4);
        engine.startOutput();
        const QByteArray text = "aB1 Caps Lock Off? z";
        engine.pushData(text.constData(), text.size());
        const QString expected = QString::fromUtf8(text);
        QTRY_COMPARE_WITH_TIMEOUT(edit.text(), expected, 15000);
        engine.stopOutput();
        toggleCapsLock();
        QVERIFY(!capsLocked());
        XCloseDisplay(dpy);
    }

    void noDisplayMeansNoInjection()
    {
        wendax::X11KeyInjector injector(":98765");
        QVERIFY(!injector.available());
        const wendax::KeyEvent e{wendax::KeyEvent::Unicode, 'a', false};
        QVERIFY(injector.sendInput(&e, 1) < 0);
    }
};

int main(int argc, char** argv)
{
    Xvfb xvfb;
    if (haveXvfb()) {
        if (!xvfb.start()) {
            fprintf(stderr, "Xvfb could not be started\n");
            return 1;
        }
        g_display = xvfb.display();
        qputenv("DISPLAY", QByteArray::fromStdString(g_display));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int rc;
    {
        QApplication app(argc, argv);
        TestX11Typing test;
        rc = QTest::qExec(&test, argc, argv);
    }
    xvfb.stop();
    return rc;
}

#include "tst_wendax_x11typing.moc"
