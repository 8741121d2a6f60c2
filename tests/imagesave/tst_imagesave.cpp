#include "ImageSaveFixture.h"
#include "ThreadSafeSpy.h"
#include "LogicProcessor/Images/ImageFileWriter.h"
#include "LogicProcessor/Images/ImageSave.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

using namespace fixture;

class TestImageSave : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchConfig> m_cfg;
    std::shared_ptr<FakeDevice> m_device;
    // Works on the configuration by bare pointer, so it has to be destroyed before m_cfg.
    std::unique_ptr<CImageSave> m_saver;

    CConfiguration& cfg() { return *m_cfg->config; }
    // Follows the current picture path. A test that changes the path must take a copy first if it
    // still needs the old folder.
    QString deviceFolder() const { return m_cfg->root() + "/SimReader_0001/"; }

    // Built in local time, the zone in which the expected names are written, so the name tests do
    // not depend on the machine's time zone.
    static qint64 localMs(int y, int mo, int d, int h, int mi, int s)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch();
    }
    // Detection times are in microseconds, one for each code set, while ts is in milliseconds.
    // File names show the sum in whole milliseconds: 1000 and 2500 give 3ms. Ownership is as for
    // record().
    static CFrameChunkData* rec(const std::string& status, int barUs = 0, int qrUs = 0, const std::string& barErr = "",
                                const std::string& qrErr = "", qint64 ts = 0)
    {
        CFrameChunkData* r = record(status, uint64_t(ts));
        r->m_barCode.m_detectTime = barUs;
        r->m_qrCode.m_detectTime = qrUs;
        r->m_barCode.m_errorCode = barErr;
        r->m_qrCode.m_errorCode = qrErr;
        return r;
    }

private slots:
    void init()
    {
        m_cfg.reset(new ScratchConfig);
        m_device = std::make_shared<FakeDevice>();
        m_saver.reset(new CImageSave(m_cfg->config.get()));
        m_saver->setDevice(m_device);
        m_saver->resetSave();
        // The number belongs to the class, not to one saver, so without this a snapshot would go
        // on counting from an earlier test instead of starting at 1.
        CImageSave::resetSnapshotNumber();
        CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery());
    }
    void cleanup()
    {
        // The saver goes first: it may still have its snap thread running and uses both the device
        // and the configuration.
        m_saver.reset();
        m_device.reset();
        m_cfg.reset();
        CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery());
    }

    // The example of a recorded name, reached at sequence number 17.
    void recordedNameExample()
    {
        // Format 0 puts the frame's own time stamp between the prefix and the sequence number.
        cfg().editImageSave()->imageSaveFileNameFormat = 0;
        cfg().editImageSave()->savePassCheck = 1;
        cfg().editImageSave()->saveTimeCheck = 1;
        const CQtHybridFramePtr frame = monoFrame(8, 8, rec("Complete", 5000, 7000, "", "", localMs(2024, 5, 6, 7, 8, 9)));
        QString folder, name;
        // Each successful call uses up one sequence number, so sixteen calls bring the next one to
        // 17.
        for (int k = 1; k < 17; ++k)
            QVERIFY(m_saver->orgContinueImageName("/root/", folder, name, "Complete", frame));
        QVERIFY(m_saver->orgContinueImageName("/root/", folder, name, "Complete", frame));
        QCOMPARE(folder, QString("/root/SimReader_0001/"));
        // The parts are prefix, time stamp, number, tag of the ticked pass rule, status in
        // brackets and detection time, here (5000 + 7000) / 1000 = 12 ms.
        QCOMPARE(name, QString("Pic_2024_05_06_070809_17_CodePass_(Complete)_12ms.bmp"));
    }

    void resultTags_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("barErr");
        QTest::addColumn<QString>("qrErr");
        QTest::addColumn<QString>("checks");  // a all, p pass, f fail, r partial, t time
        QTest::addColumn<bool>("colour");
        QTest::addColumn<QString>("expected");
        // The tags come from the ticked rules and not from the status, so a NoRead frame with
        // pass, fail and partial ticked carries all three, in that order.
        QTest::newRow("all three, NoRead") << "NoRead" << "Timeout" << "Timeout" << "pfr" << false
                                           << "Pic_1_CodePass_CodeFail_CodePartial_(NoRead).bmp";
        // A NoCode error takes the place of the status in the brackets and names the code set it
        // came from; two of them are joined.
        QTest::newRow("bar NoCode") << "NoRead" << "NoCode" << "Timeout" << "f" << false
                                    << "Pic_1_CodeFail_(BarCode_NoCode).bmp";
        QTest::newRow("qr NoCode") << "NoRead" << "Timeout" << "NoCode" << "f" << false
                                   << "Pic_1_CodeFail_(QRCode_NoCode).bmp";
        QTest::newRow("both NoCode") << "NoRead" << "NoCode" << "NoCode" << "f" << true
                                     << "Pic_1_CodeFail_(BarCode_QRCode_NoCode).jpeg";
        // Save-all replaces the other tags. With pass and time ticked as well, neither CodePass
        // nor 3ms appears.
        QTest::newRow("save all") << "Partial" << "" << "" << "apt" << false << "Pic_1_CodeALL_(Partial).bmp";
        QTest::newRow("save all, empty status") << "" << "" << "" << "a" << false << "Pic_1_CodeALL_().bmp";
        // An empty status stays as empty brackets, but one that is nothing except dots here turns
        // into unknown.
        QTest::newRow("status made empty by safety") << ".." << "" << "" << "p" << false << "Pic_1_CodePass_(unknown).bmp";
        QTest::newRow("time only") << "Complete" << "" << "" << "t" << false << "Pic_1_3ms.bmp";
        // Slashes become underscores, so text from the camera cannot point to another folder. The
        // dots may stay, since without separators they are plain characters.
        QTest::newRow("camera status made safe") << "a/../b" << "" << "" << "p" << false << "Pic_1_CodePass_(a_.._b).bmp";
    }
    void resultTags()
    {
        QFETCH(QString, status);
        QFETCH(QString, barErr);
        QFETCH(QString, qrErr);
        QFETCH(QString, checks);
        QFETCH(bool, colour);
        QFETCH(QString, expected);
        cfg().editImageSave()->imageSaveFileNameFormat = 1;
        cfg().editImageSave()->saveAllCheck = checks.contains('a');
        cfg().editImageSave()->savePassCheck = checks.contains('p');
        cfg().editImageSave()->saveFailCheck = checks.contains('f');
        cfg().editImageSave()->savePartialCheck = checks.contains('r');
        cfg().editImageSave()->saveTimeCheck = checks.contains('t');
        // The sum is 3500 microseconds, shown as 3ms because it is cut, not rounded. The frame
        // takes over r below, so r stays usable as long as frame lives.
        CFrameChunkData* r = rec(status.toStdString(), 1000, 2500, barErr.toStdString(), qrErr.toStdString());
        const CQtHybridFramePtr frame = colour ? bgrFrame(4, 4, r) : monoFrame(4, 4, r);
        QString folder, name;
        QVERIFY(m_saver->orgContinueImageName("/r/", folder, name, CImageSave::recordStatusText(*r), frame));
        QCOMPARE(name, expected);
    }

    void fiveDigitCount()
    {
        // Format 2 puts a five-digit count in front of the sequence number. The two are reset by
        // different calls: the count when recording is switched on, the number when the stream
        // starts.
        cfg().editImageSave()->imageSaveFileNameFormat = 2;
        cfg().editImageSave()->savePassCheck = 1;
        const CQtHybridFramePtr frame = monoFrame(4, 4, rec("Complete"));
        QString folder, name;
        m_saver->setRecordFlag(1);  // five-digit count := 1
        m_saver->setRecordFlag(0);
        for (int i = 0; i < 6; ++i)
            QVERIFY(m_saver->orgContinueImageName("/r/", folder, name, "Complete", frame));
        // Six names were taken since both were at 1, so the count and the number still agree;
        // after the stream starts, they part.
        QVERIFY(name.startsWith("Pic_00006_6_"));
        m_saver->startStream();  // sequence number := 1, count goes on
        QVERIFY(m_saver->orgContinueImageName("/r/", folder, name, "Complete", frame));
        QVERIFY2(name.startsWith("Pic_00007_1_"), qPrintable(name));
        QVERIFY(m_saver->orgContinueImageName("/r/", folder, name, "Complete", frame));
        QVERIFY(name.startsWith("Pic_00008_2_"));
        m_saver->stopStream();
    }

    void noDeviceTagNoName()
    {
        LogCapture log;
        // This saver is given no device, so there is no tag to build the folder from. The call
        // fails before it touches either output string.
        CImageSave saver(m_cfg->config.get());
        QString folder, name;
        QVERIFY(!saver.orgContinueImageName("/r/", folder, name, "Complete", monoFrame(4, 4, rec("Complete"))));
        QVERIFY(folder.isEmpty() && name.isEmpty());
        QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] DeviceName is empty"), 1);
    }

    void resultFilter_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("checks");
        QTest::addColumn<int>("detectUs");  // split over both code sets
        QTest::addColumn<bool>("admitted");
        QTest::newRow("Complete pass") << "Complete" << "p" << 0 << true;
        QTest::newRow("Complete fail only") << "Complete" << "f" << 0 << false;
        QTest::newRow("Partial partial") << "Partial" << "r" << 0 << true;
        QTest::newRow("NoRead fail") << "NoRead" << "f" << 0 << true;
        QTest::newRow("PhaseComplete pass") << "PhaseComplete" << "p" << 0 << true;
        QTest::newRow("PhasePartial partial") << "PhasePartial" << "r" << 0 << true;
        QTest::newRow("PhaseNoRead fail") << "PhaseNoRead" << "f" << 0 << true;
        // The time rule admits by duration alone, whatever the status: a NoRead frame passes here
        // with only time ticked.
        QTest::newRow("time inside") << "NoRead" << "t" << 30000 << true;
        // The limits 10 and 40 are compared in whole milliseconds: 40999 is cut to 40 and passes,
        // 41000 gives 41 and fails, 9999 gives 9 and fails.
        QTest::newRow("time at upper end") << "NoRead" << "t" << 40999 << true;
        QTest::newRow("time above") << "NoRead" << "t" << 41000 << false;
        QTest::newRow("time below") << "NoRead" << "t" << 9999 << false;
        QTest::newRow("nothing chosen") << "Complete" << "" << 0 << false;
        QTest::newRow("other status") << "Weird" << "pfr" << 0 << false;
    }
    void resultFilter()
    {
        QFETCH(QString, status);
        QFETCH(QString, checks);
        QFETCH(int, detectUs);
        QFETCH(bool, admitted);
        cfg().editImageSave()->savePassCheck = checks.contains('p');
        cfg().editImageSave()->saveFailCheck = checks.contains('f');
        cfg().editImageSave()->savePartialCheck = checks.contains('r');
        cfg().editImageSave()->saveTimeCheck = checks.contains('t');
        cfg().editImageSave()->timeConsumingL = 10;
        cfg().editImageSave()->timeConsumingR = 40;
        // Subtracting the first half keeps the sum exact for odd values. The times must be added
        // before they are cut: 41000 splits into 20500 and 20500, and cutting each would give 20 +
        // 20 = 40 and admit the frame.
        CFrameChunkData* r = rec(status.toStdString(), detectUs / 2, detectUs - detectUs / 2);
        QCOMPARE(m_saver->passesResultFilter(*r), admitted);
        // The same through addFrame with recording on.
        m_saver->setRecordFlag(1);
        // The frame owns r from here on, so the direct filter check has to come before this line.
        m_saver->addFrame(monoFrame(4, 4, r));
        // The stream is not started, so the snap thread leaves the queue alone and the number can
        // be compared without waiting.
        QCOMPARE(m_saver->queuedFrames(), admitted ? 1 : 0);
        m_saver->setRecordFlag(0);
    }

    // Recording switched on but the stream not started: nothing drains the queue.
    void queueBound_data()
    {
        // noDrop chooses the bound: without it the queue holds 3 frames, with it 101. Both rows
        // send more than fits, so frames must be dropped.
        QTest::addColumn<int>("noDrop");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("kept");
        QTest::newRow("3 newest") << 0 << 10 << 3;
        QTest::newRow("101 newest") << 1 << 150 << 101;
    }
    void queueBound()
    {
        QFETCH(int, noDrop);
        QFETCH(int, frames);
        QFETCH(int, kept);
        cfg().editImageSave()->noDropCheck = noDrop;
        cfg().editImageSave()->saveAllCheck = 1;
        m_saver->setRecordFlag(1);
        QList<CQtHybridFramePtr> sent;
        for (int i = 0; i < frames; ++i) {
            sent.append(monoFrame(4, 4, rec("Complete")));
            m_saver->addFrame(sent.last());
        }
        QCOMPARE(m_saver->queuedFrames(), kept);
        // The snap thread does not take frames while the stream is not running.
        QTest::qWait(120);
        QCOMPARE(m_saver->queuedFrames(), kept);
        QVERIFY(!QDir(deviceFolder()).exists());
        m_saver->setRecordFlag(0);
        // Switching recording off empties the queue; the waiting frames are not written later.
        QCOMPARE(m_saver->queuedFrames(), 0);
    }

    void twoPixelFrames()
    {
        cfg().editImageSave()->saveAllCheck = 1;
        m_saver->setRecordFlag(1);
        // A frame two pixels wide or high is not kept as the last frame. For the queue the width
        // alone does not count: 2 x 2 is refused while 2 x 480 is taken.
        m_saver->addFrame(monoFrame(2, 2, rec("Complete")));
        QVERIFY(!m_saver->hasLastFrame());
        QCOMPARE(m_saver->queuedFrames(), 0);
        m_saver->addFrame(monoFrame(2, 480, rec("Complete")));
        QVERIFY(!m_saver->hasLastFrame());
        QCOMPARE(m_saver->queuedFrames(), 1);
        m_saver->addFrame(monoFrame(16, 2, rec("Complete")));
        QVERIFY(!m_saver->hasLastFrame());
        m_saver->setRecordFlag(0);
    }

    void frameWithoutConnectedDevice()
    {
        LogCapture log;
        m_device->connected = false;
        // The last frame is stored before the device is checked, so a snapshot has a picture to
        // work with even though the error is logged.
        m_saver->addFrame(monoFrame(4, 4));
        QVERIFY(m_saver->hasLastFrame());
        QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] CImageSave m_sptrDevice is invalid"), 1);
    }

    void snapshotNamesAndSignal()
    {
        LogCapture log;
        cfg().editImageSave()->imageSaveFileNameFormat = 0;
        QSignalSpy spy(m_saver.get(), &CImageSave::sendSaveImageInfo);
        bool existedAtSignal = false;
        // Looks for the file while the signal is being handled, which shows that the file is in
        // place before it is announced. Checking after the call returns could not tell the order.
        connect(m_saver.get(), &CImageSave::sendSaveImageInfo, this,
                [&](QString, qlonglong, QString path) { existedAtSignal = QFile::exists(path); });
        const qint64 ts = localMs(2024, 5, 6, 7, 8, 9);
        // Recording is off here; a snapshot needs just the last frame that addFrame() keeps.
        m_saver->addFrame(monoFrame(8, 4, rec("Complete", 0, 0, "", "", ts)));
        QVERIFY(m_saver->SaveCurrentImage());
        // A snapshot goes straight into the picture folder, without the device folder, and its
        // name has no result tags.
        const QString first = m_cfg->root() + "/Pic_2024_05_06_070809_1.bmp";
        QVERIFY(QFile::exists(first));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy[0][0].toString(), QString("SimReader_0001"));
        QCOMPARE(spy[0][1].toLongLong(), ts);
        QCOMPARE(spy[0][2].toString(), first);
        QVERIFY(existedAtSignal);

        // The last frame was taken out: a second snapshot and a save-as find none.
        QVERIFY(!m_saver->SaveCurrentImage());
        QVERIFY(!m_saver->SaveCurrentImage(m_cfg->root(), "as.bmp"));
        QCOMPARE(LogCapture::countContaining(log.take(), "last frame is null"), 2);

        cfg().editImageSave()->imageSaveFileNameFormat = 1;
        // A new frame is needed because the first snapshot consumed the last one. The two failed
        // calls used up no number, so this file is Pic_2, and a colour frame gets .jpeg.
        m_saver->addFrame(bgrFrame(8, 4, rec("Complete")));
        QVERIFY(m_saver->SaveCurrentImage());
        QVERIFY(QFile::exists(m_cfg->root() + "/Pic_2.jpeg"));
        QCOMPARE(spy.count(), 2);
    }

    void snapshotFailureNotAnnounced()
    {
        LogCapture log;
        QSignalSpy spy(m_saver.get(), &CImageSave::sendSaveImageInfo);
        CImageFileWriter::setFreeSpaceQuery([](const QString&, uint64_t& free) {
            // The 8 x 4 grey frame has 32 bytes and needs 64 free, so 10 makes the write fail.
            free = 10;
            return true;
        });
        m_saver->addFrame(monoFrame(8, 4, rec("Complete")));
        QVERIFY(!m_saver->SaveCurrentImage());
        QCOMPARE(spy.count(), 0);
        cfg().editImageSave()->imageSavePath.clear();
        // Adds a fresh frame so that the second failure comes from the empty path and not from a
        // lack of a last frame.
        m_saver->addFrame(monoFrame(8, 4, rec("Complete")));
        QVERIFY(!m_saver->SaveCurrentImage());
        const QStringList lines = log.take();
        // One line of each kind: the empty path ends the second snapshot before the free space is
        // asked for.
        QCOMPARE(LogCapture::countContaining(lines, "no free space"), 1);
        QCOMPARE(LogCapture::countContaining(lines, "savePath is empty"), 1);
    }

    void saveAs()
    {
        LogCapture log;
        m_saver->addFrame(monoFrame(8, 4));
        const QString dir = m_cfg->root() + "/as";
        // The folder does not exist yet and is made by the call. The given name is kept as it is,
        // although a grey frame is stored as BMP.
        QVERIFY(m_saver->SaveCurrentImage(dir, "a.jpeg"));
        QVERIFY(readFile(dir + "/a.jpeg").startsWith("BM"));
        QVERIFY(m_saver->hasLastFrame());  // save-as keeps the last frame
        // A last frame is still there, so the empty folder is the reason for this refusal.
        QVERIFY(!m_saver->SaveCurrentImage(QString(), "b.bmp"));
        QCOMPARE(LogCapture::countContaining(log.take(), "strPath is empty"), 1);
    }

    // A running recording: frames pass the filter, the snap thread writes them and each
    // written file is announced. A write that fails stops the recording and says so once:
    // no later frame goes unwritten without a word.
    void recordingWritesAndStopsOnFailure()
    {
        cfg().editImageSave()->savePassCheck = 1;
        cfg().editImageSave()->imageSaveFileNameFormat = 1;
        // Without a margin the outcome does not hang on how full the test machine's disk is beyond
        // what the small files need.
        m_saver->setFreeSpaceMargin(0);
        testsupport::ThreadSafeSpy written(m_saver.get(), &CImageSave::sendSaveImageInfo);
        testsupport::ThreadSafeSpy stopped(m_saver.get(), &CImageSave::recordingStopped);
        // The stream has to start before recording is switched on, because starting the stream
        // switches recording off.
        m_saver->startStream();
        m_saver->setRecordFlag(1);
        for (int i = 0; i < 3; ++i) {
            m_saver->addFrame(monoFrame(8, 4, rec(i == 1 ? "NoRead" : "Complete", 0, 0, "", "", 1000 * i)));
            // Letting the queue run empty between frames keeps the bound of 3 from dropping one.
            // An empty queue means taken, not yet written, so the number of files is polled
            // separately below.
            QTRY_COMPARE(m_saver->queuedFrames(), 0);
        }
        QTRY_COMPARE(written.count(), 2);
        QCOMPARE(stopped.count(), 0);
        QVERIFY(m_saver->isRecording());

        // The picture folder cannot be made any more (a file stands in its way).
        QFile blocker(m_cfg->path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Taken before the path changes, since deviceFolder() would point below the blocker
        // afterwards.
        const QString written0 = deviceFolder();
        cfg().editImageSave()->imageSavePath = m_cfg->path("blocker/images");
        m_saver->addFrame(monoFrame(8, 4, rec("Complete", 0, 0, "", "", 3000)));
        QTRY_COMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), int(CImageSave::RecordStopWriteFailed));
        // The signal carries the folder that could not be written, with the device tag and the
        // closing slash, not the configured path alone.
        QCOMPARE(stopped.at(0).at(1).toString(), m_cfg->path("blocker/images") + "/SimReader_0001/");
        QVERIFY(!m_saver->isRecording());
        m_saver->addFrame(monoFrame(8, 4, rec("Complete")));
        QCOMPARE(m_saver->queuedFrames(), 0);
        m_saver->stopStream();
        // The failure has ended the recording already, so stopping the stream must not report a
        // second stop.
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(written.count(), 2);
        // The filtered frame took no number.
        const QStringList files = QDir(written0).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, QStringList() << "Pic_1_CodePass_(Complete).bmp" << "Pic_2_CodePass_(Complete).bmp");
        // The second file carries the time of the third frame, 2000 ms, which shows that the
        // NoRead frame at 1000 ms was the one left out.
        QCOMPARE(written.at(1).at(1).toLongLong(), 2000);
    }

    // Recording keeps a margin of free space: it stops before a frame would eat into it,
    // and reports the stop once. A new recording may start again.
    void recordingStopsAtTheMargin_data()
    {
        QTest::addColumn<quint64>("freeAfterTwo");
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("stops");
        // 8 x 4 grey frames: 32 bytes; a write needs twice that beyond the margin of 1000.
        QTest::newRow("room for every frame") << quint64(1064) << 4 << false;
        QTest::newRow("one byte short") << quint64(1063) << 2 << true;
        QTest::newRow("nothing left") << quint64(0) << 2 << true;
    }
    void recordingStopsAtTheMargin()
    {
        QFETCH(quint64, freeAfterTwo);
        QFETCH(int, written);
        QFETCH(bool, stops);
        cfg().editImageSave()->savePassCheck = 1;
        m_saver->setFreeSpaceMargin(1000);
        testsupport::ThreadSafeSpy files(m_saver.get(), &CImageSave::sendSaveImageInfo);
        testsupport::ThreadSafeSpy stopped(m_saver.get(), &CImageSave::recordingStopped);
        // These are atomic because the query is called from the snap thread while the test changes
        // and reads them here.
        std::atomic<quint64> later{freeAfterTwo};
        std::atomic<int> asked{0};
        CImageFileWriter::setFreeSpaceQuery([&](const QString&, uint64_t& free) {
            ++asked;
            // The first two files see a gigabyte free, then the row's value applies. This is exact
            // because the loop below sends a frame after the one before it was written and
            // announced.
            free = files.count() < 2 ? (1ull << 30) : later.load();
            return true;
        });
        m_saver->startStream();
        m_saver->setRecordFlag(1);
        for (int i = 0; i < 4; ++i) {
            m_saver->addFrame(monoFrame(8, 4, rec("Complete")));
            // Waits until frame i was written or the recording stopped. The second condition is
            // needed for the last frame: with 2 files and 1 stop the sum is 3, which does not
            // exceed i = 3.
            QTRY_VERIFY(files.count() + stopped.count() > i || stopped.count() > 0);
        }
        QTRY_COMPARE(files.count(), written);
        QCOMPARE(stopped.count(), stops ? 1 : 0);
        QCOMPARE(m_saver->isRecording(), !stops);
        // Each recorded frame asks for the free space once.
        QCOMPARE(asked.load(), written + (stops ? 1 : 0));
        if (stops)
            QCOMPARE(stopped.at(0).at(0).toInt(), int(CImageSave::RecordStopLowSpace));
        // What was written is whole.
        const QStringList names = QDir(deviceFolder()).entryList(QDir::Files);
        QCOMPARE(names.size(), written);
        // A grey 8 x 4 file has 1078 + 32 = 1110 bytes; a shorter one would mean that the stop cut
        // a write off.
        for (const QString& f : names)
            QCOMPARE(QFileInfo(deviceFolder() + f).size(), qint64(1078 + 32));

        // With room again a new recording writes, and could report a later stop again.
        later.store(1ull << 30);
        // Off and on again starts a new recording after the stop. The space is raised first, or
        // the next frame would stop it again.
        m_saver->setRecordFlag(0);
        m_saver->setRecordFlag(1);
        QVERIFY(m_saver->isRecording());
        m_saver->addFrame(monoFrame(8, 4, rec("Complete")));
        QTRY_COMPARE(files.count(), written + 1);
        // The query refers to local variables of this function, so the snap thread has to be
        // finished before they go out of scope.
        m_saver->stopStream();
    }

    // The record button can only start a recording that can write something.
    void saveRule_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<int>("codeSave");
        QTest::addColumn<bool>("path");
        QTest::addColumn<bool>("rule");
        // A recording needs three things together: at least one ticked rule, codeSave switched on
        // and a picture folder. The rows take away one of them at a time.
        QTest::newRow("nothing ticked (the default)") << QString() << 1 << true << false;
        QTest::newRow("all") << "all" << 1 << true << true;
        QTest::newRow("pass") << "pass" << 1 << true << true;
        QTest::newRow("partial") << "partial" << 1 << true << true;
        QTest::newRow("fail") << "fail" << 1 << true << true;
        QTest::newRow("time") << "time" << 1 << true << true;
        QTest::newRow("all without code names") << "all" << 0 << true << false;
        QTest::newRow("no picture folder") << "pass" << 1 << false << false;
    }
    void saveRule()
    {
        QFETCH(QString, ticked);
        QFETCH(int, codeSave);
        QFETCH(bool, path);
        QFETCH(bool, rule);
        CConfiguration& c = cfg();
        // The comparisons tick the one named rule and clear the others, so a row does not depend
        // on the defaults; an empty name clears all five.
        c.editImageSave()->saveAllCheck = ticked == "all";
        c.editImageSave()->savePassCheck = ticked == "pass";
        c.editImageSave()->savePartialCheck = ticked == "partial";
        c.editImageSave()->saveFailCheck = ticked == "fail";
        c.editImageSave()->saveTimeCheck = ticked == "time";
        c.editImageSave()->codeSave = codeSave;
        if (!path)
            c.editImageSave()->imageSavePath.clear();
        QCOMPARE(m_saver->hasSaveRule(), rule);
    }

    void saveAllWithoutCodeSave()
    {
        LogCapture log;
        cfg().editImageSave()->saveAllCheck = 1;
        // Save-all lets the frames through the filter, but without codeSave no file name can be
        // formed, so they fail on the snap thread and not in addFrame().
        cfg().editImageSave()->codeSave = 0;
        m_saver->startStream();
        m_saver->setRecordFlag(1);
        for (int i = 0; i < 3; ++i) {
            m_saver->addFrame(monoFrame(8, 4, rec("Complete")));
            QTRY_COMPARE(m_saver->queuedFrames(), 0);
        }
        m_saver->stopStream();
        QStringList lines;
        // take() hands over the lines and removes them from the log, so each poll adds what is new
        // to the list; counting a single take could miss a part.
        QTRY_COMPARE((lines += log.take(), LogCapture::countContaining(lines, "[ERROR] image save get filename fail")), 3);
        // The test leaves open whether the device folder gets created; what matters is that it
        // holds no file.
        QVERIFY(!QDir(deviceFolder()).exists() || QDir(deviceFolder()).entryList(QDir::Files).isEmpty());
    }

    void recordFlagTwiceRestartsThread()
    {
        LogCapture log;
        cfg().editImageSave()->saveAllCheck = 1;
        cfg().editImageSave()->imageSaveFileNameFormat = 1;
        m_saver->startStream();
        m_saver->setRecordFlag(1);
        m_saver->setRecordFlag(1);
        // The second switch-on finds the thread still running, logs that once and restarts it, so
        // recording goes on afterwards.
        QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] setRecordFlag get thread is in invalid status"), 1);
        QVERIFY(m_saver->snapThread().isRunning());
        m_saver->addFrame(monoFrame(8, 4, rec("Complete")));
        // The file is written on the snap thread, so the folder is listed again until the file
        // turns up.
        QTRY_COMPARE(QDir(deviceFolder()).entryList(QDir::Files).size(), 1);
        // A stream restart switches recording off.
        m_saver->startStream();
        // Starting the stream ends the thread before it returns, so this needs no polling, and the
        // next frame is not queued although save-all is ticked.
        QVERIFY(!m_saver->snapThread().isRunning());
        m_saver->addFrame(monoFrame(8, 4, rec("Complete")));
        QCOMPARE(m_saver->queuedFrames(), 0);
        m_saver->stopStream();
    }

    // Frames of a device in combined-image mode go to the phase savers, not to recording.
    void phaseDeviceBypassesRecording()
    {
        m_device->combine = true;
        cfg().editImageSave()->saveAllCheck = 1;
        m_saver->setRecordFlag(1);
        // A part frame of group 3 with frame number 1. combineOrdered is left false, which sends
        // it to the first phase saver and not to the second.
        m_saver->addFrame(monoFrame(8, 4, record("Phase", 0, 3, 1)));
        QCOMPARE(m_saver->queuedFrames(), 0);
        QCOMPARE(m_saver->phaseSaver().pendingFrames(), 1);
        QCOMPARE(m_saver->phaseSaver2().pendingFrames(), 0);
        m_saver->setRecordFlag(0);
    }

    // A settings change restarts the chosen phase saver with its files in the new place.
    void settingsChangeRestartsPhaseSaver()
    {
        m_device->combine = true;
        // With the device in combined mode and this setting on, starting the stream is enough to
        // run the phase saver; the record flag is not needed.
        cfg().editImageSave()->phaseModeSave = 1;
        m_saver->startStream();
        QVERIFY(m_saver->phaseSaver().snapThread().isRunning());
        const QString moved = m_cfg->root() + "/moved";
        cfg().editImageSave()->imageSavePath = moved;
        // The saver handles the signal within the emit, so the thread and the files can be checked
        // right away. Both tables exist before a frame has come, which shows that the restart
        // creates them.
        emit cfg().signalSaveConfigChanged();
        QVERIFY(m_saver->phaseSaver().snapThread().isRunning());
        QVERIFY(QFile::exists(moved + "/SimReader_0001/totalInfo.csv"));
        QVERIFY(QFile::exists(moved + "/SimReader_0001/statisticInfo.csv"));
        m_device->connected = false;
        // Without a connected device the settings change still stops the phase saver but does not
        // start it again.
        emit cfg().signalSaveConfigChanged();
        QVERIFY(!m_saver->phaseSaver().snapThread().isRunning());
        m_saver->stopStream();
    }
};

QTEST_MAIN(TestImageSave)
#include "tst_imagesave.moc"
