// TFTP dialog against a simulated reader: server box, image source, image URL,
// the order of refusals when files are chosen, a real input run over TFTP.
#include "TftpDialogFixture.h"

#include "Utils/DataFolders.h"

#include <QStandardPaths>
#include "UIComponent/Modal/CommonMessageBox.h"
#include "../quernel/TftpProbe.h"

#include "Screens.h"
#include "LogicProcessor/Images/InputImageFile.h"

#include "Quernel/TftpConfig.h"

#include <QImage>
#include <QSignalSpy>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUdpSocket>

#include <unistd.h>

using namespace tftpdialogtest;

// Works the TFTP dialog through its widgets against a simulated reader and compares three things:
// the values written to the reader, the message boxes and the status line. Most tests take a Rig,
// set the reader's values as another client would, and then switch on the server, the TFTP box and
// the stream, in the order in which the dialog demands them. A chosen picture passes from the
// worker, which writes a raw copy beside it, through the "ImageName" feature to the reader, which
// fetches it from the dialog's server. The simulator's TFTP port and the served folder are
// process-wide, so Rig resets the first and the tests that feed pictures clear the second.
class TstTftpDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { servicetest::applySkin(); }

    void withoutDeviceSaysNotConnected();
    void refreshWritesInterfaceUrlWhenEmpty_data();
    void refreshWritesInterfaceUrlWhenEmpty();
    void typedUrlGetsColonSlash_data();
    void typedUrlGetsColonSlash();
    void fileChoiceRefusals_data();
    void fileChoiceRefusals();
    void portTakenShowsOpenFailed();
    void refusedImageSourceUnchecks();
    void serverAnswersOnlyTheDevice();
    void inputRunOverTftp();
    void picturesNotFedAreNamed_data();
    void picturesNotFedAreNamed();
    void imageChooserOpensInTheUsersFolder();
    void refusedImageNameStopsTheRun();
    void serverOffDuringInputStopsWorkerFirst();
    void disconnectClosesDialogAndServer();
    void closingTheDialogClosesTheServer();
    void closingReturnsTheReaderToItsOwnPictures();
    void readerWithoutIpIsRefused();
    void bindsTheAddressFacingTheReader();
};

namespace {

// The suffix of the name picks the file format, and an empty result means that the picture could
// not be saved. The default 64 x 48 size makes the 3072 found in many expected names.
QString picture(const QTemporaryDir& dir, const QString& name, int w = 64, int h = 48)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The painter is a temporary that ends with this statement; the image must not be under a
    // painter any more when it is saved.
    QPainter(&img).fillRect(w / 4, h / 4, w / 2, h / 2, Qt::black);
    const QString path = dir.path() + "/" + name;
    return img.save(path) ? path : QString();
}

// A BMP whose header announces width x height and that holds no pixels.
bool announcingBmp(const QString& path, qint32 width, qint32 height)
{
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while the numbers of a BMP header are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    // 54 is the 14 bytes of the file header plus the 40 of the info header. File size and pixel
    // offset are equal because nothing follows the headers.
    out << quint32(54) << quint32(0) << quint32(54);                         // file size, reserved, pixels at
    out << quint32(40) << width << height << quint16(1) << quint16(24);      // info header
    out << quint32(0) << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// A picture the worker cannot prepare, of one kind; its file name and the reason shown.
struct SNotFed {
    // Empty when the picture could not be made, which is how the caller notices a failure.
    QString path;
    // Some reasons already hold the file name and some do not; picturesNotFedAreNamed() puts it in
    // front where it is missing.
    QString reason;
};

// The number n goes into the file name, so that one kind can appear twice in a run without the
// second file replacing the first. An unknown kind gives an empty path.
SNotFed notFedPicture(const QTemporaryDir& dir, const QString& kind, int n)
{
    const QString tag = QString::number(n);
    if (kind == "truncated png") {
        const QString whole = picture(dir, "whole" + tag + ".png", 320, 240);
        QFile f(whole);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        f.close();
        // Only the half file may stay in the folder; the whole picture would be a good one.
        QFile::remove(whole);
        const QString path = dir.path() + "/cut" + tag + ".png";
        QFile cut(path);
        if (!cut.open(QIODevice::WriteOnly) || cut.write(bytes.left(bytes.size() / 2)) != bytes.size() / 2)
            return {};
        // The data is flushed when `cut` is destroyed on return, so the file is complete before
        // the caller uses the path.
        return {path, "Error image file format."};
    }
    if (kind == "text named png") {
        const QString path = dir.path() + "/notes" + tag + ".png";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("not a picture\n") <= 0)
            return {};
        return {path, "Error image file format."};
    }
    if (kind == "too large") {
        const QString path = dir.path() + "/huge" + tag + ".bmp";
        if (!announcingBmp(path, 9000, 9000))
            return {};
        // 9000 x 9000 is 81000000 pixels, above the limit of 67108864. As the file holds no
        // pixels, the refusal has to come from the size in the header.
        return {path, "Image too large: huge" + tag + ".bmp (9000 x 9000 pixels, at most 67108864)."};
    }
    return {};
}

} // namespace

void TstTftpDialog::withoutDeviceSaysNotConnected()
{
    // Created before the dialog, so that the box raised by show() is already caught. No Rig is
    // used, as this test needs no reader at all.
    servicetest::MessageRecorder boxes;
    TFTPDialog dialog(nullptr, QHostAddress("127.0.0.1"), 0);
    dialog.show();
    QCOMPARE(boxes.texts(), QStringList{"camera is not connect!"});
    QCOMPARE(boxes.boxes.first().icon, int(tavrin::MsgWarning)); // a refusal: the warning icon
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.findChild<QCheckBox*>("check_enable")->isEnabled());
    dialog.findChild<QCheckBox*>("server_check_enable")->click();
    QVERIFY(!dialog.server().isOpen());
    QVERIFY(!dialog.findChild<QCheckBox*>("server_check_enable")->isChecked());
    // One box came from show() and the second from the click on the server box, which is refused
    // for the same lack of a device.
    QCOMPARE(boxes.texts().size(), 2);
}

void TstTftpDialog::refreshWritesInterfaceUrlWhenEmpty_data()
{
    QTest::addColumn<QString>("cameraUrl");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("written");
    // Only with both sides empty does the dialog fill in the address of the PC's interface and
    // write it to the reader.
    QTest::newRow("empty camera, empty edit") << "" << "" << "127.0.0.1:/" << QStringList{"127.0.0.1:/"};
    QTest::newRow("camera value kept") << "127.0.0.9:/" << "" << "127.0.0.9:/" << QStringList{};
    // ":/" is a value without an address: it neither replaces the typed text nor counts as empty,
    // so nothing is written.
    QTest::newRow("colon slash keeps edit") << ":/" << "10.0.0.3" << "10.0.0.3" << QStringList{};
}

void TstTftpDialog::refreshWritesInterfaceUrlWhenEmpty()
{
    QFETCH(QString, cameraUrl);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, written);
    Rig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.camera->setValueFromOtherClient("ImageUrl", cameraUrl.toStdString()));
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "Camera"));
    // Cleared after the preparation, so that the log compared below holds only what the dialog
    // writes.
    rig.camera->clearWriteLog();
    rig.show();
    // Set after show(), so that the refresh started by the click finds the text in place.
    // setText() does not emit editingFinished, so the text is not written to the reader by this
    // line.
    rig.urlEdit()->setText(typed);
    rig.tftpBox()->click(); // writes "PCClient" and refreshes
    QCOMPARE(rig.writes("ImageSource"), QStringList{"PCClient"});
    QVERIFY(rig.tftpBox()->isChecked());
    QCOMPARE(rig.urlEdit()->text(), shown);
    QCOMPARE(rig.writes("ImageUrl"), written);
    QVERIFY(rig.urlEdit()->isEnabled());
    QVERIFY(!rig.nameEdit()->isEnabled());
    QVERIFY(rig.boxes.texts().isEmpty());
}

void TstTftpDialog::typedUrlGetsColonSlash_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("written");
    // The ending is added on the way to the reader, and the next row shows that it is not doubled
    // when already typed.
    QTest::newRow("address") << "192.168.1.5" << QStringList{"192.168.1.5:/"};
    QTest::newRow("address with colon slash") << "192.168.1.5:/" << QStringList{"192.168.1.5:/"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TstTftpDialog::typedUrlGetsColonSlash()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, written);
    Rig rig;
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "PCClient"));
    rig.show();
    rig.camera->clearWriteLog();
    rig.urlEdit()->setText(typed);
    // setText() alone does not end an edit, so the slot is called by name. In the same thread the
    // call is direct, and the write has been made when it returns.
    QMetaObject::invokeMethod(rig.dialog.get(), "onImageURLEditFinished");
    QCOMPARE(rig.writes("ImageUrl"), written);
    // The edit keeps the text as typed; the added ":/" goes to the reader alone.
    QCOMPARE(rig.urlEdit()->text(), typed);
    QVERIFY(rig.boxes.texts().isEmpty());
}

void TstTftpDialog::fileChoiceRefusals_data()
{
    QTest::addColumn<bool>("device");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("tftp");
    QTest::addColumn<bool>("stream");
    QTest::addColumn<QString>("message");
    // Each check is made before the next one: every row fails exactly one.
    QTest::newRow("no device") << false << true << true << true << "camera is not connect!";
    // The TFTP box and the stream are off in this row too, so the message also shows that the
    // server is checked before them.
    QTest::newRow("server off") << true << false << false << false << "TFTP Server is not enable!";
    QTest::newRow("tftp box off") << true << true << false << false << "TFTP property is not enable!";
    QTest::newRow("stream stopped") << true << true << true << false << "Camera Stream is not play!";
}

void TstTftpDialog::fileChoiceRefusals()
{
    QFETCH(bool, device);
    QFETCH(bool, server);
    QFETCH(bool, tftp);
    QFETCH(bool, stream);
    QFETCH(QString, message);
    Rig rig;
    QTemporaryDir dir;
    rig.chosen = QStringList{picture(dir, "a.png")};
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "Camera"));
    // Rig::show() is what hands the reader to the dialog. Without it the dialog has no device,
    // although the reader itself is connected.
    if (device)
        rig.show();
    // Without a device the server cannot be opened, so the server and TFTP flags of the "no
    // device" row have no effect.
    if (server && device)
        QVERIFY(rig.serverOn());
    if (tftp && device)
        rig.tftpBox()->click();
    if (stream)
        QVERIFY(rig.device->startStream());
    rig.boxes.clear();
    rig.camera->clearWriteLog();
    // The slot is called directly, because a click on a disabled button does nothing and the check
    // behind it would go untested.
    QMetaObject::invokeMethod(rig.dialog.get(), "onClickSelectImage", Q_ARG(bool, false));
    QCOMPARE(rig.boxes.texts(), QStringList{message});
    // The refusal comes before the file dialog, so the user never picks files for a run that
    // cannot start.
    QCOMPARE(rig.fileDialogs, 0);
    QVERIFY(!rig.dialog->worker().isRunning());
    QVERIFY(rig.writes("ImageName").isEmpty());
    rig.device->stopStream();
}

void TstTftpDialog::portTakenShowsOpenFailed()
{
    // Port 0 lets the system pick a free port. The dialog is then given that same port, so its own
    // bind has to fail.
    tftp::Server holder(QHostAddress("127.0.0.1"), 0);
    QVERIFY(holder.open());
    Rig rig("127.0.0.72", holder.boundPort());
    rig.show();
    rig.boxes.screenNext = "tftpdialog_port_in_use";
    rig.serverBox()->click();
    QCOMPARE(rig.boxes.headlines(), QStringList{"Open TFTP Server failed!"});
    QCOMPARE(rig.boxes.boxes.first().reason(), QString("The TFTP port is already in use by another program. Close that "
                                                       "program (another TFTP server, for one), then try again."));
    QCOMPARE(rig.boxes.boxes.first().icon, int(tavrin::MsgCritical)); // a failure: the error icon
    QVERIFY(!rig.serverBox()->isChecked());
    QVERIFY(!rig.dialog->server().isOpen());
    QVERIFY(!rig.dialog->server().errorString().isEmpty());
}

void TstTftpDialog::refusedImageSourceUnchecks()
{
    Rig rig;
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "Camera"));
    rig.show();
    // Refused only after the dialog is shown, so that the write made by the click is the one that
    // fails.
    rig.camera->setFeatureWriteRefused("ImageSource", true);
    rig.tftpBox()->click();
    QCOMPARE(rig.boxes.texts(), QStringList{"set TFTP ImageSource param failed!"});
    QVERIFY(!rig.tftpBox()->isChecked());
    QVERIFY(!rig.urlEdit()->isEnabled());
    QVERIFY(!rig.openButton()->isEnabled());
    QCOMPARE(rig.value("ImageSource"), QString("Camera"));
}

void TstTftpDialog::serverAnswersOnlyTheDevice()
{
    Rig rig("127.0.0.73");
    rig.show();
    QVERIFY(rig.serverOn());
    QCOMPARE(rig.dialog->server().allowedClients(), QList<QHostAddress>{QHostAddress("127.0.0.73")});
}

// A program folder that is not the user's to write (a root install): the image chooser
// opens in the user's home, not in the program folder.
void TstTftpDialog::imageChooserOpensInTheUsersFolder()
{
    Rig rig("127.0.0.75");
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "Camera"));
    rig.show();
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QVERIFY(rig.device->startStream());
    QTemporaryDir data;
    // A data folder apart from the program folder is the state of a root install. It is set just
    // around the click and cleared right after, because it applies to the whole process.
    tavrin::setDataFolders(QDir::currentPath(), data.path());
    // No file has been chosen in the Rig, so the file dialog is counted, its folder noted and then
    // cancelled; no run starts.
    rig.openButton()->click();
    tavrin::setDataFolders(QString(), QString());
    rig.device->stopStream();
    QCOMPARE(rig.fileDialogs, 1);
    QCOMPARE(rig.openedIn, QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)).absolutePath());
}

void TstTftpDialog::inputRunOverTftp()
{
    Rig rig("127.0.0.74");
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "Camera"));
    QVERIFY(rig.camera->setValueFromOtherClient("ImageUrl", ""));
    rig.show();
    testsupport::saveScreen(rig.dialog.get(), "tftpdialog_off");
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QVERIFY(rig.device->startStream());
    testsupport::saveScreen(rig.dialog.get(), "tftpdialog_on");
    QTemporaryDir dir;
    // The sizes return in the names of the raw copies: 64 x 48 gives first_3072_64_48.bin, and 32
    // x 16 gives second_512_32_16.bin.
    rig.chosen = QStringList{picture(dir, "first.png"), picture(dir, "second.png", 32, 16)};
    QFile::remove(InputFileLog::path(rig.device->getDeviceTag()));
    rig.boxes.clear();
    // The screen during the run: taken right after the dialog has named the first file.
    QStringList statusDuringRun;
    // With the dialog as context object, the function runs in the dialog's thread, where its
    // widgets may be read and drawn. Without it, that work would be done in the thread that emits
    // the signal.
    connect(&rig.dialog->worker(), &LoadImageThread::updateImageNameAndLoad, rig.dialog.get(), [&](QString) {
        if (statusDuringRun.isEmpty())
            testsupport::saveScreen(rig.dialog.get(), "tftpdialog_input");
        statusDuringRun << rig.status()->text();
    }, Qt::QueuedConnection);
    rig.openButton()->click();
    QCOMPARE(rig.fileDialogs, 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.status()->text(), QString("Input Image Complete"), 20000);
    rig.device->stopStream();
    QVERIFY(rig.boxes.texts().isEmpty());
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(statusDuringRun, (QStringList{"Inputing first_3072_64_48.bin", "Inputing second_512_32_16.bin"}));
    QCOMPARE(tftp::TftpConfig::instance().serverDir(), dir.path() + "/");
    // Each write has the form name:bytes:width:height, since the raw copy holds no header that
    // would tell the reader its size.
    QCOMPARE(rig.writes("ImageName"),
             (QStringList{"first_3072_64_48.bin:3072:64:48", "second_512_32_16.bin:512:32:16"}));
    // The camera's update of "ImageName" is shown as the camera has it.
    QTRY_COMPARE(rig.nameEdit()->text(), QString("second_512_32_16.bin:512:32:16"));
    for (const auto& line : rig.camera->writeLog())
        QVERIFY2(!QString::fromStdString(line).startsWith("tftp"), line.c_str()); // both fetched
    // Only the files fed to the reader are served, not the rest of their folder.
    QCOMPARE(rig.dialog->server().allowedFiles(), (QStringList{"first_3072_64_48.bin", "second_512_32_16.bin"}));
    // The probe sends from the reader's own address, the only one the server answers. The refusal
    // of first.png is therefore about the file, not about the client.
    tftptest::Probe reader(QHostAddress("127.0.0.74"));
    QByteArray got;
    tftptest::Packet refused;
    QVERIFY(!reader.fetch("first.png", rig.dialog->server().boundPort(), got, &refused));
    // Operation code 5 is TFTP's error packet: the server answers with a refusal instead of
    // staying silent.
    QCOMPARE(int(refused.op), 5);
    QVERIFY(reader.fetch("second_512_32_16.bin", rig.dialog->server().boundPort(), got));
    // 32 x 16 pixels of one byte each make 512 bytes, exactly one full TFTP block. Such a transfer
    // ends with an extra empty block, which must not change the size.
    QCOMPARE(got.size(), 512);
    QFile log(InputFileLog::path(rig.device->getDeviceTag()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains(" Input : first_3072_64_48.bin\r\n"));
    QVERIFY(text.contains(" Input : second_512_32_16.bin\r\n"));
    log.close();
    QFile::remove(log.fileName());
    tftp::TftpConfig::instance().setServerDir(QString());
}

// Each picture not fed is named with its reason on the status line, which keeps it once the
// run has ended, and in the image-input record; the end says how many were fed and not.
void TstTftpDialog::picturesNotFedAreNamed_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("withGood");
    // No good picture here: its raw copy would have to go into the same folder and would fail as
    // well.
    QTest::newRow("folder not writable") << QStringList{"not writable"} << false;
    QTest::newRow("truncated png") << QStringList{"truncated png"} << true;
    QTest::newRow("text named png") << QStringList{"text named png"} << true;
    QTest::newRow("too large") << QStringList{"too large"} << true;
    // With the good picture, seven are chosen: one is fed and six are not. This row has the most
    // reasons, so it is the one that can exceed LoadImageThread::maxReasonLines.
    QTest::newRow("every kind, twice")
        << QStringList{"truncated png", "text named png", "too large", "truncated png", "text named png", "too large"}
        << true;
}

void TstTftpDialog::picturesNotFedAreNamed()
{
    QFETCH(QStringList, kinds);
    QFETCH(bool, withGood);
    Rig rig("127.0.0.83");
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "Camera"));
    rig.show();
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QVERIFY(rig.device->startStream());
    QTemporaryDir dir;
    QStringList chosen;
    QStringList lines; // the status line's reasons, in order
    QList<SNotFed> notFed;
    // The good picture comes first, so the end text has to count it although failures follow.
    if (withGood)
        chosen << picture(dir, "good.png");
    for (int i = 0; i < kinds.size(); ++i) {
        SNotFed bad;
        if (kinds[i] == "not writable") {
            // The picture itself is sound, only its raw copy cannot be written: 64 x 48 pixels
            // make 3072 bytes, hence the name a_3072_64_48.bin taken below.
            bad = {picture(dir, "a.png"), "a.png: Failed to write image file."};
            if (::geteuid() == 0) {
                // Root writes in any folder: the grey copy's name is taken by a folder.
                QVERIFY(QDir().mkpath(dir.path() + "/a_3072_64_48.bin"));
            } else {
                // The folder can still be entered and the picture read, but no new file can be
                // created in it.
                QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
            }
        } else {
            bad = notFedPicture(dir, kinds[i], i);
            QVERIFY2(!bad.path.isEmpty(), qPrintable(kinds[i]));
            // The status line names the file in each reason. "Image too large" already does; the
            // others become, for example, "cut0.png: Error image file format."
            if (!bad.reason.contains(QFileInfo(bad.path).fileName()))
                bad.reason = QFileInfo(bad.path).fileName() + ": " + bad.reason;
        }
        chosen << bad.path;
        notFed << bad;
        lines << bad.reason;
    }
    // Gives the write permission back on every way out, including a failed check that returns
    // early. It is declared after `dir` and so runs before the folder's destructor, which could
    // not delete the files in a read-only folder.
    const auto writable = qScopeGuard([&dir] {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    rig.chosen = chosen;
    const QString record = InputFileLog::path(rig.device->getDeviceTag());
    QFile::remove(record);
    rig.boxes.clear();
    rig.openButton()->click();
    QCOMPARE(rig.fileDialogs, 1);
    // Waits for the thread and not for a status text, since these runs do not end with "Input
    // Image Complete".
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog->worker().isFinished(), 20000);
    // Signals the worker sent to the dialog shortly before its end may still be queued; they have
    // to be delivered before the status line is compared.
    QCoreApplication::processEvents();
    // For the row with every kind twice this gives "Input ended: 1 of 7 pictures fed, 6 not fed."
    QString expected = QStringLiteral("Input ended: %1 of %2 pictures fed, %3 not fed.")
                           .arg(chosen.size() - notFed.size())
                           .arg(chosen.size())
                           .arg(notFed.size());
    // The reasons follow in the order of the chosen files, up to the limit; the line after the
    // loop only counts those beyond it.
    for (int i = 0; i < lines.size() && i < LoadImageThread::maxReasonLines; ++i)
        expected += "\n" + lines[i];
    if (lines.size() > LoadImageThread::maxReasonLines)
        expected += QStringLiteral("\n%1 more in the image-input record.").arg(lines.size() - LoadImageThread::maxReasonLines);
    QCOMPARE(rig.status()->text(), expected);
    // Still there once the run is over: nothing comes after the end.
    QTest::qWait(200);
    QCOMPARE(rig.status()->text(), expected);
    // Each run of characters other than lower-case letters becomes one underscore, so "every kind,
    // twice" ends as every_kind_twice in the name of the screen picture.
    testsupport::saveScreen(rig.dialog.get(), QStringLiteral("tftpdialog_not_fed_%1")
                                                   .arg(QString(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "_")));
    rig.device->stopStream();
    QVERIFY(rig.boxes.texts().isEmpty());
    // A picture that was not prepared must not be announced to the reader, so at most the good one
    // is written.
    QCOMPARE(rig.writes("ImageName").size(), withGood ? 1 : 0);

    QFile log(record);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    for (const SNotFed& bad : notFed) {
        const QString name = QFileInfo(bad.path).fileName();
        // The record keeps name and reason in separate fields, so a name put in front above is cut
        // off again. The "Image too large" reason does not begin with the name and stays whole.
        const QString reason = bad.reason.startsWith(name + ": ") ? bad.reason.mid(name.size() + 2) : bad.reason;
        QVERIFY2(text.contains(" Not input : " + name.toLocal8Bit() + " : " + reason.toLocal8Bit() + "\r\n"),
                 text.constData());
    }
    // Together with the loop above, this rules out a picture recorded twice and a line for the
    // good one.
    QCOMPARE(text.count(" Not input : "), notFed.size());
    QCOMPARE(text.count(" Input : good_3072_64_48.bin\r\n"), withGood ? 1 : 0);
    log.close();
    QFile::remove(record);
    tftp::TftpConfig::instance().setServerDir(QString());
}

void TstTftpDialog::refusedImageNameStopsTheRun()
{
    Rig rig("127.0.0.75");
    rig.show();
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QVERIFY(rig.device->startStream());
    QTemporaryDir dir;
    rig.chosen = QStringList{picture(dir, "a.png"), picture(dir, "b.png")};
    // Refused only after the setup, so the run starts normally and fails at its first announcement
    // to the reader.
    rig.camera->setFeatureWriteRefused("ImageName", true);
    rig.boxes.clear();
    rig.openButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.boxes.texts(), QStringList{"set TFTP ImageName param failed!"}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog->worker().isFinished(), 5000);
    // Delivers whatever the worker queued before it ended, so that a wrong "complete" text would
    // show up in the next check.
    QCoreApplication::processEvents();
    QVERIFY(rig.status()->text() != "Input Image Complete");
    QCOMPARE(rig.boxes.texts().size(), 1); // the second file was not tried
    rig.device->stopStream();
    tftp::TftpConfig::instance().setServerDir(QString());
}

void TstTftpDialog::serverOffDuringInputStopsWorkerFirst()
{
    Rig rig("127.0.0.76");
    rig.show();
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QVERIFY(rig.device->startStream());
    // No frame comes back: the reader fetches from a port where nobody answers.
    QUdpSocket silent;
    // The socket is bound but never read. The reader's requests arrive without an answer or an
    // error, as if the server had gone silent.
    QVERIFY(silent.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // Must follow serverOn(), which points the reader's client at the dialog's server.
    Sim::CSimulator::instance().setTftpPort(silent.localPort());
    QTemporaryDir dir;
    rig.chosen = QStringList{picture(dir, "a.png"), picture(dir, "b.png")};
    // A long decode time keeps the worker waiting for the first frame, so that it is still busy
    // when the server is switched off.
    rig.dialog->findChild<QDoubleSpinBox*>("spin_decodeTime")->setValue(30);
    rig.openButton()->click();
    // Once the name is written, the worker is in the middle of the first picture, which is the
    // moment the test needs.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.writes("ImageName").isEmpty(), 5000);
    QVERIFY(rig.dialog->worker().isRunning());
    rig.serverBox()->click();
    // There is no polling here: the click itself has to end the worker before it returns.
    // Otherwise the worker could go on with a server that is already closed.
    QVERIFY(rig.dialog->worker().isFinished());
    QVERIFY(!rig.dialog->server().isOpen());
    QCoreApplication::processEvents();
    QVERIFY(rig.status()->text() != "Input Image Complete");
    rig.device->stopStream();
    tftp::TftpConfig::instance().setServerDir(QString());
}

void TstTftpDialog::disconnectClosesDialogAndServer()
{
    Rig rig("127.0.0.77");
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "PCClient"));
    rig.show();
    QVERIFY(rig.serverOn());
    QVERIFY(rig.dialog->isVisible());
    QVERIFY(rig.urlEdit()->isEnabled());
    rig.device->closeDevice(true);
    // Polled, because the news of the disconnection may reach the dialog only through the event
    // loop.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.dialog->isVisible(), 5000);
    QVERIFY(!rig.tftpBox()->isEnabled());
    QVERIFY(!rig.urlEdit()->isEnabled());
    QVERIFY(rig.urlEdit()->text().isEmpty());
    QVERIFY(!rig.dialog->server().isOpen());
}

void TstTftpDialog::closingTheDialogClosesTheServer()
{
    Rig rig("127.0.0.78");
    rig.show();
    QVERIFY(rig.serverOn());
    // Noted while the server is open, as the probe needs the port after the server has closed.
    const quint16 port = rig.dialog->server().boundPort();
    rig.child<QToolButton>("btn_Close")->click();
    QVERIFY(!rig.dialog->isVisible());
    QVERIFY(!rig.dialog->server().isOpen());
    tftptest::Probe reader(QHostAddress("127.0.0.78"));
    // Operation code 1 is TFTP's read request. It comes from the reader's address, which an open
    // server would answer, so silence means that the server is gone.
    reader.send(tftptest::Probe::request(1, "x.bin"), port);
    QVERIFY(!reader.receive(200).valid);
    rig.show();
    // Showing the dialog again does not bring the server back; the user has to switch it on anew.
    QVERIFY(!rig.serverBox()->isChecked());
}

// Closed with "TFTP Enabled" ticked after a picture was fed: the server goes with the
// dialog, so the reader goes back to its own pictures rather than wait in the dark for
// PC images, and the dialog opened again shows it so.
void TstTftpDialog::closingReturnsTheReaderToItsOwnPictures()
{
    Rig rig("127.0.0.80");
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "Camera"));
    rig.show();
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QCOMPARE(rig.value("ImageSource"), QString("PCClient"));
    QVERIFY(rig.device->startStream());
    QTemporaryDir dir;
    rig.chosen = QStringList{picture(dir, "a.png")};
    rig.openButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status()->text(), QString("Input Image Complete"), 20000);
    // Created after the run, so that it counts only frames that arrive from here on and not the
    // one made from the fed picture.
    QSignalSpy frames(rig.device.get(), &CRvDevice::newFrame);
    rig.camera->clearWriteLog();
    rig.boxes.clear();
    rig.child<QToolButton>("btn_Close")->click();
    QVERIFY(!rig.dialog->server().isOpen());
    // Exactly one write: closing sets the source back once and sends the reader nothing else for
    // this feature.
    QCOMPARE(rig.writes("ImageSource"), QStringList{"Camera"});
    QCOMPARE(rig.value("ImageSource"), QString("Camera"));
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 5000); // live pictures again
    QVERIFY(rig.boxes.texts().isEmpty());
    rig.show();
    QVERIFY(!rig.tftpBox()->isChecked());
    QVERIFY(!rig.serverBox()->isChecked());
    rig.device->stopStream();
    tftp::TftpConfig::instance().setServerDir(QString());
}

void TstTftpDialog::readerWithoutIpIsRefused()
{
    // A reader whose address is unknown (USB): the server would answer anyone.
    testsupport::SimReaders sims;
    // Rig always adds a GigE reader with an address, so this test builds its own parts around a
    // USB one.
    servicetest::MessageRecorder boxes;
    const QString key = sims.addUsb("TDU0001");
    CRvDevicePtr device = sims.connect(key);
    QVERIFY(device);
    TFTPDialog dialog(nullptr, QHostAddress::Any, 0);
    dialog.setDevice(device);
    dialog.show();
    boxes.screenNext = "tftpdialog_reader_ip_unknown";
    dialog.findChild<QCheckBox*>("server_check_enable")->click();
    // The headline is the same as for a port in use; only the reason tells the two failures apart.
    QCOMPARE(boxes.headlines(), QStringList{"Open TFTP Server failed!"});
    QCOMPARE(boxes.boxes.first().reason(), QString("The reader's IP address is unknown, so the server cannot be limited to it."));
    QVERIFY(!dialog.server().isOpen());
    QVERIFY(!dialog.findChild<QCheckBox*>("server_check_enable")->isChecked());
}

void TstTftpDialog::bindsTheAddressFacingTheReader()
{
    Rig rig("127.0.0.79");
    // As the program makes it: no address of its own.
    rig.dialog = std::make_unique<TFTPDialog>(nullptr, QHostAddress::Any, 0);
    rig.show();
    QVERIFY(rig.serverOn());
    QCOMPARE(rig.dialog->server().address(), QHostAddress("127.0.0.1")); // the reader's interface
    // The server listens on the PC's side of the connection and answers the reader's side, two
    // different addresses.
    QCOMPARE(rig.dialog->server().allowedClients(), QList<QHostAddress>{QHostAddress("127.0.0.79")});
    // Not bound to every address: another loopback address of the PC gets no answer.
    tftptest::Probe reader(QHostAddress("127.0.0.79"));
    // The last argument is the address the request is sent to. The sender is the allowed reader,
    // so the client filter cannot explain the silence; a server bound to every address would have
    // answered.
    reader.send(tftptest::Probe::request(1, "x.bin"), rig.dialog->server().boundPort(), QHostAddress("127.0.0.2"));
    QVERIFY(!reader.receive(300).valid);
}

QTEST_MAIN(TstTftpDialog)
#include "tst_tftpdialog.moc"
