// LED package and panel: unpacking, fitting the picture, hovering and switching
// lights on a simulated reader, refused archive entries and folder names.
#include "LedPackage.h"
#include "ReaderPagesFixture.h"
#include "StartGate.h"

#include "UnitCentralWidget/Groups/GroupConfig.h"
#include "UnitCentralWidget/Pages/ImageCommonSetting.h"
#include "UnitCentralWidget/Pages/ImageSettings.h"
#include "UnitCentralWidget/Light/LedSetting.h"
#include "UnitCentralWidget/Light/LightBase.h"
#include "UnitCentralWidget/Light/MyLabel.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

#include <atomic>
#include <thread>

using ledpackage::package;

using namespace pagestest;

namespace {
// Checks how a ZIP package of LED pictures is unpacked into a folder under ./Picture, read into
// light groups by CLightBase, and then shown and switched through CMyLabel. The unpacking paths
// are relative, so the cases that look at files on disk first make this scratch folder the current
// directory. Archives are built in memory, some with central directory fields overwritten
// afterwards, and a case compares the error text, the groups and the files left behind. Cases near
// the end drive whole CImageSettings pages on simulated readers, or unpack from several threads at
// once, and then compare the folder with the archive entry by entry.
struct Folder {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    Folder()
    {
        QDir().mkpath(dir.path() + "/Picture");
        QDir::setCurrent(dir.path());
    }
    // Leaves the scratch directory before the member `dir` is destroyed, because a destructor's
    // body runs ahead of its members' destructors; some platforms cannot remove a directory that
    // is still current.
    ~Folder() { QDir::setCurrent(previous); }
};

QByteArray zipOf(const QList<QPair<QString, QByteArray>>& files)
{
    QByteArray zip;
    QBuffer buffer(&zip);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    // Small entries are deflated too, where the automatic policy could store them, so the patched
    // archives hold deflated data whatever their size.
    writer.setCompressionPolicy(QZipWriter::AlwaysCompress);
    for (const auto& f : files)
        writer.addFile(f.first, f.second);
    // close() writes the central directory and the end record; without it the returned bytes would
    // hold only the entries.
    writer.close();
    return zip;
}

// Overwrites a little-endian field of the central directory entry of `name`
// (offsets from the entry's signature: 10 method, 16 checksum, 24 size).
void patchCentral(QByteArray& zip, const QByteArray& name, int offset, quint32 value, int bytes = 4)
{
    // Steps from one signature to the next until the name matches. The name starts 46 bytes after
    // the signature, and its length sits in bytes 28 and 29.
    for (int at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        // The casts keep a length byte of 0x80 or more from turning negative where char is signed.
        const int nameLength = quint8(zip[at + 28]) | (quint8(zip[at + 29]) << 8);
        if (zip.mid(at + 46, nameLength) != name)
            continue;
        // Lowest byte first: 100 over four bytes becomes 64 00 00 00 in hex, and method 12 over
        // two bytes becomes 0C 00. The width must match the field, or the next field is
        // overwritten.
        for (int i = 0; i < bytes; ++i)
            zip[at + offset + i] = char((value >> (8 * i)) & 0xff);
        return;
    }
    // QFAIL records the failure and returns from this helper only; the calling data function
    // carries on with its rows.
    QFAIL("no such entry");
}
// The files the test package unpacks to, by name.
QStringList packageFiles()
{
    QStringList names{"bg.png", "desc.json"};
    for (int k = 0; k < 4; ++k)
        names << QString("h%1.png").arg(k) << QString("s%1.png").arg(k);
    // Sorted because callers compare the list with a directory listing that is ordered by name.
    names.sort();
    return names;
}

// Returns the same empty array for a file that cannot be opened and for one of zero length, so
// callers that care must tell the two apart in another way.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Empty when `folder` holds exactly the files of `zip`, byte for byte; else what differs.
QString differsFromPackage(const QString& folder, const QByteArray& zip)
{
    QBuffer buffer;
    buffer.setData(zip);
    QZipReader reader(&buffer);
    QStringList names;
    for (const QZipReader::FileInfo& info : reader.fileInfoList()) {
        if (!info.isFile)
            continue;
        names << info.filePath;
        if (readAll(folder + "/" + info.filePath) != reader.fileData(info.filePath))
            return info.filePath + " differs";
    }
    names.sort();
    // The name list catches what the byte comparison cannot: extra files, and a missing file whose
    // entry is empty. Only files directly in the folder are listed, so this works for archives
    // without subfolders.
    const QStringList found = QDir(folder).entryList(QDir::Files, QDir::Name);
    return found == names ? QString() : "files: " + found.join(',');
}
} // namespace

// Qt Test runs initTestCase once at the start and then the other private slots as cases. A slot
// ending in _data fills the table for its namesake, so the column names there must agree with the
// QFETCH names.
class TestLedPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    // At scale 2.0 the 400 by 300 picture becomes a 200 by 150 widget, and the second area shrinks
    // from 200 by 150 to 100 by 75. QRect built from two points includes both corners, hence 199
    // and 74. At scale 1.0 the area starts at x 200, just past a widget 200 wide, so areas are
    // expected unclipped.
    void fitsThePicture_data()
    {
        QTest::addColumn<QString>("backPic");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("secondArea");
        QTest::newRow("400*300") << "400*300" << QSize(200, 150) << 2.0 << QRect(QPoint(100, 0), QPoint(199, 74));
        QTest::newRow("300*300") << "300*300" << QSize(200, 300) << 1.0 << QRect(QPoint(200, 0), QPoint(399, 149));
        QTest::newRow("150*100") << "150*100" << QSize(200, 100) << 1.0 << QRect(QPoint(200, 0), QPoint(399, 149));
        QTest::newRow("none") << "" << QSize(200, 200) << 1.0 << QRect(QPoint(200, 0), QPoint(399, 149));
    }
    void fitsThePicture()
    {
        QFETCH(QString, backPic);
        QFETCH(QSize, widget);
        QFETCH(double, scale);
        QFETCH(QRect, secondArea);
        Folder folder;
        CLightBase base;
        base.setData(package(backPic), "10.0.0.7");
        QCOMPARE(base.lightGroups().size(), 4);
        QCOMPARE(base.itemList(), (QStringList{"LightMode", "LightBrightness"}));
        // The package is unpacked from memory: its folder holds every entry and
        // nothing else lands beside it.
        QCOMPARE(QDir("./Picture").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"10.0.0.7"});
        QCOMPARE(QDir("./Picture/10.0.0.7").entryList(QDir::Files, QDir::Name), packageFiles());
        // The unpacked picture is 400 by 300 in all rows; only the size text handed to package()
        // changes between them.
        QCOMPARE(readAll("./Picture/10.0.0.7/bg.png"), ledpackage::png(400, 300, Qt::darkGray));
        CLedSetting led;
        led.setLightGroups(base.lightGroups());
        led.setBackground(base.backgroundImage(), base.folder());
        // Without a size text the width is passed as 0, for which the table expects the 200 by 200
        // widget at scale 1.0.
        led.setBackgroundSize(backPic.isEmpty() ? 0 : base.backgroundWidth(), base.backgroundHeight());
        QCOMPARE(led.ledWidget()->size(), widget);
        QCOMPARE(led.ledWidget()->scale(), scale);
        QCOMPARE(led.ledWidget()->areaOf(base.lightGroups()[1]), secondArea);
        QVERIFY(led.ledWidget()->hasBackground());
    }

    // Four groups mean the package was accepted, none that it was refused. Rows with an entry add
    // it to a good package, while rows without one vary only the folder name.
    void refusedPackages_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("groups"); // leading "../" and "/" are cut by the reader: the entry stays inside
        QTest::newRow("zip slip") << "../escaped.txt" << "10.0.0.8" << 4;
        // Climbs out from inside the path: one step down into a, then two up, ends one level above
        // the target folder. The next row goes two down and three up to reach the same place.
        QTest::newRow("deep zip slip") << "a/../../escaped.txt" << "10.0.0.8" << 0;
        QTest::newRow("inner zip slip") << "a/b/../../../escaped.txt" << "10.0.0.8" << 0;
        QTest::newRow("absolute") << "/escaped.txt" << "10.0.0.8" << 4;
        QTest::newRow("bad folder") << "" << "../.." << 0;
        QTest::newRow("empty folder") << "" << "" << 0;
        QTest::newRow("not an address") << "" << "10.0.0" << 0;
    }
    void refusedPackages()
    {
        QFETCH(QString, entry);
        QFETCH(QString, folder);
        QFETCH(int, groups);
        Folder scratch;
        // A neighbour of the target folder, there to show that replacing or refusing a package
        // does not clear the whole of ./Picture.
        QDir().mkpath("./Picture/keep");
        QFile keep("./Picture/keep/file.txt");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("x");
        keep.close();
        QList<QPair<QString, QByteArray>> extra;
        // With no entry the package itself stays good, so a refusal can only come from the folder
        // name.
        if (!entry.isEmpty())
            extra << qMakePair(entry, QByteArray("escaped"));
        CLightBase base;
        base.setData(package("400*300", extra), folder);
        QCOMPARE(base.lightGroups().size(), groups);
        QVERIFY(!QFile::exists("./escaped.txt"));
        QVERIFY(!QFile::exists("/escaped.txt"));
        QVERIFY(!QFile::exists("./Picture/escaped.txt"));
        QVERIFY(QFile::exists("./Picture/keep/file.txt")); // nothing but the camera's own folder is removed
        QVERIFY(QDir("./Picture").exists());
        if (entry.isEmpty()) // a folder name that is not an address: nothing written at all
            QCOMPARE(QDir("./Picture").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep"});
    }

    void missingPictureFolderIsCreated()
    {
        Folder scratch;
        // Folder has just created this directory; removing it again makes setData() start without
        // one.
        QVERIFY(QDir("./Picture").removeRecursively());
        CLightBase base;
        base.setData(package("400*300"), "10.0.0.9");
        QCOMPARE(base.lightGroups().size(), 4);
        // A second package replaces the first one's folder.
        QFile stale("./Picture/10.0.0.9/stale.png");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        base.setData(package("300*300"), "10.0.0.9");
        QVERIFY(!QFile::exists("./Picture/10.0.0.9/stale.png"));
        QCOMPARE(base.backgroundWidth(), 300);
    }

    void invalidDescriptionLeavesNoGroups()
    {
        Folder scratch;
        QByteArray zip;
        QBuffer buffer(&zip);
        buffer.open(QIODevice::WriteOnly);
        QZipWriter writer(&buffer);
        writer.addFile("b.json", "{ not json");
        writer.addFile("a.JSON", "{}"); // name without ".json" in that case: not taken
        writer.close();
        CLightBase base;
        base.setData(zip, "10.0.0.10");
        QCOMPARE(base.lightGroups().size(), 0);
        // With no description read, the width is reported as 200, neither zero nor a size from the
        // archive.
        QCOMPARE(base.backgroundWidth(), 200);
    }

    // Archives that would unpack to more than a panel needs, or that are damaged,
    // are refused before their bytes are inflated, with the reason, and leave no
    // groups and no files behind.
    void refusedArchives_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QString>("reason");
        // Exactly 8 MiB, 8388608 bytes. One byte is added in the first row to land just over the
        // limit.
        const QByteArray zeros8M(8 * 1024 * 1024, '\0');
        const QByteArray description = QJsonDocument(QJsonObject{{"InnerLights", QJsonObject{{"Img_bg", "bg.png"}}}}).toJson();
        QTest::newRow("one entry over 8 MiB")
            << zipOf({{"light.json", description}, {"bg.png", zeros8M + QByteArray(1, '\0')}})
            << "entry \"bg.png\" unpacks to 8388609 bytes, more than the 8 MiB allowed";
        QList<QPair<QString, QByteArray>> five{{"light.json", description}};
        // Each picture is 7 MiB and so within the limit for one entry. Four come to 28 MiB and
        // still fit, while the fifth brings the total to 35 MiB, over 32.
        for (int k = 0; k < 5; ++k)
            five << qMakePair(QString("p%1.png").arg(k), QByteArray(7 * 1024 * 1024, char(k)));
        QTest::newRow("total over 32 MiB") << zipOf(five) << "the archive unpacks to more than the 32 MiB allowed";
        // A 64 MiB deflate stream whose entry claims 100 bytes: inflating stops at 101.
        QByteArray liar = zipOf({{"light.json", description}, {"bg.png", QByteArray(64 * 1024 * 1024, 'x')}});
        // The real size is 64 MiB, but the claimed 100 bytes pass both size limits, so the
        // mismatch can only show while the data is being inflated.
        patchCentral(liar, "bg.png", 24, 100);
        QTest::newRow("inflates past its size") << liar << "entry \"bg.png\" inflates past its declared 100 bytes";
        QByteArray shorter = zipOf({{"light.json", description}, {"bg.png", QByteArray(1000, 'x')}});
        // The opposite case: the stream ends after 1000 bytes although 2000 are declared.
        patchCentral(shorter, "bg.png", 24, 2000);
        QTest::newRow("inflates short of its size") << shorter << "entry \"bg.png\": compressed data is damaged";
        QByteArray checksum = zipOf({{"light.json", description}, {"bg.png", QByteArray(1000, 'x')}});
        patchCentral(checksum, "bg.png", 16, 0x12345678);
        QTest::newRow("checksum") << checksum << "entry \"bg.png\": checksum mismatch";
        QByteArray method = zipOf({{"light.json", description}, {"bg.png", QByteArray(1000, 'x')}});
        // The method field is two bytes wide, hence the last argument; the default of four would
        // also overwrite the field after it.
        patchCentral(method, "bg.png", 10, 12, 2);
        QTest::newRow("other method") << method << "entry \"bg.png\" uses compression method 12, not stored or deflated";
        QList<QPair<QString, QByteArray>> many{{"light.json", description}};
        // 256 pictures and the description make 257 entries, one more than allowed.
        for (int k = 0; k < 256; ++k)
            many << qMakePair(QString("h%1.png").arg(k), QByteArray("x"));
        QTest::newRow("257 entries") << zipOf(many) << "the archive has 257 entries, more than the 256 allowed";
        const QByteArray whole = zipOf({{"light.json", description}, {"bg.png", QByteArray(1000, 'x')}});
        // The end record is 22 bytes long and comes last, so cutting 30 removes it whole together
        // with the tail of the central directory.
        QTest::newRow("cut short") << whole.left(whole.size() - 30) << "not a ZIP archive (no end of central directory)";
        QTest::newRow("not an archive") << QByteArray("{\"InnerLights\": {}}") << "not a ZIP archive (no end of central directory)";
    }
    void refusedArchives()
    {
        QFETCH(QByteArray, zip);
        QFETCH(QString, reason);
        Folder scratch;
        CLightBase base;
        // A good package is loaded first, so the empty results below prove that a refusal clears
        // the earlier groups, items, background and folder, not merely that nothing was added.
        base.setData(package("400*300"), "10.0.0.11");
        QCOMPARE(base.lightGroups().size(), 4);
        base.setData(zip, "10.0.0.11");
        QCOMPARE(base.error(), reason);
        QCOMPARE(base.lightGroups().size(), 0);
        QCOMPARE(base.itemList(), QStringList());
        QCOMPARE(base.backgroundImage(), QString());
        QVERIFY(!QDir("./Picture/10.0.0.11").exists());
        // The next good package is taken again.
        base.setData(package("300*300"), "10.0.0.11");
        QCOMPARE(base.error(), QString());
        QCOMPARE(base.lightGroups().size(), 4);
        QCOMPARE(base.backgroundWidth(), 300);
    }

    // Deflated and stored entries, and a zero-length one, unpack byte for byte.
    void unpacksEntriesExactly()
    {
        Folder scratch;
        QByteArray noise(300 * 1024, Qt::Uninitialized);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) ^ (i >> 5));
        // Eleven bytes repeated 50000 times make 550000 bytes that deflate to a small fraction, so
        // the output is far larger than the input.
        const QByteArray repeated = QByteArray("InnerLight ").repeated(50000);
        QByteArray zip;
        QBuffer buffer(&zip);
        buffer.open(QIODevice::WriteOnly);
        QZipWriter writer(&buffer);
        // The policy applies to entries added after it is set, so the order of these calls decides
        // that stored.bin is stored and the following files are deflated.
        writer.setCompressionPolicy(QZipWriter::NeverCompress);
        writer.addFile("stored.bin", noise);
        writer.setCompressionPolicy(QZipWriter::AlwaysCompress);
        writer.addFile("deflated.txt", repeated);
        writer.addFile("empty.png", QByteArray());
        // A directory entry followed by a file inside it: the unpacker has to accept the first and
        // place the second in the subfolder.
        writer.addDirectory("sub");
        writer.addFile("sub/inner.png", QByteArray("inner"));
        writer.close();
        CLightBase base;
        base.setData(zip, "10.0.0.12");
        // There is no .json entry in this archive, yet no error is expected; the error text is not
        // used to report a missing description.
        QCOMPARE(base.error(), QString());
        // Gives "missing" for a file that cannot be opened, so an absent empty.png is not taken
        // for the zero-length one, as readAll() would allow.
        const auto contents = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
        };
        QCOMPARE(contents("./Picture/10.0.0.12/stored.bin"), noise);
        QCOMPARE(contents("./Picture/10.0.0.12/deflated.txt"), repeated);
        QCOMPARE(contents("./Picture/10.0.0.12/empty.png"), QByteArray());
        QCOMPARE(contents("./Picture/10.0.0.12/sub/inner.png"), QByteArray("inner"));
    }

    void toggleAndHoverOnReader()
    {
        Reader r;
        QVERIFY(r.ok());
        // The states are set before the page is built, so its first reading has known values:
        // light 0 off, light 1 on.
        QVERIFY(r.set("InnerLight0", "Off"));
        QVERIFY(r.set("InnerLight1", "On"));
        CImageSettings page(r.device);
        page.resize(420, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The package arrives after the page is shown, so the case waits for it while events run;
        // the label has its groups only afterwards.
        QTRY_VERIFY(page.commonSetting()->lightLoaded());
        CMyLabel* led = page.commonSetting()->ledSetting()->ledWidget();
        QVERIFY(led->isVisible());
        QCOMPARE(led->groups().size(), 4);
        QCOMPARE(led->stateOf("InnerLight1"), QString("On"));
        const QPoint inFirst = led->areaOf(led->groups()[0]).center();
        QTest::mouseMove(led, inFirst);
        QTRY_VERIFY(led->isHover());
        QCOMPARE(led->hoverName(), QString("InnerLight0"));
        testsupport::saveScreen(&page, "ledpanel_hovered");
        // Drops earlier writes so that the log holds only what the clicks cause.
        r.clearLog();
        QTest::mouseClick(led, Qt::LeftButton, {}, inFirst);
        QCOMPARE(r.log(), QStringList{"InnerLight0=On"});
        QCOMPARE(led->stateOf("InnerLight0"), QString("On"));
        testsupport::saveScreen(&page, "ledpanel_lit");
        QTest::mouseClick(led, Qt::LeftButton, {}, inFirst);
        // The log was not cleared after the first click, so both writes appear in order, one for
        // each click.
        QCOMPARE(r.log(), (QStringList{"InnerLight0=On", "InnerLight0=Off"}));
        // Another client switches a light: the panel reads the states again.
        QVERIFY(r.set("InnerLight2", "On"));
        // The change reaches the panel through later events, so the state is polled rather than
        // compared at once.
        QTRY_COMPARE(led->stateOf("InnerLight2"), QString("On"));
        // A refused write keeps the picture.
        r.cam->setFeatureWriteRefused("InnerLight0", true);
        // The light is off at this point, so this click asks for On; the refused write must leave
        // it shown as Off.
        QTest::mouseClick(led, Qt::LeftButton, {}, inFirst);
        QCOMPARE(led->stateOf("InnerLight0"), QString("Off"));
        QTest::mouseMove(led, QPoint(led->width() + 50, 5));
        QEvent leave(QEvent::Leave);
        // The leave event is sent directly, so ending the hover does not depend on the window
        // system delivering one.
        QApplication::sendEvent(led, &leave);
        QVERIFY(!led->isHover());
    }

    // Workers unpacking into the same folder at once (a page built again while the
    // last one's worker still runs) take turns: each finds its folder whole.
    void unpackingTakesTurns()
    {
        Folder scratch;
        const QByteArray zip = package("400*300");
        constexpr int kWorkers = 8;
        // The scratch folder outlives the rounds, so from the second round on the workers also
        // replace a folder that is already filled.
        for (int round = 0; round < 5; ++round) {
            testsupport::StartGate gate(kWorkers);
            std::atomic<int> whole{0};
            std::vector<std::thread> workers;
            for (int i = 0; i < kWorkers; ++i)
                workers.emplace_back([&] {
                    // Holds each worker until all eight have arrived, so that their setData()
                    // calls overlap.
                    gate.arriveAndWait();
                    CLightBase base;
                    base.setData(zip, "10.0.0.13");
                    // Workers only count their successes; the comparison is made on the test's own
                    // thread.
                    if (base.lightGroups().size() == 4 && base.backgroundWidth() == 400)
                        ++whole;
                });
            // All workers must have ended before the count and the folder are checked, and before
            // the gate and the counter they refer to go out of scope.
            for (std::thread& worker : workers)
                worker.join();
            QCOMPARE(whole.load(), kWorkers);
            QCOMPARE(differsFromPackage("./Picture/10.0.0.13", zip), QString());
        }
    }

    void readersUnpackAtOnce()
    {
        // Pages of two readers read their packages on workers at the same time: each
        // reader's pictures land whole in its own folder.
        Folder folder;
        testsupport::SimReaders sims;
        const QString keyA = sims.addGigE("RP0101", "127.0.61.11", "SimReader-G3.json");
        const QString keyB = sims.addGigE("RP0102", "127.0.61.12", "SimReader-G3.json");
        const CRvDevicePtr a = sims.connect(keyA), b = sims.connect(keyB);
        QVERIFY(a && b);
        {
            CImageSettings pageA(a), pageB(b);
            // Checked before any events run, while no package can have been taken over yet.
            // isVisibleTo() is used because the pages themselves are never shown.
            QVERIFY(!pageA.commonSetting()->ledSetting()->isVisibleTo(&pageA));
            QTRY_VERIFY(pageA.commonSetting()->lightLoaded() && pageB.commonSetting()->lightLoaded());
            for (CImageSettings* page : {&pageA, &pageB}) {
                QVERIFY(page->commonSetting()->hasLedPackage());
                QVERIFY(page->commonSetting()->ledSetting()->isVisibleTo(page));
                // With a package present the LED panel takes the place of the ordinary light
                // group, so just one of the two is visible.
                QVERIFY(!page->commonSetting()->lightGroup()->isVisibleTo(page));
                QCOMPARE(page->commonSetting()->ledSetting()->ledWidget()->groups().size(), 4);
            }
            // Both readers serve files of the same names, so only the folder named after the
            // address keeps them apart. A missing file has size 0 and fails as well.
            for (const char* ip : {"127.0.61.11", "127.0.61.12"})
                for (const char* name : {"light.json", "bg.bmp", "g0_on.bmp", "g3_hover.bmp"})
                    QVERIFY2(QFileInfo(QString("./Picture/%1/%2").arg(ip, name)).size() > 0, name);
        }
        // Pages that go while their packages are read leave the reads running: each
        // worker holds the reader until it ends, and the reads, started together,
        // leave the reader's folder whole.
        QByteArray served;
        // The package is read straight from the reader to serve as the expected content of the
        // folder at the end.
        a->getCameraLedInfo(served);
        QVERIFY(!served.isEmpty());
        // Taken after both pages are gone, as the baseline for the references that the workers
        // add.
        const long held = a.use_count();
        QThreadPool* pool = QThreadPool::globalInstance();
        // One place more than the pool has threads: with 8 threads the gate needs 9 arrivals, so
        // it stays shut until this thread arrives too.
        testsupport::StartGate poolHeld(pool->maxThreadCount() + 1);
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            QtConcurrent::run(pool, [&poolHeld] { poolHeld.arriveAndWait(); });
        struct Release { // the pool's threads go on whatever fails, or the test hangs at exit
            testsupport::StartGate& gate;
            QThreadPool* pool;
            ~Release()
            {
                if (gate.waiting() > 0)
                    gate.arriveAndWait();
                // The pool's tasks refer to the gate, so they must finish before it is destroyed.
                // `release` is declared after the gate and therefore goes first.
                pool->waitForDone();
            }
        } release{poolHeld, pool};
        QTRY_COMPARE(poolHeld.waiting(), 1); // every pool thread waits: the page workers queue
        // Each page is destroyed at the end of its own pass, while the blocked pool keeps its read
        // from starting.
        for (int i = 0; i < 5; ++i)
            CImageSettings gone(a);
        // The pages no longer exist, so a count above the baseline comes from the queued reads,
        // which hold the reader themselves.
        QVERIFY(a.use_count() > held);
        // The last arrival opens the gate; the blocking tasks end and the five queued reads can
        // run side by side.
        poolHeld.arriveAndWait();
        pool->waitForDone();
        // The workers' references are released on this thread (with any queued message of the reader).
        QTRY_COMPARE(a.use_count(), held);
        QCOMPARE(differsFromPackage("./Picture/127.0.61.11", served), QString());
        sims.disconnectAll();
    }
};

QTEST_MAIN(TestLedPanel)
#include "tst_ledpanel.moc"
