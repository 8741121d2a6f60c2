// Image input, phase-mode saving and recording against a device object bound to
// a simulated reader: frames come through the device's stream threads.
#include "../devicemgmt/DeviceFixture.h"
#include "ImageSaveFixture.h"

#include "LogicProcessor/Images/CaptureImage.h"
#include "LogicProcessor/Core/EventCenter.h"
#include "LogicProcessor/Images/ImageFileWriter.h"
#include "LogicProcessor/Images/ImageSave.h"
#include "LogicProcessor/Images/PhaseImageSave.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"

#include "Ostrakam/Stream.h"
#include "UnitClientSetting/SettingDlg.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <zint.h>

#include <atomic>
#include <thread>

using namespace devtest;

namespace {

// Writes a QR code of `text` as a PNG file.
bool writeQrPng(const QString& path, const std::string& text, int scale)
{
    // The symbol has to be deleted on each way out, so both the failure branch and the normal path
    // end with ZBarcode_Delete.
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_QRCODE;
    // Half scale makes the raster one pixel per QR module, so the loops below can treat each
    // bitmap pixel as one module and enlarge it by the integer scale.
    symbol->scale = 0.5f;
    symbol->show_hrt = 0;
    // The length is passed explicitly. Return codes below ZINT_ERROR are only warnings and still
    // leave a usable bitmap.
    if (ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), 0) >=
        ZINT_ERROR) {
        ZBarcode_Delete(symbol);
        return false;
    }
    // Four modules of white go on each side as the quiet zone a QR reader needs. A 21-module
    // symbol at scale 4 gives a side of (21 + 2 * 4) * 4 = 116 pixels.
    const int q = 4, w = symbol->bitmap_width, h = symbol->bitmap_height;
    QImage image((w + 2 * q) * scale, (h + 2 * q) * scale, QImage::Format_RGB888);
    image.fill(Qt::white);
    // The bitmap holds three bytes per pixel, and as it is black on white the first byte is enough
    // to tell them apart. At scale 4, module (0, 0) covers pixels 16 to 19 in both directions,
    // just inside the quiet zone.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (symbol->bitmap[3 * (y * w + x)] < 128)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixelColor((x + q) * scale + dx, (y + q) * scale + dy, Qt::black);
    ZBarcode_Delete(symbol);
    return image.save(path, "PNG");
}

std::shared_ptr<QImageParam> request(const QString& text)
{
    // The request goes out as the first payload entry and a handler answers by appending to the
    // same payload. A payload still shorter than two entries means nobody answered and gives null,
    // as does a last entry of another type, so callers check the pointer first.
    EventPayload payload;
    payload.push_back(makeStringParam(text));
    CEventCenter::instance()->notifyEvent(CCaptureImage::eventName(), payload);
    if (payload.size() < 2)
        return nullptr;
    return std::dynamic_pointer_cast<QImageParam>(payload.back());
}

QStringList crlfLines(const QString& path)
{
    // A file ending in CRLF splits into one extra empty part, which is dropped: "a\r\nb\r\n" gives
    // two lines. Empty content gives an empty list. Blank lines in the middle stay and count as
    // rows.
    QStringList out = QString::fromUtf8(fixture::readFile(path)).split("\r\n");
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// The frames the device hands out (records stay with the frames).
struct Frames {
    // Guards the list, which is appended to on the thread that emits newFrame while the test
    // thread polls the counts.
    QMutex lock;
    QList<CQtHybridFramePtr> list;
    // Context of the connection. As the last member it is destroyed first, so the connection is
    // cut before the list and the lock go away.
    QObject ctx;
    void attach(CRvDevice* device)
    {
        // The direct connection runs the lambda on the emitting thread, so frames are listed in
        // the order they are emitted and without the test's event loop.
        QObject::connect(device, &CRvDevice::newFrame, &ctx,
                         [this](CQtHybridFramePtr frame, bool) {
                             QMutexLocker l(&lock);
                             list.append(frame);
                         },
                         Qt::DirectConnection);
    }
    int tails()
    {
        QMutexLocker l(&lock);
        int n = 0;
        // A converted size of 2 x 2 is what marks a tail frame here; the phase test uses 64 x 48
        // images, so the two cannot be confused.
        for (const CQtHybridFramePtr& f : list)
            n += f->getConvertedWidth() == 2 && f->getConvertedHeight() == 2 ? 1 : 0;
        return n;
    }
    int count()
    {
        QMutexLocker l(&lock);
        return list.size();
    }
};

} // namespace

// Qt Test calls init() before and cleanup() after each test slot, and once per row for the slot
// that has a _data partner.
class TestImageSaveE2E : public QObject {
    Q_OBJECT

    QString recordPath(CRvDevice& device) const
    {
        // Relative to the working directory, and built from the device tag in its file-name form.
        // The tests remove this file before they stream, so what they read back is their own.
        return "Log/InputFileLog_" + CCameraDevice::toFileNameComponent(device.getDeviceTag()) + ".txt";
    }

private slots:
    void init()
    {
        simtest::initSimulator();
        QDir().mkpath("Log");
        // The query is set through a static call and would carry over from one test to the next,
        // so a default one is put in each time.
        CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery());
    }
    // Also runs when a QVERIFY has left the test early. The test's local rig is destroyed by then,
    // so the simulator is cleared last.
    void cleanup() { Sim::CSimulator::instance().clear(); }

    // The image-input exchange for one file: the PC feeds the image to the
    // reader, "start;" + name answers with the frame the reader sent back.
    void imageInputWithFedImage()
    {
        const QString png = QDir::current().absoluteFilePath("input-qr.png");
        const std::string text = "LOT-4711/A";
        QVERIFY(writeQrPng(png, text, 4));
        const QImage fed(png);

        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.sim->setImageSize(320, 240));
        QVERIFY(rig.device->openDevice(true));
        QVERIFY(rig.sim->setValueFromOtherClient("ImageSource", "PCClient"));
        const QString record = recordPath(*rig.device);
        QFile::remove(record);
        rig.device->captureImage().setWaitTimes(5000, 5000);

        // Not streaming: refused at once.
        auto refused = request("start;" + png);
        QVERIFY(refused);
        // Status 1 is the refusal; a served request answers 0, as the checks further down show.
        QCOMPARE(refused->status, 1);

        QVERIFY(rig.device->startStream());
        auto source = rig.device->getStreamRetrieveThread()->streamSource();
        QVERIFY(source);

        // Feed until the armed request is served.
        std::atomic<bool> done{false};
        // Not atomic itself: the requester writes it before setting the flag, and this thread
        // reads it only after join().
        std::shared_ptr<QImageParam> start;
        // The request blocks until a frame serves it, so it runs on its own thread while this one
        // keeps feeding images.
        std::thread requester([&] {
            start = request("start;" + png);
            done.store(true);
        });
        // Only successful feeds count towards the limit. With 20 ms of sleep per pass, 200 feeds
        // give the request at least four seconds to be served.
        int fedCount = 0;
        while (!done.load() && fedCount < 200) {
            if (source->feedImageFile(png.toLocal8Bit().constData()))
                ++fedCount;
            QThread::msleep(20);
        }
        // Must come before the next QVERIFY: a failing check returns from the test, and destroying
        // a thread that is still joinable terminates the program.
        requester.join();
        QVERIFY(start);
        QCOMPARE(start->status, 0);
        QCOMPARE(start->name, rig.device->getCameraKey());
        QCOMPARE(start->image.size(), fed.size());
        // The corner lies in the 16-pixel white margin, so this checks pixel content as well as
        // size.
        QCOMPARE(qGray(start->image.pixel(0, 0)), 255);

        // Nothing new is fed between the start answer and this request, so it has to be served
        // from images fed earlier.
        auto wait = request("wait");
        QVERIFY(wait);
        QCOMPARE(wait->status, 0);
        QCOMPARE(wait->image.size(), fed.size());

        auto stop = request("stop");
        QVERIFY(stop);
        QCOMPARE(stop->status, 0);
        QVERIFY(stop->image.isNull());

        // Disarmed: a further fed image leaves the record alone.
        QTRY_VERIFY(!fixture::readFile(record).isEmpty());
        // Gives record lines still being written time to land before the snapshot is taken.
        QThread::msleep(100);
        const QByteArray before = fixture::readFile(record);
        // The counter is read before the feed, and the wait for it to rise proves that the extra
        // image arrived. Without that, an unchanged record could just mean that no frame had come.
        const uint64_t received = rig.device->getStreamRetrieveThread()->framesReceived();
        QVERIFY(source->feedImageFile(png.toLocal8Bit().constData()));
        QTRY_VERIFY(rig.device->getStreamRetrieveThread()->framesReceived() > received);
        QThread::msleep(100);
        QCOMPARE(fixture::readFile(record), before);
        rig.device->stopStream();

        const QStringList lines = QString::fromLocal8Bit(before).split("\r\n", Qt::SkipEmptyParts);
        // Each recorded frame adds a pair of lines, bar code first and matrix code second, so the
        // count is even.
        QVERIFY(lines.size() >= 2 && lines.size() % 2 == 0);
        // The image holds no bar code, so this line ends right after the time and its two spaces.
        // The matrix line has the same layout followed by the decoded text.
        QVERIFY2(lines[0].startsWith("                  InputRT : Barcdoe: ") && lines[0].endsWith("ms  "),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith("                  InputRT : Mxcode : ") &&
                     lines[1].endsWith("ms  " + QString::fromStdString(text)),
                 qPrintable(lines[1]));
    }

    // With the camera's own image source the request is served by a scene frame.
    void imageInputWithSceneStream()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.sim->setImageSize(160, 120));
        QVERIFY(rig.device->openDevice(true));
        const QString record = recordPath(*rig.device);
        QFile::remove(record);
        rig.device->captureImage().setWaitTimes(5000, 5000);
        QVERIFY(rig.device->startStream());
        // Nothing has to be fed here, so the request can block the test thread. The test writes no
        // scene.bmp; the 160 x 120 answer matches the size set on the simulator.
        auto start = request("start;scene.bmp");
        QVERIFY(start);
        QCOMPARE(start->status, 0);
        QCOMPARE(start->image.size(), QSize(160, 120));
        QCOMPARE(request("stop")->status, 0);
        rig.device->stopStream();
        const QStringList lines = QString::fromLocal8Bit(fixture::readFile(record)).split("\r\n", Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2 && lines.size() % 2 == 0);

        // Stopped stream: refused without waiting.
        QCOMPARE(request("wait")->status, 1);
    }

    // Phase groups from the reader through the device's frame path into the
    // savers: one statistics row per group with a tail, the total rows from
    // the tail's result, and an exception line for the group whose tail is missing.
    void phaseModeRowsAndMissingTail_data()
    {
        QTest::addColumn<QString>("resultMode");
        QTest::addColumn<bool>("ordered");
        // The flag selects the expected row layout: false for one total row per group, true for
        // one row per code.
        QTest::newRow("combined") << "CombinImgDirectRstQuick" << false;
        QTest::newRow("combined, ordered") << "CombinImgDirectRstOrderQuick" << true;
    }
    void phaseModeRowsAndMissingTail()
    {
        QFETCH(QString, resultMode);
        QFETCH(bool, ordered);
        // Declared before the rig and the saver so that it outlives them; the saver is given a
        // plain pointer to the config.
        fixture::ScratchConfig cfg;
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.sim->setImageSize(64, 48));
        // Three phase frames and a tail make four frames per whole group, which the frame counts
        // below rely on.
        rig.sim->setPhaseFrameCount(3);
        QVERIFY(rig.sim->setValueFromOtherClient("TriggerType", "PhaseMode"));
        QVERIFY(rig.sim->setValueFromOtherClient("TriggerSource", "Software"));
        QVERIFY(rig.sim->setValueFromOtherClient("MultiFrameGroup", resultMode.toStdString()));
        QVERIFY(rig.device->openDevice(true));
        QCOMPARE(rig.device->isCombineImageResult(), !ordered);
        QCOMPARE(rig.device->isCombineImageOrderedResult(), ordered);

        CImageSave saver(cfg.config.get());
        saver.setDevice(rig.device);
        Frames frames;
        frames.attach(rig.device.get());
        // Declared after the saver and so destroyed before it, which cuts the connection first
        // even when a check returns early.
        QObject ctx;
        connect(rig.device.get(), &CRvDevice::newFrame, &ctx,
                [&saver](CQtHybridFramePtr frame, bool) { saver.addFrame(frame); }, Qt::DirectConnection);
        // The saver starts before the device so that the first frame already finds it running.
        saver.startStream();
        QVERIFY(rig.device->startStream());

        auto trigger = [&] { return rig.device->setParamCmdValue("TriggerSoftware"); };
        // Group 1 whole, group 2 without its tail, group 3 whole.
        QVERIFY(trigger());
        // Each wait lets a group arrive in full before the fault is switched or the next trigger
        // is sent: 4 frames, then 4 + 3 = 7 without the tail, then 7 + 4 = 11.
        QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 4, 10000);
        rig.sim->setFault(Sim::EFault::DropTailFrames, true);
        QVERIFY(trigger());
        QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 7, 10000);
        rig.sim->setFault(Sim::EFault::DropTailFrames, false);
        QVERIFY(trigger());
        QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 11, 10000);
        // The device stops first, so that frames are no longer produced when the saver stops. The
        // list is then read without its lock.
        rig.device->stopStream();
        saver.stopStream();

        // What the reader read, frame by frame.
        QList<Sim::SReadResult> truth;
        for (const CQtHybridFramePtr& f : frames.list) {
            Sim::SReadResult r;
            // The simulator's own result for the same block id is the reference, so the expected
            // rows do not depend on the code under test.
            QVERIFY(rig.sim->readResult(f->getBlockId(), r));
            truth.append(r);
        }
        QCOMPARE(frames.tails(), 2);
        // Indexes 0 to 3 are group 1, 4 to 6 are group 2 and 7 to 10 are group 3, so the tails sit
        // at 3 and 10.
        QVERIFY(truth[3].tail && truth[10].tail && !truth[6].tail);
        const uint64_t g1 = truth[0].groupId, g2 = truth[4].groupId, g3 = truth[7].groupId;
        QVERIFY(g1 > 0 && g2 > g1 && g3 > g2);

        const QString dir = cfg.root() + "/" + CCameraDevice::toFileNameComponent(rig.device->getDeviceTag()) + "/";
        const QStringList statistic = crlfLines(dir + "statisticInfo.csv");
        QCOMPARE(statistic.size(), 2);
        const Sim::SReadResult tails[2] = {truth[3], truth[10]};
        for (int i = 0; i < 2; ++i) {
            const Sim::SReadResult& t = tails[i];
            const QString counts = QString("  T:%1, C:%2, P:%3, N:%4)").arg(t.total).arg(t.complete).arg(t.partial).arg(t.noRead);
            QVERIFY2(statistic[i].startsWith("'") && statistic[i].endsWith(counts), qPrintable(statistic[i]));
        }

        const QStringList total = crlfLines(dir + "totalInfo.csv");
        int expectedRows = 0;
        for (const Sim::SReadResult& t : tails) {
            const int codes = int(t.bar.size() + t.matrix.size());
            // A group without codes still gets one row in ordered mode. Tails with 2 and 0 codes
            // give 2 + 1 = 3 rows when ordered and 1 + 1 = 2 when combined.
            expectedRows += ordered ? qMax(codes, 1) : 1;
        }
        QCOMPARE(total.size(), expectedRows);
        int row = 0;
        for (const Sim::SReadResult& t : tails) {
            const QString status = QString::fromStdString(t.status);
            const QString group = QString::number(t.groupId);
            QStringList texts, joined;
            // Bar codes come before matrix codes, and the ordered rows must follow the same
            // sequence.
            for (const auto* list : {&t.bar, &t.matrix}) {
                QStringList one;
                for (const Sim::SReadCode& c : *list) {
                    texts << csvField(QString::fromStdString(c.text));
                    one << QString::fromStdString(c.text);
                }
                joined << one.join("_");
            }
            if (!ordered) {
                // Codes of one kind are joined with "_" but the two kinds follow each other with
                // no separator: bar codes A and B with matrix code C give "A_BC" and a count of 3.
                // The joined text is passed through csvField once, as a whole.
                const QString tailText = "," + status + "," + QString::number(texts.size()) + "," +
                                         csvField(joined.join(QString())) + "," + group + ",";
                QVERIFY2(total[row].endsWith(tailText), qPrintable(total[row] + " / " + tailText));
                ++row;
            } else if (texts.isEmpty()) {
                QVERIFY2(total[row].endsWith("," + status + ",NoRead," + group + ","), qPrintable(total[row]));
                ++row;
            } else {
                for (const QString& text : texts) {
                    QVERIFY2(total[row].endsWith("," + status + "," + text + "," + group + ","), qPrintable(total[row]));
                    ++row;
                }
            }
        }

        // The gap shows only when a later group arrives, which is why group 3 is triggered. The
        // line names group 2 as previous and group 3 as current.
        const QStringList exception = crlfLines(dir + "Exception/exception.txt");
        QCOMPARE(exception.size(), 1);
        const QString expected = QString("[Exception] %1 previous gripID: %2  current gripID: %3, previous gripID not "
                                         "receive the tail frame.")
                                     .arg(ordered ? "PhaseImageSave2" : "PhaseImageSave")
                                     .arg(g2)
                                     .arg(g3);
        QVERIFY2(exception[0].endsWith(expected), qPrintable(exception[0]));
    }

    // Recording from the live device: every frame taken is written as a file
    // and reported with its path.
    void recordingWritesFiles()
    {
        fixture::ScratchConfig cfg;
        cfg.config->editImageSave()->saveAllCheck = 1;
        cfg.config->editImageSave()->noDropCheck = 1;
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.sim->setImageSize(96, 64));
        QVERIFY(rig.device->openDevice(true));
        // Makes sure neither phase mode is active, so this test covers plain recording.
        QVERIFY(!rig.device->isCombineImageResult() && !rig.device->isCombineImageOrderedResult());

        CImageSave saver(cfg.config.get());
        saver.setDevice(rig.device);
        QSignalSpy saved(&saver, &CImageSave::sendSaveImageInfo);
        QObject ctx;
        connect(rig.device.get(), &CRvDevice::newFrame, &ctx,
                [&saver](CQtHybridFramePtr frame, bool) { saver.addFrame(frame); }, Qt::DirectConnection);
        saver.startStream();
        QVERIFY(rig.device->startStream());
        saver.setRecordFlag(1);
        QTRY_VERIFY_WITH_TIMEOUT(saved.count() >= 3, 10000);
        saver.setRecordFlag(0);
        rig.device->stopStream();
        saver.stopStream();

        const QString tag = rig.device->getDeviceTag();
        const QString dir = cfg.root() + "/" + CCameraDevice::toFileNameComponent(tag) + "/";
        const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
        // Equal counts mean that no file went unreported and that no two reports shared a name,
        // since an overwritten file would leave fewer files than signals.
        QCOMPARE(files.size(), saved.count());
        for (const QList<QVariant>& s : saved) {
            QCOMPARE(s.at(0).toString(), tag);
            const QString path = s.at(2).toString();
            QVERIFY2(path.startsWith(dir), qPrintable(path));
            // Loading the file back shows that it is a complete image and not just an existing
            // path.
            QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(path));
            QCOMPARE(image.size(), QSize(96, 64));
        }
    }

    // The image-saving settings saved again and again from the settings dialog while the
    // live device records on its frame and snap threads: recording follows the new folder
    // and prefix from the next file on (the file named before a save may still carry the
    // old ones). Run under ThreadSanitizer, this shows no read of a setting the GUI is writing.
    void recordingFollowsSavedSettings()
    {
        fixture::ScratchConfig cfg;
        {
            auto image = cfg.config->editImageSave();
            image->saveAllCheck = 1;
            image->imageSaveFileNameFormat = 1;
        }
        Rig rig;
        QVERIFY(rig.make("SN0070", "127.0.0.70"));
        QVERIFY(rig.sim->setImageSize(96, 64));
        QVERIFY(rig.device->openDevice(true));

        CImageSave saver(cfg.config.get());
        saver.setDevice(rig.device);
        QMutex lock;
        QStringList paths;  // in the order the snap thread reported them
        // The direct connection notes the path on the reporting thread. A queued one would wait
        // for the test's event loop and blur which files came before a save.
        connect(&saver, &CImageSave::sendSaveImageInfo, &saver,
                [&](QString, qlonglong, QString path) {
                    QMutexLocker l(&lock);
                    paths << path;
                },
                Qt::DirectConnection);
        // Returns a copy taken under the lock, so the checks can walk it while new paths are
        // added.
        auto reported = [&] {
            QMutexLocker l(&lock);
            return paths;
        };
        QObject ctx;
        connect(rig.device.get(), &CRvDevice::newFrame, &ctx,
                [&saver](CQtHybridFramePtr frame, bool) { saver.addFrame(frame); }, Qt::DirectConnection);

        CSettingDlg dialog(nullptr, cfg.config.get());
        // The widgets are looked up by object name, so renaming one in the form gives null here
        // and fails the check below.
        auto* location = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditLocation"));
        auto* prefix = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditPrefix"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
        QVERIFY(location && prefix && ok);
        // The click is handled synchronously on this thread, so the dialog's handler has run when
        // save() returns. The dialog need not be shown for that.
        auto save = [&](const QString& folder, const QString& name) {
            location->setText(folder);
            prefix->setText(name);
            ok->click();
        };

        saver.startStream();
        QVERIFY(rig.device->startStream());
        saver.setRecordFlag(1);
        const QString device = CCameraDevice::toFileNameComponent(rig.device->getDeviceTag());
        QString expected = cfg.root() + "/" + device + "/Pic_";
        int from = 0;  // the first file that must carry `expected`
        // Reads `expected` and `from` by reference, so both must be updated together. A failing
        // QVERIFY2 returns from the lambda only; the test is marked failed but runs on.
        auto check = [&](const QStringList& files) {
            for (int i = from; i < files.size(); ++i)
                QVERIFY2(files.at(i).startsWith(expected), qPrintable(files.at(i) + " vs " + expected));
        };
        for (int round = 0; round < 6; ++round) {
            // Checks the files of the previous round before the settings change again. Files
            // written during the quick saves end up below the next `from` and are not checked.
            check(reported());
            // Settings in between, saved while frames go on.
            for (int quick = 0; quick < 5; ++quick)
                save(cfg.path(QStringLiteral("quick%1").arg(quick)), QStringLiteral("Q%1").arg(quick));
            const QString folder = cfg.path(QStringLiteral("round%1").arg(round));
            save(folder, QStringLiteral("R%1").arg(round));
            // Counted after the save returns. With 12 files reported, index 12 may still carry an
            // old name, so checking starts at 13 and the wait lasts until 15 are reported.
            const int saved = reported().size();
            expected = folder + "/" + device + "/" + QStringLiteral("R%1_").arg(round);
            from = saved + 1;  // one file may have been named before the save
            QTRY_VERIFY_WITH_TIMEOUT(reported().size() >= from + 2, 10000);
        }
        saver.setRecordFlag(0);
        rig.device->stopStream();
        saver.stopStream();
        // Taken after everything has stopped, so the last round's files, which the loop itself
        // does not check, are all covered.
        const QStringList all = reported();
        check(all);
        QVERIFY(all.size() >= from + 2);
        QVERIFY2(QFile::exists(all.last()), qPrintable(all.last()));
        // The rounds run from 0 to 5, so the last saved prefix is R5.
        QCOMPARE(cfg.config->imageSaveSettings()->imageSavePrefix, QStringLiteral("R5"));
    }
};

// The settings dialog is a widget, so the test needs the application object that this macro
// creates.
QTEST_MAIN(TestImageSaveE2E)
#include "tst_imagesave_e2e.moc"
