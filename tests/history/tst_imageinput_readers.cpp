// The PC image input with two connected simulated readers: the worker takes its
// own reader's answer, the other reader's does not end or break the file.
#include "HistoryFixture.h"
#include "SimReaders.h"

#include "LogicProcessor/Images/CaptureImage.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"
#include "LogicProcessor/Images/InputImageFile.h"
#include "UIComponent/Services/LoadImageThread.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace historytest;

// Runs one LoadImageThread for the first of two streaming readers while a timer feeds the same
// picture to both. The worker's name signal starts the feeding and is acknowledged from the test's
// slot, which lets the run go on. Timer and slots live in the test's thread, so they need its
// event loop until the worker has finished. Then the worker's two signals and the log file of each
// reader are compared.
class TestImageInputReaders : public QObject {
    Q_OBJECT

private slots:
    void twoReadersTakePart()
    {
        testsupport::SimReaders sims;
        const QString keyA = sims.addGigE("IN0001", "127.0.0.51");
        const QString keyB = sims.addGigE("IN0002", "127.0.0.52");
        QVERIFY(!keyA.isEmpty() && !keyB.isEmpty());
        CRvDevicePtr a = sims.connect(keyA);
        CRvDevicePtr b = sims.connect(keyB);
        QVERIFY(a && b);
        for (const QString& key : {keyA, keyB}) {
            QVERIFY(sims.camera(key)->setImageSize(160, 120));
            QVERIFY(sims.camera(key)->setValueFromOtherClient("ImageSource", "PCClient"));
        }
        a->captureImage().setWaitTimes(5000, 1000);
        b->captureImage().setWaitTimes(5000, 200);
        QVERIFY(a->startStream());
        QVERIFY(b->startStream());
        const QString logA = InputFileLog::path(a->getDeviceTag());
        const QString logB = InputFileLog::path(b->getDeviceTag());
        // The logs lie outside the temporary folder, so one left by an earlier run would satisfy
        // the checks at the end. A failed remove is ignored because the file may not exist.
        QFile::remove(logA);
        QFile::remove(logB);

        QTemporaryDir dir;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The unnamed painter is destroyed at the end of this statement, so painting is over
        // before the picture is saved.
        QPainter(&picture).fillRect(16, 12, 32, 24, Qt::black);
        const QString file = dir.path() + "/input 1.png";
        QVERIFY(picture.save(file));

        LoadImageThread worker;
        worker.folder = dir.path() + "/";
        worker.files = QStringList{file};
        worker.waitCount = 3;
        worker.cameraKey = keyA;
        QStringList logs;
        // The receiver feeds the chosen picture to both readers until the run ends,
        // as the camera would after "ImageName" was written.
        QTimer feeder;
        feeder.setInterval(20);
        connect(&feeder, &QTimer::timeout, this, [&] {
            for (const CRvDevicePtr& d : {a, b})
                if (auto source = d->getStreamRetrieveThread()->streamSource())
                    source->feedImageFile(file.toLocal8Bit().constData());
        });
        QString load;
        // With the test object as context, a signal emitted in the worker's thread is queued to
        // this one, so load and feeder are touched by a single thread.
        connect(&worker, &LoadImageThread::updateImageNameAndLoad, this, [&](QString s) {
            load = s;
            feeder.start();
            worker.acknowledgeImageName(true);
        });
        connect(&worker, &LoadImageThread::showLog, this, [&](QString s) { logs << s; });
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 20000);
        // A showLog call may still be queued when the thread reports finished; this delivers it
        // before logs is compared.
        QCoreApplication::processEvents();
        feeder.stop();
        a->stopStream();
        b->stopStream();

        // 3072 is 64 × 48, one byte per pixel, and the space in the file name is kept.
        QCOMPARE(load, QString("input 1_3072_64_48.bin:3072:64:48"));
        QCOMPARE(logs, QStringList{"Input Image Complete"});
        for (const QString& log : {logA, logB}) {
            const QByteArray text = readFile(log);
            QVERIFY2(!text.isEmpty(), qPrintable(log));
            QVERIFY(text.endsWith("\r\n"));
            // Equal counts mean that no line feed stands without its carriage return.
            QCOMPARE(text.count("\n"), text.count("\r\n"));
            QVERIFY(text.startsWith("                  InputRT : Barcdoe: "));
            QVERIFY(text.contains("\r\n                  InputRT : Mxcode : "));
        }
    }
};

QTEST_MAIN(TestImageInputReaders)
#include "tst_imageinput_readers.moc"
