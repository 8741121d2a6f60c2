/*
 * Checks the helpers for network addresses, text, password records, folders, camera frames and
 * driver set-up against fixed expected results. Where many inputs share one check, a slot ending
 * in _data fills a table, and Qt Test runs the slot of the same name once for each row. Some slots
 * carry the name of the function they test and hide it inside the class, which is why those calls
 * begin with ::. The driver version query and the last SDK error outlive the slot that sets them,
 * so slots that use them set their own values first.
 */
#include "Corvan/Infra/Infra.h"
#include "Utils/Constants.h"
#include "Utils/PasswordHash.h"
#include "Utils/Utils.h"

#include <QTemporaryDir>
#include <QtTest>

class TestUtils : public QObject {
    Q_OBJECT
private slots:
    void checkIpSettings_data()
    {
        QTest::addColumn<QString>("adapterIp");
        QTest::addColumn<QString>("adapterMask");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<int>("code");
        const QString aIp = "192.168.1.10", aMask = "255.255.255.0", m = "255.255.255.0";
        QTest::newRow("ok") << aIp << aMask << "192.168.1.20" << m << "192.168.1.1" << 0;
        QTest::newRow("ok no gateway") << aIp << aMask << "192.168.1.20" << m << "0.0.0.0" << 0;
        QTest::newRow("empty ip") << aIp << aMask << "" << m << "" << 1;
        QTest::newRow("empty mask") << aIp << aMask << "192.168.1.20" << "" << "" << 1;
        QTest::newRow("ip 300") << aIp << aMask << "192.168.1.300" << m << "" << 2;
        QTest::newRow("three fields") << aIp << aMask << "192.168.1" << m << "" << 2;
        // A gateway that can't be read as an address gives 0, whereas an unreadable ip gives 2.
        QTest::newRow("bad gateway") << aIp << aMask << "192.168.1.20" << m << "192.168.1.x" << 0;
        QTest::newRow("bad gateway value") << aIp << aMask << "192.168.1.20" << m << "192.168.1.256" << 0;
        QTest::newRow("first field 0") << aIp << aMask << "0.1.2.3" << "255.0.0.0" << "" << 3;
        QTest::newRow("multicast") << aIp << aMask << "224.1.2.3" << "255.0.0.0" << "" << 3;
        QTest::newRow("gateway multicast") << aIp << aMask << "192.168.1.20" << m << "230.1.1.1" << 3;
        QTest::newRow("loopback") << aIp << aMask << "127.0.0.5" << "255.0.0.0" << "" << 4;
        QTest::newRow("loopback gateway") << aIp << aMask << "192.168.1.20" << m << "127.0.0.1" << 4;
        QTest::newRow("mask all ones") << aIp << aMask << "192.168.1.20" << "255.255.255.255" << "" << 10;
        QTest::newRow("mask holes") << aIp << aMask << "192.168.1.20" << "255.0.255.0" << "" << 10;
        QTest::newRow("network address") << aIp << aMask << "192.168.1.0" << m << "" << 5;
        QTest::newRow("broadcast") << aIp << aMask << "192.168.1.255" << m << "" << 6;
        QTest::newRow("gateway network") << aIp << aMask << "192.168.1.20" << m << "192.168.1.0" << 7;
        QTest::newRow("gateway broadcast") << aIp << aMask << "192.168.1.20" << m << "192.168.1.255" << 8;
        QTest::newRow("adapter ip") << aIp << aMask << "192.168.1.10" << m << "" << 9;
        // The adapter's own address is refused with 9 even when the masks differ.
        QTest::newRow("adapter ip other mask") << aIp << "255.255.0.0" << "192.168.1.10" << m << "" << 9;
        QTest::newRow("other network") << aIp << aMask << "192.168.2.20" << m << "" << 10;
        QTest::newRow("ip is gateway") << aIp << aMask << "192.168.1.1" << m << "192.168.1.1" << 11;
    }
    void checkIpSettings()
    {
        QFETCH(QString, adapterIp);
        QFETCH(QString, adapterMask);
        QFETCH(QString, ip);
        QFETCH(QString, mask);
        QFETCH(QString, gateway);
        QFETCH(int, code);
        // The third argument is empty in every row, so the table says nothing about its effect.
        QCOMPARE(::checkIpSettings(adapterIp.toStdString(), adapterMask.toStdString(), "",
                                   ip.toStdString(), mask.toStdString(), gateway.toStdString()),
                 code);
    }

    void ipTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("value");
        QTest::newRow("plain") << "10.0.0.1" << true << 0x0A000001u;
        QTest::newRow("max") << "255.255.255.255" << true << 0xFFFFFFFFu;
        QTest::newRow("three") << "1.2.3" << false << 0u;
        QTest::newRow("five") << "1.2.3.4.5" << false << 0u;
        QTest::newRow("256") << "1.2.3.256" << false << 0u;
        QTest::newRow("letters") << "a.b.c.d" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
    }
    void ipTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(uint, value);
        QCOMPARE(isValidIpAddress(text.toStdString()), valid);
        QCOMPARE(stdStringToIp(text.toStdString()), value);
        // Rejected texts can't make the way back: their value 0 would print as 0.0.0.0.
        if (valid)
            QCOMPARE(QString::fromStdString(ipToStdString(value)), text);
    }

    void ipToStringOfZero() { QCOMPARE(ipToStdString(0), std::string("0.0.0.0")); }

    // Empty fields are kept, so "a..b" gives three fields and "a." gives two. Empty text is the
    // exception: it gives no field at all, not one empty field.
    void splitString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one") << "a" << QStringList({"a"});
        QTest::newRow("double") << "a..b" << QStringList({"a", "", "b"});
        QTest::newRow("trailing") << "a." << QStringList({"a", ""});
        QTest::newRow("leading") << ".a" << QStringList({"", "a"});
    }
    void splitString()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        // The vector starts with one entry to show that splitting appends to it and does not clear
        // it. The loop below starts at 1 to skip that entry.
        std::vector<std::string> out{"kept"};
        ::splitString(text.toStdString(), ".", out);
        QStringList got;
        for (std::size_t i = 1; i < out.size(); ++i)
            got << QString::fromStdString(out[i]);
        QCOMPARE(got, fields);
        QCOMPARE(out.front(), std::string("kept"));
    }

    // The last check depends on the encoding: U+00E4 is one character but the two bytes c3 a4 in
    // UTF-8, while Latin-1 would give the single byte e4 and another digest.
    void md5Hex()
    {
        QCOMPARE(::md5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(::md5Hex(QStringLiteral("1")), QStringLiteral("c4ca4238a0b923820dcc509a6f75849b"));
        // UTF-8 bytes of the text
        QCOMPARE(::md5Hex(QStringLiteral("\u00e4")),
                 QString::fromLatin1(QCryptographicHash::hash("\xc3\xa4", QCryptographicHash::Md5).toHex()));
    }

    void passwordHashes()
    {
        // Hashing the same password twice gives two different records, so records can't be
        // compared with each other; passwordMatches has to do the check.
        const QString a = passwordHash(QStringLiteral("Secret#123"));
        const QString b = passwordHash(QStringLiteral("Secret#123"));
        QVERIFY(a != b); // salted
        QVERIFY(isPasswordHash(a));
        QVERIFY(!a.contains(QStringLiteral("Secret")));
        QVERIFY(passwordMatches(QStringLiteral("Secret#123"), a));
        QVERIFY(!passwordMatches(QStringLiteral("secret#123"), a));
        // A null password must not match a null record, so an unset record isn't opened by
        // entering nothing.
        QVERIFY(!passwordMatches(QString(), QString()));
        // The older form is a bare MD5 in hex. It must still be accepted, in either letter case,
        // while the password itself stays case-sensitive.
        const QString legacy = ::md5Hex(QStringLiteral("old"));
        QVERIFY(isLegacyPasswordDigest(legacy));
        QVERIFY(passwordMatches(QStringLiteral("old"), legacy));
        QVERIFY(passwordMatches(QStringLiteral("old"), legacy.toUpper()));
        QVERIFY(!passwordMatches(QStringLiteral("Old"), legacy));
        // Damaged records match nothing and do not crash.
        QVERIFY(!isPasswordHash(QStringLiteral("pbkdf2-sha256$0$AA==$AA==")));
        // The second field is larger than 4294967295, the most 32 bits can hold, and the record
        // above has 0 there. Both must be refused as records.
        QVERIFY(!isPasswordHash(QStringLiteral("pbkdf2-sha256$99999999999$AA==$AA==")));
        // The last two fields are empty, so there is nothing to compare with and the result must
        // be false.
        QVERIFY(!passwordMatches(QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$10$$")));
    }

    void copyDirectory()
    {
        QTemporaryDir tmp;
        QDir root(tmp.path());
        root.mkpath("src/sub/deeper");
        // The file is closed when the lambda ends, so its data is on disk before the copy starts.
        // A failed QVERIFY in here returns from the lambda only, though the test is still marked
        // as failed.
        auto write = [](const QString& path, const QByteArray& data) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        };
        write(root.filePath("src/a.txt"), "A");
        write(root.filePath("src/sub/b.txt"), "B");
        write(root.filePath("src/sub/deeper/c.txt"), "C");
        root.mkpath("dst");
        // This file is in the way on purpose. QFile::copy refuses to overwrite, so a helper built
        // on it has to remove the old file first; the content must end up as "A".
        write(root.filePath("dst/a.txt"), "old");
        QVERIFY(::copyDirectory(QDir(root.filePath("src")), QDir(root.filePath("dst"))));
        QFile a(root.filePath("dst/a.txt"));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("A"));
        QVERIFY(QFile::exists(root.filePath("dst/sub/deeper/c.txt")));
        // Target whose parent is missing: one level only.
        QVERIFY(!::copyDirectory(QDir(root.filePath("src")), QDir(root.filePath("missing/dst"))));
    }

    void frameToImageMono8ReadsPaddedRows()
    {
        // Width 5: the converted grey rows are padded to 8 bytes.
        const int w = 5, h = 3;
        QByteArray pixels(w * h, 0);
        // Values run from 0 to 140, different for each pixel, so a shifted row or column shows up.
        // Row 1 starts with 50.
        for (int i = 0; i < pixels.size(); ++i)
            pixels[i] = char(10 * i);
        SFrameInfo info;
        // The frame description only points at the bytes; pixels stays in scope until the end of
        // the test.
        info.pData = reinterpret_cast<const unsigned char*>(pixels.constData());
        info.nDataSize = uint32_t(pixels.size());
        info.nWidth = info.nWidthReg = w;
        info.nHeight = info.nHeightReg = h;
        info.nPixelType = PixelFormat::Mono8;
        CQtHybridFramePtr frame(new CQtHybridFrame(info));
        // Three rows of 8 bytes make 24, against 15 without padding. If the padding ever went
        // away, the loop below would pass even for code that ignores the row length.
        QVERIFY(frame->getConvertedDataSize() > uint32_t(w * h)); // the case under test
        const QImage image = frameToImage(frame);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.size(), QSize(w, h));
        // For x = 2 and y = 1 the expected grey is 10 * (1 * 5 + 2) = 70. Code that took rows as 5
        // bytes long would read row 1 from the padding of row 0.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(qGray(image.pixel(x, y)), 10 * (y * w + x));
        // value() returns 0 for a missing entry, so a colour table that is too short fails the
        // comparison instead of reading past its end.
        QCOMPARE(image.colorTable().value(200), qRgba(200, 200, 200, 255));
    }

    void frameToImageColour()
    {
        // Blue, green, red bytes in; the image shows the same colours.
        const unsigned char bgr[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
        SFrameInfo info;
        info.pData = bgr;
        info.nDataSize = sizeof(bgr);
        info.nWidth = info.nWidthReg = 2;
        info.nHeight = info.nHeightReg = 2;
        info.nPixelType = PixelFormat::BGR8Packed;
        const QImage image = frameToImage(CQtHybridFramePtr(new CQtHybridFrame(info)));
        QCOMPARE(image.format(), QImage::Format_RGB888);
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(1, 0), qRgb(0, 255, 0));
        QCOMPARE(image.pixel(0, 1), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(1, 1), qRgb(30, 20, 10));
    }

    // Both a null frame and a frame without data give a null image, so callers need to test only
    // isNull().
    void frameToImageOfNothing()
    {
        QVERIFY(frameToImage(CQtHybridFramePtr()).isNull());
        SFrameInfo empty; // no data: the frame holds no converted image
        QVERIFY(frameToImage(CQtHybridFramePtr(new CQtHybridFrame(empty))).isNull());
    }

    // An index of 0 to 3 is added to 1005 when the flag is true and to 1001 when it is false; any
    // other index gives 1000. That number belongs to neither range, and 1004 and 1005 mark the
    // border between devices and groups.
    void itemTypes()
    {
        QCOMPARE(deviceItemType(0, true), 1005);
        QCOMPARE(deviceItemType(3, true), 1008);
        QCOMPARE(deviceItemType(0, false), 1001);
        QCOMPARE(deviceItemType(3, false), 1004);
        QCOMPARE(deviceItemType(4, false), 1000);
        QCOMPARE(deviceItemType(-1, true), 1000);
        QVERIFY(!isDeviceItemType(1000));
        QVERIFY(!isGroupItemType(1000));
        QVERIFY(isDeviceItemType(1004));
        QVERIFY(!isDeviceItemType(1005));
        QVERIFY(isGroupItemType(1005));
    }

    void texts()
    {
        QCOMPARE(boolText(true), QStringLiteral("True"));
        QCOMPARE(nameSpaceText(0), QStringLiteral("Custom"));
        QCOMPARE(nameSpaceText(1), QStringLiteral("Standard"));
        QCOMPARE(nameSpaceText(2), QStringLiteral("Undefined"));
        QCOMPARE(visibilityText(2), QStringLiteral("Guru"));
        // An unknown visibility gives empty text, unlike nameSpaceText, which has a word for 2.
        QVERIFY(visibilityText(3).isEmpty());
        // Only the message comes back, without the number 5. The error stays set after this slot.
        Corvan::Infra::setLastError(5, "camera gone");
        QCOMPARE(lastSdkErrorText(), QStringLiteral("camera gone"));
    }

    // Only the first five characters count: "2.2.10" is accepted because it begins with "2.2.1",
    // while "2.2." is one character short. An unreadable version gives 1 and a readable but
    // different one gives 2.
    void driverVersion_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("unreadable") << false << "" << 1;
        QTest::newRow("accepted") << true << "2.2.1.0" << 0;
        QTest::newRow("first five only") << true << "2.2.10" << 0;
        QTest::newRow("short") << true << "2.2." << 2;
        QTest::newRow("other") << true << "2.3.0.0" << 2;
        QTest::newRow("xp only") << true << "2.0.0.1" << 2;
    }
    void driverVersion()
    {
        QFETCH(bool, readable);
        QFETCH(QString, version);
        QFETCH(int, result);
        setDriverVersionQuery([&](std::string& out) {
            out = version.toStdString();
            return readable;
        });
        QCOMPARE(CheckDriverVersion(), result);
        // The query holds references to this row's locals, so it is taken out before they go.
        // Without a query the result is 1, the same as for an unreadable version.
        setDriverVersionQuery(nullptr);
        QCOMPARE(CheckDriverVersion(), 1);
    }

    void driverInstallersMissing()
    {
        // The test's scratch folder holds no driver programs.
        QCOMPARE(installGigEDriver(), 2);
        QCOMPARE(uninstallGigEDriver(), 2);
        // Preset so that the last check can show that a failed read leaves the output untouched.
        std::string out = "unchanged";
        QVERIFY(!fileVersionString("ProductVersion", "/bin/sh", out));
        QCOMPARE(out, std::string("unchanged"));
    }

    // The comparisons are exact, so the leading space in " Bytes", the trailing one in "Name
    // Space: " and the spaces around = in the plain font tag are all part of the values.
    void constantsKeepTheirSpacing()
    {
        QCOMPARE(TIP_LENGTH, QStringLiteral("Length:"));
        QCOMPARE(TIP_BYTES, QStringLiteral(" Bytes"));
        QCOMPARE(TIP_NAME_SPACE, QStringLiteral("Name Space: "));
        QCOMPARE(TIP_BOLD_BEGIN, QStringLiteral("<b><font color='#000000'>"));
        QCOMPARE(TIP_PLAIN_BEGIN, QStringLiteral("<font color = '#000000'>"));
        QCOMPARE(HOME_PATH, QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
        // Index 1 must name the same statistic in the captions and in the keys; inserting an entry
        // into just one array breaks the pairing.
        QCOMPARE(STREAM_STATISTICS_CAPTIONS[1], QStringLiteral("Acquisition (FPS)"));
        QCOMPARE(STREAM_STATISTICS_KEYS[1], QStringLiteral("AcquisitionFPS"));
        QCOMPARE(STREAM_STATISTICS_KEYS[17], QStringLiteral("All"));
    }
};

// A core application is enough, because QImage works without a display.
QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
