// PC image input end to end: a QR picture chosen in the TFTP dialog is prepared by
// the worker, fetched by the simulated reader over TFTP from the dialog's server,
// read, and recorded by the history panel and both image-input record writers.
#include "TftpDialogFixture.h"

#include "Screens.h"
#include "LogicProcessor/Images/InputImageFile.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include "Dornick/Dornick.h"
#include "Quernel/TftpConfig.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tftpdialogtest;

namespace {

const char* const kText = "TAVRIN-E2E-4711";

QString qrPicture(const QTemporaryDir& dir)
{
    SDcGenParam param{DCGEN_QRCODE, 4, 0, 4, -1, 2, kText};
    SCodeGenImage image{};
    if (dcGenProcess(&param, &image) != 0)
        return QString();
    QImage grey(image.data, image.width, image.height, image.width, QImage::Format_Grayscale8);
    const QString path = dir.path() + "/label qr.png";
    const bool saved = grey.copy().save(path);
    dcGenReleaseImg(&image);
    return saved ? path : QString();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstImageInputE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { servicetest::applySkin(); }
    void qrPictureIsReadAndRecorded();
};

void TstImageInputE2e::qrPictureIsReadAndRecorded()
{
    // The panel exists before the reader connects, as in the program: it hears the
    // worker's "start;" before the reader's image capture does, so the input's
    // name is pending before the reader's answer can be recorded.
    CHistoryWidget history;
    Rig rig("127.0.0.81");
    QVERIFY(rig.device && rig.camera);
    const QString tag = rig.device->getDeviceTag();
    QVERIFY(QDir().mkpath("Log"));
    QFile::remove(InputFileLog::path(tag));

    history.clearCurrentShow(tag);
    QVERIFY(!history.recordFilePath().isEmpty());
    connect(rig.device.get(), &CRvDevice::signalAlgorithmResultsReceived, &history,
            [&](AlgResultSptr result, QString) {
                if (result)
                    history.addResult(tag, tag, *result);
            }, Qt::QueuedConnection);

    QTemporaryDir dir;
    const QString chosen = qrPicture(dir);
    QVERIFY(!chosen.isEmpty());
    rig.chosen = QStringList{chosen};
    QVERIFY(rig.camera->setValueFromOtherClient("ImageSource", "Camera"));
    QVERIFY(rig.camera->setValueFromOtherClient("ImageUrl", ""));
    rig.show();
    QVERIFY(rig.serverOn());
    rig.tftpBox()->click();
    QCOMPARE(rig.value("ImageUrl"), QString("127.0.0.1:/")); // the readers' interface address
    QVERIFY(rig.device->startStream());
    rig.openButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status()->text(), QString("Input Image Complete"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(history.pendingInputName().isEmpty(), 20000);
    rig.device->stopStream();
    QVERIFY(rig.boxes.texts().isEmpty());

    // The worker wrote the raw image, and the reader fetched exactly that over TFTP.
    const QImage source(chosen);
    const QString bin = QStringLiteral("label qr_%1_%2_%3.bin")
                            .arg(source.width() * source.height())
                            .arg(source.width())
                            .arg(source.height());
    QVERIFY(QFile::exists(dir.path() + "/" + bin));
    QCOMPARE(rig.writes("ImageName"),
             QStringList{QStringLiteral("%1:%2:%3:%4").arg(bin).arg(source.width() * source.height()).arg(source.width()).arg(source.height())});
    for (const auto& line : rig.camera->writeLog())
        QVERIFY2(!QString::fromStdString(line).startsWith("tftp"), line.c_str());

    // History: a row with the text, then the read count with the chosen path, then the stars.
    auto* tree = history.findChild<QTreeWidget*>("treeWidget");
    QVERIFY(tree);
    QStringList shown;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        for (int c = 0; c < tree->columnCount(); ++c)
            shown << (*it)->text(c);
    QVERIFY2(shown.contains(kText), qPrintable(shown.join('|')));
    const QByteArray csv = readAll(history.recordFilePath());
    const int row = csv.indexOf(kText);
    QVERIFY2(row >= 0, csv.constData());
    // Each a row of the record's eight columns.
    const QByteArray tail = "Total read number:[1];   Tftp input filename:" + chosen.toUtf8() + ",,,,,,,\r\n" +
                            QByteArray(77, '*') + ",,,,,,,\r\n";
    QVERIFY2(csv.indexOf(tail) > row, csv.constData());

    // Both writers of the image-input record.
    const QByteArray record = readAll(InputFileLog::path(tag));
    QVERIFY2(record.contains(" Input : " + bin.toUtf8() + "\r\n"), record.constData());
    QVERIFY2(record.contains("InputRT : Mxcode : "), record.constData());
    QVERIFY2(record.contains(kText), record.constData());
    QVERIFY(record.indexOf(" Input : ") < record.indexOf("InputRT"));

    history.resize(900, 400);
    testsupport::saveScreen(&history, "imageinput_e2e_history");
    history.clearCurrentShow(QString());
    QFile::remove(InputFileLog::path(tag));
    tftp::TftpConfig::instance().setServerDir(QString());
}

QTEST_MAIN(TstImageInputE2e)
#include "tst_imageinput_e2e.moc"
