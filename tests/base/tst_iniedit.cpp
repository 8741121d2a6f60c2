// INI edits that change one key and keep every other byte, with values QSettings
// reads back unchanged.
#include "IniEdit.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Edits are compared byte for byte in memory through setBytes() and bytes(); the tests that need
// real files put them in m_dir, which is removed with the test object.
class TestIniEdit : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void setKeepsOtherBytes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // GBK text, CR LF line ends: only the new line is added.
        QTest::newRow("missing key, GBK and CRLF")
            << QByteArray("[UserConfig]\r\nCount=1\r\n\r\n[CustomizedType]\r\nVendortype=\xd6\xd0\xce\xc4\r\n")
            << "UserConfig" << "UserBackup" << "0"
            << QByteArray("[UserConfig]\r\nCount=1\r\nUserBackup=0\r\n\r\n[CustomizedType]\r\nVendortype=\xd6\xd0\xce\xc4\r\n");
        // The unfinished last line must get its line end first, or the new section would run into
        // x=1. An empty line then separates the sections.
        QTest::newRow("missing section, no final line end")
            << QByteArray("; installation\n[A]\nx=1") << "B" << "y" << "2"
            << QByteArray("; installation\n[A]\nx=1\n\n[B]\ny=2\n");
        // The rewritten line loses its indent and the spaces around the equals sign, while the
        // bytes FF FE, which are not valid UTF-8, must survive next to it.
        QTest::newRow("only the key's line changes")
            << QByteArray("[A]\n  x = 1  \ny=\xff\xfe\n") << "A" << "x" << "3" << QByteArray("[A]\nx=3\ny=\xff\xfe\n");
        // The value is compared without its surrounding spaces, so writing an equal value keeps
        // the original spacing.
        QTest::newRow("same value, line untouched") << QByteArray("[A]\nx = 1\n") << "A" << "x" << "1"
                                                    << QByteArray("[A]\nx = 1\n");
        QTest::newRow("comment is no key") << QByteArray("[A]\n;x=1\n#x=1\n") << "A" << "x" << "2"
                                           << QByteArray("[A]\n;x=1\n#x=1\nx=2\n");
        QTest::newRow("other section's key") << QByteArray("[A]\nx=1\n\n[B]\nz=0\n") << "B" << "x" << "2"
                                             << QByteArray("[A]\nx=1\n\n[B]\nz=0\nx=2\n");
        // Both x lines get the new value, so the result does not depend on which one a reader
        // honours.
        QTest::newRow("every line of a repeated key") << QByteArray("[A]\nx=1\ny=0\nx=1\n") << "A" << "x" << "5"
                                                      << QByteArray("[A]\nx=5\ny=0\nx=5\n");
        // QSettings stores keys without a group under [General], so an empty group name must lead
        // there.
        QTest::newRow("top level, empty file") << QByteArray() << "" << "k" << "v" << QByteArray("[General]\nk=v\n");
        QTest::newRow("top level, into General") << QByteArray("[General]\na=1\n\n[B]\nb=2\n") << "" << "c" << "3"
                                                 << QByteArray("[General]\na=1\nc=3\n\n[B]\nb=2\n");
        // Keys ahead of the first header already count as top level; the new one joins them and no
        // [General] header is added.
        QTest::newRow("top level, keys before any section") << QByteArray("a=1\n[B]\nb=2\n") << "" << "c" << "3"
                                                            << QByteArray("a=1\nc=3\n[B]\nb=2\n");
        // The new [General] section goes in front of the existing ones.
        QTest::newRow("top level, other sections only") << QByteArray("[B]\nb=2\n") << "" << "c" << "3"
                                                        << QByteArray("[General]\nc=3\n\n[B]\nb=2\n");
    }
    void setKeepsOtherBytes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        tavrin::IniEdit ini;
        ini.setBytes(before);
        ini.setValue(group, key, value);
        QCOMPARE(ini.bytes(), after);
        // The edit must report a change exactly when the bytes differ; the row with the same value
        // is the one that expects false.
        QCOMPARE(ini.isChanged(), before != after);
    }

    void removeInAnyLetterCase()
    {
        tavrin::IniEdit ini;
        ini.setBytes("[General]\ntrayenable=-1\nOther=1\nTrayEnable=0\ntrayEnable=1\n");
        // Only the exact spelling trayEnable survives; the lines with -1 and 0 go, whether they
        // stand before or after it.
        ini.removeOtherSpellings(QString(), "trayEnable");
        QCOMPARE(ini.bytes(), QByteArray("[General]\nOther=1\ntrayEnable=1\n"));
        QCOMPARE(ini.rawValue(QString(), "trayEnable"), QByteArray("1"));
        // Without a case argument the lookup is case-sensitive, so the spelling just removed is
        // not found although trayEnable is there.
        QVERIFY(!ini.contains(QString(), "TrayEnable"));
        QVERIFY(ini.contains(QString(), "TrayEnable", Qt::CaseInsensitive));
        ini.remove(QString(), "TRAYENABLE", Qt::CaseInsensitive);
        QCOMPARE(ini.bytes(), QByteArray("[General]\nOther=1\n"));
    }

    // What is written reads back the same through QSettings, with and without its codec.
    void valuesReadBackByQSettings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "standardGige";
        QTest::newRow("empty") << "";
        // QSettings trims unquoted values, so these spaces survive only if the writer protects
        // them.
        QTest::newRow("spaces at the ends") << " padded ";
        // Unquoted, a comma makes QSettings return a list and a semicolon starts a comment.
        QTest::newRow("list separators") << "General;Other,Third";
        QTest::newRow("equals") << "a=b";
        QTest::newRow("quote and backslash") << "say \"C:\\dir\"";
        // QSettings reads a leading @ as the mark of an encoded type, so a literal one has to be
        // escaped.
        QTest::newRow("at sign") << "@Variant(x)";
        // The 'a' after the NUL is a hex digit: an escape \x0 followed directly by it would read
        // back as \x0a, a line feed.
        QTest::newRow("control characters") << QString("tab\there\nline") + QChar(0) + "a";
        QTest::newRow("non-ASCII") << QStringLiteral("中文 Übergröße");
        // This character takes two UTF-16 units in a QString, D83D and DE00, and both must come
        // back in order.
        QTest::newRow("outside the BMP") << QStringLiteral("code \U0001F600");
        QTest::newRow("device path") << "/dev/ttyUSB0";
        QTest::newRow("password record") << "pbkdf2-sha256$100000$c2FsdA==$a2V5+/==";
    }
    void valuesReadBackByQSettings()
    {
        QFETCH(QString, value);
        for (const bool utf8 : {true, false}) {
            const QString path = m_dir.path() + (utf8 ? "/utf8.ini" : "/plain.ini");
            // Each data row starts without a file, so load() must also succeed on a path that does
            // not exist.
            QFile::remove(path);
            tavrin::IniEdit ini(utf8);
            QVERIFY(ini.load(path));
            ini.setValue("Group", "key", value);
            // The empty group is read back below as plain "top", which checks the [General] rule
            // against QSettings itself.
            ini.setValue("", "top", value);
            QVERIFY(ini.save(path));
            QSettings settings(path, QSettings::IniFormat);
            if (utf8)
                settings.setIniCodec("UTF-8");
            QCOMPARE(settings.value("Group/key").toString(), value);
            QCOMPARE(settings.value("top").toString(), value);
            // With no codec set, QSettings does not decode the bytes as UTF-8, so other characters
            // have to be written as escapes.
            if (!utf8) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                for (char c : f.readAll())
                    QVERIFY2(uchar(c) < 0x80, "without a codec every byte is ASCII");
            }
        }
    }

    void oversizedFileIsRefused()
    {
        const QString path = m_dir.path() + "/ConfigUse.ini";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sets the length to 200 * 1,048,576 bytes without writing any content from here.
        QVERIFY(f.resize(200LL << 20));
        f.close();
        tavrin::IniEdit ini;
        QString error;
        QVERIFY(!ini.load(path, &error));
        QVERIFY2(error.contains("200 MiB, more than the 1 MiB allowed"), qPrintable(error));
        // A refused load must leave no partial content that a later save could write out.
        QVERIFY(ini.bytes().isEmpty());
        QFile::remove(path);
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestIniEdit)
#include "tst_iniedit.moc"
