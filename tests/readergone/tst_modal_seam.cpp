// The retire rule of the modal seam on plain widgets: a widget retired while modal loops
// run on its dialogs is hidden at once, its dialogs are rejected innermost first, and it
// is deleted only once the last loop has returned.
#include "UIComponent/Modal/ModalSeam.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

class TestModalSeam : public QObject {
    Q_OBJECT
private slots:
    // A page runs a dialog, which runs a second one; the page is retired from inside the
    // inner loop.
    void retiredDuringNestedLoops()
    {
        auto* page = new QWidget;
        page->show();
        QPointer<QWidget> guard(page);
        QStringList events;
        bool hiddenAtOnce = false, aliveAfterInner = false, aliveAfterOuter = false;
        bool liveAfterOuter = true;

        auto* outer = new QDialog(page);
        QObject::connect(outer, &QDialog::rejected, [&events] { events << "outer rejected"; });
        QTimer::singleShot(0, outer, [&] {
            auto* inner = new QDialog(outer);
            QObject::connect(inner, &QDialog::rejected, [&events] { events << "inner rejected"; });
            QTimer::singleShot(0, inner, [&] {
                tavrin::retireWidget(page);
                hiddenAtOnce = !page->isVisible();
            });
            QTimer::singleShot(5000, inner, [inner] { inner->accept(); }); // not reached
            tavrin::execModal(inner);
            events << "inner returned";
            aliveAfterInner = !guard.isNull();
        });
        const tavrin::LiveCheck live(page);
        QTimer::singleShot(5000, outer, [outer] { outer->accept(); }); // not reached
        QCOMPARE(tavrin::execModal(outer), int(QDialog::Rejected));
        events << "outer returned";
        aliveAfterOuter = !guard.isNull();
        liveAfterOuter = live.alive();

        QVERIFY(hiddenAtOnce);
        QCOMPARE(events, QStringList({"inner rejected", "outer rejected", "inner returned", "outer returned"}));
        QVERIFY(aliveAfterInner);
        QVERIFY(aliveAfterOuter);
        QVERIFY(!liveAfterOuter);
        QTRY_VERIFY(guard.isNull());
    }

    // A box shown on another window but owned by the page goes with the page; the other
    // window stays.
    void ownedDialogOnAnotherWindow()
    {
        QWidget window;
        window.show();
        auto* page = new QWidget;
        page->show();
        QPointer<QWidget> guard(page);
        QDialog box(&window);
        tavrin::setModalOwner(&box, page);
        bool pageAliveInLoop = false;
        QTimer::singleShot(0, &box, [&] {
            QCOMPARE(tavrin::modalLoopsOn(page), 1);
            tavrin::retireWidget(page);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            pageAliveInLoop = !guard.isNull();
        });
        QTimer::singleShot(10000, &box, [&box] { box.accept(); }); // the watchdog
        QCOMPARE(tavrin::execModal(&box), int(QDialog::Rejected));
        QVERIFY(pageAliveInLoop);
        QCOMPARE(tavrin::modalLoopsOn(page), 0);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(window.isVisible());
    }

    // Without a loop the widget goes at once (deferred); a dialog asked to run on a
    // widget being retired is refused without a loop.
    void retiredWithoutLoop()
    {
        auto* page = new QWidget;
        QPointer<QWidget> guard(page);
        auto* dialog = new QDialog(page);
        bool ran = false;
        QObject::connect(dialog, &QDialog::finished, [&ran] { ran = true; });
        tavrin::retireWidget(page);
        QVERIFY(tavrin::isRetired(dialog));
        QCOMPARE(tavrin::execModal(dialog), int(QDialog::Rejected));
        QVERIFY(!ran);
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(TestModalSeam)
#include "tst_modal_seam.moc"
