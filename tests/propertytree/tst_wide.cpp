// The feature tree form on a desktop screen (a private Xvfb 1600 px wide): its contents
// are at least 330 px wide and otherwise take the width they are given, so the settings
// area at the program's default width shows no horizontal scroll bar and its search
// field and visibility box whole. (On a screen narrower than 1280 px they are at least
// 500 px wide; the offscreen platform's only screen is 800 px wide.)
#include "TreeFixture.h"

#include "XvfbServer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {
std::string g_display;
}

class TstWide : public QObject {
    Q_OBJECT
private slots:
    void fitsItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("settings area default 420") << 420 << false;
        QTest::newRow("just over the minimum 340") << 340 << false;
        QTest::newRow("settings area minimum 300") << 300 << true;
    }
    void fitsItsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        if (g_display.empty())
            QSKIP("Xvfb is not installed");
        QVERIFY(QGuiApplication::primaryScreen()->geometry().width() >= 1280);
        treetest::Rig rig;
        QVERIFY(rig.build(2));
        rig.form->resize(width, 700);
        rig.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        auto* scroll = rig.form->findChild<QScrollArea*>("scrollArea");
        QVERIFY(scroll);
        QCOMPARE(scroll->horizontalScrollBar()->isVisible(), scrolls);
        if (scrolls)
            return;
        QWidget* viewport = scroll->viewport();
        for (const char* name : {"lineEditKey", "btnExpand", "cbVisibility", "wxPropertyBrowser"}) {
            auto* w = rig.form->findChild<QWidget*>(name);
            QVERIFY2(w && w->isVisible(), name);
            const int right = w->mapTo(viewport, QPoint(w->width(), 0)).x();
            QVERIFY2(right <= viewport->width(), qPrintable(QString("%1 ends at %2 of %3").arg(name).arg(right).arg(viewport->width())));
        }
        testsupport::saveScreen(rig.form.get(), QString("propertytree_wide_%1").arg(width));
    }
};

int main(int argc, char** argv)
{
    return testsupport::execOnXvfb<TstWide>(argc, argv, g_display, "1600x1000x24");
}

#include "tst_wide.moc"
