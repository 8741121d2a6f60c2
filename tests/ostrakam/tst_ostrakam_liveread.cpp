// The live read of every shipped reader model reports only texts printed on the
// conveyor's labels, counts a trigger that read nothing as a no-read, and keeps
// reading the labels in view.
//
// OSTRAKAM_LIVEREAD_TRIGGERS sets the triggers per model (default 400; 20000 for
// a long run), OSTRAKAM_LIVEREAD_SIZE the picture ("2448x2048" by default),
// OSTRAKAM_LIVEREAD_SET features set first ("FocusPosition=660,GainRaw=4").
#include "LinearConfirm.h"
#include "StreamFixture.h"

#include <ZXing/ReadBarcode.h>
#include <zint.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <map>
#include <set>

using namespace simtest;

namespace {

int envInt(const char* name, int fallback, int lo, int hi)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? std::max(lo, std::min(hi, v)) : fallback;
}

QSize pictureSize()
{
    const QStringList wh = qEnvironmentVariable("OSTRAKAM_LIVEREAD_SIZE").split('x');
    if (wh.size() == 2 && wh[0].toInt() >= 64 && wh[1].toInt() >= 64)
        return QSize(std::min(2448, wh[0].toInt()), std::min(2048, wh[1].toInt()));
    return QSize(2448, 2048);
}

// A reader of `description` on the conveyor of `serial`, software-triggered, set
// to read every code in view.
bool openReader(StreamRig& rig, const QString& description, const CString& serial, QSize size)
{
    Sim::SCameraSpec spec;
    spec.key = "live-" + serial;
    spec.description = description.toStdString();
    spec.ipAddress = "127.0.20.31";
    spec.serialNumber = serial;
    spec.macAddress = "02:00:00:00:00:31";
    rig.sim = Sim::CSimulator::instance().addCamera(spec);
    if (!rig.sim)
        return false;
    rig.camera = discoverByKey(spec.key);
    if (!rig.camera || !rig.camera->connect(eAccessControl) || !rig.sim->setImageSize(size.width(), size.height()))
        return false;
    if (!rig.set("TriggerType", "SoftTrigger") || !rig.set("BarCodeDeCodeNum", "32") || !rig.set("DecodeNum", "32"))
        return false;
    for (const QString& item : qEnvironmentVariable("OSTRAKAM_LIVEREAD_SET").split(',', Qt::SkipEmptyParts)) {
        const QStringList kv = item.split('=');
        if (kv.size() != 2 || !rig.set(kv[0].toStdString(), kv[1].toStdString()))
            return false;
    }
    rig.stream.reset(new CInternalStreamSource(rig.camera->getInternalCamera(), 0));
    return rig.stream->startGrabbing();
}

bool symbolIsLinear(const StreamRig& rig, const CString& type)
{
    for (const Sim::SSceneCode& c : rig.sim->sceneCodes())
        if (c.type == type)
            return !c.matrix;
    return false;
}

// The least share of the labels wholly in view that each model reads, in percent,
// per symbology: 95 unless listed. The rates of 2,000 triggers a model (the README's
// table) less a margin; a symbology read on no label of its conveyor is listed at 0,
// so the table says so.
int readFloor(const QString& description, const CString& type)
{
    static const std::map<QString, std::map<CString, int>> below = {
        {"SimReader-G1.json", {{"ITF25", 60}, {"DataMatrix", 0}}},
        {"SimReader-G2.json", {{"ITF25", 90}, {"DataMatrix", 0}}},
        {"SimReader-G3.json", {{"ITF25", 90}, {"DataMatrix", 65}}},
        {"SimReader-G3E.json", {{"ITF25", 90}, {"DataMatrix", 0}}},
        {"SimReader-G3M.json", {{"MicroQR", 90}, {"DataMatrix", 0}}},
    };
    const auto model = below.find(description);
    if (model != below.end()) {
        const auto t = model->second.find(type);
        if (t != model->second.end())
            return t->second;
    }
    return 95;
}

QString codeKey(const CString& type, const CString& text)
{
    return QString::fromStdString(type) + ' ' + QString::fromStdString(text);
}

// A linear symbol drawn as the conveyor draws one: dark bars (32) on a white
// label (232) on the belt's grey (66), `module` pixels a module, bars 30 modules
// tall, turned by `degrees`; margins of 16 modules (the decoder reads ITF on
// crisp rows only with more than the conveyor's 10).
struct Drawn {
    std::vector<uint8_t> gray;
    int width = 0, height = 0;
};
bool drawLinear(int symbology, const std::string& input, double module, double degrees, Drawn& out)
{
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->scale = 0.5f;
    symbol->show_hrt = 0;
    symbol->height = 30;
    const bool ok = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(input.data()), int(input.size()), 0)
        < ZINT_ERROR;
    const int bw = ok ? symbol->bitmap_width : 0, bh = ok ? symbol->bitmap_height : 0;
    std::vector<uint8_t> dark(std::size_t(bw) * bh);
    for (int i = 0; i < bw * bh; ++i)
        dark[i] = symbol->bitmap[3 * i] < 128;
    ZBarcode_Delete(symbol);
    if (!ok || bw == 0)
        return false;
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < bw && y < bh && dark[std::size_t(y) * bw + x]; };
    const double lw = (bw + 32) * module, lh = (bh + 32) * module, a = degrees * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    out.width = int(std::abs(lw * ca) + std::abs(lh * sa)) + 16;
    out.height = int(std::abs(lw * sa) + std::abs(lh * ca)) + 16;
    out.gray.assign(std::size_t(out.width) * out.height, 66);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const double dx = x + 0.5 - out.width / 2.0, dy = y + 0.5 - out.height / 2.0;
            const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
            if (std::abs(u) > lw / 2 || std::abs(v) > lh / 2)
                continue;
            const double mu = u / module + bw / 2.0 - 0.5, mv = v / module + bh / 2.0 - 0.5;
            const int iu = int(std::floor(mu)), iv = int(std::floor(mv));
            const double fu = mu - iu, fv = mv - iv;
            const double d = (1 - fu) * (1 - fv) * at(iu, iv) + fu * (1 - fv) * at(iu + 1, iv) + (1 - fu) * fv * at(iu, iv + 1)
                + fu * fv * at(iu + 1, iv + 1);
            out.gray[std::size_t(y) * out.width + x] = uint8_t(std::lround(232 - d * 200));
        }
    return true;
}

ZXing::DecodeHints rowHints(ZXing::BarcodeFormats formats)
{
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryRotate(false);
    hints.setTryHarder(true);
    return hints;
}

} // namespace

class TestOstrakamLiveRead : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    void rowReadsConfirmedWhole_data();
    void rowReadsConfirmedWhole();
    void oneTextPerLabel();
    void readsOnlyPrintedTexts_data();
    void readsOnlyPrintedTexts();
};

// Every row of a tilted symbol read on its own: a row that reads the printed text
// is confirmed (most of them), a row that reads a part of it never is, and the
// confirmed rows together give the printed text alone (a row's misread EAN digit
// with a fitting check digit is outvoted).
void TestOstrakamLiveRead::rowReadsConfirmedWhole_data()
{
    QTest::addColumn<int>("symbology");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("module");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("partsRead"); // rows crossing a part of the bars read a shorter text
    const int itf = int(ZXing::BarcodeFormat::ITF), ean = int(ZXing::BarcodeFormat::EAN13);
    QTest::newRow("ITF 10 digits, 8 degrees") << int(BARCODE_C25INTER) << "1960440204" << "1960440204" << itf << 4.0 << 8.0 << true;
    QTest::newRow("ITF 10 digits, -8 degrees") << int(BARCODE_C25INTER) << "7476620083" << "7476620083" << itf << 4.0 << -8.0 << true;
    QTest::newRow("ITF 10 digits, 188 degrees") << int(BARCODE_C25INTER) << "3027252917" << "3027252917" << itf << 3.0 << 188.0 << true;
    QTest::newRow("ITF 10 digits, 3 degrees") << int(BARCODE_C25INTER) << "1960440204" << "1960440204" << itf << 2.0 << 3.0 << false;
    QTest::newRow("EAN-13, 9 degrees") << int(BARCODE_EANX) << "698061488315" << "6980614883159" << ean << 4.0 << 9.0 << false;
    QTest::newRow("EAN-13, -4 degrees") << int(BARCODE_EANX) << "696394293364" << "6963942933642" << ean << 3.0 << -4.0 << false;
    QTest::newRow("Code 39, -6 degrees") << int(BARCODE_CODE39) << "C39-805346" << "C39-805346" << int(ZXing::BarcodeFormat::Code39)
                                         << 3.0 << -6.0 << false;
}

void TestOstrakamLiveRead::rowReadsConfirmedWhole()
{
    QFETCH(int, symbology);
    QFETCH(QString, input);
    QFETCH(QString, printed);
    QFETCH(int, format);
    QFETCH(double, module);
    QFETCH(double, degrees);
    QFETCH(bool, partsRead);
    Drawn d;
    QVERIFY(drawLinear(symbology, input.toStdString(), module, degrees, d));
    ZXing::DecodeHints hints = rowHints(ZXing::BarcodeFormat(format));
    hints.setMinLineCount(1);
    int whole = 0, wholeConfirmed = 0, parts = 0;
    QStringList confirmedParts;
    std::map<std::string, ZXing::Result> confirmedTexts; // each with its confirmed rows as lines
    for (int y = 0; y < d.height; ++y) {
        const ZXing::ImageView row(d.gray.data() + std::size_t(y) * d.width, d.width, 1, ZXing::ImageFormat::Lum);
        for (ZXing::Result res : ZXing::ReadBarcodes(row, hints)) {
            ZXing::Position pos = res.position();
            for (auto& p : pos)
                p.y += y;
            res.setPosition(pos);
            const bool confirmed = Sim::confirmLinear(d.gray.data(), d.width, d.height, d.width, res);
            if (confirmed && !confirmedTexts.emplace(res.text(), res).second)
                confirmedTexts.at(res.text()).incrementLineCount();
            if (QString::fromStdString(res.text()) == printed) {
                ++whole;
                wholeConfirmed += confirmed;
            } else {
                ++parts;
                if (confirmed && printed.contains(QString::fromStdString(res.text())))
                    confirmedParts << QStringLiteral("row %1: %2").arg(y).arg(QString::fromStdString(res.text()));
            }
        }
    }
    // A part of the printed text on a row: ITF's shorter texts.
    QVERIFY2(confirmedParts.isEmpty(), qPrintable(confirmedParts.join('\n')));
    QVERIFY2(whole >= 10, qPrintable(QStringLiteral("%1 whole rows, %2 parts, %3 x %4 picture").arg(whole).arg(parts).arg(d.width).arg(d.height)));
    QVERIFY2(wholeConfirmed * 4 >= whole * 3, qPrintable(QStringLiteral("%1 of %2 whole rows confirmed").arg(wholeConfirmed).arg(whole)));
    if (partsRead)
        QVERIFY2(parts > 0, "no row read a part: the picture shows nothing to refuse");
    ZXing::Results rows;
    for (const auto& t : confirmedTexts)
        rows.push_back(t.second);
    const ZXing::Results reported = Sim::confirmLinearReads(d.gray.data(), d.width, d.height, d.width, rows);
    QCOMPARE(reported.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(reported.front().text()), printed);
}

// A label read on many rows as its text and on a few as another (a misread
// whose check digit happens to be right) reports its text; two texts read on
// about as many rows report neither.
void TestOstrakamLiveRead::oneTextPerLabel()
{
    Drawn d;
    QVERIFY(drawLinear(BARCODE_EANX, "696394293364", 4.0, 5.0, d));
    const ZXing::ImageView view(d.gray.data(), d.width, d.height, ZXing::ImageFormat::Lum);
    const ZXing::Results reads = ZXing::ReadBarcodes(view, rowHints(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::UPCA));
    QCOMPARE(reads.size(), std::size_t(1));
    const ZXing::Result& real = reads.front();
    QCOMPARE(real.text(), std::string("6963942933642"));
    QVERIFY(real.lineCount() >= 8);
    // The misread on the real one's first row and ends.
    const auto misread = [&](int lines) {
        const ZXing::Position& p = real.position();
        ZXing::Result r("904842933642", p[0].y, p[0].x, p[1].x, ZXing::BarcodeFormat::UPCA, {'E', '0'});
        while (r.lineCount() < lines)
            r.incrementLineCount();
        return r;
    };
    const auto texts = [&](const ZXing::Results& in) {
        QStringList out;
        for (const auto& r : Sim::confirmLinearReads(d.gray.data(), d.width, d.height, d.width, in))
            out << QString::fromStdString(r.text());
        return out;
    };
    QCOMPARE(texts({real}), QStringList{"6963942933642"});
    QCOMPARE(texts({misread(2), real}), QStringList{"6963942933642"});
    QCOMPARE(texts({real, misread(real.lineCount() / 2 + 1)}), QStringList());
}

// Each model of the shipped descriptions, on the conveyors of the shipped
// readers of that model (a conveyor of its own where none ships).
void TestOstrakamLiveRead::readsOnlyPrintedTexts_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("serial");
    const QDir dir(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
    QFile list(dir.filePath("ostrakam-sim.json"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QJsonArray cameras = QJsonDocument::fromJson(list.readAll()).object().value("cameras").toArray();
    int models = 0;
    for (const QString& file : dir.entryList({"SimReader-*.json"}, QDir::Files, QDir::Name)) {
        QString serial;
        for (const QJsonValue& c : cameras)
            if (c.toObject().value("description").toString() == file && serial.isEmpty())
                serial = c.toObject().value("serial").toString();
        if (serial.isEmpty())
            serial = "S-LIVE-" + file.section('.', 0, 0).section('-', 1);
        QTest::newRow(qPrintable(file + " " + serial)) << file << serial;
        ++models;
    }
    QVERIFY(models >= 2);
}

void TestOstrakamLiveRead::readsOnlyPrintedTexts()
{
    QFETCH(QString, description);
    QFETCH(QString, serial);
    const int triggers = envInt("OSTRAKAM_LIVEREAD_TRIGGERS", 400, 1, 1000000);
    StreamRig rig;
    QVERIFY(openReader(rig, description, serial.toStdString(), pictureSize()));
    std::set<QString> printed;
    for (const Sim::SSceneCode& c : rig.sim->sceneCodes())
        printed.insert(codeKey(c.type, c.text));

    std::map<QString, int> foreign;
    std::map<CString, std::pair<int, int>> perType; // labels in view, of them read
    int reads = 0, inView = 0, inViewRead = 0, noReads = 0;
    uint64_t firstTotal = 0, firstNoRead = 0;
    for (int n = 0; n < triggers; ++n) {
        CFrame frame;
        Sim::SReadResult r;
        QVERIFY(CCmdNode(rig.camera, "TriggerSoftware").execute());
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
        QVERIFY(rig.sim->readResult(frame.getBlockId(), r));
        std::set<QString> read;
        for (const auto* list : {&r.bar, &r.matrix})
            for (const Sim::SReadCode& c : *list) {
                const QString key = codeKey(c.type, c.text);
                ++reads;
                read.insert(key);
                if (!printed.count(key))
                    ++foreign[key];
            }
        for (const Sim::SSceneCode& c : r.inView) {
            const int hit = read.count(codeKey(c.type, c.text)) ? 1 : 0;
            ++inView;
            inViewRead += hit;
            ++perType[c.type].first;
            perType[c.type].second += hit;
        }
        // The reader's counters: one trigger each, a trigger without a code a no-read.
        if (n == 0) {
            firstTotal = r.total - 1;
            firstNoRead = r.noRead - (read.empty() ? 1 : 0);
        }
        noReads += read.empty() ? 1 : 0;
        QCOMPARE(QString::fromStdString(r.status), QString(read.empty() ? "NoRead" : r.status == "Complete" ? "Complete" : "Partial"));
        QCOMPARE(r.total - firstTotal, uint64_t(n + 1));
        QCOMPARE(r.noRead - firstNoRead, uint64_t(noReads));
    }
    QString report, rates;
    for (const auto& t : perType)
        rates += QStringLiteral(" %1 %2/%3").arg(QString::fromStdString(t.first)).arg(t.second.second).arg(t.second.first);
    int foreignReads = 0;
    for (const auto& f : foreign) {
        report += QStringLiteral("\n  foreign %1 x%2").arg(f.first).arg(f.second);
        foreignReads += f.second;
    }
    qInfo("%s on %s: %d triggers, %d codes read, %d foreign; %d of %d labels in view read (%.4f):%s%s",
          qPrintable(description), qPrintable(serial), triggers, reads, foreignReads, inViewRead, inView,
          inView ? double(inViewRead) / inView : 0.0, qPrintable(rates), qPrintable(report));
    QVERIFY2(foreign.empty(), qPrintable(report));
    // The labels wholly in view are read: the linear ones nearly always (the
    // confirmation keeps whole reads), all together most of the time (the
    // decoder misses some Data Matrix symbols turned at some angles).
    int linearInView = 0, linearRead = 0;
    for (const auto& t : perType)
        if (symbolIsLinear(rig, t.first)) {
            linearInView += t.second.first;
            linearRead += t.second.second;
        }
    QVERIFY(linearInView > 0);
    // Each symbology at its model's floor, where enough of its labels came into view.
    QStringList low;
    for (const auto& t : perType) {
        const int floor = readFloor(description, t.first);
        if (t.second.first >= 20 && t.second.second * 100 < t.second.first * floor)
            low << QStringLiteral("%1 %2 of %3 in view read, floor %4 %")
                       .arg(QString::fromStdString(t.first)).arg(t.second.second).arg(t.second.first).arg(floor);
    }
    QVERIFY2(low.isEmpty(), qPrintable(low.join("; ")));
    QVERIFY2(linearRead * 10 >= linearInView * 9, qPrintable(QStringLiteral("%1 of %2 linear labels in view read").arg(linearRead).arg(linearInView)));
    QVERIFY2(inViewRead * 10 >= inView * 8, qPrintable(QStringLiteral("%1 of %2 labels in view read").arg(inViewRead).arg(inView)));
}

QTEST_GUILESS_MAIN(TestOstrakamLiveRead)
#include "tst_ostrakam_liveread.moc"
