// The whole program's window on a private X server: the same run as offscreen,
// through the real X11 platform, with a screen shot of the live picture.
#include "EndToEnd.h"
#include "XvfbServer.h"

#include <QScreen>

namespace {
std::string g_display; // empty: no Xvfb on this machine
}

class TestTavrinXvfb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (g_display.empty())
            QSKIP("Xvfb is not installed");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mwtest::applySkin();
        // What the X server shows, not what the widgets would paint.
        e2e::capture() = [](QWidget* w) {
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
        };
        e2e::keepScreen() = [](QWidget* w, const QString& name) {
            QDir().mkpath(testsupport::screensFolder());
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            QGuiApplication::primaryScreen()
                ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
                .save(testsupport::screensFolder() + "/" + name + ".png", "PNG");
        };
    }

    void connectWatchExpertFourPanesClose()
    {
        mwtest::Rig rig;
        e2e::run(rig, QStringLiteral("tavrin-xvfb"), true, QStringLiteral("tavrin-xvfb"));
    }
};

int main(int argc, char** argv)
{
    return testsupport::execOnXvfb<TestTavrinXvfb>(argc, argv, g_display, "1600x1000x24");
}

#include "tst_tavrin_xvfb.moc"
