// Where and how codes stand in a picture the PC feeds the simulated reader: every
// kind at every angle, matrix codes in the corners of the largest pictures, twins a
// quiet zone apart both ways, a label of several codes on a grey frame; and a code the
// picture's edge cuts, whose part is never reported as a text of its own.
#include "DrawnPictures.h"
#include "PictureCodes.h"
#include "StreamFixture.h"

#include <QImage>
#include <QtTest>

using namespace simtest;
using namespace pictures;

namespace {

// A reader fed the PC's pictures, reading up to 8 codes of each kind.
bool openFed(StreamRig& rig)
{
    return rig.open("cam1", "SimReader-G3.json", 640, 480) && rig.set("BarCodeDeCodeNum", "8") && rig.set("DecodeNum", "8")
        && rig.set("ImageSource", "PCClient") && rig.stream->startGrabbing();
}

// `picture` saved as a file and fed to `rig`: its read.
bool feed(StreamRig& rig, const QImage& picture, Sim::SReadResult& read)
{
    const QString path = QDir::current().absoluteFilePath("fed.png");
    CFrame frame;
    const bool ok = picture.save(path) && rig.stream->feedImageFile(path.toLocal8Bit().constData())
        && rig.stream->getFrame(frame, kFrameWaitMs) && rig.sim->readResult(frame.getBlockId(), read);
    QFile::remove(path);
    return ok;
}

bool readFed(const QImage& picture, Sim::SReadResult& read)
{
    StreamRig rig;
    return openFed(rig) && feed(rig, picture, read);
}

struct Kind {
    const char* name;
    QString code; // as the reader reports it
    QImage symbol;
    bool linear;
};

// Every kind the reader reads in a fed picture, drawn with the reader's texts.
QList<Kind> kinds()
{
    return {{"Code 128", "Code128:TAV-0001", linearSymbol(BARCODE_CODE128, "TAV-0001", 40), true},
            {"Code 39", "Code39:AB-12", linearSymbol(BARCODE_CODE39, "AB-12", 30), true},
            {"Code 93", "Code93:TAV-93", linearSymbol(BARCODE_CODE93, "TAV-93", 30), true},
            {"Codabar", "Codabar:123456", linearSymbol(BARCODE_CODABAR, "A123456B", 30), true},
            {"EAN-13", "EAN13:4006381333931", linearSymbol(BARCODE_EANX, "400638133393", 40), true},
            {"EAN-8", "EAN8:12345670", linearSymbol(BARCODE_EANX, "1234567", 40), true},
            {"UPC-A", "UPCA:012345678905", linearSymbol(BARCODE_UPCA, "01234567890", 40), true},
            {"UPC-E", "UPCE:01234565", linearSymbol(BARCODE_UPCE, "0123456", 40), true},
            {"ITF", "ITF25:12345678", linearSymbol(BARCODE_C25INTER, "12345678", 30), true},
            {"QR code", "QRCode:LOT 4711", matrixSymbol(DCGEN_QRCODE, "LOT 4711"), false},
            {"Data Matrix", "DataMatrix:SN-0042", matrixSymbol(DCGEN_DATAMATRIX, "SN-0042"), false}};
}

Kind kindNamed(const QString& name)
{
    for (const Kind& k : kinds())
        if (name == k.name)
            return k;
    return {};
}

// The text of a reported code (type:text).
QString textOf(const QString& code) { return code.mid(code.indexOf(':') + 1); }

} // namespace

class TestOstrakamPictureGeometry : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    void turned_data();
    void turned();
    void corners_data();
    void corners();
    void twins_data();
    void twins();
    void labelOnGreyFrame_data();
    void labelOnGreyFrame();
    void edgeCutDrawn_data();
    void edgeCutDrawn();
    void edgeCutRecorded_data();
    void edgeCutRecorded();
    void edgeCutLive();
};

// Each kind at every angle from 0 to 180 degrees in steps of 15, alone on white paper
// with a little noise: read once at its place, nothing else (no part of it read as a
// text of its own).
void TestOstrakamPictureGeometry::turned_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("degrees");
    for (const Kind& k : kinds())
        for (int degrees = 0; degrees <= 180; degrees += 15)
            QTest::addRow("%s, %d degrees", k.name, degrees) << QString(k.name) << degrees;
}

void TestOstrakamPictureGeometry::turned()
{
    QFETCH(QString, kind);
    QFETCH(int, degrees);
    const Kind k = kindNamed(kind);
    Drawing d(1200, 1000);
    d.placeTurned(k.code, k.symbol, k.linear ? 3 : 6, degrees, {600, 500});
    d.addNoise(10);
    Sim::SReadResult read;
    QVERIFY(readFed(d.picture, read));
    const QList<Placed> got = readCodes(read);
    qInfo("turned | %s | %d | %d", qPrintable(kind), degrees, int(got.size()));
    compareCodes(got, d.codes, 12);
}

// A QR code of 84 pixels (21 modules) and a Data Matrix of 64 (16 modules) in opposite
// corners of a reader's frame and of a 5000x4000 picture (the size found missed), each
// a few pixels from the edges, straight and turned.
void TestOstrakamPictureGeometry::corners_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("qrTopLeft"); // else top right (the Data Matrix opposite)
    QTest::addColumn<int>("degrees");
    for (const QSize size : {QSize(2448, 2048), QSize(5000, 4000)})
        for (const bool topLeft : {true, false})
            for (const int degrees : {0, 30})
                QTest::addRow("%dx%d, QR %s, %d degrees", size.width(), size.height(), topLeft ? "top left" : "top right", degrees)
                    << size << topLeft << degrees;
}

void TestOstrakamPictureGeometry::corners()
{
    QFETCH(QSize, size);
    QFETCH(bool, qrTopLeft);
    QFETCH(int, degrees);
    const QImage qr = matrixSymbol(DCGEN_QRCODE, "LOT 4711", 0), dm = matrixSymbol(DCGEN_DATAMATRIX, "SN-0042-16-A", 0);
    QCOMPARE(qr.width() * 4, 84);
    QCOMPARE(dm.width() * 4, 64);
    Drawing d(size.width(), size.height());
    // Centres whose turned symbols stay 4 pixels inside the picture.
    const int q = 84 * 72 / 100 + 4, m = 64 * 72 / 100 + 4, w = size.width() - 1, h = size.height() - 1;
    d.placeTurned("QRCode:LOT 4711", qr, 4, degrees, qrTopLeft ? QPoint(q, q) : QPoint(w - q, q));
    d.placeTurned("DataMatrix:SN-0042-16-A", dm, 4, degrees, qrTopLeft ? QPoint(w - m, h - m) : QPoint(m, h - m));
    d.addNoise(10);
    Sim::SReadResult read;
    QVERIFY(readFed(d.picture, read));
    compareCodes(readCodes(read), d.codes, 12);
}

// Twins (one text twice) a quiet zone (10 modules) and two apart, above each other and
// side by side: each read at its place.
void TestOstrakamPictureGeometry::twins_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("stacked");
    QTest::addColumn<int>("quietZones");
    for (const char* kind : {"Code 128", "ITF", "EAN-13"})
        for (const bool stacked : {true, false})
            for (const int zones : {1, 2})
                QTest::addRow("%s, %s, %d quiet zone%s apart", kind, stacked ? "stacked" : "side by side", zones, zones > 1 ? "s" : "")
                    << QString(kind) << stacked << zones;
}

void TestOstrakamPictureGeometry::twins()
{
    QFETCH(QString, kind);
    QFETCH(bool, stacked);
    QFETCH(int, quietZones);
    const Kind k = kindNamed(kind);
    constexpr int scale = 4;
    const int gap = quietZones * kQuietModules * scale; // between their bars
    const int bars = barsWidth(k.symbol, scale), high = k.symbol.height() * scale;
    Drawing d(2448, 2048);
    if (stacked) {
        d.place(k.code, k.symbol, scale, 0, {1224, 1024 - (high + gap) / 2});
        d.place(k.code, k.symbol, scale, 0, {1224, 1024 + (high + gap) / 2});
    } else {
        d.place(k.code, k.symbol, scale, 0, {1224 - (bars + gap) / 2, 1024});
        d.place(k.code, k.symbol, scale, 0, {1224 + (bars + gap) / 2, 1024});
    }
    d.addNoise(10);
    Sim::SReadResult read;
    QVERIFY(readFed(d.picture, read));
    compareCodes(readCodes(read), d.codes, 12);
}

// One white label on a grey frame holding a Data Matrix beside two linear codes (above
// each other, or on a row): all three read.
void TestOstrakamPictureGeometry::labelOnGreyFrame_data()
{
    QTest::addColumn<bool>("stacked");
    QTest::addColumn<int>("matrixScale"); // pixels a module
    for (const bool stacked : {true, false})
        for (const int scale : {4, 6})
            QTest::addRow("%s, Data Matrix %d px a module", stacked ? "linear codes stacked" : "on a row", scale) << stacked << scale;
}

void TestOstrakamPictureGeometry::labelOnGreyFrame()
{
    QFETCH(bool, stacked);
    QFETCH(int, matrixScale);
    const Kind c128 = kindNamed("Code 128"), second = kindNamed(stacked ? "EAN-13" : "Code 39");
    const QImage dm = matrixSymbol(DCGEN_DATAMATRIX, "SN-0042", 2);
    Drawing d(2448, 2048, 100);
    for (int y = 600; y < 1400; ++y)
        std::memset(d.picture.scanLine(y) + 500, 238, 1400);
    if (stacked) {
        d.place(c128.code, c128.symbol, 3, 0, {800, 800}, 238);
        d.place(second.code, second.symbol, 3, 0, {800, 1150}, 238);
        d.place("DataMatrix:SN-0042", dm, matrixScale, 0, {1500, 1000}, 238);
    } else {
        d.place(c128.code, c128.symbol, 3, 0, {800, 1000}, 238);
        d.place(second.code, second.symbol, 3, 0, {1250, 1000}, 238);
        d.place("DataMatrix:SN-0042", dm, matrixScale, 0, {1700, 1000}, 238);
    }
    d.addNoise(10);
    Sim::SReadResult read;
    QVERIFY(readFed(d.picture, read));
    compareCodes(readCodes(read), d.codes, 12);
}

// A linear code of each kind in a picture cut at steps across it from each side. A
// cut across its bars' length (left or right here) leaves a part of it: nothing is
// reported. A cut of its bars' height (top or bottom) leaves its text whole: if it is
// reported, it is its text. Nothing else is ever reported.
void TestOstrakamPictureGeometry::edgeCutDrawn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("degrees");
    for (const Kind& k : kinds())
        if (k.linear)
            for (const int degrees : {0, 8})
                QTest::addRow("%s, %d degrees", k.name, degrees) << QString(k.name) << degrees;
}

void TestOstrakamPictureGeometry::edgeCutDrawn()
{
    QFETCH(QString, kind);
    QFETCH(int, degrees);
    const Kind k = kindNamed(kind);
    constexpr int scale = 3;
    Drawing d(900, 600);
    d.placeTurned(k.code, k.symbol, scale, degrees, {450, 300});
    d.addNoise(10);
    // Its bars: from the first dark column of the symbol to the last (the symbol's
    // picture may hold more than its quiet zones).
    int first = k.symbol.width(), last = -1;
    for (int x = 0; x < k.symbol.width(); ++x)
        for (int y = 0; y < k.symbol.height(); ++y)
            if (k.symbol.constScanLine(y)[x] < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    QVERIFY(last > first);
    const int bars = (last - first + 1) * scale, high = k.symbol.height() * scale;
    const int middle = 450 + ((first + last + 1) * scale - k.symbol.width() * scale) / 2;
    StreamRig rig;
    QVERIFY(openFed(rig));
    int cuts = 0, whole = 0;
    QStringList foreign;
    // Across its bars' length: from inside the first bar to inside the last.
    for (int side = 0; side < 4; ++side) {
        const bool across = side < 2;
        const int reach = across ? bars / 2 - 3 * scale : high / 2 - 4 * scale;
        for (int at = -reach; at <= reach; at += std::max(4, reach / 5)) {
            QRect keep = d.picture.rect();
            if (side == 0)
                keep.setLeft(middle + at);
            else if (side == 1)
                keep.setRight(middle + at);
            else if (side == 2)
                keep.setTop(300 + at);
            else
                keep.setBottom(300 + at);
            Sim::SReadResult read;
            QVERIFY(feed(rig, d.picture.copy(keep), read));
            ++cuts;
            for (const Placed& g : readCodes(read)) {
                if (g.code != k.code || across)
                    foreign << QStringLiteral("%1 cut at %2: %3").arg(QStringList{"left", "right", "top", "bottom"}[side]).arg(at).arg(g.code);
                else
                    ++whole;
            }
        }
    }
    qInfo("edge cut | %s | %d | %d cuts | printed %s | %d reported whole | %d foreign", qPrintable(kind), degrees, cuts,
          qPrintable(textOf(k.code)), whole, int(foreign.size()));
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
}

// Pictures cut from frames a SimReader-G3 recorded in its live read, cut again so
// that the picture's left or right edge crosses each linear label (ITF first), at
// steps from outside its quiet zone through its bars: every text reported is the
// label's printed text, and none where the edge crosses its bars.
void TestOstrakamPictureGeometry::edgeCutRecorded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("printed"); // type:text
    QTest::newRow("ITF label") << "recorded-itf-label.png" << "ITF25:7476620083";
    QTest::newRow("ITF label, a part of it alike") << "recorded-itf-part-read.png" << "ITF25:7476620083";
    QTest::newRow("tilted EAN-13") << "recorded-ean13-tilted.png" << "EAN13:6963942933642";
}

void TestOstrakamPictureGeometry::edgeCutRecorded()
{
    QFETCH(QString, file);
    QFETCH(QString, printed);
    const QImage full = QImage(QStringLiteral(TAVRIN_SOURCE_DIR "/tests/ostrakam/data/") + file).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!full.isNull());
    StreamRig rig;
    QVERIFY(openFed(rig));
    // Where its bars lie: as the read of the whole picture places them.
    Sim::SReadResult whole;
    QVERIFY(feed(rig, full, whole));
    int x0 = full.width(), x1 = 0;
    for (const auto& c : whole.bar)
        if (QString::fromStdString(c.type + ":" + c.text) == printed)
            for (const auto& p : c.corners) {
                x0 = std::min(x0, p.first);
                x1 = std::max(x1, p.first);
            }
    QVERIFY2(x1 - x0 > 100, qPrintable(QStringLiteral("%1 not placed").arg(printed)));
    QStringList texts; // of every code in the picture: the others stay whole in the cuts
    for (const auto* list : {&whole.bar, &whole.matrix})
        for (const auto& c : *list)
            texts << QString::fromStdString(c.type + ":" + c.text);
    QVERIFY(texts.contains(printed));
    int cuts = 0, reported = 0;
    QStringList foreign;
    for (const bool left : {true, false})
        for (int at = x0 - 60; at <= x1 + 60; at += (x1 - x0) / 12) {
            QRect keep = full.rect();
            if (left)
                keep.setLeft(std::max(0, at));
            else
                keep.setRight(std::min(full.width() - 1, at));
            if (keep.width() < 64)
                continue;
            Sim::SReadResult read;
            QVERIFY(feed(rig, full.copy(keep), read));
            ++cuts;
            const bool inBars = at > x0 + 8 && at < x1 - 8;
            for (const Placed& g : readCodes(read)) {
                if (!texts.contains(g.code) || (g.code == printed && inBars))
                    foreign << QStringLiteral("%1 edge at %2: %3").arg(left ? "left" : "right").arg(at).arg(g.code);
                reported += g.code == printed;
            }
        }
    qInfo("edge cut recorded | %s | %d cuts | printed %s | reported %d times | %d foreign", qPrintable(file), cuts,
          qPrintable(printed), reported, int(foreign.size()));
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
}

// Frames of the live read of the program's first simulated reader (2448x2048, a code
// count of 4): for each linear kind on its conveyor, a window about the first code of
// that kind the live read read, cut so that its left or right edge crosses the code
// at steps from outside its quiet zone through its bars, fed as the PC's picture.
// Every text reported is one the live read read in that frame, and the cut code's
// text is not reported where the edge crosses its bars.
void TestOstrakamPictureGeometry::edgeCutLive()
{
    StreamRig rig;
    QVERIFY(openLiveReader(rig));
    struct Cut {
        QString code;
        QImage window;
        int x0, x1;      // its bars' ends in the window
        QStringList live; // what the live read read in the frame
    };
    QMap<QString, Cut> kinds; // by type
    for (int k = 0; k < 40; ++k) {
        CFrame frame;
        Sim::SReadResult read;
        QVERIFY(CCmdNode(rig.camera, "TriggerSoftware").execute() && rig.stream->getFrame(frame, kFrameWaitMs));
        QVERIFY(rig.sim->readResult(frame.getBlockId(), read));
        QStringList live;
        for (const auto* list : {&read.bar, &read.matrix})
            for (const auto& c : *list)
                live << QString::fromStdString(c.type + ":" + c.text);
        for (const auto& c : read.bar) {
            const QString type = QString::fromStdString(c.type);
            if (kinds.contains(type))
                continue;
            int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
            for (const auto& p : c.corners) {
                x0 = std::min(x0, p.first);
                x1 = std::max(x1, p.first);
                y0 = std::min(y0, p.second);
                y1 = std::max(y1, p.second);
            }
            if (x0 < 200 || x1 > 2448 - 200 || y0 < 150 || y1 > 2048 - 150)
                continue; // a code the frame's edge cuts already
            const QRect window(x0 - 200, y0 - 150, x1 - x0 + 400, y1 - y0 + 300);
            const QImage whole(static_cast<const uchar*>(frame.getImage()), 2448, 2048, 2448, QImage::Format_Grayscale8);
            kinds.insert(type, {QString::fromStdString(c.type + ":" + c.text), whole.copy(window), 200, 200 + x1 - x0, live});
        }
    }
    QVERIFY2(kinds.size() >= 5, qPrintable(QStringList(kinds.keys()).join(' ')));
    QVERIFY(rig.set("ImageSource", "PCClient"));
    QStringList foreign;
    for (const Cut& cut : kinds) {
        int cuts = 0, reported = 0, crossed = 0;
        for (const bool left : {true, false})
            for (int at = cut.x0 - 60; at <= cut.x1 + 60; at += std::max(8, (cut.x1 - cut.x0) / 10)) {
                QRect keep = cut.window.rect();
                if (left)
                    keep.setLeft(at);
                else
                    keep.setRight(at);
                Sim::SReadResult read;
                QVERIFY(feed(rig, cut.window.copy(keep), read));
                ++cuts;
                const bool inBars = at > cut.x0 + 8 && at < cut.x1 - 8;
                crossed += inBars;
                for (const Placed& g : readCodes(read)) {
                    if (!cut.live.contains(g.code) || (g.code == cut.code && inBars))
                        foreign << QStringLiteral("%1: %2 edge at %3 of %4..%5: %6")
                                       .arg(cut.code, left ? "left" : "right")
                                       .arg(at)
                                       .arg(cut.x0)
                                       .arg(cut.x1)
                                       .arg(g.code);
                    reported += g.code == cut.code;
                }
            }
        qInfo("edge cut live | %s | %d cuts, %d through its bars | reported %d times", qPrintable(cut.code), cuts, crossed, reported);
    }
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
}

QTEST_MAIN(TestOstrakamPictureGeometry)
#include "tst_ostrakam_picturegeometry.moc"
