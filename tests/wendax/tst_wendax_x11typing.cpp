// The typing engine types into a focused Qt window on a private Xvfb server,
// through the real X11 key injector.
#include "DataThread.h"
#include "FileLogger.h"
#include "X11KeyInjector.h"
#include "XvfbServer.h"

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

#include <cstdlib>
#include <unistd.h>

namespace {

// Checks that bytes pushed into a DataThread arrive as the right text in Qt line edits, with the
// key events travelling through a real X server. The display name is the state the tests share:
// main hands it to the Xvfb helper, initTestCase reads it, and the injectors and the direct Xlib
// connection open it. The typing tests follow one order: get a focused window, start the engine,
// push bytes, wait for the widget's text, stop the engine.
std::string g_display; // empty: no Xvfb on this machine

} // namespace

class TestX11Typing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip inside initTestCase makes Qt Test skip the remaining test functions too, so they
        // need no check of their own.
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
        // The X server delivers key events to the window with the input focus, so typing must not
        // start before the window is active.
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

        // The lone 0xE9 is not valid UTF-8 and fromUtf8 would turn it into a replacement
        // character, so it is appended as U+00E9.
        const QString expectedFirst = QString::fromUtf8("Hello, World! 42~ caf\xC3\xA9 \xE2\x82\xAC") + QChar(0xE9);
        // Keys arrive in order, so once "Line" stands in the second field the first one is
        // complete and can be compared without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(second->text(), QString("Line"), 15000);
        QCOMPARE(first->text(), expectedFirst);
        QVERIFY(second->hasFocus());
        QTRY_COMPARE(returned.count(), 1);

        // Shift+Tab takes the focus back (the group split across two pieces),
        // which selects the text; Right moves to its end.
        engine.pushData("<VK_SHIFT+V", 11);
        // The pause gives the engine time to meet the unfinished group before its rest arrives.
        QTest::qWait(30);
        engine.pushData("K_TAB><VK_RIGHT>!", 17);
        QTRY_VERIFY_WITH_TIMEOUT(first->hasFocus(), 10000);
        QTRY_COMPARE(first->text(), expectedFirst + "!");
        engine.stopOutput();
        // The second field had the focus during the split group, so pieces of it typed as plain
        // text would show up here.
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
            // XSync waits until the server has processed both events, so a state query right after
            // it sees the new lock.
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
        // With Caps Lock on, the bare A key gives "A" while the 1 key still gives "1", so letters
        // and other characters need different Shift handling.
        const QByteArray text = "aB1 Caps Lock Off? z";
        engine.pushData(text.constData(), text.size());
        const QString expected = QString::fromUtf8(text);
        QTRY_COMPARE_WITH_TIMEOUT(edit.text(), expected, 15000);
        engine.stopOutput();
        // The lock belongs to the server, not to this connection, and would outlive the test.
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
    return testsupport::execOnXvfb<TestX11Typing>(argc, argv, g_display);
}

#include "tst_wendax_x11typing.moc"
