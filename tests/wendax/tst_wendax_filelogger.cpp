// Wendax's file logger: line format, threshold, function trace, escaping, threads,
// the bounds of its files and folder, the rate of data lines.
#include "FileLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <ctime>
#include <thread>
#include <utime.h>

namespace {

// Returns an empty list both for a file that cannot be opened and for an empty one, so a caller
// that takes first() or last() needs a file with content.
QList<QByteArray> fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    // Text that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". Just that last piece goes, so a blank line inside a log still counts.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// 9 September 2024, 14:03:05 UTC.
std::chrono::system_clock::time_point fixedTime()
{
    return std::chrono::system_clock::from_time_t(1725890585);
}

// The fixed time moved on by the test.
std::atomic<int64_t> gAdvanceMs{0};
// The clock is a plain function, so the time it gives is moved through the global. 999 ms still
// prints as 14:03:05, 1000 ms as 14:03:06.
std::chrono::system_clock::time_point movedTime()
{
    return fixedTime() + std::chrono::milliseconds(gAdvanceMs.load());
}

// The files of a log, in the order they were written: "x.txt", "x.1.txt", "x.2.txt", ...
QStringList logSet(const QString& first)
{
    // Counting stops at the first name that is missing. Without the unnumbered file the list is
    // empty, even if numbered ones exist, so a test whose first file may be removed has to list
    // the folder instead.
    QStringList out;
    const QString stem = first.left(first.lastIndexOf('.'));
    for (int i = 0; QFile::exists(i ? QStringLiteral("%1.%2.txt").arg(stem).arg(i) : first); ++i)
        out << (i ? QStringLiteral("%1.%2.txt").arg(stem).arg(i) : first);
    return out;
}

// Makes a file of a given size whose access and modification times lie ageDays back. A failed
// check here returns from this helper alone; the calling test runs on.
void writeFile(const QString& path, int bytes, int ageDays)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(bytes, 'o'));
    f.close();
    const time_t t = time(nullptr) - ageDays * 86400;
    utimbuf times{t, t};
    QCOMPARE(utime(QFile::encodeName(path).constData(), &times), 0);
}

// Sets up a silent logger with a fixed clock and removes what an earlier run left under its name,
// since the logger appends. init() is left to the test, because limits and clocks are set before
// it.
struct Logger {
    explicit Logger(const QString& name) : path(name)
    {
        for (const QString& f : logSet(path))
            QFile::remove(f);
        log.setConsoleOutput(false);
        log.setClock(fixedTime);
    }
    // Reads the file while the logger still has it open, so the tests also rely on an entry being
    // in the file when the logging call returns.
    QList<QByteArray> lines() const { return fileLines(path); }
    QString path;
    FileLogger log;
};

} // namespace

// Qt Test runs the private slots one after another and calls a slot once per row of its _data
// partner. Files are named relative to the working directory, with a separate name per test so
// that one test's lines do not end up in another's counts.
class TestFileLogger : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The expected lines spell the time in UTC. tzset() makes the C library take over the new
        // TZ before any logger formats a time; on a machine in another zone the hours would differ
        // otherwise.
        qputenv("TZ", "UTC");
        tzset();
        // The process locale must not change the time stamp's form.
        setlocale(LC_ALL, "C.UTF-8");
    }

    void lineFormat()
    {
        Logger l("format.txt");
        QVERIFY(l.log.init(l.path.toStdString()));
        // Debug entries are dropped by default, so the threshold goes up before debugf().
        l.log.setLevel(4);
        l.log.info("[INFO] Lorvik start...");
        l.log.debugf("[DEBUG] Serial port %s...", "ResourceError");
        // The "[INFO]" in the message is ordinary text and stays beside the logger's own level
        // name. Level names are padded to five characters, which keeps the dashes in one column.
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
        // A threshold of -1 means that setLevel() is not called. Lower numbers are more severe,
        // and an entry is kept when its level is not above the threshold: 3 passes the default, 4
        // does not.
        QTest::newRow("default drops debug") << -1 << 4 << QByteArray();
        QTest::newRow("default keeps info") << -1 << 3 << QByteArray("INFO  - m");
        QTest::newRow("4 keeps debug") << 4 << 4 << QByteArray("DEBUG - m");
        QTest::newRow("4 drops 5") << 4 << 5 << QByteArray();
        // The threshold of 9 lets level 5 through; having no name of its own, it is written as
        // UNKWN.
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
        // write() returns whether the entry passed the threshold, so the result is checked against
        // the same column as the file's content.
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
        // A second init() on an open logger fails before it touches the other name: no file of
        // that name appears.
        QVERIFY(!l.log.init("other.txt"));
        QVERIFY(!QFile::exists("other.txt"));
        l.log.info("x");
        QVERIFY(l.log.finalise());
        QVERIFY(!l.log.finalise());
        // Finalising is for good: the logger cannot be opened again, and the entry after it is
        // dropped without a line. That leaves three lines: the opening one, "x" and the closing
        // one.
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
            // The inner block ends the logger's life before the file is read; the closing line
            // comes from its destructor.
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
        // Two runs of three lines: initialised, the message, and finalised from the destructor at
        // the end of the loop body.
        QCOMPARE(fileLines("append.txt").size(), 6);
    }

    void functionTrace()
    {
        Logger l("trace.txt");
        QVERIFY(l.log.init(l.path.toStdString()));
        l.log.setLevel(4);
        // Leaving with no function entered gives an empty name and writes no END line, so the file
        // still holds just its opening line.
        QCOMPARE(QByteArray::fromStdString(l.log.leaveFunction()), QByteArray());
        QCOMPARE(l.lines().size(), 1);
        QCOMPARE(QByteArray::fromStdString(l.log.currentFunction()), QByteArray());
        // An empty name is ignored: it gets neither a BEGIN line nor a place in the stack trace
        // below.
        l.log.enterFunction("");
        l.log.enterFunction("outer");
        l.log.enterFunction("inner");
        QCOMPARE(QByteArray::fromStdString(l.log.currentFunction()), QByteArray("inner"));
        // The trace runs from the innermost function outwards and has no time stamps. It does not
        // change the stack: leaveFunction() still returns "inner" afterwards.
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
        // The carriage return and line feed become the visible characters \r and \n, so the text
        // that looks like a new entry stays inside the line of the real one.
        QTest::newRow("line breaks") << QByteArray("a\r\n[12:00:00 01/01/24] INFO  - x") << QByteArray("a\\r\\n[12:00:00 01/01/24] INFO  - x");
        QTest::newRow("controls") << QByteArray("t\tb\x01\x7f", 5) << QByteArray("t\\tb\\x01\\x7F");
        // The length is given because a QByteArray made from a plain C string would end at the
        // zero byte.
        QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QByteArray("a\\x00b");
        QTest::newRow("UTF-8 kept") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC");
        // E9 would begin a three-byte character, but "t" cannot continue it, and C3 stands at the
        // end with nothing after it. Such bytes are escaped one by one, and the "t" between them
        // is kept.
        QTest::newRow("not UTF-8") << QByteArray("\xE9t\xC3") << QByteArray("\\xE9t\\xC3");
        // U+0085 and U+2028 are valid UTF-8, yet some readers take them for line ends, so they are
        // escaped byte by byte although the euro sign in an earlier row is kept.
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
        // The 511 bytes include the 28 of time stamp and level but not the newline, which
        // fileLines() strips. So 483 of the 1000 characters remain.
        QCOMPARE(l.lines().last().size(), 511);
        // A cut never splits a character.
        QString euros(400, QChar(0x20AC));
        l.log.info(euros.toStdString());
        const QByteArray last = l.lines().last();
        // The length is an upper bound here, not an exact value: a cut may have to stop short to
        // keep a three-byte euro sign whole.
        QVERIFY(last.size() <= 511);
        QVERIFY(QString::fromUtf8(last).endsWith(QChar(0x20AC)));
        // Decoding turns a broken sequence into U+FFFD, which encodes to other bytes, so only
        // intact UTF-8 survives the round trip unchanged.
        QCOMPARE(QString::fromUtf8(last).toUtf8(), last);
        // The formatted forms stay within their buffer too.
        l.log.infof("%s", std::string(2000, 'y').c_str());
        QCOMPARE(l.lines().last().size(), 511);
    }

    void unopenableFileIsNotAnError()
    {
        FileLogger log;
        log.setConsoleOutput(false);
        // The folder does not exist and the file cannot be opened, yet init(), write() and
        // finalise() report success: a program goes on without its log file.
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
        // The thread number is captured by value because the loop changes it while earlier threads
        // run. The logger is captured by reference and has to outlive them, which the joins below
        // ensure.
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&l, t] {
                // Letter and length both depend on the thread: thread 2 writes 54 times "c". A
                // line mixed from two threads fails either the pattern or the comparison of the
                // body.
                const std::string body(40 + t * 7, char('a' + t));
                for (int i = 0; i < perThread; ++i)
                    l.log.infof("T%d #%d %s", t, i, body.c_str());
            });
        for (auto& th : pool)
            th.join();
        const QList<QByteArray> lines = l.lines();
        // The opening line and 8 times 300 entries make 2401; a lost or split line changes the
        // count.
        QCOMPARE(lines.size(), 1 + threads * perThread);
        const QRegularExpression re("^\\[14:03:05 09/09/24\\] INFO  - T(\\d) #(\\d+) ([a-z]+)$");
        // Holds the number expected next from each thread. Threads may alternate in any way, but
        // within one thread the numbers must rise by one without a gap.
        QVector<int> next(threads, 0);
        for (const QByteArray& line : lines.mid(1)) {
            const auto m = re.match(QString::fromLatin1(line));
            QVERIFY2(m.hasMatch(), line.constData());
            const int t = m.captured(1).toInt();
            QCOMPARE(m.captured(2).toInt(), next[t]++); // each thread's lines in order
            QCOMPARE(m.captured(3), QString(40 + t * 7, QChar('a' + t)));
        }
    }

    // ---- bounds

    void rotation_data()
    {
        // Entries of 100 bytes a line.
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("files");
        QTest::newRow("within") << 4000 << 20 << 1;
        // 200 entries of 100 bytes would fill five files of 4000 exactly. The opening line and the
        // notes at the change of files take room too, so a sixth is needed.
        QTest::newRow("past") << 4000 << 200 << 6;
        QTest::newRow("no bound") << 0 << 2000 << 1;
    }

    // At its bound the log goes on in the next file, which says where it came from;
    // every entry is kept, in order, and no file passes the bound.
    void rotation()
    {
        QFETCH(int, limit);
        QFETCH(int, entries);
        QFETCH(int, files);
        Logger l("rot.txt");
        // The limit is set before init(), so it holds from the first file on. Zero means no bound,
        // which is why the size check below is skipped for it.
        l.log.setFileLimit(uint64_t(limit));
        QVERIFY(l.log.init(l.path.toStdString()));
        const QByteArray prefix = "[14:03:05 09/09/24] INFO  - ";
        // The filler makes a line exactly 100 bytes: 1 for the newline, 28 for the prefix, 6 for
        // the number and 65 times "x".
        for (int i = 0; i < entries; ++i)
            l.log.infof("%06d%s", i, std::string(size_t(100 - 1 - prefix.size() - 6), 'x').c_str());
        l.log.error("[ERROR] the last entry");
        QVERIFY(l.log.finalise());

        const QStringList names = logSet(l.path);
        QCOMPARE(names.size(), files);
        QList<QByteArray> lines;
        for (int k = 0; k < names.size(); ++k) {
            if (limit)
                QVERIFY2(QFileInfo(names.at(k)).size() <= limit, qPrintable(names.at(k)));
            const QList<QByteArray> own = fileLines(names.at(k));
            if (k > 0)
                QCOMPARE(own.first(), prefix + "[INFO] The log goes on from " + names.at(k - 1).toUtf8() + ".");
            if (k + 1 < names.size())
                QCOMPARE(own.last(), prefix + "[INFO] This log file has reached its bound of " +
                                         QByteArray::number(limit) + " bytes: the log goes on in " +
                                         names.at(k + 1).toUtf8() + ".");
            lines += own;
        }
        int next = 0;
        // Picks the numbered entries out of the joined files by their ending; the notes about the
        // change of files end in a full stop. A lost, doubled or misplaced entry breaks the
        // running number.
        for (const QByteArray& line : lines)
            if (line.startsWith(prefix) && line.endsWith("xxx"))
                QCOMPARE(line.mid(prefix.size(), 6).toInt(), next++);
        QCOMPARE(next, entries);
        // The very last line is the closing one from finalise(), so the error is the one before
        // it.
        QVERIFY(lines.at(lines.size() - 2).endsWith("ERROR - [ERROR] the last entry"));

        // A start on the same day goes on in the newest file.
        FileLogger again;
        again.setConsoleOutput(false);
        again.setFileLimit(uint64_t(limit));
        QVERIFY(again.init(l.path.toStdString()));
        // The second logger is given the first file's name but adds no file; its opening line
        // lands in the last file of the set.
        QCOMPARE(logSet(l.path), names);
        QVERIFY(fileLines(names.last()).last().endsWith("INFO  - LOG INITIALISED"));
    }

    // Before a file is opened the oldest files of the log go until a full new file fits
    // the folder's bound; a file another logger writes, and files of other names, stay.
    void folderBound()
    {
        QDir("fb").removeRecursively();
        QVERIFY(QDir().mkpath("fb"));
        writeFile("fb/log_Wendax_2024_09_01.txt", 3000, 8);
        writeFile("fb/log_Wendax_2024_09_02.txt", 3000, 7);
        writeFile("fb/log_Wendax_2024_09_02.1.txt", 3000, 7);
        const QStringList foreign = {"fb/InputFileLog_1.txt", "fb/log_Wendax_notes.txt", "fb/log_Wendax_2024_09_03.bak"};
        for (const QString& f : foreign)
            writeFile(f, 3000, 30);
        // The logger calls this with a bare file name, without the folder, to decide which files
        // count towards the bound and may be removed. The notes file and the .bak file fail the
        // pattern.
        const auto ours = [](const std::string& name) {
            return QRegularExpression("^log_Wendax_\\d{4}_\\d\\d_\\d\\d(\\.\\d+)?\\.txt$")
                .match(QString::fromStdString(name))
                .hasMatch();
        };
        // Written by another process since long ago: the oldest, yet never removed.
        FileLogger held;
        held.setConsoleOutput(false);
        held.setClock(fixedTime);
        QVERIFY(held.init("fb/log_Wendax_2024_08_01.txt"));
        // Overwrites the file while its logger has it open, which gives it a known size and an old
        // date.
        writeFile("fb/log_Wendax_2024_08_01.txt", 3000, 40);

        Logger l("fb/log_Wendax_2024_09_09.txt");
        l.log.setFileLimit(4000);
        l.log.setFolderLimit(12000, ours);
        QVERIFY(l.log.init(l.path.toStdString()));
        // The folder holds four matching files, 12000 bytes, and the new one may grow to 4000.
        // Removing one leaves 9000 + 4000 = 13000, still too much; removing two gives 10000. The
        // held file is older than both but is passed over.
        QCOMPARE(l.lines().first(), "[14:03:05 09/09/24] WARN  - [WARN] Removed 2 log files (6000 bytes), oldest first, "
                                    "to keep the log files of this folder within 12000 bytes: "
                                    "log_Wendax_2024_09_01.txt, log_Wendax_2024_09_02.txt.");
        // A line is 102 bytes, so 150 of them are 15300: more than three files of 4000 can hold.
        // Room has to be made again at later changes of file, and the log's own first files can go
        // as well.
        for (int i = 0; i < 150; ++i)
            l.log.infof("entry %06d %s", i, std::string(60, 'z').c_str());
        QVERIFY(l.log.finalise());

        qint64 total = 0;
        QStringList kept;
        for (const QFileInfo& f : QDir("fb").entryInfoList(QDir::Files, QDir::Time | QDir::Reversed))
            if (ours(f.fileName().toStdString())) {
                total += f.size();
                kept << f.fileName();
            }
        QVERIFY2(total <= 12000, qPrintable(QString::number(total)));
        QVERIFY(kept.contains("log_Wendax_2024_08_01.txt"));
        // The third old file survives the start but not the second file of this log: 3000 held,
        // 3000 old, nearly 4000 just written and 4000 to come exceed 12000.
        for (const char* gone : {"log_Wendax_2024_09_01.txt", "log_Wendax_2024_09_02.txt", "log_Wendax_2024_09_02.1.txt"})
            QVERIFY(!kept.contains(gone));
        // The newest file of the log, with its last entry.
        int newest = 0;
        // The part after the first dot is the file's number; for the unnumbered file it is "txt",
        // which converts to 0. A result above 0 thus proves that the log changed files.
        for (const QString& name : kept)
            if (name.startsWith("log_Wendax_2024_09_09."))
                newest = std::max(newest, name.section('.', 1, 1).toInt());
        QVERIFY(newest > 0);
        QVERIFY(fileLines(QStringLiteral("fb/log_Wendax_2024_09_09.%1.txt").arg(newest)).last().endsWith("LOG FINALISED"));
        for (const QString& f : foreign)
            QCOMPARE(QFileInfo(f).size(), 3000);
        QVERIFY(held.finalise());
        // The 3000 filler bytes end without a newline, so the closing entry is joined to them on
        // one line. Hence the check of the line's end instead of the whole line.
        QVERIFY(fileLines("fb/log_Wendax_2024_08_01.txt").last().endsWith("[14:03:05 09/09/24] INFO  - LOG FINALISED"));
    }

    void dataRate_data()
    {
        QTest::addColumn<int>("perSecond");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("countsBy"); // what writes the counts once the second is over
        QTest::newRow("within") << 10 << 5 << "flush";
        QTest::newRow("at the rate") << 10 << 10 << "flush";
        QTest::newRow("one past, next line") << 10 << 11 << "line";
        QTest::newRow("flood, timer") << 10 << 100000 << "flush";
        QTest::newRow("flood, end") << 3 << 1000 << "finalise";
    }

    // Data lines of each label past the rate are counted; once the second is over one
    // line per label gives their count and bytes, and the next second logs lines again.
    void dataRate()
    {
        QFETCH(int, perSecond);
        QFETCH(int, messages);
        QFETCH(QString, countsBy);
        // The offset is global and still has the last row's value, so it goes back to zero before
        // the logger takes its first time.
        gAdvanceMs = 0;
        Logger l("rate.txt");
        l.log.setClock(movedTime);
        l.log.setDataLinesPerSecond(perSecond);
        QVERIFY(l.log.init(l.path.toStdString()));
        for (int i = 0; i < messages; ++i) {
            // The byte count passed is 9 although the text has 6 characters, which shows that the
            // totals add up the number given and not the text's length.
            l.log.writeData(FileLogger::Info, "[INFO] Tcp read data: ", QByteArray::number(i).rightJustified(6, '0').toStdString(), 9);
            l.log.writeData(FileLogger::Info, "[INFO] The virtual keyboard outputs data:", "k", 1);
        }
        gAdvanceMs = 999;
        // flushCounts() returns whether counts are still waiting. At 999 ms the second is not
        // over, so it is true if messages were held back, and false when their number just equals
        // the rate.
        QVERIFY(l.log.flushCounts() == (messages > perSecond)); // not over yet: counts wait
        gAdvanceMs = 1000;
        // Three ways to get the counts written: ahead of the next ordinary entry, by a flush,
        // which then has nothing left and returns false, or ahead of the closing line.
        if (countsBy == "line")
            l.log.info("[INFO] next");
        else if (countsBy == "flush")
            QVERIFY(!l.log.flushCounts());
        else
            QVERIFY(l.log.finalise());

        const QList<QByteArray> lines = l.lines();
        // The rate applies to each label by itself: at 10 a second, 11 messages of both labels
        // give 20 data lines, and one message of each is left to count.
        const int shown = std::min(messages, perSecond);
        const QByteArray prefix = "[14:03:05 09/09/24] INFO  - ";
        const QByteArray later = "[14:03:06 09/09/24] INFO  - ";  // once the second is over
        QList<QByteArray> expected{prefix + "LOG INITIALISED"};
        for (int i = 0; i < shown; ++i) {
            expected << prefix + "[INFO] Tcp read data: " + QByteArray::number(i).rightJustified(6, '0');
            expected << prefix + "[INFO] The virtual keyboard outputs data:k";
        }
        const int left = messages - shown;
        // With 11 messages at a rate of 10, the Tcp label reports 1 message of 9 bytes and the
        // keyboard label 1 of 1 byte. Nothing held back means no count lines at all.
        if (left) {
            // By label, in the order of their texts.
            expected << later + "[INFO] Tcp read data: " + QByteArray::number(left) + " more messages (" +
                            QByteArray::number(left * 9) + " bytes) not logged one by one: at most " +
                            QByteArray::number(perSecond) + " lines a second.";
            // This label has no space at its end, so the count line puts one in, while a data line
            // joins label and data directly. The Tcp label brings its own space and gets no second
            // one.
            expected << later + "[INFO] The virtual keyboard outputs data: " + QByteArray::number(left) +
                            " more messages (" + QByteArray::number(left) + " bytes) not logged one by one: at most " +
                            QByteArray::number(perSecond) + " lines a second.";
        }
        if (countsBy == "line")
            expected << later + "[INFO] next";
        if (countsBy == "finalise")
            expected << later + "LOG FINALISED";
        QCOMPARE(lines, expected);

        // A finalised logger writes nothing more, so that row has no next second to check.
        if (countsBy != "finalise") {
            // A new second: lines again.
            l.log.writeData(FileLogger::Info, "[INFO] Tcp read data: ", "again", 5);
            QCOMPARE(l.lines().last(), later + "[INFO] Tcp read data: again");
        }
    }

    void defaultClockGivesCurrentTime()
    {
        // The logger appends, so without this the first line could be one from an earlier run.
        QFile::remove("now.txt");
        FileLogger log;
        log.setConsoleOutput(false);
        QVERIFY(log.init("now.txt"));
        const QByteArray line = fileLines("now.txt").first();
        // The real time cannot be known in advance, so only the form of the stamp is checked.
        QVERIFY(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d\\] INFO  - LOG INITIALISED$")
                    .match(QString::fromLatin1(line))
                    .hasMatch());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFileLogger)
#include "tst_wendax_filelogger.moc"
