// Configuration picture export dialog against a simulated reader: the checks in
// order, the settings it keeps, and pictures that read back to the exported pages.
#include "UIComponent/Services/ExportParamToPicDialog.h"

#include "../exportpic/DecodeCode.h"
#include "Screens.h"
#include "ServiceFixture.h"
#include "SimReaders.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using servicetest::MessageRecorder;

namespace {
// Compared whole with the recorded text, from which MessageRecorder has already cut the font tags,
// so one changed letter in the dialog's message fails the test.
const char* const kDefaultSet =
    "The current camera is the default configuration, cannot export the configuration picture, please switch the "
    "camera configuration!";
const char* const kDisconnected = "This operation cannot be performed because the device is disconnected.";

// A file that cannot be opened gives an empty array, so its absence surfaces in the caller's
// content checks and not as an error here.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Drives the export dialog through its widgets, found by object name, with a fresh reader,
// configuration and dialog for every test. A MessageRecorder has to exist before the click that
// raises a box, because it is what answers the box and lets the click return.
class TestExportPicDialog : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<testsupport::SimReaders> m_sim;
    std::unique_ptr<servicetest::Config> m_cfg;
    std::unique_ptr<ExportParamToPicDialog> m_dlg;
    CRvDevicePtr m_device;
    QString m_key;
    QString m_pictures;

    QLineEdit* pathEdit() const { return m_dlg->findChild<QLineEdit*>("lineEdit"); }
    // The index is the value stored as exportPictureType: 0 Data Matrix, 1 QR, 2 bar code. It is
    // used unchecked, so callers keep to 0 to 2.
    QRadioButton* radio(int type) const
    {
        static const char* names[] = {"radio_DMcode", "radio_QRcode", "radio_Barcode"};
        return m_dlg->findChild<QRadioButton*>(names[type]);
    }
    // The click runs the dialog's handler before it returns, so results can be checked on the next
    // line. The name must belong to an existing button.
    void click(const char* name) { m_dlg->findChild<QPushButton*>(name)->click(); }

    // Makes one float, one integer and one enumeration differ from the default set; with no
    // difference the export is refused, as failedExportKeepsTheDialogOpen shows. A failing QVERIFY
    // leaves only this helper: the calling test is marked failed but runs on.
    void changeFeatures()
    {
        QVERIFY(m_device->setParamDoubleValue("ExposureTime", 2500.5));
        QVERIFY(m_device->setParamIntValue("FocusPosition", 640));
        QVERIFY(m_device->setParamEnumValue("TriggerType", QStringLiteral("SoftTrigger")));
    }

private slots:
    void initTestCase() { servicetest::applySkin(); }
    void init()
    {
        m_sim.reset(new testsupport::SimReaders);
        m_cfg.reset(new servicetest::Config);
        m_key = m_sim->addGigE("EXPDLG01", "127.0.0.21");
        QVERIFY(!m_key.isEmpty());
        m_device = m_sim->connect(m_key);
        QVERIFY(m_device);
        // Made beforehand, because a typed folder that does not exist is refused.
        m_pictures = m_sim->program().path("pictures");
        QDir().mkpath(m_pictures);
        m_dlg.reset(new ExportParamToPicDialog(nullptr, m_cfg->get()));
        // Pauses the adapter takes through this function cost no time in the tests.
        m_dlg->adapter()->setSleepFunction([](int) {});
        m_dlg->setDevice(m_device);
        m_dlg->show();
    }
    void cleanup()
    {
        // The dialog goes first, since it was given the device and a raw pointer to the
        // configuration; the device is let go before the simulator that supplied it.
        m_dlg.reset();
        m_device.reset();
        m_sim.reset();
        m_cfg.reset();
    }

    void storedSettingsAreLoaded_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("DM") << 0 << 0;
        QTest::newRow("QR") << 1 << 1;
        QTest::newRow("bar") << 2 << 2;
        // No button stands for 9; such a value ends on the bar code button, index 2.
        QTest::newRow("unknown") << 9 << 2;
    }
    void storedSettingsAreLoaded()
    {
        QFETCH(int, stored);
        QFETCH(int, selected);
        m_cfg->get()->exportPictureType = stored;
        m_cfg->get()->exportPictureSavePath = "/some/where";
        // The dialog was built before the two values changed, so the signal is what has to make it
        // load them again.
        emit m_cfg->get()->signalRestoreCfg();
        QVERIFY(radio(selected)->isChecked());
        QCOMPARE(pathEdit()->text(), QStringLiteral("/some/where"));
    }

    void defaultUserSetIsRefusedBeforeSaving()
    {
        QVERIFY(m_device->setParamEnumValue("UserSetSelector", QStringLiteral("Default")));
        MessageRecorder rec;
        radio(1)->setChecked(true);
        pathEdit()->setText(m_pictures);
        click("btnOk");
        QCOMPARE(rec.texts(), QStringList{kDefaultSet});
        QCOMPARE(rec.boxes[0].icon, 2);
        // Button 1 was checked, yet the stored type is still 0: this refusal comes before the
        // settings are taken over, unlike the path checks below.
        QCOMPARE(m_cfg->get()->exportPictureType, 0);
        QVERIFY(m_cfg->get()->exportPictureSavePath != m_pictures);
        QVERIFY(m_dlg->isVisible());
    }

    void pathChecks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::newRow("empty") << QString() << "The path to save the image cannot be empty." << 2;
        QTest::newRow("missing") << "missing/folder" << "The path to save the image does not exist." << 3;
    }
    void pathChecks()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(int, icon);
        MessageRecorder rec;
        radio(2)->setChecked(true);
        pathEdit()->setText(path);
        click("btnOk");
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(rec.boxes[0].icon, icon);
        QCOMPARE(rec.boxes[0].parent, m_dlg.get());
        // The settings were saved before the check.
        m_cfg->reopen();
        // Read from a configuration built anew on the same folders, so the values must have been
        // written out and not merely kept in memory.
        QCOMPARE(m_cfg->get()->exportPictureType, 2);
        QCOMPARE(m_cfg->get()->exportPictureSavePath, path);
        QVERIFY(m_dlg->isVisible());
    }

    void disconnectedCameraIsRefused()
    {
        pathEdit()->setText(m_pictures);
        // The dialog still holds a device pointer here, so the refusal has to come from the
        // connection state. In noCameraIsRefused there is no device at all, and the message is the
        // same.
        m_device->closeDevice(true);
        MessageRecorder rec;
        click("btnOk");
        QCOMPARE(rec.texts(), QStringList{kDisconnected});
        QCOMPARE(rec.boxes[0].icon, 3);
        QVERIFY(QDir(m_pictures).isEmpty());
    }

    void noCameraIsRefused()
    {
        ExportParamToPicDialog dlg(nullptr, m_cfg->get());
        MessageRecorder rec;
        dlg.findChild<QPushButton*>("btnOk")->click();
        QCOMPARE(rec.texts(), QStringList{kDisconnected});
    }

    void browsedFolderEndsWithSlash()
    {
        const QString folder = m_pictures;
        // A file dialog has no message label, so the recorder passes it to this handler, which
        // plays the user choosing the folder.
        MessageRecorder rec([folder](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd)
                return int(QDialog::Rejected);
            fd->selectFile(folder);
            // accept is protected in QFileDialog but public in QDialog; the call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(fd)->accept();
            return fd->result();
        });
        click("btnLocation");
        QCOMPARE(pathEdit()->text(), folder + "/");
        // Browsing fills in the edit field only; the configuration stays as it was until the
        // dialog is left or OK is pressed.
        QVERIFY(m_cfg->get()->exportPictureSavePath != folder + "/");
    }

    void cancelAndCloseKeepTheSettings_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Cancel") << "btnCancel";
        QTest::newRow("close") << "btn_Close";
    }
    void cancelAndCloseKeepTheSettings()
    {
        QFETCH(QString, button);
        MessageRecorder rec;
        radio(1)->setChecked(true);
        // This folder does not exist, yet no box may appear: leaving the dialog stores the path
        // without the checks that OK makes.
        pathEdit()->setText("typed/as/is");
        click(button.toLatin1().constData());
        QVERIFY(!m_dlg->isVisible());
        QVERIFY(rec.boxes.isEmpty());
        m_cfg->reopen();
        QCOMPARE(m_cfg->get()->exportPictureType, 1);
        QCOMPARE(m_cfg->get()->exportPictureSavePath, QStringLiteral("typed/as/is"));
    }

    void exportWritesPicturesOfThePages_data()
    {
        QTest::addColumn<int>("type");
        // The text limit the adapter must have after an export of this type; a bar code gets 80
        // where the two matrix codes get 235.
        QTest::addColumn<int>("limit");
        QTest::newRow("Data Matrix") << 0 << 235;
        QTest::newRow("QR") << 1 << 235;
        QTest::newRow("bar code") << 2 << 80;
    }
    void exportWritesPicturesOfThePages()
    {
        QFETCH(int, type);
        QFETCH(int, limit);
        changeFeatures();
        MessageRecorder rec;
        radio(type)->setChecked(true);
        pathEdit()->setText(m_pictures);
        testsupport::saveScreen(m_dlg.get(), QStringLiteral("exportpicdialog_%1").arg(type));
        click("btnOk");
        QCOMPARE(m_dlg->lastResultCode(), 0);
        QCOMPARE(rec.texts(), QStringList{m_dlg->lastResultMessage()});
        QVERIFY(rec.boxes[0].text.startsWith("The configuration information is successfully exported"));
        QCOMPARE(rec.boxes[0].icon, 1);
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->adapter()->textLimit(), limit);

        // The table is read from the working directory. The changed exposure time of 2500.5 must
        // appear in it with three decimals, which shows that the table belongs to this export.
        const QString diff = QString::fromUtf8(readFile("./DiffTable.txt"));
        QVERIFY(diff.contains("2500.500"));
        // Name order has to be page order, because the file at position i is expected to carry
        // index i + 1.
        const QStringList files = QDir(m_pictures).entryList(QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        QString bodies;
        for (int i = 0; i < files.size(); ++i) {
            QVERIFY(files[i].endsWith(".jpg") && files[i].contains("_config_"));
            bool ok = false;
            const QString text = QString::fromLocal8Bit(
                decodetest::decodeImage(QImage(m_pictures + "/" + files[i]), type, &ok));
            QVERIFY2(ok, qPrintable(files[i]));
            // With two pictures, the first text starts with character 2, then "total:2" and
            // "index:1" on lines of their own, 17 characters in all, and ends with character 3.
            // From a text of 100 characters the body is therefore 100 - 17 - 1 = 82.
            const QString head = QChar(2) + QStringLiteral("total:%1\nindex:%2\n").arg(files.size()).arg(i + 1);
            QVERIFY2(text.startsWith(head) && text.endsWith(QChar(3)), qPrintable(text));
            bodies += text.mid(head.size(), text.size() - head.size() - 1);
        }
        // The bodies joined in order must give the whole table, so a character lost, repeated or
        // moved at a page boundary fails here.
        QCOMPARE(bodies, diff);
    }

    // The folder the program proposes at first is made when it is missing; a typed folder
    // that is missing is still refused (pathChecks).
    void defaultFolderIsMade()
    {
        const QString folder = m_cfg->get()->exportPictureDefaultPath;
        QVERIFY(!folder.isEmpty());
        // The edit field is left untouched in this test, so OK works with the proposed path
        // itself.
        QCOMPARE(pathEdit()->text(), folder);
        QVERIFY(!QDir(folder).exists());
        changeFeatures();
        MessageRecorder rec;
        click("btnOk");
        QCOMPARE(m_dlg->lastResultCode(), 0);
        QVERIFY2(rec.texts().value(0).startsWith("The configuration information is successfully exported"),
                 qPrintable(rec.texts().join('|')));
        QVERIFY(!QDir(folder).entryList(QDir::Files).isEmpty());
    }

    void failedExportKeepsTheDialogOpen()
    {
        // Nothing differs from the default set: the adapter refuses.
        MessageRecorder rec;
        pathEdit()->setText(m_pictures);
        click("btnOk");
        // Result code 1 goes with a refusal by the adapter; a successful export gives 0 and closes
        // the dialog.
        QCOMPARE(m_dlg->lastResultCode(), 1);
        QCOMPARE(rec.texts(),
                 QStringList{"The get difference property is empty and the image cannot be exported."});
        QCOMPARE(rec.boxes[0].icon, 3);
        QVERIFY(m_dlg->isVisible());
        QVERIFY(QDir(m_pictures).isEmpty());
    }

    void dragMovesTheWindow()
    {
        ExportParamToPicDialog d(nullptr, m_cfg->get());
        d.move(100, 100);
        d.show();
        // The position is read back instead of assumed to be 100, 100, as the window system may
        // place the window elsewhere.
        const QPoint start = d.pos();
        auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons) {
            // The local point is worked out anew for each event, so it stays right after the
            // window has moved under the pointer.
            QMouseEvent e(type, d.mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(&d, &e);
        };
        const QPoint pressAt = d.mapToGlobal(QPoint(60, 10));
        send(QEvent::MouseButtonPress, pressAt, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, pressAt + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(d.pos(), start + QPoint(30, 20));
        send(QEvent::MouseButtonRelease, pressAt + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
        // A further move after the release must change nothing: the offset stays 30, 20 and does
        // not become 80, 80.
        send(QEvent::MouseMove, pressAt + QPoint(80, 80), Qt::NoButton, Qt::NoButton);
        QCOMPARE(d.pos(), start + QPoint(30, 20));
        // The right button does not drag.
        send(QEvent::MouseButtonPress, pressAt, Qt::RightButton, Qt::RightButton);
        send(QEvent::MouseMove, pressAt + QPoint(5, 5), Qt::NoButton, Qt::RightButton);
        QCOMPARE(d.pos(), start + QPoint(30, 20));
    }
};

QTEST_MAIN(TestExportPicDialog)
#include "tst_exportpicdialog.moc"
