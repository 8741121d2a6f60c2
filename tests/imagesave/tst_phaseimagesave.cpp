/*
 * Drives the phase-mode savers with hand-built frames and checks the files, CSV rows and log
 * messages they leave in a scratch folder. The image frames of a group collect in the saver until
 * its tail frame arrives; the saver then writes its statistic rows and, if the configuration
 * selects that result, hands the group to a snap thread that writes the BMP files and
 * codeInfo.txt. Rows and exception.txt are therefore checked without waiting, while the thread's
 * output is polled with QTRY macros. Two tests drive the snap thread without a saver, to fill its
 * queue or call its save directly.
 */
#include "ImageSaveFixture.h"
#include "LogicProcessor/Images/ImageFileWriter.h"
#include "LogicProcessor/Images/PhaseImageSave.h"

#include <QDateTime>
#include <QDirIterator>
#include <QtTest>

using namespace fixture;

// Frames of a camera in phase mode: image frames of a group, then a 2 x 2 tail
// frame whose record carries the group's result.
class TestPhaseImageSave : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchConfig> m_cfg;
    // Shared with each saver through setDevice. A test may still change its mode flags after init,
    // as notInMode does before it builds its saver.
    std::shared_ptr<FakeDevice> m_device;

    CConfiguration& cfg() { return *m_cfg->config; }
    QString devDir() const { return m_cfg->root() + "/SimReader_0001/"; }

    // 07:08:09.120 in local time, the base of all frame stamps here. Building it from local time
    // lets the expected file names and rows be written as fixed text whatever time zone the
    // machine uses.
    static qint64 t0() { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 120)).toMSecsSinceEpoch(); }

    // The stamp is t0 plus the frame number, so a file name can be worked out from its id: frame
    // 10 is stamped 07:08:09.130. The status stays "PhaseImage", which marks the frame as part of
    // a group and not its end.
    static CQtHybridFramePtr image(uint64_t group, uint64_t frameId, int seed = 0)
    {
        return monoFrame(16, 4, record("PhaseImage", uint64_t(t0()) + frameId, group, frameId), seed);
    }
    // The status is the group's result, and the stamp is exactly t0, so a group folder or row that
    // takes its time from the tail shows .120. The four counts feed the rates of the statistic
    // row.
    static CFrameChunkData* tailRecord(const std::string& status, uint64_t group, uint64_t total = 1,
                                       uint64_t complete = 1, uint64_t partial = 0, uint64_t noRead = 0)
    {
        CFrameChunkData* r = record(status, uint64_t(t0()), group);
        r->m_pipeline.m_totalCount = total;
        r->m_pipeline.m_completeCount = complete;
        r->m_pipeline.m_partialCount = partial;
        r->m_pipeline.m_noReadCount = noRead;
        return r;
    }
    static CQtHybridFramePtr tail(CFrameChunkData* r) { return monoFrame(2, 2, r); }

    // Splits on CR LF, so a row ended by a bare LF would merge with the next and fail the count.
    // The empty piece after the last line end is dropped; an empty text thus gives 0 lines, not 1.
    static QStringList lines(const QString& path)
    {
        const QString text = QString::fromLocal8Bit(readFile(path));
        QStringList out = text.split("\r\n");
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    // Folders alone, in name order. Log files beside the group folders don't count, so a size of 1
    // means one saved group.
    static QStringList subFolders(const QString& dir)
    {
        return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    // Runs before each test and again before each data row, so rows can't see each other's files
    // or settings. Both combine flags are on here; notInMode turns the first off.
    void init()
    {
        m_cfg.reset(new ScratchConfig);
        m_device = std::make_shared<FakeDevice>();
        m_device->combine = true;
        m_device->combineOrdered = true;
        CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery());
    }
    void cleanup()
    {
        m_device.reset();
        m_cfg.reset();
        // The query is static and outlives a test. Without this reset the lambda of
        // groupContinuesAfterFailedImage would stay installed with a reference to a counter that
        // no longer exists.
        CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery());
    }

    // Frame 12 is left out on purpose: the group must still be saved with the three frames that
    // came, and the gap reported.
    void completeGroupWithLostFrame()
    {
        LogCapture log;
        cfg().editImageSave()->savePassCheck = 1;
        CPhaseImageSave saver(m_cfg->config.get());
        saver.setDevice(m_device);
        QVERIFY(saver.startStream());
        for (uint64_t id : {10, 11, 13})
            QVERIFY(saver.pushImage(image(5, id)));
        QCOMPARE(saver.pendingFrames(), 3);
        QVERIFY(saver.pushImage(tail(tailRecord("PhaseComplete", 5))));
        // The tail empties the frame list within pushImage itself, so no wait is needed here. What
        // follows happens on the snap thread and has to be polled.
        QCOMPARE(saver.pendingFrames(), 0);

        QTRY_COMPARE(saver.snapThread().pendingGroups(), 0);
        // Waiting for the folder comes first because first() on an empty list is not allowed. An
        // empty queue isn't proof enough: the thread may have taken the group and not yet made its
        // folder.
        QTRY_COMPARE(subFolders(devDir()).size(), 1);
        const QString group = devDir() + subFolders(devDir()).first() + "/";
        // Four headers are one total block plus one block for each of the three images. Waiting
        // for the last of them before stopStream keeps the test from depending on how a stop
        // treats a half-written group.
        QTRY_COMPARE(lines(group + "codeInfo.txt").filter(" Begin ====").size(), 4);
        saver.stopStream();

        // The folder carries the tail's time and status, .120 and PhaseComplete.
        QCOMPARE(subFolders(devDir()).first(), QString("2024_05_06_07_08_09_120_PhaseComplete"));
        const QStringList images = QDir(group).entryList(QStringList() << "*.bmp", QDir::Files, QDir::Name);
        QCOMPARE(images.size(), 3);
        // The image has its own time, .120 plus 10 ms, and its own status, with the group's result
        // in brackets. That result is known only once the tail is in, so names can't be fixed
        // earlier.
        QCOMPARE(images[0], QString("10_2024_05_06_07_08_09_130_PhaseImage(PhaseComplete).bmp"));
        QVERIFY(images[2].startsWith("13_") && images[2].endsWith("(PhaseComplete).bmp"));
        QVERIFY(readFile(group + images[1]).startsWith("BM"));

        const QStringList info = lines(group + "codeInfo.txt");
        QCOMPARE(info.filter("=================Total Info (image count= 3) Begin ==============").size(), 1);
        QCOMPARE(info.filter("=================ImageInfo id=").size(), 3);
        QCOMPARE(info.filter("=================ImageInfo id=13  Begin ==============").size(), 1);
        QCOMPARE(info.filter("        GroupID =5, FrameID = 11 ").size(), 1);

        QCOMPARE(lines(devDir() + "statisticInfo.csv").size(), 1);
        QCOMPARE(lines(devDir() + "totalInfo.csv").size(), 1);
        // The range names the frames on either side of the gap, 11 and 13, not the missing number
        // 12.
        QCOMPARE(LogCapture::countContaining(log.take(), "[WARN] FrameID lost Range (11 , 13)"), 1);
    }

    // The result is a no-read while only passed groups are to be saved. The rows must appear all
    // the same, since statistics cover groups whose images are not kept.
    void unchosenGroupWritesRowsOnly()
    {
        cfg().editImageSave()->saveFailCheck = 0;
        cfg().editImageSave()->saveAllCheck = 0;
        cfg().editImageSave()->savePassCheck = 1;
        CPhaseImageSave saver(m_cfg->config.get());
        saver.setDevice(m_device);
        QVERIFY(saver.startStream());
        for (uint64_t id : {10, 11, 13})
            saver.pushImage(image(5, id));
        saver.pushImage(tail(tailRecord("PhaseNoRead", 5, 1, 0, 0, 1)));
        QCOMPARE(saver.pendingFrames(), 0);
        QCOMPARE(saver.snapThread().pendingGroups(), 0);
        saver.stopStream();
        QCOMPARE(lines(devDir() + "statisticInfo.csv").size(), 1);
        QCOMPARE(lines(devDir() + "totalInfo.csv").size(), 1);
        // This is the check that proves nothing was saved. The empty queue above would also be
        // seen if the thread had already taken the group.
        QCOMPARE(subFolders(devDir()), QStringList());
    }

    // A frame of group 8 arrives while group 7 is still open. The saver must close 7 as an
    // exception and begin 8 with the new frame, which is why one frame is pending afterwards.
    void groupWithoutTail()
    {
        LogCapture log;
        CPhaseImageSave saver(m_cfg->config.get());
        saver.setDevice(m_device);
        QVERIFY(saver.startStream());
        saver.pushImage(image(7, 1));
        saver.pushImage(image(7, 2));
        saver.pushImage(image(8, 1));
        QCOMPARE(saver.groupId(), 8);
        QCOMPARE(saver.pendingFrames(), 1);

        // Read without waiting, so the line must be on disk when pushImage returns. The .121 is t0
        // plus frame id 1; the first frame of 7 and that of 8 share this stamp, so the check does
        // not tell which one is used.
        const QStringList exc = lines(devDir() + "Exception/exception.txt");
        QCOMPARE(exc.size(), 1);
        QVERIFY2(exc[0].endsWith(" Scan Time:2024-05-06 07:08:09.121 [Exception] PhaseImageSave previous gripID: 7  "
                                 "current gripID: 8, previous gripID not receive the tail frame."),
                 qPrintable(exc[0]));
        // The images of the broken group go through the snap thread, hence the polling.
        // exception.txt lies in the same folder but is no directory and so isn't counted.
        QTRY_COMPARE(subFolders(devDir() + "Exception").size(), 1);
        const QString folder = devDir() + "Exception/" + subFolders(devDir() + "Exception").first() + "/";
        QVERIFY(folder.endsWith("_Exception/"));
        QTRY_COMPARE(QDir(folder).entryList(QStringList() << "*(Exception).bmp", QDir::Files).size(), 2);
        saver.stopStream();
        QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] CPhaseImageSave pushImage get invalid end 8 7 2"), 1);
    }

    // The column "lines" is the number of exception rows expected: a step from 7 to 9 skips a
    // group and gives one, while the next number or the same number gives none.
    void groupIdJump_data()
    {
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("lines");
        QTest::newRow("7 then 9") << 9 << 1;
        QTest::newRow("7 then 8") << 8 << 0;
        QTest::newRow("7 then 7") << 7 << 0;
    }
    // Group 7 does get its tail here, unlike in groupWithoutTail, so what is tested is the step in
    // the number alone.
    void groupIdJump()
    {
        QFETCH(int, next);
        QFETCH(int, lines);
        CPhaseImageSave2 saver(m_cfg->config.get());
        saver.setDevice(m_device);
        QVERIFY(saver.startStream());
        saver.pushImage(image(7, 1));
        saver.pushImage(tail(tailRecord("PhaseComplete", 7)));
        saver.pushImage(image(uint64_t(next), 1));
        QCOMPARE(saver.pendingFrames(), 1);
        QCOMPARE(saver.groupId(), qint64(next));
        // The fetched value named lines hides the helper of that name, so the helper needs this->
        // in this method.
        const QStringList exc = this->lines(devDir() + "Exception/exception.txt");
        QCOMPARE(exc.size(), lines);
        if (lines)
            QVERIFY(exc[0].endsWith("[Exception] PhaseImageSave2 previous gripID: 7  current gripID: 9, previous gripID "
                                    "receive the tail frame."));
        // After a stream stop the next group never counts as a jump.
        saver.stopStream();
        QVERIFY(saver.startStream());
        saver.pushImage(image(50, 1));
        // The group left open at the stop had no tail, and 50 is far from its number; neither may
        // add a row to the count from before.
        QCOMPARE(this->lines(devDir() + "Exception/exception.txt").size(), lines);
        saver.stopStream();
    }

    // The limit is 5 frames, and the sixth pushes out the oldest. A group whose tail is late thus
    // can't grow without end.
    void groupSizeBound()
    {
        LogCapture log;
        cfg().editImageSave()->saveImageBufListSize = 5;
        cfg().editImageSave()->saveAllCheck = 1;
        CPhaseImageSave saver(m_cfg->config.get());
        saver.setDevice(m_device);
        QVERIFY(saver.startStream());
        for (uint64_t id = 1; id <= 6; ++id)
            saver.pushImage(image(3, id));
        QCOMPARE(saver.pendingFrames(), 5);
        saver.pushImage(tail(tailRecord("PhasePartial", 3)));
        QTRY_COMPARE(subFolders(devDir()).size(), 1);
        const QString group = devDir() + subFolders(devDir()).first() + "/";
        // One total block and five image blocks make six.
        QTRY_COMPARE(lines(group + "codeInfo.txt").filter(" Begin ====").size(), 6);
        saver.stopStream();
        const QStringList images = QDir(group).entryList(QStringList() << "*.bmp", QDir::Files, QDir::Name);
        QCOMPARE(images.size(), 5);
        // Frame 1 is the one dropped, and frames 2 to 6 remain. Despite the wording of the message
        // checked below, the list is not emptied.
        QVERIFY(images.first().startsWith("2_"));
        QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] CPhaseImageSave pushImage queue overflow, clear queue"), 1);
    }

    void statisticRow_data()
    {
        QTest::addColumn<quint64>("total");
        QTest::addColumn<quint64>("complete");
        QTest::addColumn<quint64>("partial");
        QTest::addColumn<quint64>("noRead");
        QTest::addColumn<QString>("tailText");
        // With a total of 0 the rates must come out as 0.00%, not as the result of a division by
        // zero.
        QTest::newRow("no frames") << quint64(0) << quint64(0) << quint64(0) << quint64(0)
                                   << "CompleteRate:0.00% NoreadRate:0.00%  T:0, C:0, P:0, N:0)";
        // 197 / 200 gives 98.50% and 3 / 200 gives 1.50%.
        QTest::newRow("197 of 200") << quint64(200) << quint64(197) << quint64(0) << quint64(3)
                                    << "CompleteRate:98.50% NoreadRate:1.50%  T:200, C:197, P:0, N:3)";
    }
    void statisticRow()
    {
        QFETCH(quint64, total);
        QFETCH(quint64, complete);
        QFETCH(quint64, partial);
        QFETCH(quint64, noRead);
        QFETCH(QString, tailText);
        CPhaseImageSave saver(m_cfg->config.get());
        saver.setDevice(m_device);
        QVERIFY(saver.startStream());
        // A tail with no image frame before it still yields its row. The whole file is compared,
        // so an extra row or a wrong line end fails too.
        saver.pushImage(tail(tailRecord("PhaseComplete", 4, total, complete, partial, noRead)));
        saver.stopStream();
        QCOMPARE(readFile(devDir() + "statisticInfo.csv"),
                 QByteArray("'2024-05-06 07:08:09.120,") + tailText.toLatin1() + "\r\n");
    }

    void totalRows_data()
    {
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QStringList>("bar");
        QTest::addColumn<QStringList>("matrix");
        QTest::addColumn<QStringList>("expected");
        const QString t = "2024-05-06 07:08:09.120";
        // One row for the whole group: time, status, code count, codes, group number. The 1-D
        // codes A and B are joined by an underscore and the matrix code C follows directly, giving
        // A_BC and a count of 3.
        QTest::newRow("one row, A_BC") << false << QStringList{"A", "B"} << QStringList{"C"}
                                       << QStringList{"'" + t + ",PhaseComplete,3,A_BC,9,"};
        QTest::newRow("one row, no codes") << false << QStringList() << QStringList()
                                           << QStringList{"'" + t + ",PhaseComplete,0,,9,"};
        // The joined text is treated as one field. It starts with "=", so it gets an apostrophe,
        // and the comma and quotes then cause it to be quoted, with the inner quotes doubled.
        QTest::newRow("one row, hostile text")
            << false << QStringList{"=1+2,x"} << QStringList{"say \"hi\""}
            << QStringList{"'" + t + ",PhaseComplete,2,\"'=1+2,xsay \"\"hi\"\"\",9,"};
        // With no code to give a time, the single row falls back to the tail's time and puts
        // NoRead in the code column.
        QTest::newRow("per code, none") << true << QStringList() << QStringList()
                                        << QStringList{"'" + t + ",PhaseComplete,NoRead,9,"};
        // Each code has a row with its own time. left(17) keeps "2024-05-06 07:08:", to which the
        // seconds are added, so the first code reads 07:08:10.001.
        QTest::newRow("per code, 1-D first")
            << true << QStringList{"A", "B"} << QStringList{"C"}
            << QStringList{t.left(17) + "10.001,PhaseComplete,A,9,", t.left(17) + "10.002,PhaseComplete,B,9,",
                           t.left(17) + "10.003,PhaseComplete,C,9,"};
        QTest::newRow("per code, hostile text")
            << true << QStringList{"@cmd", "a,b"} << QStringList{"-x"}
            << QStringList{t.left(17) + "10.001,PhaseComplete,'@cmd,9,", t.left(17) + "10.002,PhaseComplete,\"a,b\",9,",
                           t.left(17) + "10.003,PhaseComplete,'-x,9,"};
    }
    void totalRows()
    {
        QFETCH(bool, ordered);
        QFETCH(QStringList, bar);
        QFETCH(QStringList, matrix);
        QFETCH(QStringList, expected);
        CFrameChunkData* r = tailRecord("PhaseComplete", 9);
        // Starts at 07:08:10.000 and is raised before each use, first through the bar codes and
        // then the matrix codes. A gets .001, B .002 and C .003, later than the tail's own time so
        // the two can't be confused.
        uint64_t codeMs = uint64_t(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10)).toMSecsSinceEpoch());
        for (const QString& c : bar)
            r->m_barCode.m_codeResults.push_back(code(c.toStdString(), ++codeMs));
        for (const QString& c : matrix)
            r->m_qrCode.m_codeResults.push_back(code(c.toStdString(), ++codeMs));
        // The choice of class decides the layout: CPhaseImageSave writes one row per group,
        // CPhaseImageSave2 one per code.
        std::unique_ptr<CPhaseImageSaveBase> saver;
        if (ordered)
            saver.reset(new CPhaseImageSave2(m_cfg->config.get()));
        else
            saver.reset(new CPhaseImageSave(m_cfg->config.get()));
        saver->setDevice(m_device);
        QVERIFY(saver->startStream());
        saver->pushImage(tail(r));
        saver->stopStream();
        QCOMPARE(lines(devDir() + "totalInfo.csv"), expected);
    }

    // Two rules combine. A comma, quote or line break makes the field quoted; a leading =, +, - or
    // @ gets an apostrophe so that a spreadsheet shows it as text.
    void csvFieldRules_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << "ABC123" << "ABC123";
        QTest::newRow("comma") << "a,b" << "\"a,b\"";
        QTest::newRow("quote") << "a\"b" << "\"a\"\"b\"";
        QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
        QTest::newRow("formula") << "=SUM(A1)" << "'=SUM(A1)";
        QTest::newRow("plus") << "+1" << "'+1";
        QTest::newRow("minus") << "-1" << "'-1";
        QTest::newRow("at") << "@x" << "'@x";
        // The apostrophe goes inside the quotes: it is added first, and the result is then quoted
        // because of the comma.
        QTest::newRow("formula with comma") << "=1,2" << "\"'=1,2\"";
        // The sign matters in first place alone, so codes that merely contain one stay unchanged.
        QTest::newRow("inner equals") << "a=b" << "a=b";
        QTest::newRow("empty") << "" << "";
    }
    void csvFieldRules()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(csvField(in), out);
    }

    // With the device out of phase mode the saver refuses both frames and start, and its thread
    // must not be left running. stopStream still reports success, so a caller may stop without
    // knowing whether the start worked.
    void notInMode()
    {
        m_device->combine = false;
        CPhaseImageSave saver(m_cfg->config.get());
        saver.setDevice(m_device);
        QVERIFY(!saver.pushImage(image(1, 1)));
        QVERIFY(!saver.startStream());
        QVERIFY(!saver.snapThread().isRunning());
        QVERIFY(saver.stopStream());
    }

    void closedLogFilesReopen()
    {
        LogCapture log;
        CPhaseImageSave saver(m_cfg->config.get());
        saver.setDevice(m_device);
        // No startStream: the tail frame finds the files closed and opens them.
        saver.pushImage(tail(tailRecord("PhaseNoRead", 2)));
        saver.pushImage(tail(tailRecord("PhaseNoRead", 3)));
        saver.stopStream();
        QCOMPARE(lines(devDir() + "statisticInfo.csv").size(), 2);
        // Two tails but one warning: the second finds the files already open. Both rows are there,
        // so the frame that triggers the opening isn't lost.
        QCOMPARE(LogCapture::countContaining(log.take(), "[WARN] CPhaseImageSave log file is close"), 1);
    }

    // The pending groups are bounded: the oldest goes first, with a message.
    void pendingGroupsBounded()
    {
        LogCapture log;
        CPhaseSnapThread thread(m_cfg->config.get());
        thread.setDeviceTag("Dev");
        thread.setMaxPendingGroups(2);
        // The thread isn't started yet, so nothing leaves the queue while it fills and the outcome
        // is certain: with room for 2, the third group drives out group 1.
        for (int g = 1; g <= 3; ++g) {
            SPhaseGroup group;
            group.hasResult = true;
            group.result.m_pipeline.m_status = "PhaseComplete";
            group.result.m_pipeline.m_resultGrpId = uint64_t(g);
            group.result.m_timeStamp = uint64_t(t0() + g);
            group.frames.append(image(uint64_t(g), 1));
            thread.enqueue(group);
        }
        QCOMPARE(thread.pendingGroups(), 2);
        QCOMPARE(LogCapture::countContaining(log.take(), "queue full, drop oldest group 1"), 1);
        thread.startIfStopped();
        QTRY_COMPARE(thread.pendingGroups(), 0);
        // The folder times .122 and .123 are t0 plus 2 and 3, which shows that groups 2 and 3
        // survived.
        QTRY_COMPARE(subFolders(m_cfg->root() + "/Dev"),
                     QStringList() << "2024_05_06_07_08_09_122_PhaseComplete" << "2024_05_06_07_08_09_123_PhaseComplete");
        thread.stopAndWait();
    }

    // One image of a group cannot be written; the others and the report still are.
    void groupContinuesAfterFailedImage()
    {
        LogCapture log;
        std::atomic<int> calls{0};
        CImageFileWriter::setFreeSpaceQuery([&calls](const QString&, uint64_t& free) {
            // The first query reports no room and later ones 2^40 bytes, so exactly one write
            // fails. The counter is atomic because the query is called where the images are
            // written, on the snap thread.
            free = calls.fetch_add(1) == 0 ? 0 : (1ull << 40);
            return true;
        });
        cfg().editImageSave()->saveAllCheck = 1;
        CPhaseImageSave saver(m_cfg->config.get());
        saver.setDevice(m_device);
        QVERIFY(saver.startStream());
        for (uint64_t id : {1, 2, 3})
            saver.pushImage(image(6, id));
        saver.pushImage(tail(tailRecord("PhaseComplete", 6)));
        QTRY_COMPARE(subFolders(devDir()).size(), 1);
        const QString group = devDir() + subFolders(devDir()).first() + "/";
        // Still four headers: the report describes all three frames, including the one whose image
        // could not be written.
        QTRY_COMPARE(lines(group + "codeInfo.txt").filter(" Begin ====").size(), 4);
        saver.stopStream();
        const QStringList images = QDir(group).entryList(QStringList() << "*.bmp", QDir::Files, QDir::Name);
        QCOMPARE(images.size(), 2);
        QVERIFY(images[0].startsWith("2_") && images[1].startsWith("3_"));
        QCOMPARE(LogCapture::countContaining(log.take(), "no free space. nFreeDisk: 0"), 1);
    }

    // The path is cleared after the thread object was built, so it has to be read at the time of
    // saving. saveImage is called directly on the test's own thread and must empty the group it is
    // given, so the frames aren't kept when there is nowhere to write them.
    void emptySavePathDropsGroup()
    {
        LogCapture log;
        CPhaseSnapThread thread(m_cfg->config.get());
        cfg().editImageSave()->imageSavePath.clear();
        SPhaseGroup group;
        group.frames.append(image(1, 1));
        thread.saveImage(group);
        QVERIFY(group.frames.isEmpty());
        QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] PhaseMode savePath is empty"), 1);
    }
};

QTEST_MAIN(TestPhaseImageSave)
#include "tst_phaseimagesave.moc"
