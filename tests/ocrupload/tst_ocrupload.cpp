// OCR model upload over a real loopback TFTP transfer to a simulated reader.
#include "../servicedlg/ServiceFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UnitClientSetting/OcrSetting.h"

#include "Quernel/TftpConfig.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUdpSocket>
#include <QtTest>

namespace Sim = Corvan::GenICam::Sim;

namespace {

// Binding to port 0 lets the system pick an unused port. The socket closes when the function
// returns, so the number is merely free at that moment, not reserved; whoever wants it has to bind
// it soon after.
quint16 freePort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

// One simulated reader, the dialog connected to it, and the files to upload. The port is drawn in
// the member initialiser, so it is ready when the constructor body gives the same number to the
// simulator and to the dialog's server.
struct Rig {
    testsupport::SimReaders sims;
    servicetest::MessageRecorder boxes;
    QString key;
    CRvDevicePtr device;
    Sim::CSimulatedCameraPtr camera;
    quint16 port = freePort();
    std::unique_ptr<COcrSetting> dialog;
    QTemporaryDir models;
    QString chosen;

    explicit Rig(const char* ip = "127.0.0.91")
    {
        // Answers the file dialog that choose() opens. The lambda reads the chosen path when the
        // dialog appears, not when it is installed, so a test can call model() afterwards. With no
        // path set, the answer is a rejection, as if the user had cancelled.
        boxes.setOther([this](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd || chosen.isEmpty())
                return int(QDialog::Rejected);
            // The folder is set first because the file is then selected by its bare name.
            fd->setDirectory(QFileInfo(chosen).absolutePath());
            fd->selectFile(QFileInfo(chosen).fileName());
            return int(QDialog::Accepted);
        });
        key = sims.addGigE("OC0001", ip);
        device = sims.connect(key);
        camera = sims.camera(key);
        // The simulator is one instance shared by the whole process, so this port stays in force
        // after the test unless the destructor puts it back.
        Sim::CSimulator::instance().setTftpPort(port);
        dialog = std::make_unique<COcrSetting>(nullptr, port);
        dialog->setPollInterval(20);
        dialog->setDevice(device);
    }
    // The dialog has to go first. The temporary folder is declared after it and would otherwise be
    // deleted while the dialog still exists. Then the shared simulator gets its port 69 back for
    // the next test.
    ~Rig()
    {
        dialog.reset();
        Sim::CSimulator::instance().setTftpPort(69);
    }
    // Writes a file of the given size and makes it the next answer to the file dialog. Byte i is i
    // * 13 + 7 cut to eight bits: 7, 20, 33 and so on, with byte 20 wrapping from 267 to 11. The
    // file is closed on return, so its content is complete before anything reads it, and the
    // returned copy serves for comparison.
    QByteArray model(const QString& name, int size)
    {
        QByteArray bytes(size, 0);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 13 + 7);
        chosen = models.path() + "/" + name;
        QFile f(chosen);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return bytes;
    }
    // The slot is called by name through the meta-object, so it need not be public. Dialog and
    // test share a thread, so the call returns after the slot has finished.
    void choose() { QMetaObject::invokeMethod(dialog.get(), "onbtnLocationClicked"); }
    void upgrade() { QMetaObject::invokeMethod(dialog.get(), "onbtnOcrUpgradeClicked"); }
    QString status() const { return dialog->findChild<QLabel*>("labProcessStatus")->text(); }
    int bar() const { return dialog->findChild<QProgressBar*>("pro_progressBar")->value(); }
    // Reads the whole 128-byte path field back from the camera. A failed read gives 128 zero
    // bytes, which looks the same as an empty path.
    QByteArray infoField() const
    {
        QByteArray field(128, 0);
        uint8_t buf[128];
        uint32_t len = 128;
        if (camera->readMemory(Sim::kMemOcrInfoPath, buf, len))
            field = QByteArray(reinterpret_cast<const char*>(buf), 128);
        return field;
    }
};

} // namespace

class TstOcrUpload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { servicetest::applySkin(); }
    // Runs before each test and each data row. The made-up folder gives the tests a known value to
    // find again once an upload has ended or failed to start.
    void init() { tftp::TftpConfig::instance().setServerDir(QStringLiteral("/previous/folder/")); }
    void cleanup() { tftp::TftpConfig::instance().setServerDir(QString()); }

    void readerFetchesInfoAndModel();
    void progressSteps();
    void startMessages_data();
    void startMessages();
    void portTakenShowsOpenFailed();
    void readFailureEndsUpload();
    void timeOutEndsUpload();
    void refusedLoadModelFailsTheStart();
    void refusedOcrEnableUnchecks();
    void cancelWhileUploading();
    void enableBoxReadsAsTranslated_data();
    void enableBoxReadsAsTranslated();
};

void TstOcrUpload::readerFetchesInfoAndModel()
{
    Rig rig;
    const QByteArray bytes = rig.model("a.bin", 1234);
    rig.choose();
    rig.dialog->show();
    rig.upgrade();
    // upgrade() comes back while the transfer is still under way, which is what lets the staging
    // folder be examined here before it is removed.
    QVERIFY(rig.dialog->isUploading());
    QVERIFY(rig.dialog->serverOpen());
    QCOMPARE(rig.dialog->servedFiles(), (QStringList{"a.bin", "ocr_load.Info"}));
    const QString staged = rig.dialog->stagingFolder();
    // The reader learns the path through a 128-byte field, so a long staging folder would not fit.
    QVERIFY(staged.size() < 128);
    QFile info(staged + "ocr_load.Info");
    QVERIFY(info.open(QIODevice::ReadOnly));
    // The name stands without its folder, the length is the decimal byte count of the model, and
    // both lines end in CR LF.
    QCOMPARE(info.readAll(), QByteArray("filename=a.bin\r\nfilelength=1234\r\n"));
    // Masking out everything but the two read bits must leave nothing: neither the group nor other
    // users may read the staged model.
    QCOMPARE(QFileInfo(staged).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QCOMPARE(tftp::TftpConfig::instance().serverDir(), staged);
    testsupport::saveScreen(rig.dialog.get(), "ocrupload_uploading");
    // The macro keeps the event loop turning while it waits, which the dialog's timed polling
    // depends on.
    QTRY_COMPARE_WITH_TIMEOUT(rig.status(), QString("upgrade success!"), 10000);
    QCOMPARE(rig.bar(), 100);
    QVERIFY(QByteArray(reinterpret_cast<const char*>(rig.camera->ocrModelReceived().data()),
                       int(rig.camera->ocrModelReceived().size())) == bytes);
    const QByteArray field = rig.infoField();
    QCOMPARE(field.size(), 128);
    QCOMPARE(field.left(field.indexOf('\0')), (staged + "ocr_load.Info").toLocal8Bit());
    // From the first zero byte to the end there must be nothing but zeros. A path of 40 bytes, for
    // example, has to be followed by 88 of them, so remains of a longer earlier path would show
    // up.
    QVERIFY(field.mid(field.indexOf('\0')).count('\0') == 128 - field.indexOf('\0'));
    QString ip;
    QVERIFY(rig.device->getParamStringValue("LoadTftpSvrIp", ip));
    QCOMPARE(ip, QString("127.0.0.1"));
    // After the end: server closed, the earlier folder served again, staging gone.
    QVERIFY(!rig.dialog->isUploading());
    QVERIFY(!rig.dialog->serverOpen());
    QCOMPARE(tftp::TftpConfig::instance().serverDir(), QString("/previous/folder/"));
    QVERIFY(!QFileInfo::exists(staged));
}

void TstOcrUpload::progressSteps()
{
    Rig rig;
    rig.model("m.bin", 600);
    Sim::CSimulator::instance().setTftpPort(freePort()); // the reader fetches nothing
    // An interval this long keeps the timer out of the test, so the bar moves through the direct
    // calls to onStatusUpdateTimer() below. It is set before the upload starts.
    rig.dialog->setPollInterval(60000);
    rig.choose();
    rig.upgrade();
    QVERIFY(rig.dialog->isUploading());
    // The order of the pairs matters: 150 lies beyond the end of the scale and must leave the bar
    // at the 50 reached by the step before, without ending the upload.
    for (const auto& [value, bar] : {std::pair<int, int>{0, 0}, {50, 50}, {150, 50}}) {
        rig.camera->setOcrLoadProgress(uint32_t(value));
        rig.dialog->onStatusUpdateTimer();
        QCOMPARE(rig.bar(), bar);
        QVERIFY(rig.dialog->isUploading());
        QVERIFY(rig.status().isEmpty());
    }
    // Choosing a file during an upload keeps the progress display.
    rig.choose();
    QCOMPARE(rig.bar(), 50);
    rig.camera->setOcrLoadProgress(100);
    rig.dialog->onStatusUpdateTimer();
    QCOMPARE(rig.bar(), 100);
    QCOMPARE(rig.status(), QString("upgrade success!"));
    QVERIFY(!rig.dialog->serverOpen());
}

void TstOcrUpload::startMessages_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("no device") << "nodevice" << "camera is not connect!";
    QTest::newRow("no file") << "nofile" << "Please select ocr file!";
    QTest::newRow("file gone") << "gone" << "OCR file is not exist!";
    QTest::newRow("while uploading") << "twice" << "OCR file is importing";
}

// Each situation prepares just as much as is needed to reach its own refusal, then presses the
// button once more and expects exactly one message.
void TstOcrUpload::startMessages()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    Rig rig;
    if (situation == "nodevice") {
        // The rig's dialog already has its device, so this case needs a second one that was never
        // given any. The rig's recorder still catches its message box.
        COcrSetting lone(nullptr, rig.port);
        QMetaObject::invokeMethod(&lone, "onbtnOcrUpgradeClicked");
        QCOMPARE(rig.boxes.texts(), QStringList{message});
        return;
    }
    if (situation != "nofile") {
        rig.model("x.bin", 10);
        rig.choose();
    }
    // The file is deleted after it was chosen, so the dialog still holds a path that no longer
    // leads anywhere.
    if (situation == "gone")
        QVERIFY(QFile::remove(rig.chosen));
    if (situation == "twice") {
        // With the reader asking at a port nobody serves, the first upload cannot finish before
        // the second press.
        Sim::CSimulator::instance().setTftpPort(freePort());
        rig.upgrade();
        QVERIFY(rig.dialog->isUploading());
    }
    // Clearing the log here drops the writes of the first upload, so in the "twice" case the check
    // below concerns the second press alone.
    rig.camera->clearWriteLog();
    rig.upgrade();
    QCOMPARE(rig.boxes.texts(), QStringList{message});
    QVERIFY(rig.camera->writeLog().empty()); // nothing told to the camera
    // A refused second start must leave the running upload's server open; in the other cases no
    // server may have been opened.
    QCOMPARE(rig.dialog->serverOpen(), situation == "twice");
}

void TstOcrUpload::portTakenShowsOpenFailed()
{
    Rig rig;
    // Takes the dialog's own port on the loopback address before the upload starts, so that
    // opening the server has to fail.
    tftp::Server holder(QHostAddress("127.0.0.1"), rig.port);
    QVERIFY(holder.open());
    rig.model("p.bin", 10);
    rig.choose();
    rig.upgrade();
    QCOMPARE(rig.boxes.headlines(), QStringList{"Open TFTP Server failed!"});
    QCOMPARE(rig.boxes.boxes.first().reason(), QString("The TFTP port is already in use by another program. Close that "
                                                       "program (another TFTP server, for one), then try again."));
    QVERIFY(!rig.dialog->isUploading());
    QCOMPARE(tftp::TftpConfig::instance().serverDir(), QString("/previous/folder/"));
}

void TstOcrUpload::readFailureEndsUpload()
{
    Rig rig;
    rig.model("r.bin", 10);
    Sim::CSimulator::instance().setTftpPort(freePort());
    rig.choose();
    rig.upgrade();
    QVERIFY(rig.dialog->isUploading());
    // The fault comes after a successful start, so it is a later progress poll that meets it and
    // has to close everything down.
    rig.camera->setFault(Sim::EFault::RefuseMemoryRead, true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.status(), QString("upgrade failed!"), 5000);
    QVERIFY(!rig.dialog->isUploading());
    QVERIFY(!rig.dialog->serverOpen());
    QCOMPARE(tftp::TftpConfig::instance().serverDir(), QString("/previous/folder/"));
}

void TstOcrUpload::timeOutEndsUpload()
{
    Rig rig;
    rig.model("t.bin", 10);
    Sim::CSimulator::instance().setTftpPort(freePort()); // the load never advances
    rig.dialog->setUploadTimeout(100);
    rig.choose();
    rig.upgrade();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status(), QString("upgrade failed!"), 5000);
    QVERIFY(!rig.dialog->serverOpen());
    QCOMPARE(tftp::TftpConfig::instance().serverDir(), QString("/previous/folder/"));
}

void TstOcrUpload::refusedLoadModelFailsTheStart()
{
    Rig rig;
    rig.model("l.bin", 10);
    // The refusal is in place before the start, so the failure comes midway through it: the server
    // must be closed again and the user told in a message box.
    rig.camera->setFeatureWriteRefused("LoadModel", true);
    rig.choose();
    rig.upgrade();
    QCOMPARE(rig.boxes.texts(), QStringList{"Write OCR Info to camera fail!"});
    QVERIFY(!rig.dialog->isUploading());
    QVERIFY(!rig.dialog->serverOpen());
}

void TstOcrUpload::refusedOcrEnableUnchecks()
{
    Rig rig;
    auto* box = rig.dialog->findChild<QCheckBox*>("check_enable");
    box->click();
    QVERIFY(box->isChecked());
    QString v;
    bool on = false;
    QVERIFY(rig.device->getParamBoolValue("OcrEnable", on) && on);
    rig.camera->setFeatureWriteRefused("OcrEnable", true);
    // Two clicks tell the possible behaviours apart. A box that ignored the refusal would go off
    // and on again, and one that returned to its former state would also end up checked. Only a
    // box unchecked by each refusal ends up clear.
    box->click();
    box->click();
    QVERIFY(!box->isChecked());
}

void TstOcrUpload::cancelWhileUploading()
{
    Rig rig;
    rig.model("c.bin", 10);
    Sim::CSimulator::instance().setTftpPort(freePort());
    rig.choose();
    rig.dialog->show();
    rig.upgrade();
    QVERIFY(rig.dialog->isUploading());
    // The path is copied before cancelling, so the check that the folder is gone does not depend
    // on what the dialog still remembers.
    const QString staged = rig.dialog->stagingFolder();
    rig.dialog->findChild<QPushButton*>("btnCancle")->click();
    QVERIFY(!rig.dialog->isVisible());
    QVERIFY(!rig.dialog->isUploading());
    QVERIFY(!rig.dialog->serverOpen());
    QVERIFY(!QFileInfo::exists(staged));
    QCOMPARE(tftp::TftpConfig::instance().serverDir(), QString("/previous/folder/"));
}

// What users see comes from the language packages: the enable box never shows the
// form's placeholder, and the button keeps its own text.
void TstOcrUpload::enableBoxReadsAsTranslated_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("enable");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("english") << "english/tavrin_en.qm" << "Enable" << "Cancle";
    // The characters are written as escapes, so the expected texts do not depend on the encoding
    // of this source file.
    QTest::newRow("chinese") << "chinese/tavrin_zh.qm" << QString::fromUtf8("\u542f\u7528") << QString::fromUtf8("\u53d6\u6d88");
}

void TstOcrUpload::enableBoxReadsAsTranslated()
{
    QFETCH(QString, package);
    QFETCH(QString, enable);
    QFETCH(QString, cancel);
    QTranslator language;
    QVERIFY(language.load(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/") + package));
    // Installed before the rig is built, so the dialog is created with the language already in
    // place.
    qApp->installTranslator(&language);
    Rig rig;
    rig.dialog->retranslateUi();
    // Both texts are copied while the translator is installed, because removing it sends a
    // language change that may rewrite the widgets.
    const QString enableText = rig.dialog->findChild<QCheckBox*>("check_enable")->text();
    const QString cancelText = rig.dialog->findChild<QPushButton*>("btnCancle")->text();
    rig.dialog->show();
    QCOMPARE(rig.dialog->findChild<QPushButton*>("btnCancle")->size(),
             rig.dialog->findChild<QPushButton*>("btnOcrUpgrade")->size());
    if (package.startsWith("english"))
        testsupport::saveScreen(rig.dialog.get(), "ocrupload_english");
    qApp->removeTranslator(&language);
    QCOMPARE(enableText, enable);
    QCOMPARE(cancelText, cancel);
}

QTEST_MAIN(TstOcrUpload)
#include "tst_ocrupload.moc"
