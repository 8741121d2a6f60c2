// The simulated reader's read of a picture the PC feeds: every code of drawn pictures
// (codes at known places: twins, one text at two sizes, quarter-turned codes, matrix
// codes, codes beside each other on white and grey) and of frames the reader recorded
// in its live read, each at its place, as many as the reader's code counts ask for; a
// read stopped or over its budget ends with what it read.
#include "DrawnPictures.h"
#include "PictureCodes.h"
#include "StreamFixture.h"
#include "TexturePicture.h"
#include "WholePictureRead.h"

#include <QImage>
#include <QtTest>

using namespace simtest;
using namespace pictures;

namespace {

// A reader fed the PC's pictures, reading up to `codes` codes of each kind.
bool openFed(StreamRig& rig, int codes)
{
    const CString n = std::to_string(codes);
    return rig.open("cam1", "SimReader-G3.json", 640, 480) && rig.set("BarCodeDeCodeNum", n) && rig.set("DecodeNum", n)
        && rig.set("ImageSource", "PCClient") && rig.stream->startGrabbing();
}

// The read of `picture` fed to `rig` as the PC's image.
bool feed(StreamRig& rig, const QString& path, Sim::SReadResult& read)
{
    CFrame frame;
    return rig.stream->feedImageFile(path.toLocal8Bit().constData()) && rig.stream->getFrame(frame, kFrameWaitMs)
        && rig.sim->readResult(frame.getBlockId(), read);
}

// The read of `picture`, saved as a file and fed to a reader of `codes` codes a kind.
bool readFed(const QImage& picture, int codes, Sim::SReadResult& read)
{
    const QString path = QDir::current().absoluteFilePath("fed.png");
    if (!picture.save(path))
        return false;
    StreamRig rig;
    const bool ok = openFed(rig, codes) && feed(rig, path, read);
    QFile::remove(path);
    return ok;
}

QString fixture(const QString& name) { return QStringLiteral(TAVRIN_SOURCE_DIR "/tests/ostrakam/data/") + name; }

} // namespace

class TestOstrakamPictures : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    void drawnPictures_data();
    void drawnPictures();
    void recordedFrames_data();
    void recordedFrames();
    void codeCounts_data();
    void codeCounts();
    void liveFramesFedBack();
    void laidOut_data();
    void laidOut();
    void readEnds_data();
    void readEnds();
    void stoppedReadStartsAgain();
};

void TestOstrakamPictures::drawnPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("seven codes of six kinds") << "seven codes";
    QTest::newRow("one text at two sizes") << "two sizes";
    QTest::newRow("twins stacked and side by side") << "stacked twins";
}

void TestOstrakamPictures::drawnPictures()
{
    QFETCH(QString, name);
    const Drawing d = drawn(name);
    QVERIFY(d.codes.size() >= 6);
    Sim::SReadResult read;
    QVERIFY(readFed(d.picture, 8, read));
    compareCodes(readCodes(read), d.codes, 12);
}

// Pictures cut from frames the simulated SimReader-G3 recorded in its live read
// (2448x2048, a code count of 4), with what that live read read in them, moved to the
// cut. Fed back, each reads what the live read read of the codes whose quiet zones the
// cut leaves in the picture.
void TestOstrakamPictures::recordedFrames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QPoint>("cut"); // the cut's place in the recorded frame
    QTest::addColumn<QStringList>("live"); // type:text@x,y in the frame
    // What the read before read of each: nothing; the code and a part of it as a shorter
    // one; the code and a false UPC-A from the ends of its tilted bars; nothing; nothing.
    QTest::newRow("ITF label") << "recorded-itf-label.png" << QPoint(60, 400) << QStringList{"ITF25:7476620083@327,548"};
    QTest::newRow("ITF label, a part of it alike") << "recorded-itf-part-read.png" << QPoint(900, 400)
                                                   << QStringList{"ITF25:7476620083@1144,530"};
    QTest::newRow("tilted EAN-13") << "recorded-ean13-tilted.png" << QPoint(100, 450)
                                   << QStringList{"EAN13:6963942933642@430,692"};
    QTest::newRow("Data Matrix label") << "recorded-data-matrix.png" << QPoint(1880, 900)
                                       << QStringList{"DataMatrix:SN2326888452@1981,1015"};
    QTest::newRow("QR code label") << "recorded-qr-code.png" << QPoint(200, 1400)
                                   << QStringList{"QRCode:LOT:23661513;QTY:12@704,1662"};
    // Its places unknown. The cut leaves each a quiet zone of a few modules (the picture's
    // edge 8 px before the UPC-A's first bar, 15 px after the ITF's last): none is whole
    // in it, and neither is reported.
    QTest::newRow("two linear codes, their quiet zones cut") << "recorded-two-linear-codes.png" << QPoint(0, 0) << QStringList{};
}

void TestOstrakamPictures::recordedFrames()
{
    QFETCH(QString, file);
    QFETCH(QPoint, cut);
    QFETCH(QStringList, live);
    QList<Placed> want;
    bool placed = !live.isEmpty();
    for (const QString& c : live) {
        const int at = c.lastIndexOf('@');
        const QStringList xy = c.mid(at + 1).split(',');
        want.append({c.left(at), QPoint(xy[0].toInt(), xy[1].toInt()) - cut});
        placed &= xy[0].toInt() >= 0;
    }
    StreamRig rig;
    QVERIFY(openFed(rig, 4));
    Sim::SReadResult read;
    QVERIFY(feed(rig, fixture(file), read));
    const QList<Placed> got = readCodes(read);
    if (placed) {
        compareCodes(got, want, 40);
    } else {
        QStringList names, wanted;
        for (const auto& g : got)
            names << g.code;
        for (const auto& w : want)
            wanted << w.code;
        names.sort();
        wanted.sort();
        QCOMPARE(names, wanted);
    }
}

// The reader's code counts: a picture of more codes than asked for reads as many as
// asked (of those inside the reading region), the leftmost ones as the live read keeps them.
void TestOstrakamPictures::codeCounts_data()
{
    QTest::addColumn<int>("codes");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("4") << 4;
}

void TestOstrakamPictures::codeCounts()
{
    QFETCH(int, codes);
    const Drawing d = drawn("seven codes");
    Sim::SReadResult read;
    QVERIFY(readFed(d.picture, codes, read));
    QCOMPARE(int(read.bar.size()), std::min(codes, 5));
    QCOMPARE(int(read.matrix.size()), std::min(codes, 2));
    QCOMPARE(QString::fromStdString(read.barStatus), codes <= 5 ? QString("Complete") : QString("Partial"));
}

// Frames of the live read of the program's first simulated reader (2448x2048, a code
// count of 4), saved and fed back to it whole: every code the live read read, image
// input reads at its place. Micro QR codes aside (not read from pictures).
void TestOstrakamPictures::liveFramesFedBack()
{
    StreamRig rig;
    QVERIFY(openLiveReader(rig));
    // Every third frame of the belt's first 60: each code in several places.
    QList<QList<Placed>> live;
    QStringList paths;
    for (int k = 0; k < 60; ++k) {
        CFrame frame;
        Sim::SReadResult read;
        QVERIFY(CCmdNode(rig.camera, "TriggerSoftware").execute() && rig.stream->getFrame(frame, kFrameWaitMs));
        QVERIFY(rig.sim->readResult(frame.getBlockId(), read));
        if (k % 3)
            continue;
        QCOMPARE(frame.getImageSize(), std::size_t(2448 * 2048));
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("live-%1.png").arg(k));
        QVERIFY(QImage(static_cast<const uchar*>(frame.getImage()), 2448, 2048, 2448, QImage::Format_Grayscale8).save(path));
        QList<Placed> codes;
        for (const Placed& c : readCodes(read))
            if (!c.code.startsWith("MicroQR:"))
                codes.append(c);
        live.append(codes);
        paths.append(path);
    }
    QVERIFY(rig.set("ImageSource", "PCClient"));
    int codes = 0;
    QStringList missed;
    for (int k = 0; k < paths.size(); ++k) {
        Sim::SReadResult read;
        QVERIFY(feed(rig, paths[k], read));
        QFile::remove(paths[k]);
        const QList<Placed> got = readCodes(read);
        for (const Placed& want : live[k]) {
            const bool read = std::any_of(got.begin(), got.end(), [&](const Placed& g) {
                return g.code == want.code && (g.centre - want.centre).manhattanLength() <= 60;
            });
            if (!read)
                missed << QStringLiteral("frame %1: %2 at %3,%4 not read\nlive: %5\nimage input: %6")
                              .arg(k)
                              .arg(want.code)
                              .arg(want.centre.x())
                              .arg(want.centre.y())
                              .arg(listed(live[k]), listed(got));
            ++codes;
        }
    }
    qInfo("%d frames fed back: the live read read %d codes, image input %d of them", int(paths.size()), codes,
          codes - int(missed.size()));
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
    QVERIFY(codes >= 2 * paths.size()); // frames of several codes
}

// Codes beside each other on one row from a quiet zone apart up, a matrix code beside a
// large linear one, twins, a matrix code alone: on white and grey paper and as white
// labels on grey, each read at its place.
void TestOstrakamPictures::laidOut_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QString>("background");
    const int quiet = kQuietModules * kRowScale;
    const struct {
        const char* layout;
        QList<int> gaps;
    } layouts[] = {{"Code 128, EAN-13", {quiet, 100, 300}},
                   {"Code 128, Code 39", {quiet, 300}},
                   {"three on a row", {quiet, 200}},
                   {"twins", {quiet, 100, 400}},
                   {"QR below a large Code 128", {10, 60}},
                   {"Data Matrix", {0}},
                   {"QR code", {0}}};
    for (const auto& l : layouts)
        for (const int gap : l.gaps)
            for (const char* background : {"white", "grey", "grey frame"})
                QTest::addRow("%s, %d px, %s", l.layout, gap, background) << QString(l.layout) << gap << QString(background);
}

void TestOstrakamPictures::laidOut()
{
    QFETCH(QString, layout);
    QFETCH(int, gap);
    QFETCH(QString, background);
    const Drawing d = pictures::laidOut(layout, gap, background);
    QVERIFY(!d.codes.isEmpty());
    Sim::SReadResult read;
    QVERIFY(readFed(d.picture, 8, read));
    const QList<Placed> got = readCodes(read);
    int placed = 0;
    for (const Placed& w : d.codes)
        placed += std::any_of(got.begin(), got.end(), [&](const Placed& g) {
            return g.code == w.code && (g.centre - w.centre).manhattanLength() <= 24;
        });
    qInfo("laid out | %s | %d | %s | %d | %d", qPrintable(layout), gap, qPrintable(background), int(d.codes.size()), placed);
    compareCodes(got, d.codes, 12);
}

// A read ends early on the reader's stop and after its budget of CPU time (a texture
// picture of print all over), with the codes it read until then (a label in the
// texture's first tile). The clock is the test's: each time the read asks it, `step` ms
// pass.
void TestOstrakamPictures::readEnds_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("code"); // a Code 128 on a white label at the texture's top left
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("stopAt"); // ms of the clock at which the reader stops; -1: never
    QTest::addColumn<int>("end");    // WholePictureEnd
    const int stopped = int(Sim::WholePictureEnd::Stopped),
              over = int(Sim::WholePictureEnd::OverBudget);
    QTest::newRow("2448, over budget") << 2448 << false << 50 << -1 << over;
    QTest::newRow("5700, over budget") << 5700 << false << 50 << -1 << over;
    // (A read checks its limits every few ms of work: about 200 checks come before the label.)
    QTest::newRow("5700 with a code, over budget") << 5700 << true << 4 << -1 << over;
    QTest::newRow("2448, stopped") << 2448 << false << 10 << 300 << stopped;
    QTest::newRow("5700, stopped at once") << 5700 << false << 10 << 0 << stopped;
    QTest::newRow("5700 with a code, stopped") << 5700 << true << 1 << 500 << stopped;
}

void TestOstrakamPictures::readEnds()
{
    QFETCH(int, side);
    QFETCH(bool, code);
    QFETCH(int, step);
    QFETCH(int, stopAt);
    QFETCH(int, end);
    const int height = side == 2448 ? 2048 : side;
    std::vector<uint8_t> px = pictures::texturePicture(side, height, 7);
    if (code) {
        const QImage symbol = linearSymbol(BARCODE_CODE128, "TAV-0001", 40);
        const QImage big = symbol.scaled(symbol.width() * 2, symbol.height() * 2);
        const int x0 = 20, y0 = 20;
        for (int y = 0; y < big.height() + 80; ++y)
            for (int x = 0; x < big.width() + 80; ++x) {
                const bool inside = x >= 40 && y >= 40 && x < big.width() + 40 && y < big.height() + 40;
                px[std::size_t(y0 + y) * std::size_t(side) + std::size_t(x0 + x)] =
                    inside && big.constScanLine(y - 40)[x - 40] < 128 ? 28 : 238;
            }
    }
    int64_t now = 0; // ms
    int asked = 0, askedAfter = 0;
    Sim::WholePictureLimits limits;
    limits.clock = [&] {
        ++asked;
        now += step;
        return std::chrono::microseconds(now * 1000);
    };
    limits.stopped = [&] {
        if (stopAt >= 0 && now >= stopAt) {
            ++askedAfter;
            return true;
        }
        return false;
    };
    Sim::WholePictureEnd ended = Sim::WholePictureEnd::Read;
    const ZXing::Results r = Sim::readWholePicture(px.data(), side, height, side,
                                                   int(ZXing::BarcodeFormat::LinearCodes) | int(ZXing::BarcodeFormat::QRCode)
                                                       | int(ZXing::BarcodeFormat::DataMatrix),
                                                   {}, limits, &ended);
    QCOMPARE(int(ended), end);
    QStringList texts;
    for (const auto& res : r)
        texts << QString::fromStdString(res.text());
    // A cut read delivers what it read; nothing is made up of the texture.
    QCOMPARE(texts, code ? QStringList{"TAV-0001"} : QStringList{});
    if (end == int(Sim::WholePictureEnd::OverBudget))
        QVERIFY2(now <= Sim::kWholePictureBudget.count() + step, qPrintable(QString::number(now)));
    // A stopped read asks nothing more once it saw the stop.
    if (end == int(Sim::WholePictureEnd::Stopped))
        QCOMPARE(askedAfter, 1);
    QVERIFY(asked >= 1);
}

// A reader stopped while it reads a large fed texture starts again and reads the next
// picture fed to it whole: its stop ends that one read, not the reads after it.
void TestOstrakamPictures::stoppedReadStartsAgain()
{
    const std::vector<uint8_t> texture = pictures::texturePicture(5700, 5700, 3);
    const QString texturePath = QDir::current().absoluteFilePath("texture.png");
    QVERIFY(QImage(texture.data(), 5700, 5700, 5700, QImage::Format_Grayscale8).save(texturePath));
    const Drawing d = drawn("seven codes");
    const QString codesPath = QDir::current().absoluteFilePath("codes.png");
    QVERIFY(d.picture.save(codesPath));
    StreamRig rig;
    QVERIFY(openFed(rig, 8));
    for (int round = 0; round < 2; ++round) {
        QVERIFY(rig.stream->feedImageFile(texturePath.toLocal8Bit().constData()));
        QVERIFY(rig.stream->stopGrabbing());
        QVERIFY(rig.stream->startGrabbing());
    }
    Sim::SReadResult read;
    QVERIFY(feed(rig, codesPath, read));
    QFile::remove(texturePath);
    QFile::remove(codesPath);
    compareCodes(readCodes(read), d.codes, 12);
}

QTEST_MAIN(TestOstrakamPictures)
#include "tst_ostrakam_pictures.moc"
