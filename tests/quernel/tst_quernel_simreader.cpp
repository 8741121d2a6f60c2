// The simulated reader's TFTP client: "ImageName" written while the image source is
// "PCClient" fetches the raw image from the PC and turns it into the next frame.
#include "SimReaders.h"
#include "TftpProbe.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "Quernel/TftpConfig.h"
#include "Quernel/TftpServer.h"
#include "Utils/Utils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using tftptest::Packet;
using tftptest::Probe;
namespace Sim = Corvan::GenICam::Sim;

namespace {

// Fills the picture row by row, one byte per pixel, wrapping at 256: x=37, y=1 gives 259+3=262,
// stored as 6. Neighbouring columns differ by 7 and rows by 3, so misplaced data shows: in a 32
// pixel wide image a slip of 512 bytes is 16 rows, which changes each value by 48.
QByteArray grayRamp(int w, int h)
{
    QByteArray b(w * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b[y * w + x] = char((x * 7 + y * 3) & 0xFF);
    return b;
}

// Matches the start of a log line only, so "tftp" catches both the refusals and the failed fetches
// that the tests look for.
bool hasLine(const Sim::CSimulatedCameraPtr& cam, const char* start)
{
    for (const auto& line : cam->writeLog())
        if (QString::fromStdString(line).startsWith(start))
            return true;
    return false;
}

} // namespace

// The tests share process-wide state, the simulator's TFTP port and the TftpConfig folder, while
// each builds its own SimReaders. The GigE readers have a loopback address per test, which lets a
// request be traced to its reader.
class TstQuernelSimReader : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each data row, also when a QVERIFY has left the test early, so the
    // port of a closed server or probe is not carried into the next one.
    void cleanup() { Sim::CSimulator::instance().setTftpPort(69); }

    void fetchedImageBecomesNextFrame_data();
    void fetchedImageBecomesNextFrame();
    void nothingIsRequested_data();
    void nothingIsRequested();
    void requestComesFromTheReadersAddress();
    void failedFetchGivesNoFrameAndALogLine();
};

void TstQuernelSimReader::fetchedImageBecomesNextFrame_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // 16 x 8 is 128 bytes, a single short block with TFTP's standard 512-byte blocks.
    QTest::newRow("under one block") << 16 << 8;
    // 1024 bytes fill two blocks exactly, so the end of the transfer has to be marked by an empty
    // third block.
    QTest::newRow("exact blocks") << 32 << 32;
    // 77120 bytes are 150 full blocks and a last one of 320 bytes.
    QTest::newRow("many blocks") << 320 << 241;
}

void TstQuernelSimReader::fetchedImageBecomesNextFrame()
{
    QFETCH(int, width);
    QFETCH(int, height);
    testsupport::SimReaders sims;
    const QString key = sims.addGigE("TF0001", "127.0.0.61");
    CRvDevicePtr dev = sims.connect(key);
    QVERIFY(dev);
    auto cam = sims.camera(key);

    QTemporaryDir served;
    const QByteArray bytes = grayRamp(width, height);
    const QString name = QStringLiteral("r_%1_%2_%3.bin").arg(bytes.size()).arg(width).arg(height);
    QFile f(served.path() + "/" + name);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    // Closing flushes QFile's buffer; without it the server could read a file that is still short.
    f.close();
    tftp::TftpConfig::instance().setServerDir(served.path() + "/");
    // Port 0 lets the system pick a free port, so boundPort() is read only after open().
    tftp::Server server(QHostAddress::LocalHost, 0);
    QVERIFY(server.open());
    Sim::CSimulator::instance().setTftpPort(server.boundPort());

    // Source and URL are set before "ImageName", since writing the name is what starts the fetch
    // and uses both.
    QVERIFY(dev->setParamEnumValue("ImageSource", QStringLiteral("PCClient")));
    QVERIFY(dev->setParamStringValue("ImageUrl", QStringLiteral("127.0.0.1:/")));
    QList<QImage> frames;
    // Queued, so the lambda runs in the test's own thread while QTRY_VERIFY spins the event loop,
    // and the list needs no lock.
    connect(dev.get(), &CRvDevice::newFrame, this,
            [&](CQtHybridFramePtr frame, bool) { frames << frameToImage(frame); }, Qt::QueuedConnection);
    QVERIFY(dev->startStream());
    // The load string is name:bytes:width:height, for the first row "r_128_16_8.bin:128:16:8".
    QVERIFY(dev->setParamStringValue("ImageName", QStringLiteral("%1:%2:%3:%4").arg(name).arg(bytes.size()).arg(width).arg(height)));
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
    dev->stopStream();
    const QImage img = frames.first().convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(img.size(), QSize(width, height));
    // Compared by row because QImage aligns scan lines to four bytes, so the image need not be one
    // packed block like the source bytes.
    for (int y = 0; y < height; ++y)
        QVERIFY(std::memcmp(img.constScanLine(y), bytes.constData() + y * width, size_t(width)) == 0);
    QVERIFY(!hasLine(cam, "tftp"));
    tftp::TftpConfig::instance().setServerDir(QString());
}

void TstQuernelSimReader::nothingIsRequested_data()
{
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("host outside loopback") << false << "PCClient" << "192.168.1.5:/" << "a_8_4_2.bin:8:4:2" << "tftp refused host";
    // An empty logLine means the load is no TFTP matter at all: neither a request nor a "tftp"
    // line may appear.
    QTest::newRow("source camera") << false << "Camera" << "127.0.0.1:/" << "a_8_4_2.bin:8:4:2" << "";
    QTest::newRow("usb reader") << true << "PCClient" << "127.0.0.1:/" << "a_8_4_2.bin:8:4:2" << "";
    QTest::newRow("bytes not width x height") << false << "PCClient" << "127.0.0.1:/" << "a.bin:9:4:2" << "tftp refused load string";
    // 0 equals 0 x 2, so the product check alone would let this through.
    QTest::newRow("zero width") << false << "PCClient" << "127.0.0.1:/" << "a.bin:0:0:2" << "tftp refused load string";
    // 100000 x 40000 is exactly 4000000000, so the sizes agree and only their magnitude, beyond a
    // signed 32-bit int, is wrong.
    QTest::newRow("huge size") << false << "PCClient" << "127.0.0.1:/" << "a.bin:4000000000:100000:40000" << "tftp refused load string";
    QTest::newRow("not numbers") << false << "PCClient" << "127.0.0.1:/" << "a.bin:8:x:2" << "tftp refused load string";
    QTest::newRow("no sizes") << false << "PCClient" << "127.0.0.1:/" << "a.bin" << "tftp refused load string";
}

void TstQuernelSimReader::nothingIsRequested()
{
    QFETCH(bool, usb);
    QFETCH(QString, source);
    QFETCH(QString, url);
    QFETCH(QString, load);
    QFETCH(QString, logLine);
    testsupport::SimReaders sims;
    const QString key = usb ? sims.addUsb("TF0002") : sims.addGigE("TF0002", "127.0.0.62");
    CRvDevicePtr dev = sims.connect(key);
    QVERIFY(dev);
    auto cam = sims.camera(key);
    Probe fakeServer; // stands where the server would be
    Sim::CSimulator::instance().setTftpPort(fakeServer.socket.localPort());
    QVERIFY(dev->setParamEnumValue("ImageSource", source));
    QVERIFY(dev->setParamStringValue("ImageUrl", url));
    // The write itself succeeds even for a refused load; the refusal shows only in the reader's
    // log.
    QVERIFY(dev->setParamStringValue("ImageName", load));
    // Silence can only be shown by waiting, so each passing row spends the full 300 ms here.
    QVERIFY(!fakeServer.receive(300).valid);
    if (logLine.isEmpty())
        QVERIFY(!hasLine(cam, "tftp"));
    else
        QVERIFY(hasLine(cam, logLine.toLatin1().constData()));
}

void TstQuernelSimReader::requestComesFromTheReadersAddress()
{
    testsupport::SimReaders sims;
    const QString key = sims.addGigE("TF0003", "127.0.0.63");
    CRvDevicePtr dev = sims.connect(key);
    QVERIFY(dev);
    Probe fakeServer;
    Sim::CSimulator::instance().setTftpPort(fakeServer.socket.localPort());
    QVERIFY(dev->setParamEnumValue("ImageSource", QStringLiteral("PCClient")));
    QVERIFY(dev->setParamStringValue("ImageUrl", QStringLiteral("127.0.0.1:/")));
    // The space checks that the name travels unchanged, and the sizes after the first colon must
    // not be sent with it.
    QVERIFY(dev->setParamStringValue("ImageName", QStringLiteral("p q_8_4_2.bin:8:4:2")));
    QByteArray d(600, 0);
    QHostAddress from;
    QTRY_VERIFY_WITH_TIMEOUT(fakeServer.socket.hasPendingDatagrams(), 5000);
    // Read straight from the socket to get the sender's address; n then trims the oversized buffer
    // to the datagram's real length.
    const qint64 n = fakeServer.socket.readDatagram(d.data(), d.size(), &from);
    QCOMPARE(from, QHostAddress("127.0.0.63"));
    QCOMPARE(d.left(int(n)), Probe::request(1, "p q_8_4_2.bin", "octet"));
}

void TstQuernelSimReader::failedFetchGivesNoFrameAndALogLine()
{
    testsupport::SimReaders sims;
    const QString key = sims.addGigE("TF0004", "127.0.0.64");
    CRvDevicePtr dev = sims.connect(key);
    QVERIFY(dev);
    auto cam = sims.camera(key);
    QTemporaryDir served;
    tftp::TftpConfig::instance().setServerDir(served.path());
    tftp::Server server(QHostAddress::LocalHost, 0);
    QVERIFY(server.open());
    Sim::CSimulator::instance().setTftpPort(server.boundPort());
    QVERIFY(dev->setParamEnumValue("ImageSource", QStringLiteral("PCClient")));
    QVERIFY(dev->setParamStringValue("ImageUrl", QStringLiteral("127.0.0.1:/")));
    int frames = 0;
    connect(dev.get(), &CRvDevice::newFrame, this, [&](CQtHybridFramePtr, bool) { ++frames; }, Qt::QueuedConnection);
    QVERIFY(dev->startStream());
    // Nothing was put in the served folder, so the load string is well formed and the fetch fails
    // at the server.
    QVERIFY(dev->setParamStringValue("ImageName", QStringLiteral("gone_8_4_2.bin:8:4:2")));
    QTRY_VERIFY_WITH_TIMEOUT(hasLine(cam, "tftp fetch of gone_8_4_2.bin failed"), 5000);
    // Keeps the event loop running a little longer, so a frame queued around the failure would
    // still be counted.
    QTest::qWait(100);
    dev->stopStream();
    QCOMPARE(frames, 0);
    int lines = 0;
    for (const auto& line : cam->writeLog())
        lines += QString::fromStdString(line).startsWith("tftp") ? 1 : 0;
    // One failure gives one line; a repeated report would make this 2.
    QCOMPARE(lines, 1);
    tftp::TftpConfig::instance().setServerDir(QString());
}

QTEST_MAIN(TstQuernelSimReader)
#include "tst_quernel_simreader.moc"
