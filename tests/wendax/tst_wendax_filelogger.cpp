// Wendax's file logger: line format, threshold, function trace, escaping, threads.
#include "FileLogger.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <ctime>
#include <thread>

namespace {

QList<QByteArray> fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// 9 September 2024, 14:03:05 UTC.
std::chrono::system_clock::time_point fixedTime()
{
    return std::chrono::system_clock::from_time_t(1725890585);
}

struct Logger {
    explicit Logger(const QString& name) : path(name)
    {
        QFile::remove(path);
        log.setConsoleOutput(false);
        log.setClock(fixedTime);
    }
    QList<QByteArray> lines() const { return fileLines(path); }
    QString path;
    FileLogger log;
};

} // namespace

class TestFileLogger : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
        // The process locale must not change the time stamp's form.
        setlocale(LC_ALL, "C.UTF-8");
    }

    void lineFormat()
    {
        Logger l("format.txt");
        QVERIFY(l.log.init(l.path.toStdString()));
        l.log.setLevel(4);
        l.log.info("[INFO] Lorvik start...");
        l.log.debugf("[DEBUG] Serial port %s...", "ResourceError");
        QCOMPARE(l.lines(), (QList<QByteArray>{
                                "[14:03:05 09/09/24] INFO  - LOG INITIALISED",
                                "[14:03:05 09/09/24] INFO  - [INFO] Lorvik start...",
                                "[14:03:05 09/09/24] DEBUG - [DEBUG] Serial port ResourceError...",
                            }));
    }

    void threshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("expected"); // empty: dropped
        QTest::newRow("default drops debug") << -1 << 4 << QByteArray();
        QTest::newRow("default keeps info") << -1 << 3 << QByteArray("INFO  - m");
        QTest::newRow("4 keeps debug") << 4 << 4 << QByteArray("DEBUG - m");
        QTest::newRow("4 drops 5") << 4 << 5 << QByteArray();
        QTest::newRow("unknown level") << 9 << 5 << QByteArray("UNKWN - m");
        QTest::newRow("fatal") << 0 << 0 << QByteArray("FATAL - m");
        QTest::newRow("0 drops error") << 0 << 1 << QByteArray();
        QTest::newRow("error") << 1 << 1 << QByteArray("ERROR - m");
        QTest::newRow("warn") << 2 << 2 << QByteArray("WARN  - m");
    }

    void threshold()
    {
        QFETCH(int, threshold);
        QFETCH(int, level);
        QFETCH(QByteArray, expected);
        Logger l("threshold.txt");
        QVERIFY(l.log.init(l.path.toStdString()));
        if (threshold >= 0)
            l.log.setLevel(threshold);
        QCOMPARE(l.log.write(level, "m"), !expected.isEmpty());
        const QList<QByteArray> lines = l.lines();
        QCOMPARE(lines.size(), 1 + int(!expected.isEmpty())); // "LOG INITIALISED" comes before setLevel
        if (!expected.isEmpty())
            QVERIFY(lines.last().endsWith("] " + expected));
    }

    void initTwiceAndFinalise()
    {
        Logger l("twice.txt");
        QVERIFY(!l.log.finalise()); // never opened
        QVERIFY(l.log.init(l.path.toStdString()));
        QVERIFY(!l.log.init("other.txt"));
        QVERIFY(!QFile::exists("other.txt"));
        l.log.info("x");
        QVERIFY(l.log.finalise());
        QVERIFY(!l.log.finalise());
        QVERIFY(!l.log.init(l.path.toStdString()));
        l.log.info("after the end");
        const QList<QByteArray> lines = l.lines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.first().endsWith("INFO  - LOG INITIALISED"));
        QVERIFY(lines.last().endsWith("INFO  - LOG FINALISED"));
    }

    void destructionFinalises()
    {
        QFile::remove("dtor.txt");
        {
            FileLogger log;
            log.setConsoleOutput(false);
            QVERIFY(log.init("dtor.txt"));
        }
        QVERIFY(fileLines("dtor.txt").last().endsWith("INFO  - LOG FINALISED"));
    }

    void appendsToTheDaysFile()
    {
        QFile::remove("append.txt");
        for (int i = 0; i < 2; ++i) {
            FileLogger log;
            log.setConsoleOutput(false);
            QVERIFY(log.init("append.txt"));
            log.info("[INFO] Lorvik start...");
        }
        QCOMPARE(fileLines("append.txt").size(), 6);
    }

    void functionTrace()
    {
        Logger l("trace.txt");
        QVERIFY(l.log.init(l.path.toStdString()));
        l.log.setLevel(4);
        QCOMPARE(QByteArray::fromStdString(l.log.leaveFunction()), QByteArray());
        QCOMPARE(l.lines().size(), 1);
        QCOMPARE(QByteArray::fromStdString(l.log.currentFunction()), QByteArray());
        l.log.enterFunction("");
        l.log.enterFunction("outer");
        l.log.enterFunction("inner");
        QCOMPARE(QByteArray::fromStdString(l.log.currentFunction()), QByteArray("inner"));
        l.log.printStackTrace();
        QCOMPARE(QByteArray::fromStdString(l.log.leaveFunction()), QByteArray("inner"));
        const QList<QByteArray> lines = l.lines();
        QCOMPARE(lines.mid(1), (QList<QByteArray>{
                                   "[14:03:05 09/09/24] DEBUG - outer BEGIN",
                                   "[14:03:05 09/09/24] DEBUG - inner BEGIN",
                                   "---Stack Trace---",
                                   "| inner",
                                   "| outer",
                                   "-----------------",
                                   "[14:03:05 09/09/24] DEBUG - inner END",
                               }));
    }

    void messagesCannotForgeLines_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("line breaks") << QByteArray("a\r\n[12:00:00 01/01/24] INFO  - x") << QByteArray("a\\r\\n[12:00:00 01/01/24] INFO  - x");
        QTest::newRow("controls") << QByteArray("t\tb\x01\x7f", 5) << QByteArray("t\\tb\\x01\\x7F");
        QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QByteArray("a\\x00b");
        QTest::newRow("UTF-8 kept") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC");
        QTest::newRow("not UTF-8") << QByteArray("\xE9t\xC3") << QByteArray("\\xE9t\\xC3");
        QTest::newRow("C1 control and line separator")
            << QByteArray("\xC2\x85|\xE2\x80\xA8") << QByteArray("\\xC2\\x85|\\xE2\\x80\\xA8");
    }

    void messagesCannotForgeLines()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, written);
        Logger l("escape.txt");
        QVERIFY(l.log.init(l.path.toStdString()));
        l.log.info(message.toStdString());
        const QList<QByteArray> lines = l.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.last(), "[14:03:05 09/09/24] INFO  - " + written);
    }

    void longEntriesAreCut()
    {
        Logger l("long.txt");
        QVERIFY(l.log.init(l.path.toStdString()));
        l.log.info(std::string(1000, 'x'));
        QCOMPARE(l.lines().last().size(), 511);
        // A cut never splits a character.
        QString euros(400, QChar(0x20AC));
        l.log.info(euros.toStdString());
        const QByteArray last = l.lines().last();
        QVERIFY(last.size() <= 511);
        QVERIFY(QString::fromUtf8(last).endsWith(QChar(0x20AC)));
        QCOMPARE(QString::fromUtf8(last).toUtf8(), last);
        // The formatted forms stay within their buffer too.
        l.log.infof("%s", std::string(2000, 'y').c_str());
        QCOMPARE(l.lines().last().size(), 511);
    }

    void unopenableFileIsNotAnError()
    {
        FileLogger log;
        log.setConsoleOutput(false);
        QVERIFY(log.init("no/such/folder/log.txt"));
        QVERIFY(log.write(3, "still fine"));
        QVERIFY(log.finalise());
    }

    void linesOfThreadsNeverInterleave()
    {
        Logger l("threads.txt");
        QVERIFY(l.log.init(l.path.toStdString()));
        constexpr int threads = 8, perThread = 300;
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&l, t] {
                const std::string body(40 + t * 7, char('a' + t));
                for (int i = 0; i < perThread; ++i)
                    l.log.infof("T%d #%d %s", t, i, body.c_str());
            });
        for (auto& th : pool)
            th.join();
        const QList<QByteArray> lines = l.lines();
        QCOMPARE(lines.size(), 1 + threads * perThread);
        const QRegularExpression re("^\\[14:03:05 09/09/24\\] INFO  - T(\\d) #(\\d+) ([a-z]+)$");
        QVector<int> next(threads, 0);
        for (const QByteArray& line : lines.mid(1)) {
            const auto m = re.match(QString::fromLatin1(line));
            QVERIFY2(m.hasMatch(), line.constData());
            const int t = m.captured(1).toInt();
            QCOMPARE(m.captured(2).toInt(), next[t]++); // each thread's lines in order
            QCOMPARE(m.captured(3), QString(40 + t * 7, QChar('a' + t)));
        }
    }

    void defaultClockGivesCurrentTime()
    {
        QFile::remove("now.txt");
        FileLogger log;
        log.setConsoleOutput(false);
        QVERIFY(log.init("now.txt"));
        const QByteArray line = fileLines("now.txt").first();
        QVERIFY(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d\\] INFO  - LOG INITIALISED$")
                    .match(QString::fromLatin1(line))
                    .hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestFileLogger)
#include "tst_wendax_filelogger.moc"
