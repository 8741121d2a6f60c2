// The device chooser: GigE rows only, the check-all header, the work model it
// emits, and rows that follow connects and disconnects while it is open.
#include "PanelFixture.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "UnitDeviceList/ChooseDeviceDialog.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {
// Sends a press and a release straight to the header's viewport, where Qt's item views take their
// mouse input. The point is 30 pixels into the first section and halfway down;
// sectionViewportPosition() allows for horizontal scrolling. sendEvent() delivers synchronously,
// so a test can check the ticks on its next line. A wider margin or another place for the box in
// that section means changing the 30.
void clickHeaderBox(TableHeaderView* header)
{
    const QPoint pos(header->sectionViewportPosition(0) + 30, header->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &press);
    QCoreApplication::sendEvent(header->viewport(), &release);
}
} // namespace

// Each test builds a Connected, opens the dialog with showDialog() and reads its model. The dialog
// and CApplicationState are shared instances that outlive a test, so Connected has to undo what
// the test did to them.
class TestChooser : public QObject {
    Q_OBJECT

    struct Connected {
        testsupport::SimReaders readers;
        QStringList keys;
        Connected()
        {
            // The tests rely on this order: keys[0] and keys[1] are the GigE readers, and the USB
            // reader comes last. It is connected as well, so a row count of 2 shows that the
            // chooser leaves it out.
            keys << readers.addGigE("CH1", "127.0.60.1") << readers.addGigE("CH2", "127.0.60.2") << readers.addUsb("CHU");
            for (const QString& k : keys)
                if (CRvDevicePtr d = readers.connect(k))
                    CApplicationState::instance()->addDevice(d);
        }
        ~Connected()
        {
            // This body runs before the member readers is destroyed, so the readers can still be
            // looked up here. Without the removals, the hide and the emptied choice, the next test
            // would start with this one's rows or chosen devices.
            for (const QString& k : keys)
                if (CRvDevicePtr d = readers.device(k))
                    CApplicationState::instance()->removeDevice(d);
            ChooseDeviceDialog::getInstance()->hide();
            CApplicationState::instance()->setChosenDevices({});
        }
    };

private slots:
    void gigeRowsOnlyAndCheckAll()
    {
        Connected c;
        ChooseDeviceDialog* dialog = ChooseDeviceDialog::getInstance();
        dialog->showDialog();
        QVERIFY(!dialog->isModal());
        QStandardItemModel* model = dialog->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->item(0, 3)->text(), QString("127.0.60.2")); // IP column, descending
        QVERIFY(!dialog->configButton()->isEnabled());

        model->item(0, 0)->setCheckState(Qt::Checked);
        QVERIFY(dialog->configButton()->isEnabled());
        QVERIFY(dialog->header()->isPartial());
        clickHeaderBox(dialog->header()); // partial: ticks all
        QCOMPARE(model->item(1, 0)->checkState(), Qt::Checked);
        QVERIFY(dialog->header()->isTicked() && !dialog->header()->isPartial());
        QVERIFY(!testsupport::saveScreen(dialog, "devicelist-chooser").isEmpty());
        clickHeaderBox(dialog->header()); // clears all
        QCOMPARE(model->item(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(model->item(1, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!dialog->configButton()->isEnabled());
    }

    void workModelByNumberOfRows_data()
    {
        QTest::addColumn<int>("ticked");
        QTest::addColumn<int>("model");
        QTest::newRow("one") << 1 << 1; // the choose mode, 1 while none is stored
        QTest::newRow("two") << 2 << 3;
    }
    void workModelByNumberOfRows()
    {
        QFETCH(int, ticked);
        QFETCH(int, model);
        Connected c;
        ChooseDeviceDialog* dialog = ChooseDeviceDialog::getInstance();
        dialog->showDialog();
        for (int r = 0; r < ticked; ++r)
            dialog->model()->item(r, 0)->setCheckState(Qt::Checked);
        // The spy starts after the ticks, so the count of 1 below belongs to the click on the
        // config button.
        QSignalSpy spy(dialog, &ChooseDeviceDialog::modeChanged);
        dialog->configButton()->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(spy.at(0).at(0).value<EN_WORK_MODEL>()), model);
        QCOMPARE(CApplicationState::instance()->chosenDevices().size(), ticked);
        QVERIFY(!dialog->isVisible());
    }

    void disconnectRemovesTheRow()
    {
        Connected c;
        ChooseDeviceDialog* dialog = ChooseDeviceDialog::getInstance();
        dialog->showDialog();
        QCOMPARE(dialog->model()->rowCount(), 2);
        // Only the reader is closed here; the test does not call removeDevice(). The row has to go
        // because the dialog follows the reader, perhaps some event loop turns later, hence
        // QTRY_COMPARE. Connecting again brings the row back without a second showDialog().
        QVERIFY(c.readers.device(c.keys[0])->closeDevice(true));
        QTRY_COMPARE(dialog->model()->rowCount(), 1);
        QCOMPARE(dialog->model()->item(0, 0)->data(ChooseDeviceDialog::KeyRole).toString(), c.keys[1]);
        QVERIFY(c.readers.connect(c.keys[0]));
        QTRY_COMPARE(dialog->model()->rowCount(), 2);
    }
};

QTEST_MAIN(TestChooser)
#include "tst_chooser.moc"
