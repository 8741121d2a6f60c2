#include "ImageSaveFixture.h"
#include "LogicProcessor/Images/ImageFileWriter.h"

#include <QImage>
#include <QtEndian>
#include <QtTest>

using namespace fixture;

class TestImageFileWriter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_queries = 0;

    // Ends with a slash because the tests join folder and file name by plain concatenation. The
    // folder is not created here; in most tests write() has to make it.
    QString folder(const QString& name) const { return m_dir.path() + "/" + name + "/"; }
    // Reads from an arbitrary byte offset, which BMP needs because its fields start at odd places
    // for their size, such as a 32-bit value at offset 2. There is no bounds check: at + 4 must
    // not pass the end.
    static quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
    static quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

    void allowSpace(uint64_t bytes, bool known = true)
    {
        m_queries = 0;
        // The query holds this, so it must be replaced before the test object goes. It fills in
        // free even when it reports failure, which lets a test see whether the writer uses that
        // number.
        CImageFileWriter::setFreeSpaceQuery([this, bytes, known](const QString&, uint64_t& free) {
            ++m_queries;
            free = bytes;
            return known;
        });
    }

private slots:
    void cleanup() { CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery()); }

    // The stride is the width rounded up to a multiple of four, as BMP rows require: 1001 becomes
    // 1004, 640 stays 640 and 1 becomes 4.
    void grayBmpLayout_data()
    {
        QTest::addColumn<uint32_t>("width");
        QTest::addColumn<uint32_t>("height");
        QTest::addColumn<uint32_t>("stride");
        QTest::newRow("1001x10") << 1001u << 10u << 1004u;
        QTest::newRow("640x480") << 640u << 480u << 640u;
        QTest::newRow("1x3") << 1u << 3u << 4u;
        QTest::newRow("6x2 stride 8") << 6u << 5u << 8u;
    }
    void grayBmpLayout()
    {
        QFETCH(uint32_t, width);
        QFETCH(uint32_t, height);
        QFETCH(uint32_t, stride);
        const CQtHybridFramePtr frame = monoFrame(width, height, nullptr, 5);
        QCOMPARE(frame->isHybridFrameValid(), 0);
        // The converted data already holds the padded rows: 1001 x 10 gives 1004 * 10 = 10040
        // bytes, not 10010.
        QCOMPARE(frame->getConvertedDataSize(), stride * height);
        const QString dir = folder("bmp");
        QVERIFY(CImageFileWriter::write(frame, dir, QString("f%1.bmp").arg(width), CImageFileWriter::FormImageSave));

        const QByteArray b = readFile(dir + QString("f%1.bmp").arg(width));
        // Pixels start at 1078: a 14-byte file header, a 40-byte info header and 256 palette
        // entries of 4 bytes. For 1001 x 10 the file has 1078 + 10040 = 11118 bytes.
        QCOMPARE(b.size(), int(1078 + stride * height));
        QCOMPARE(b.left(2), QByteArray("BM"));
        QCOMPARE(u32(b, 2), 1078 + stride * height);
        QCOMPARE(u32(b, 6), 0u);
        QCOMPARE(u32(b, 10), 1078u);
        QCOMPARE(u32(b, 14), 40u);
        QCOMPARE(u32(b, 18), width);
        // A negative height marks the rows as stored top first; with a positive one a reader would
        // show the picture upside down.
        QCOMPARE(qint32(u32(b, 22)), -qint32(height));
        QCOMPARE(u16(b, 26), quint16(1));
        QCOMPARE(u16(b, 28), quint16(8));
        QCOMPARE(u32(b, 30), 0u);
        QCOMPARE(u32(b, 34), stride * height);
        for (int at = 38; at < 54; at += 4)
            QCOMPARE(u32(b, at), 0u);
        // Blue, green and red are all i and the fourth byte is 0, so entry 200 is 0x00C8C8C8 and a
        // pixel value is its own grey level.
        for (int i = 0; i < 256; ++i)
            QCOMPARE(u32(b, 54 + 4 * i), quint32(i | (i << 8) | (i << 16)));
        const QByteArray rows(reinterpret_cast<const char*>(frame->getConvertedData()), int(stride * height));
        QCOMPARE(b.mid(1078), rows);
        // And the rows hold the source pixels, top row first.
        for (uint32_t y = 0; y < height; ++y)
            QCOMPARE(quint8(b[int(1078 + y * stride + width - 1)]), quint8((width - 1 + 3 * y + 5) & 0xFF));
        // A standard reader agrees.
        const QImage read(dir + QString("f%1.bmp").arg(width));
        QCOMPARE(read.size(), QSize(int(width), int(height)));
        // The last row tells the row order apart. For 1001 x 10 its last pixel is (1000 + 27 + 5)
        // mod 256 = 8, while the top row would give 1005 mod 256 = 237.
        QCOMPARE(qGray(read.pixel(int(width) - 1, int(height) - 1)), int((width - 1 + 3 * (height - 1) + 5) & 0xFF));
    }

    void freeSpaceCheck_data()
    {
        QTest::addColumn<quint64>("free");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("message");
        // A write needs twice the converted size: 600 bytes need 1200 free, so 1000 is refused and
        // exactly 1200 is enough.
        QTest::newRow("1000 free, 600 needed twice") << quint64(1000) << true << false
                                                     << "no free space. nFreeDisk: 1000, frame_size: 600";
        QTest::newRow("exactly twice") << quint64(1200) << true << true << QString();
        QTest::newRow("query fails") << quint64(999999) << false << false
                                     << "no free space. nFreeDisk: 0, frame_size: 600";
        QTest::newRow("beyond 32 bits") << quint64(5000000000ull) << true << true << QString();
    }
    void freeSpaceCheck()
    {
        QFETCH(quint64, free);
        QFETCH(bool, known);
        QFETCH(bool, written);
        QFETCH(QString, message);
        LogCapture log;
        allowSpace(free, known);
        const CQtHybridFramePtr frame = monoFrame(20, 30);  // 600 bytes converted
        QCOMPARE(frame->getConvertedDataSize(), 600u);
        const QString dir = folder("space");
        // The row's tag goes into the file name, so the existence check below cannot be met by a
        // file from an earlier row.
        const QString name = QString("s_%1.bmp").arg(QTest::currentDataTag()).replace(' ', '_').replace(',', '_');
        QCOMPARE(CImageFileWriter::write(frame, dir, name, CImageFileWriter::FormImageSave), written);
        QCOMPARE(QFile::exists(dir + name), written);
        QCOMPARE(m_queries, 1);
        const QStringList lines = log.take();
        if (!written)
            QCOMPARE(LogCapture::countContaining(lines, message), 1);
    }

    void systemQueryReportsSpace()
    {
        uint64_t free = 0;
        QVERIFY(CImageFileWriter::systemFreeSpace(m_dir.path(), free));
        QVERIFY(free > 0);
        // The query fails for a folder that does not exist, so a caller has to create the folder
        // before asking.
        QVERIFY(!CImageFileWriter::systemFreeSpace(m_dir.path() + "/missing/x", free));
    }

    void formatFollowsFrame()
    {
        allowSpace(1ull << 40);
        const QString dir = folder("fmt");
        QVERIFY(CImageFileWriter::write(bgrFrame(32, 16), dir, "c.jpeg", CImageFileWriter::FormImageSave));
        QVERIFY(readFile(dir + "c.jpeg").startsWith("\xFF\xD8"));
        const QImage jpeg(dir + "c.jpeg", "JPEG");
        QCOMPARE(jpeg.size(), QSize(32, 16));
        // A grey frame is stored as BMP even under a .jpeg name, while the colour frames here
        // follow the extension. The size is 1078 + 512 = 1590 bytes.
        QVERIFY(CImageFileWriter::write(monoFrame(32, 16), dir, "g.jpeg", CImageFileWriter::FormImageSave));
        const QByteArray g = readFile(dir + "g.jpeg");
        QVERIFY(g.startsWith("BM"));
        QCOMPARE(g.size(), 1078 + 32 * 16);
        QVERIFY(CImageFileWriter::write(bgrFrame(8, 8), dir, "c.bmp", CImageFileWriter::FormImageSave));
        QVERIFY(readFile(dir + "c.bmp").startsWith("BM"));
        QCOMPARE(QImage(dir + "c.bmp").size(), QSize(8, 8));
    }

    void folderThatCannotBeMade()
    {
        LogCapture log;
        allowSpace(1ull << 40);
        // A plain file in the middle of the path makes mkpath fail whatever rights the user has.
        // No query is counted, since the folder step comes first and ends the write.
        QFile blocker(m_dir.path() + "/plainfile");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString dir = m_dir.path() + "/plainfile/sub/";
        QVERIFY(!CImageFileWriter::write(monoFrame(4, 4), dir, "x.bmp", CImageFileWriter::FormPhaseSnap));
        QCOMPARE(m_queries, 0);
        const QStringList lines = log.take();
        QCOMPARE(LogCapture::countContaining(lines, dir + " isn't exists and mkpath fail!"), 1);
        QCOMPARE(LogCapture::countContaining(lines, "no free space"), 0);
    }

    // The target cannot be created: every form logs the failure; only save-as
    // adds the system's reason. Nothing is left behind.
    void failedSave_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("mono");
        QTest::addColumn<int>("reasonLines");
        QTest::newRow("image save, mono") << int(CImageFileWriter::FormImageSave) << true << 0;
        QTest::newRow("phase, colour") << int(CImageFileWriter::FormPhaseSnap) << false << 0;
        QTest::newRow("save as, mono") << int(CImageFileWriter::FormSaveAs) << true << 1;
        QTest::newRow("save as, colour") << int(CImageFileWriter::FormSaveAs) << false << 1;
    }
    void failedSave()
    {
        QFETCH(int, form);
        QFETCH(bool, mono);
        QFETCH(int, reasonLines);
        LogCapture log;
        allowSpace(1ull << 40);
        const QString dir = folder(QString("fail%1%2").arg(form).arg(mono));
        const QString name = mono ? "a.bmp" : "a.jpeg";
        // The folder exists and space is plentiful, so the write gets as far as creating the file
        // and fails there.
        QVERIFY(QDir().mkpath(dir + name));  // a folder where the file should go
        QVERIFY(!CImageFileWriter::write(mono ? monoFrame(16, 4) : bgrFrame(16, 4), dir, name,
                                         CImageFileWriter::Form(form)));
        const QStringList lines = log.take();
        QCOMPARE(LogCapture::countContaining(lines, "fail to save image: [" + dir + name + "]"), 1);
        QCOMPARE(LogCapture::countContaining(lines, "error msg:["), reasonLines);
        // Hidden files are listed too, so a leftover temporary file would show. The blocking
        // folder itself is not counted.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 0);
        QVERIFY(QFileInfo(dir + name).isDir());
    }

    void frameWithoutImage()
    {
        LogCapture log;
        allowSpace(1ull << 40);
        const CQtHybridFramePtr none;
        QVERIFY(!CImageFileWriter::write(none, folder("none"), "n.jpeg", CImageFileWriter::FormImageSave));
        QStringList lines = log.take();
        QCOMPARE(LogCapture::countContaining(lines, "[ERROR] convert image fail"), 1);
        // Save-as reports a null frame with its general failure line, not with the conversion line
        // that the image save form uses.
        QVERIFY(!CImageFileWriter::write(none, folder("none"), "n.jpeg", CImageFileWriter::FormSaveAs));
        lines = log.take();
        QCOMPARE(LogCapture::countContaining(lines, "[ERROR] convert image fail"), 0);
        QCOMPARE(LogCapture::countContaining(lines, "fail to save image: ["), 1);
    }

    void existingFileIsReplaced()
    {
        allowSpace(1ull << 40);
        const QString dir = folder("replace");
        QDir().mkpath(dir);
        QFile old(dir + "r.bmp");
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is much longer than the new file, so overwriting without truncating
        // would leave a tail and the size would not be 1078 + 16 = 1094.
        old.write(QByteArray(100000, 'x'));
        old.close();
        QVERIFY(CImageFileWriter::write(monoFrame(4, 4), dir, "r.bmp", CImageFileWriter::FormImageSave));
        QCOMPARE(QFileInfo(dir + "r.bmp").size(), qint64(1078 + 16));
    }
};

QTEST_MAIN(TestImageFileWriter)
#include "tst_imagefilewriter.moc"
