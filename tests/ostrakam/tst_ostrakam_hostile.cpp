// The whole-picture read on the pictures that cost it the most: grids of finder-like
// rings, sheets of tiny codes, checkerboards, noise, texture, a code as tall as the
// largest picture. Each read ends within its budget of CPU time, no part of it (the
// time between two of its checks of a stop) is long, a stop ends it a part later; codes
// on labels among thousands of bar clusters or dots are read before the clutter spends
// the budget. Measured by the read itself on its own clock (the thread's CPU time).
#include "HostilePictures.h"
#include "TexturePicture.h"
#include "WholePictureRead.h"

#include <QtTest>

#include <ctime>
#include <functional>

namespace Sim = Corvan::GenICam::Sim;
using namespace pictures;

namespace {

// Sanitized builds run the read several times slower: its bounds scale with it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlower = 10;
#else
constexpr int kSlower = 1;
#endif

constexpr std::chrono::milliseconds kLongestPart{50 * kSlower};
constexpr std::chrono::milliseconds kStopDelay{100 * kSlower};

constexpr int kFormats = int(ZXing::BarcodeFormat::LinearCodes) | int(ZXing::BarcodeFormat::QRCode)
    | int(ZXing::BarcodeFormat::DataMatrix);

std::chrono::microseconds threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_nsec / 1000);
}

using Maker = std::function<Grey()>;

Grey texture(int w, int h)
{
    Grey g(w, h);
    g.px = texturePicture(w, h, 7);
    return g;
}

QString ms(std::chrono::microseconds t) { return QString::number(double(t.count()) / 1000.0, 'f', 1); }

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestOstrakamHostile : public QObject {
    Q_OBJECT

private slots:
    void hostileRead_data();
    void hostileRead();
    void codesAmongClutter_data();
    void codesAmongClutter();
};

void TestOstrakamHostile::hostileRead_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("printed"); // the one text printed; empty: none (or a sheet's "S....")
    using F = ZXing::BarcodeFormat;
    QTest::newRow("rings 7 px every 10, 640x480") << Maker([] { return ringsGrid(640, 480, 10, 7, 1, 3); }) << "";
    QTest::newRow("rings 7 px every 14, 2448x2048") << Maker([] { return ringsGrid(2448, 2048, 14, 7, 1, 3); }) << "";
    QTest::newRow("rings 14 px every 20, 2448x2048") << Maker([] { return ringsGrid(2448, 2048, 20, 14, 2, 6); }) << "";
    QTest::newRow("rings 7 px every 14, 5700x5700") << Maker([] { return ringsGrid(5700, 5700, 14, 7, 1, 3); }) << "";
    QTest::newRow("QR sheet, 1 px modules, 2448x2048") << Maker([] { return codeSheet(2448, 2048, F::QRCode, 1, 4); }) << "S";
    QTest::newRow("QR sheet, 2 px modules, 2448x2048") << Maker([] { return codeSheet(2448, 2048, F::QRCode, 2, 6); }) << "S";
    QTest::newRow("QR sheet, 1 px modules, 5700x5700") << Maker([] { return codeSheet(5700, 5700, F::QRCode, 1, 4); }) << "S";
    QTest::newRow("Data Matrix sheet, 1 px, 2448x2048") << Maker([] { return codeSheet(2448, 2048, F::DataMatrix, 1, 2); }) << "S";
    QTest::newRow("Data Matrix sheet, 2 px, 2448x2048") << Maker([] { return codeSheet(2448, 2048, F::DataMatrix, 2, 4); }) << "S";
    QTest::newRow("checkerboard 1 px, 2448x2048") << Maker([] { return checkerboard(2448, 2048, 1); }) << "";
    QTest::newRow("checkerboard 3 px, 5700x5700") << Maker([] { return checkerboard(5700, 5700, 3); }) << "";
    QTest::newRow("noise, 2448x2048") << Maker([] { return noise(2448, 2048, 5); }) << "";
    QTest::newRow("noise, 5700x5700") << Maker([] { return noise(5700, 5700, 5); }) << "";
    QTest::newRow("texture, 5700x5700") << Maker([] { return texture(5700, 5700); }) << "";
    QTest::newRow("Code 128 as tall as 5700x5700") << Maker([] { return tallCode(5700, 5700, 3); }) << "TALL-5700";
}

// Each read at most its budget and a part of CPU time, no part over 50 ms; read again
// with a stop 300 ms of CPU time into it, it returns at most 100 ms of CPU time later. Nothing is reported
// that is not printed.
void TestOstrakamHostile::hostileRead()
{
    QFETCH(Maker, make);
    QFETCH(QString, printed);
    const Grey g = make();
    Sim::WholePictureLimits limits;
    limits.budget = Sim::kWholePictureBudget * kSlower;
    Sim::WholePictureReport r;
    const ZXing::Results read = Sim::readWholePicture(g.px.data(), g.width, g.height, g.width, kFormats, {}, limits, &r);
    QStringList texts;
    for (const auto& res : read)
        texts << QString::fromStdString(res.text());
    // The stop's read: the stop comes 300 ms of the read's clock after its start.
    const std::chrono::microseconds stopAt(300000 * kSlower);
    std::chrono::microseconds start{0};
    limits.stopped = [&] { return threadCpu() - start >= stopAt; };
    Sim::WholePictureReport s;
    start = threadCpu();
    Sim::readWholePicture(g.px.data(), g.width, g.height, g.width, kFormats, {}, limits, &s);
    // From the stop to the read's return, on the thread's CPU clock.
    const std::chrono::microseconds stopDelay = threadCpu() - start - stopAt;
    qInfo("hostile | %s | %s ms | longest part %s ms | %d checks | %s | print read %.2f | left out %x | %d codes | stop: ends %s ms "
          "after it, longest part %s ms",
          QTest::currentDataTag(), qPrintable(ms(r.time)), qPrintable(ms(r.longestPart)), r.checks,
          r.end == Sim::WholePictureEnd::OverBudget ? "over budget" : "read", r.printRead, r.formatsLeftOut, int(read.size()),
          s.end == Sim::WholePictureEnd::Stopped ? qPrintable(ms(stopDelay)) : "(ended before)", qPrintable(ms(s.longestPart)));
    QVERIFY2(r.longestPart <= kLongestPart, qPrintable(ms(r.longestPart)));
    QVERIFY2(r.time <= limits.budget + r.longestPart, qPrintable(ms(r.time)));
    QVERIFY2(r.end != Sim::WholePictureEnd::Stopped, "never stopped");
    // A cut read says how much of the print it read; one that ended by itself read it all.
    QVERIFY(r.printRead >= 0 && r.printRead <= 1);
    if (!r.cut())
        QCOMPARE(r.printRead, 1.0);
    if (printed.isEmpty())
        QCOMPARE(texts, QStringList());
    else if (printed == "S")
        for (const QString& t : texts)
            QVERIFY2(t.size() == 5 && t.startsWith('S'), qPrintable(t)); // the sheet's texts, S0000..S9999
    else
        QCOMPARE(texts, QStringList{printed});
    QVERIFY2(s.longestPart <= kLongestPart, qPrintable(ms(s.longestPart)));
    if (s.end == Sim::WholePictureEnd::Stopped)
        QVERIFY2(stopDelay <= kStopDelay, qPrintable(ms(stopDelay)));
    else
        QVERIFY2(s.time < stopAt + kStopDelay, qPrintable(ms(s.time))); // ended by itself before the stop
}

// Three QR codes and three Code 128 on white labels among clutter: all six read within
// the budget, each at its place.
void TestOstrakamHostile::codesAmongClutter_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("clutter");
    QTest::addColumn<int>("count");
    QTest::newRow("10,000 bar clusters, 2448x2048") << 2448 << 2048 << "bars" << 10000;
    QTest::newRow("40,000 dots, 5700x5700") << 5700 << 5700 << "dots" << 40000;
    QTest::newRow("100,000 dots, 5700x5700") << 5700 << 5700 << "dots" << 100000;
    QTest::newRow("30,000 bar clusters, 5700x5700") << 5700 << 5700 << "bars" << 30000;
}

void TestOstrakamHostile::codesAmongClutter()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, clutter);
    QFETCH(int, count);
    Grey g(width, height);
    if (clutter == "bars")
        barClusters(g, count, 3);
    else
        dots(g, count, 3);
    std::vector<Label> labels;
    for (int c = 0; c < 3; ++c) {
        labels.push_back(placeLabel(g, ZXing::BarcodeFormat::QRCode, "LOT-" + std::to_string(c), 6, width * (c + 1) / 4,
                                    height / 4 + c * height / 5));
        labels.push_back(placeLabel(g, ZXing::BarcodeFormat::Code128, "TAV-" + std::to_string(c), 3, width * (3 - c) / 4,
                                    height * 3 / 4 - c * height / 7));
    }
    Sim::WholePictureLimits limits;
    limits.budget = Sim::kWholePictureBudget * kSlower;
    Sim::WholePictureReport r;
    const ZXing::Results read = Sim::readWholePicture(g.px.data(), width, height, width, kFormats, {}, limits, &r);
    QStringList got;
    for (const auto& res : read) {
        int cx = 0, cy = 0;
        for (const auto& p : res.position())
            cx += p.x / 4, cy += p.y / 4;
        const QString code = QString::fromStdString(std::string(ZXing::ToString(res.format())) + ":" + res.text());
        got << QStringLiteral("%1@%2,%3").arg(code).arg(cx).arg(cy);
    }
    int found = 0;
    for (const Label& l : labels)
        found += std::any_of(read.begin(), read.end(), [&](const ZXing::Result& res) {
            int cx = 0, cy = 0;
            for (const auto& p : res.position())
                cx += p.x / 4, cy += p.y / 4;
            return std::string(ZXing::ToString(res.format())) + ":" + res.text() == l.code && std::abs(cx - l.cx) < 40 && std::abs(cy - l.cy) < 40;
        });
    qInfo("clutter | %s | %d of 6 read | %s ms | longest part %s ms | print read %.2f", QTest::currentDataTag(), found,
          qPrintable(ms(r.time)), qPrintable(ms(r.longestPart)), r.printRead);
    QVERIFY2(found == 6, qPrintable(got.join(' ')));
    QCOMPARE(int(read.size()), 6);
    QVERIFY2(r.longestPart <= kLongestPart, qPrintable(ms(r.longestPart)));
}

QTEST_GUILESS_MAIN(TestOstrakamHostile)
#include "tst_ostrakam_hostile.moc"
