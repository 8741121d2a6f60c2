// Pictures of several codes chosen in the TFTP dialog, prepared by its worker, fetched
// by a simulated SimReader-G3 over TFTP and read as a whole picture: the reader's
// image-input record names every code of each, twins and matrix codes included.
#include "DrawnPictures.h"
#include "HostilePictures.h"
#include "TftpDialogFixture.h"

#include "LogicProcessor/Images/InputImageFile.h"
#include "Quernel/TftpConfig.h"

#include "Screens.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tftpdialogtest;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The texts of the reader's record lines "InputRT : <set>: <ms>ms  a_b_c", in order.
QList<QStringList> recorded(const QByteArray& record, const char* set)
{
    QList<QStringList> out;
    const QByteArray label = QByteArray("InputRT : ") + set;
    for (const QByteArray& line : record.split('\n')) {
        const int at = line.indexOf(label);
        if (at < 0)
            continue;
        const int texts = line.indexOf("ms  ", at);
        QStringList codes = QString::fromUtf8(line.mid(texts + 4).trimmed()).split('_', Qt::SkipEmptyParts);
        codes.sort();
        out.append(codes);
    }
    return out;
}

} // namespace

class TstOstrakamImageInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { servicetest::applySkin(); }
    void everyCodeOfFedPictures();
    void damagedCopyAmongThemIsNamed();
    void cutReadIsSaid();
};

void TstOstrakamImageInput::everyCodeOfFedPictures()
{
    Rig rig("127.0.0.82");
    QVERIFY(rig.device && rig.camera);
    const QString tag = rig.device->getDeviceTag();
    QVERIFY(QDir().mkpath("Log"));
    QFile::remove(InputFileLog::path(tag));
    // As many codes of each kind as the pictures hold, and more.
    QVERIFY(rig.camera->setValueFromOtherClient("BarCodeDeCodeNum", "8"));
    QVERIFY(rig.camera->setValueFromOtherClient("DecodeNum", "8"));

    // Seven codes of six kinds (twins side by side, quarter-turned ones, QR and Data
    // Matrix), and a label the reader recorded in its live read.
    QTemporaryDir dir;
    const pictures::Drawing seven = pictures::drawn("seven codes");
    QCOMPARE(seven.codes.size(), 7);
    const QString drawnPath = dir.path() + "/seven codes.png";
    QVERIFY(seven.picture.save(drawnPath));
    const QString recordedPath = dir.path() + "/recorded itf.png";
    QVERIFY(QFile::copy(QStringLiteral(TAVRIN_SOURCE_DIR "/tests/ostrakam/data/recorded-itf-label.png"), recordedPath));
    rig.chosen = QStringList{drawnPath, recordedPath};

    rig.show();
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QVERIFY(rig.device->startStream());
    rig.openButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status()->text(), QString("Input Image Complete"), 60000);
    rig.device->stopStream();
    QVERIFY(rig.boxes.texts().isEmpty());
    QCOMPARE(rig.writes("ImageName").size(), 2);

    const QByteArray record = readAll(InputFileLog::path(tag));
    const QList<QStringList> bars = recorded(record, "Barcdoe: "), matrices = recorded(record, "Mxcode : ");
    QCOMPARE(bars.size(), 2);
    QCOMPARE(matrices.size(), 2);
    QStringList wantBars{"TAV-0001", "TAV-0001", "AB-12", "4006381333931", "12345678"};
    wantBars.sort();
    QStringList wantMatrices{"LOT 4711", "SN-0042"};
    wantMatrices.sort();
    QCOMPARE(bars[0], wantBars);
    QCOMPARE(matrices[0], wantMatrices);
    QCOMPARE(bars[1], QStringList{"7476620083"});
    QCOMPARE(matrices[1], QStringList());

    QFile::remove(InputFileLog::path(tag));
    tftp::TftpConfig::instance().setServerDir(QString());
}

// The same picture whole and cut short (a copy broken off in transfer): the whole one is
// read, the cut one named as not fed, on the status line at the end and in the record.
void TstOstrakamImageInput::damagedCopyAmongThemIsNamed()
{
    Rig rig("127.0.0.84");
    QVERIFY(rig.device && rig.camera);
    const QString tag = rig.device->getDeviceTag();
    QFile::remove(InputFileLog::path(tag));
    QVERIFY(rig.camera->setValueFromOtherClient("BarCodeDeCodeNum", "8"));
    QVERIFY(rig.camera->setValueFromOtherClient("DecodeNum", "8"));
    QTemporaryDir dir;
    const QString whole = dir.path() + "/seven codes.png";
    QVERIFY(pictures::drawn("seven codes").picture.save(whole));
    const QByteArray bytes = readAll(whole);
    QFile cut(dir.path() + "/seven codes cut.png");
    QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write(bytes.left(bytes.size() * 2 / 3)) > 0);
    cut.close();
    rig.chosen = QStringList{cut.fileName(), whole};

    rig.show();
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QVERIFY(rig.device->startStream());
    rig.openButton()->click();
    const QString end = "Input ended: 1 of 2 pictures fed, 1 not fed.\nseven codes cut.png: Error image file format.";
    QTRY_COMPARE_WITH_TIMEOUT(rig.status()->text(), end, 60000);
    rig.device->stopStream();
    testsupport::saveScreen(rig.dialog.get(), "ostrakam_imageinput_cut_copy");
    QVERIFY(rig.boxes.texts().isEmpty());
    QCOMPARE(rig.writes("ImageName").size(), 1);

    const QByteArray record = readAll(InputFileLog::path(tag));
    QVERIFY2(record.contains(" Not input : seven codes cut.png : Error image file format.\r\n"), record.constData());
    QCOMPARE(recorded(record, "Barcdoe: ").size(), 1);
    QCOMPARE(recorded(record, "Mxcode : ").value(0), (QStringList{"LOT 4711", "SN-0042"}));
    QFile::remove(InputFileLog::path(tag));
    tftp::TftpConfig::instance().setServerDir(QString());
}

// A picture of finder-like rings every 10 px (a calibration target): the reader leaves
// QR codes out of its crowded parts, and the dialog and the record say the read was cut
// and how much of the print it read.
void TstOstrakamImageInput::cutReadIsSaid()
{
    Rig rig("127.0.0.85");
    QVERIFY(rig.device && rig.camera);
    const QString tag = rig.device->getDeviceTag();
    QFile::remove(InputFileLog::path(tag));
    QTemporaryDir dir;
    pictures::Grey rings = pictures::ringsGrid(640, 480, 10, 7, 1, 3);
    const QImage picture(rings.px.data(), rings.width, rings.height, rings.width, QImage::Format_Grayscale8);
    const QString path = dir.path() + "/rings.png";
    QVERIFY(picture.save(path));
    rig.chosen = QStringList{path};

    rig.show();
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QVERIFY(rig.device->startStream());
    rig.openButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.status()->text().startsWith("Input Image Complete"), 120000);
    rig.device->stopStream();
    const QRegularExpression said("rings\\.png: Read cut short: (\\d+) % of the picture's print read\\.");
    const QRegularExpressionMatch shown = said.match(rig.status()->text());
    QVERIFY2(shown.hasMatch(), qPrintable(rig.status()->text() + "\n" + readAll(InputFileLog::path(tag))));
    QVERIFY(shown.captured(1).toInt() < 100);
    const QByteArray record = readAll(InputFileLog::path(tag));
    QVERIFY2(record.contains("Read cut short: " + shown.captured(1).toLatin1() + " % of the picture's print read."),
             record.constData());
    QFile::remove(InputFileLog::path(tag));
    tftp::TftpConfig::instance().setServerDir(QString());
}

QTEST_MAIN(TstOstrakamImageInput)
#include "tst_ostrakam_imageinput.moc"
