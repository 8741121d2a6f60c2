// The simulated reader's read of a picture the PC feeds: every code of drawn pictures
// (codes at known places: twins, one text at two sizes, quarter-turned codes, matrix
// codes) and of frames the reader recorded in its live read, each at its place, as
// many as the reader's code counts ask for.
#include "StreamFixture.h"

#include "Dornick/Dornick.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <zint.h>

#include <cstring>

using namespace simtest;

namespace {

// A symbol as grey pixels, one pixel a module, quiet zones included.
QImage linearSymbol(int symbology, const char* text, int barHeight)
{
    zint_symbol* z = ZBarcode_Create();
    z->symbology = symbology;
    z->scale = 0.5f;
    z->height = float(barHeight);
    z->show_hrt = 0;
    z->whitespace_width = 10;
    QImage out;
    if (ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)), 0) < ZINT_ERROR) {
        out = QImage(z->bitmap_width, z->bitmap_height, QImage::Format_Grayscale8);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                out.scanLine(y)[x] = z->bitmap[3 * (y * out.width() + x)] < 128 ? 0 : 255;
    }
    ZBarcode_Delete(z);
    return out;
}

QImage matrixSymbol(int kind, const char* text)
{
    SDcGenParam p{kind, 1, 0, 4, -1, 2, text};
    SCodeGenImage image{};
    if (dcGenProcess(&p, &image) != 0)
        return QImage();
    const QImage out = QImage(image.data, image.width, image.height, image.width, QImage::Format_Grayscale8).copy();
    dcGenReleaseImg(&image);
    return out;
}

struct Placed {
    QString code; // type:text, as the reader reports it
    QPoint centre;
};

// A picture of codes at known places: grey paper, dark print.
struct Drawing {
    QImage picture;
    QList<Placed> codes;

    Drawing(int w, int h) : picture(w, h, QImage::Format_Grayscale8) { picture.fill(238); }

    // `symbol` at `scale` pixels a module, turned by `quarters` quarter turns
    // clockwise, centred at `centre`.
    void place(const QString& code, const QImage& symbol, int scale, int quarters, QPoint centre)
    {
        QVERIFY2(!symbol.isNull(), qPrintable(code));
        QImage big = symbol.scaled(symbol.width() * scale, symbol.height() * scale);
        big = big.transformed(QTransform().rotate(90.0 * quarters));
        const QPoint at = centre - QPoint(big.width() / 2, big.height() / 2);
        QVERIFY2(QRect(QPoint(0, 0), picture.size()).contains(QRect(at, big.size())), qPrintable(code));
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                picture.scanLine(at.y() + y)[at.x() + x] = big.constScanLine(y)[x] < 128 ? 28 : 238;
        codes.append({code, centre});
    }
};

Drawing drawn(const QString& name)
{
    const QImage c128 = linearSymbol(BARCODE_CODE128, "TAV-0001", 40), c39 = linearSymbol(BARCODE_CODE39, "AB-12", 30);
    const QImage ean13 = linearSymbol(BARCODE_EANX, "400638133393", 40), itf = linearSymbol(BARCODE_C25INTER, "12345678", 30);
    const QImage qr = matrixSymbol(DCGEN_QRCODE, "LOT 4711"), dm = matrixSymbol(DCGEN_DATAMATRIX, "SN-0042");
    if (name == "seven codes") {
        // Seven codes of six kinds: twins side by side, quarter-turned ones, QR and Data Matrix.
        Drawing d(1400, 1000);
        d.place("Code128:TAV-0001", c128, 2, 0, {260, 140});
        d.place("Code128:TAV-0001", c128, 2, 0, {760, 140});
        d.place("Code39:AB-12", c39, 2, 0, {300, 440});
        d.place("EAN13:4006381333931", ean13, 3, 1, {1180, 330});
        d.place("ITF25:12345678", itf, 3, 3, {1200, 790});
        d.place("QRCode:LOT 4711", qr, 8, 0, {720, 640});
        d.place("DataMatrix:SN-0042", dm, 8, 1, {280, 800});
        return d;
    }
    if (name == "two sizes") {
        // One text at two sizes for each kind, the larger ones turned.
        Drawing d(1300, 900);
        d.place("Code128:TAV-0001", c128, 1, 0, {200, 100});
        d.place("Code128:TAV-0001", c128, 4, 1, {1100, 450});
        d.place("QRCode:LOT 4711", qr, 4, 0, {150, 350});
        d.place("QRCode:LOT 4711", qr, 12, 2, {550, 420});
        d.place("DataMatrix:SN-0042", dm, 4, 0, {150, 720});
        d.place("DataMatrix:SN-0042", dm, 10, 3, {650, 760});
        return d;
    }
    if (name == "stacked twins") {
        // Twins above each other and side by side, of every kind.
        Drawing d(1000, 700);
        d.place("Code128:TAV-0001", c128, 2, 0, {250, 90});
        d.place("Code128:TAV-0001", c128, 2, 2, {250, 230});
        d.place("ITF25:12345678", itf, 2, 1, {620, 180});
        d.place("ITF25:12345678", itf, 2, 1, {820, 180});
        d.place("QRCode:LOT 4711", qr, 6, 0, {150, 500});
        d.place("QRCode:LOT 4711", qr, 6, 0, {380, 500});
        d.place("DataMatrix:SN-0042", dm, 6, 0, {630, 500});
        d.place("DataMatrix:SN-0042", dm, 6, 0, {830, 500});
        return d;
    }
    return Drawing(16, 16);
}

// The codes of a fed picture's read: type:text at the centre of its corners.
QList<Placed> readCodes(const Sim::SReadResult& r)
{
    QList<Placed> out;
    for (const auto* list : {&r.bar, &r.matrix})
        for (const auto& c : *list) {
            QPoint sum;
            for (const auto& p : c.corners)
                sum += QPoint(p.first, p.second);
            out.append({QString::fromStdString(c.type + ":" + c.text), sum / 4});
        }
    return out;
}

QString listed(const QList<Placed>& codes)
{
    QStringList s;
    for (const auto& c : codes)
        s << QStringLiteral("%1@%2,%3").arg(c.code).arg(c.centre.x()).arg(c.centre.y());
    return s.join(' ');
}

// Each code of `want` read once, within `near` pixels of its place, and nothing else.
void compareCodes(const QList<Placed>& got, const QList<Placed>& want, int near)
{
    const QString says = QStringLiteral("read: %1\nwanted: %2").arg(listed(got), listed(want));
    QList<Placed> left = got;
    for (const auto& w : want) {
        const auto it = std::find_if(left.begin(), left.end(), [&](const Placed& g) {
            return g.code == w.code && std::abs(g.centre.x() - w.centre.x()) <= near && std::abs(g.centre.y() - w.centre.y()) <= near;
        });
        QVERIFY2(it != left.end(), qPrintable(QStringLiteral("%1 at %2,%3 not read\n%4").arg(w.code).arg(w.centre.x()).arg(w.centre.y()).arg(says)));
        left.erase(it);
    }
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("read more than drawn\n%1").arg(says)));
}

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
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("drawn-%1.png").arg(name).replace(' ', '-'));
    QVERIFY(d.picture.save(path));
    StreamRig rig;
    QVERIFY(openFed(rig, 8));
    Sim::SReadResult read;
    QVERIFY(feed(rig, path, read));
    QFile::remove(path);
    compareCodes(readCodes(read), d.codes, 12);
}

// Pictures cut from frames the simulated SimReader-G3 recorded in its live read
// (2448x2048, a code count of 4), with what that live read read in them, moved to the
// cut. Fed back whole or cut, each reads what the live read read.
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
    // Its places unknown.
    QTest::newRow("two linear codes") << "recorded-two-linear-codes.png" << QPoint(0, 0)
                                      << QStringList{"ITF25:7476620083@-1,-1", "UPCA:022580299186@-1,-1"};
}

void TestOstrakamPictures::recordedFrames()
{
    QFETCH(QString, file);
    QFETCH(QPoint, cut);
    QFETCH(QStringList, live);
    QList<Placed> want;
    bool placed = true;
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
    const QString path = QDir::current().absoluteFilePath("counted.png");
    QVERIFY(d.picture.save(path));
    StreamRig rig;
    QVERIFY(openFed(rig, codes));
    Sim::SReadResult read;
    QVERIFY(feed(rig, path, read));
    QFile::remove(path);
    QCOMPARE(int(read.bar.size()), std::min(codes, 5));
    QCOMPARE(int(read.matrix.size()), std::min(codes, 2));
    QCOMPARE(QString::fromStdString(read.barStatus), codes <= 5 ? QString("Complete") : QString("Partial"));
}

// Frames of the live read of the program's first simulated reader (2448x2048, a code
// count of 4), saved and fed back to it whole: every code the live read read, image
// input reads at its place. Micro QR codes aside (not read from pictures).
void TestOstrakamPictures::liveFramesFedBack()
{
    Sim::SCameraSpec spec;
    spec.key = "rec";
    spec.description = "SimReader-G3.json";
    spec.ipAddress = "127.0.20.10";
    spec.serialNumber = "SIMG300021";
    spec.macAddress = "02:00:00:00:00:10";
    StreamRig rig;
    rig.sim = Sim::CSimulator::instance().addCamera(spec);
    QVERIFY(rig.sim);
    rig.camera = discoverByKey("rec");
    QVERIFY(rig.camera && rig.camera->connect(eAccessControl) && rig.sim->setImageSize(2448, 2048));
    rig.sim->setResultForm("chunk");
    rig.stream.reset(new CInternalStreamSource(rig.camera->getInternalCamera(), 0));
    QVERIFY(rig.set("TriggerType", "SoftTrigger") && rig.set("BarCodeDeCodeNum", "4") && rig.set("DecodeNum", "4"));
    QVERIFY(rig.stream->startGrabbing());
    // Every third frame of the belt's first 24: each code in several places.
    QList<QList<Placed>> live;
    QStringList paths;
    for (int k = 0; k < 24; ++k) {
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
    for (int k = 0; k < paths.size(); ++k) {
        Sim::SReadResult read;
        QVERIFY(feed(rig, paths[k], read));
        QFile::remove(paths[k]);
        const QList<Placed> got = readCodes(read);
        for (const Placed& want : live[k]) {
            const bool read = std::any_of(got.begin(), got.end(), [&](const Placed& g) {
                return g.code == want.code && (g.centre - want.centre).manhattanLength() <= 60;
            });
            QVERIFY2(read, qPrintable(QStringLiteral("%1: %2 at %3,%4 not read\nlive: %5\nimage input: %6")
                                          .arg(paths[k], want.code)
                                          .arg(want.centre.x())
                                          .arg(want.centre.y())
                                          .arg(listed(live[k]), listed(got))));
            ++codes;
        }
    }
    QVERIFY(codes >= 2 * paths.size()); // frames of several codes
}

QTEST_MAIN(TestOstrakamPictures)
#include "tst_ostrakam_pictures.moc"
