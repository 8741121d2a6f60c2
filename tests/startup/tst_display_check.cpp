// The display check on an X server that resets whenever its last client leaves (one
// started without -noreset): the check's connection keeps the server from resetting
// until the program's own connection is open. A reset forgets every atom made by a
// client, which is how the tests see one.
#include "DisplayCheck.h"
#include "XvfbServer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <xcb/xcb.h>

namespace {

// Whether the atom `name` exists on `display`; `make` creates it first. The
// connection is closed before the answer is returned.
bool atom(const std::string& display, const char* name, bool make)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool exists = false;
    if (xcb_connection_has_error(c) == 0) {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(c, make ? 0 : 1, uint16_t(std::strlen(name)), name);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr)) {
            exists = reply->atom != XCB_ATOM_NONE;
            free(reply);
        }
    }
    xcb_disconnect(c);
    return exists;
}

// Whether the atom is gone within 10 s of looking again and again (each look is a
// client that comes and goes).
bool atomGoes(const std::string& display, const char* name)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        if (!atom(display, name, false))
            return true;
        QTest::qWait(20);
    }
    return false;
}

char g_program[] = "tst_display_check";
char* g_argv[] = {g_program, nullptr};

} // namespace

class TestDisplayCheck : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!testsupport::haveXvfb())
            QSKIP("Xvfb is not installed");
        QVERIFY(m_xvfb.start("640x480x24", true));
        qputenv("DISPLAY", QByteArray::fromStdString(m_xvfb.display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    void cleanup() { m_xvfb.stop(); }

    // The fixture: the server resets once its clients have gone.
    void serverResetsWhenEmpty()
    {
        QVERIFY(atom(m_xvfb.display(), "TAVRIN_MARK", true));
        QVERIFY(atomGoes(m_xvfb.display(), "TAVRIN_MARK"));
    }

    // While the check holds its connection, clients come and go without a reset; once
    // released (the program's own connection open), the server is as before.
    void heldUntilReleased()
    {
        tavrin::DisplayCheck check(1, g_argv);
        QCOMPARE(QString::fromStdString(check.missing()), QString());
        QVERIFY(check.holding());
        QVERIFY(atom(m_xvfb.display(), "TAVRIN_MARK", true));
        for (int i = 0; i < 20; ++i) {
            QVERIFY2(atom(m_xvfb.display(), "TAVRIN_MARK", false), "the server reset under the check");
            QTest::qWait(10);
        }
        check.release();
        QVERIFY(!check.holding());
        QVERIFY(atomGoes(m_xvfb.display(), "TAVRIN_MARK"));
    }

    // Another platform needs no display; no server: the one-line reason, nothing held.
    void otherPlatformOrNoServer()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        {
            tavrin::DisplayCheck check(1, g_argv);
            QVERIFY(check.missing().empty());
            QVERIFY(!check.holding());
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_xvfb.stop();
        tavrin::DisplayCheck check(1, g_argv);
        QCOMPARE(QString::fromStdString(check.missing()),
                 QString("cannot open display \"%1\"").arg(QString::fromStdString(m_xvfb.display())));
        QVERIFY(!check.holding());
        qunsetenv("DISPLAY");
        tavrin::DisplayCheck unset(1, g_argv);
        QCOMPARE(QString::fromStdString(unset.missing()), QString("no display (DISPLAY is not set)"));
    }

private:
    testsupport::XvfbServer m_xvfb;
};

QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_display_check.moc"
