// Pellor: routing, log files, date change, old-file deletion, drain, trace channels,
// events, thread utilities and concurrent logging.
#include "Pellor.h"
#include "PellorTesting.h"

#include <QtTest>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int64_t> gFakeNowMs {0};
int64_t fakeClock()
{
    return gFakeNowMs.load();
}

struct Captured {
    int level;
    QByteArray text;
};

std::mutex gCaptureLock;
QList<QByteArray> gDebug;
QList<Captured> gFiltered;

void debugHook(const char* text)
{
    std::lock_guard<std::mutex> lock(gCaptureLock);
    gDebug.append(QByteArray(text));
}

void filterHook(int level, const char* line, int length)
{
    std::lock_guard<std::mutex> lock(gCaptureLock);
    gFiltered.append({level, QByteArray(line, length)});
}

int64_t localMs(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch();
}

QString logName(const QDate& date)
{
    return QStringLiteral("sdk%1-%2.log").arg(date.toString("yyyy-MM-dd")).arg(QCoreApplication::applicationPid());
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList logFiles()
{
    return QDir("Log").entryList({"sdk*.log"}, QDir::Files, QDir::Name);
}

// Every file of the module, a process and day's files in the order they were written.
QStringList ownFiles()
{
    QStringList names = QDir("Log").entryList({"sdk*.log", "sdk*.log.*"}, QDir::Files);
    names = names.filter(QRegularExpression("^sdk\\d{4}-\\d\\d-\\d\\d-\\d+(-\\d+)?\\.log(\\.\\d+)?$"));
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int ai = a.indexOf(".log"), bi = b.indexOf(".log");
        if (a.left(ai) != b.left(bi))
            return a.left(ai) < b.left(bi);
        return a.mid(ai + 5).toInt() < b.mid(bi + 5).toInt();
    });
    return names;
}

QStringList allFileLines()
{
    QStringList out;
    for (const QString& n : logFiles())
        out += readLines("Log/" + n);
    return out;
}

bool anyContains(const QList<QByteArray>& list, const QByteArray& marker)
{
    for (const QByteArray& b : list)
        if (b.contains(marker))
            return true;
    return false;
}

// True once the debugger output or the filter has received a text containing the marker.
bool seen(const QByteArray& marker)
{
    std::lock_guard<std::mutex> lock(gCaptureLock);
    if (anyContains(gDebug, marker))
        return true;
    for (const Captured& c : gFiltered)
        if (c.text.contains(marker))
            return true;
    return false;
}

struct TestClass {
    static std::string where() { return PELLOR_FUNCTION_NAME; }
};

} // namespace

class TestPellor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routing_data();
    void routing();
    void lineFormat();
    void longMessageIsCut();
    void logPrintToBufIsBounded();
    void fileCheckCadence();
    void dateCheckOnDebuggerRecords();
    void oldFileDeletion_data();
    void oldFileDeletion();
    void nearNamesStayHoweverOld();
    void fileRotation_data();
    void fileRotation();
    void fileSizeBoundPerFile();
    void folderBoundOverRestarts();
    void folderBoundWithinOneBatch();
    void errorsKeptPastFileCount_data();
    void errorsKeptPastFileCount();
    void lastErrorsKeptUnderFolderBound();
    void heldNameGivesWay();
    void twoWritersOfOnePid_data();
    void twoWritersOfOnePid();
    void missingFolderRetriesOpening();
    void unwritableFolderSaidOnce();
    void destroyOnWriterThread();
    void drainOnDestroy();
    void drainAtExitWithoutDestroy();
    void recordsOutsideModuleDropped();
    void initTwiceStartsOneWriter();
    void traceChannels();
    void tracePrintRouting();
    void autoResetEvent();
    void eventReleasesWaiter();
    void threadUtilities();
    void qualifiedName_data();
    void qualifiedName();
    void qualifiedNameAtCallSite();
    void costTimeProbe();
    void manyThreadsLoseNothing();
};

void TestPellor::init()
{
    QDir("Log").removeRecursively();
    QVERIFY(QDir().mkpath("Log"));
    {
        std::lock_guard<std::mutex> lock(gCaptureLock);
        gDebug.clear();
        gFiltered.clear();
    }
    setLogLevel(4);
    setLogSaveDate(30);
    pellorSetDebugOutputHook(debugHook);
    RegisterLogFilter(filterHook);
}

void TestPellor::cleanup()
{
    DestroyLogModule();
    RegisterLogFilter(nullptr);
    pellorSetDebugOutputHook(nullptr);
    pellorSetClock(nullptr);
    setLogFileSizeLimit(PELLOR_FILE_LIMIT_DEFAULT);
    setLogFileCount(PELLOR_FILE_COUNT_DEFAULT);
    setLogFolderSizeLimit(PELLOR_FOLDER_LIMIT_DEFAULT);
    setLogKeptLinesLimit(PELLOR_KEPT_LINES_LIMIT_DEFAULT);
    pellorSetProcessIdForNames(0);
}

void TestPellor::routing_data()
{
    // For each level setting: which record levels 0..5 reach the file, the debugger and the filter.
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("toFile");
    QTest::addColumn<QString>("toDebug");
    QTest::addColumn<QString>("toFilter");
    QTest::newRow("0") << 0 << "0" << "0" << "0";
    QTest::newRow("1") << 1 << "01" << "01" << "01";
    QTest::newRow("2") << 2 << "012" << "012" << "012";
    QTest::newRow("3") << 3 << "012" << "0123" << "0123";
    QTest::newRow("4") << 4 << "012" << "01234" << "01234";
    QTest::newRow("5") << 5 << "012" << "012345" << "012345";
    QTest::newRow("6") << 6 << "012" << "012345" << "012345";
    QTest::newRow("-1") << -1 << "" << "" << "";
}

void TestPellor::routing()
{
    QFETCH(int, setting);
    QFETCH(QString, toFile);
    QFETCH(QString, toDebug);
    QFETCH(QString, toFilter);

    setLogLevel(setting);
    QCOMPARE(InitLogModule(), 0);
    for (int level = 0; level <= 5; ++level)
        LogPrint(level, "./route", level, "route", "marker-%d\n", level);
    QCOMPARE(DestroyLogModule(), 0);

    const QStringList file = allFileLines();
    for (int level = 0; level <= 5; ++level) {
        const QByteArray marker = "marker-" + QByteArray::number(level);
        const bool inFile = file.filter(QString::fromLatin1(marker)).size() == 1;
        QCOMPARE(inFile, toFile.contains(QString::number(level)));
        int debugHits = 0;
        for (const QByteArray& d : gDebug) {
            if (!d.contains(marker))
                continue;
            ++debugHits;
            // Setting 5 sends the untouched line at once; otherwise the writer adds a line break.
            if (setting == 5)
                QVERIFY2(d.endsWith(marker + "\n"), d.constData());
            else
                QVERIFY2(d.endsWith(marker + " \n"), d.constData());
        }
        QCOMPARE(debugHits, toDebug.contains(QString::number(level)) ? 1 : 0);
        int filterHits = 0;
        for (const Captured& c : gFiltered) {
            if (!c.text.contains(marker))
                continue;
            ++filterHits;
            QCOMPARE(c.level, level);
            QCOMPARE(c.text.endsWith(marker + " \n"), setting != 5);
            QCOMPARE(c.text.endsWith(marker + " "), setting == 5);
        }
        QCOMPARE(filterHits, toFilter.contains(QString::number(level)) ? 1 : 0);
    }
}

void TestPellor::lineFormat()
{
    gFakeNowMs = localMs(2024, 10, 30, 15, 4) + 5123;
    pellorSetClock(fakeClock);
    setLogLevel(2);
    InitLogModule();
    LogPrint(2, "./main", 25, "main", "[INFO] Application process id: %d\n", 4321);
    LogPrint(2, "./main", 26, "main", "no break");
    DestroyLogModule();

    const QStringList files = logFiles();
    QCOMPARE(files, QStringList {logName(QDate(2024, 10, 30))});
    const QStringList lines = readLines("Log/" + files.first());
    const QString tid = QString::number(syscall(SYS_gettid));
    QCOMPARE(lines, QStringList({"[10-30 15:04:05.123 TID:" + tid + "] [./main 25 main] [INFO] Application process id: 4321 ",
                                 "[10-30 15:04:05.123 TID:" + tid + "] [./main 26 main] no break"}));
    QCOMPARE(QString::fromStdString(GetTimeString()), QString("10-30 15:04:05.123"));
}

void TestPellor::longMessageIsCut()
{
    setLogLevel(2);
    InitLogModule();
    const std::string big(20000, 'x');
    LogPrint(0, "f", 1, "g", "%s", big.c_str());
    DestroyLogModule();
    const QStringList lines = allFileLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith("[f 1 g] " + QString(PELLOR_MESSAGE_MAX - 1, 'x')));
}

void TestPellor::logPrintToBufIsBounded()
{
    std::vector<char> buf(PELLOR_MESSAGE_MAX + 64, '#');
    const std::string big(20000, 'y');
    QCOMPARE(LogPrintToBuf(buf.data(), "%s", big.c_str()), PELLOR_MESSAGE_MAX - 1);
    QCOMPARE(buf[PELLOR_MESSAGE_MAX - 1], '\0');
    for (size_t i = PELLOR_MESSAGE_MAX; i < buf.size(); ++i)
        QCOMPARE(buf[i], '#');
    QCOMPARE(LogPrintToBuf(buf.data(), "%d-%s", 7, "ok"), 4);
    QCOMPARE(QByteArray(buf.data()), QByteArray("7-ok"));
}

void TestPellor::fileCheckCadence()
{
    // The date is looked at on the 602nd file-bound record after a check, not before.
    gFakeNowMs = localMs(2024, 3, 9, 23, 59);
    pellorSetClock(fakeClock);
    setLogLevel(2);
    InitLogModule();
    gFakeNowMs = localMs(2024, 3, 10, 0, 1);
    for (int i = 1; i <= 602; ++i)
        LogPrint(0, "f", i, "g", "rec-%d", i);
    DestroyLogModule();

    QCOMPARE(logFiles(), QStringList({logName(QDate(2024, 3, 9)), logName(QDate(2024, 3, 10))}));
    const QStringList oldDay = readLines("Log/" + logName(QDate(2024, 3, 9)));
    const QStringList newDay = readLines("Log/" + logName(QDate(2024, 3, 10)));
    QCOMPARE(oldDay.size(), 601);
    QVERIFY(oldDay.last().endsWith(" rec-601"));
    QCOMPARE(newDay.size(), 1);
    QVERIFY(newDay.first().endsWith(" rec-602"));
    QVERIFY(newDay.first().startsWith("[03-10 00:01:00.000 TID:"));
}

void TestPellor::dateCheckOnDebuggerRecords()
{
    // Records that reach only the debugger (3 <= level <= setting) also notice the new day.
    gFakeNowMs = localMs(2024, 5, 1, 12);
    pellorSetClock(fakeClock);
    setLogLevel(4);
    InitLogModule();
    QTRY_VERIFY(seen("create msgWorkLoop"));
    gFakeNowMs = localMs(2024, 5, 2, 12);
    // The writer's own level-4 start record is the first date-check call.
    for (int i = 0; i < 600; ++i)
        LogPrint(3, "f", i, "g", "dbg");
    LogPrint(0, "f", 1, "g", "before");
    LogPrint(3, "f", 1, "g", "dbg-602");
    LogPrint(0, "f", 2, "g", "after");
    DestroyLogModule();

    QCOMPARE(readLines("Log/" + logName(QDate(2024, 5, 1))).filter(" before").size(), 1);
    const QStringList newDay = readLines("Log/" + logName(QDate(2024, 5, 2)));
    QCOMPARE(newDay.size(), 1);
    QVERIFY(newDay.first().endsWith(" after"));
}

void TestPellor::oldFileDeletion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("deleted");
    const qint64 jan31 = localMs(2024, 1, 31);
    QTest::newRow("exactly 720 h: kept") << "sdk2024-01-01-100.log" << false << 30 << jan31 << false;
    QTest::newRow("721 h: deleted") << "sdk2024-01-01-100.log" << false << 30 << jan31 + 3600000 << true;
    QTest::newRow("keep 1 day, 2 days old") << "sdk2024-01-29-7.log" << false << 1 << jan31 << true;
    QTest::newRow("recent other instance") << "sdk2024-01-30-555.log" << false << 30 << jan31 << false;
    // A name without a date the module can read is another's file, however old.
    QTest::newRow("no date") << "sdkfoo.log" << false << 30 << jan31 << false;
    QTest::newRow("no date, .log inside") << "sdkx.log.bak" << false << 30 << jan31 << false;
    QTest::newRow("not sdk") << "other.log" << false << 0 << jan31 << false;
    QTest::newRow("not .log") << "sdk.txt" << false << 0 << jan31 << false;
    QTest::newRow("old date, not .log") << "sdk2020-01-01-1.txt" << false << 0 << jan31 << false;
    QTest::newRow("sub-folder") << "sdk2020-01-01-1.log" << true << 0 << jan31 << false;
}

void TestPellor::oldFileDeletion()
{
    QFETCH(QString, name);
    QFETCH(bool, directory);
    QFETCH(int, keepDays);
    QFETCH(qint64, now);
    QFETCH(bool, deleted);

    const QString path = "Log/" + name;
    if (directory) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    gFakeNowMs = now;
    pellorSetClock(fakeClock);
    setLogSaveDate(keepDays);
    InitLogModule();
    QCOMPARE(QFileInfo::exists(path), !deleted);
    // The file of this run is never among the deleted.
    QVERIFY(QFileInfo::exists("Log/" + logName(QDateTime::fromMSecsSinceEpoch(now).date())));
}

// The cleanup by age and the folder's bound take only the module's own names: files of
// near names stay however old and large, and so does a link; the module's old files go.
void TestPellor::nearNamesStayHoweverOld()
{
    gFakeNowMs = localMs(2024, 6, 1, 10);
    pellorSetClock(fakeClock);
    setLogFileSizeLimit(8000);
    setLogFolderSizeLimit(20000);
    const QStringList nearNames = {"sdk-notes.log", "sdk.log", "sdk 2026 backup.log", "sdkconfig.log.old",
                                   "sdkmanager.log.txt", "sdkfoo.log", "sdk2024-01-01-100.log.bak",
                                   "sdk2024-01-01-100.logx", "sdk2024-13-01-100.log", "sdk2024-01-00-100.log",
                                   "sdk2024-01-01-.log", "sdk2024-01-01-10a.log", "sdk2024-01-01-100.log.1.gz",
                                   "sdk2024-01-01-100-.log", "sdk2024-01-01-100.log."};
    const QStringList ownOld = {"sdk2024-01-01-100.log", "sdk2024-01-01-100.log.3", "sdk2024-01-01-100-2.log"};
    // Dated today: kept by age however old its time stamp.
    const QString ownRecent = "sdk2024-06-01-555.log";
    const QDateTime longAgo(QDate(2000, 1, 1), QTime(0, 0));
    for (const QString& name : nearNames + ownOld + QStringList {ownRecent}) {
        QFile f("Log/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(5000, 'x')), 5000);
        QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    QFile outside("outside.txt");
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("outside");
    outside.close();
    QVERIFY(QFile::link("../outside.txt", "Log/sdk2024-01-01-7.log"));

    InitLogModule();
    LogPrint(0, "f", 1, "g", "[ERROR] after the start");
    DestroyLogModule();
    for (const QString& name : nearNames)
        QVERIFY2(QFileInfo("Log/" + name).size() == 5000, qPrintable(name));
    for (const QString& name : ownOld)
        QVERIFY2(!QFileInfo::exists("Log/" + name), qPrintable(name));
    QCOMPARE(QFileInfo("Log/" + ownRecent).size(), 5000);
    QVERIFY(QFileInfo("Log/sdk2024-01-01-7.log").isSymLink());
    QCOMPARE(QFileInfo("outside.txt").size(), 7);
    QVERIFY(readLines("Log/" + logName(QDate(2024, 6, 1))).last().endsWith("[ERROR] after the start"));
}

void TestPellor::fileRotation_data()
{
    // Info records of 100 bytes a line (with the line break), then one error record.
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("removed");
    QTest::newRow("within") << 30 << 4000 << 4 << 1 << false;
    QTest::newRow("one past") << 40 << 4000 << 4 << 2 << false;
    QTest::newRow("flood") << 20000 << 4000 << 4 << 4 << true;
    QTest::newRow("flood, one file") << 2000 << 4000 << 1 << 1 << true;
    QTest::newRow("no count bound") << 500 << 4000 << 0 << 16 << false;
    QTest::newRow("no size bound") << 2000 << 0 << 4 << 1 << false;
}

// At its bound a file's log goes on in the next file of the process and day; the set
// keeps its newest files, so the lines kept are the newest, without a gap, and an error
// logged after the bound is in the newest file. Each step is said in the files.
void TestPellor::fileRotation()
{
    QFETCH(int, records);
    QFETCH(int, limit);
    QFETCH(int, count);
    QFETCH(int, files);
    QFETCH(bool, removed);
    gFakeNowMs = localMs(2024, 6, 1, 10);
    pellorSetClock(fakeClock);
    setLogLevel(2);
    setLogFileSizeLimit(uint64_t(limit));
    setLogFileCount(count);
    InitLogModule();
    // "[06-01 10:00:00.000 TID:n] [f 1 g] " is 28 bytes + the thread id; the rest pads to 100.
    const int pad = 100 - 1 - int(QByteArray("[06-01 10:00:00.000 TID:] [f 1 g] ").size()) -
                    int(QByteArray::number(qlonglong(syscall(SYS_gettid))).size());
    const std::string body(size_t(pad - 6), 'x');
    for (int i = 0; i < records; ++i)
        LogPrint(2, "f", 1, "g", "%06d%s", i, body.c_str());
    LogPrint(0, "f", 2, "g", "[ERROR] the reason of the stop");
    DestroyLogModule();

    const QStringList names = ownFiles();
    QCOMPARE(names.size(), files);
    QStringList lines;
    for (int k = 0; k < names.size(); ++k) {
        const QString path = "Log/" + names.at(k);
        if (limit > 0)
            QVERIFY2(QFileInfo(path).size() <= limit, qPrintable(path));
        const QStringList own = readLines(path);
        if (k > 0)
            QVERIFY2(own.first().endsWith("[INFO] The log goes on from " + names.at(k - 1) + "."), qPrintable(own.first()));
        if (k + 1 < names.size())
            QVERIFY2(own.last().contains("This log file has reached its bound of " + QString::number(limit) +
                                         " bytes: the log goes on in " + names.at(k + 1) + "."),
                     qPrintable(own.last()));
        lines += own;
    }
    // The newest records, in order and without a gap, then the error.
    const QStringList kept = lines.filter(QRegularExpression("\\[f 1 g\\] \\d{6}x+$"));
    QVERIFY(!kept.isEmpty());
    for (int i = 0; i < kept.size(); ++i)
        QVERIFY2(kept.at(i).contains(QStringLiteral("] %1x").arg(records - kept.size() + i, 6, 10, QLatin1Char('0'))),
                 qPrintable(kept.at(i)));
    QVERIFY(removed ? kept.size() < records : kept.size() == records);
    QVERIFY(lines.last().endsWith("[f 2 g] [ERROR] the reason of the stop"));
    QCOMPARE(lines.filter("the oldest log file of this process and day: it keeps at most").isEmpty(), !removed);
    // Every record still went to the debugger output.
    std::lock_guard<std::mutex> lock(gCaptureLock);
    int debugged = 0;
    for (const QByteArray& d : gDebug)
        debugged += d.contains("[f 1 g] ") ? 1 : 0;
    QCOMPARE(debugged, records);
}

// The bound holds per file: the next day's files start anew from the first name, and
// the same process and day opened again goes on in its newest file.
void TestPellor::fileSizeBoundPerFile()
{
    gFakeNowMs = localMs(2024, 6, 1, 23, 59);
    pellorSetClock(fakeClock);
    setLogLevel(2);
    setLogFileSizeLimit(20000);
    setLogFileCount(0);
    const std::string body(80, 'y');
    InitLogModule();
    for (int i = 0; i < 400; ++i)
        LogPrint(0, "f", 1, "g", "%s", body.c_str());
    // The writer picks the file when it writes: the first day's records are written first.
    LogPrint(0, "f", 1, "g", "end of the day");
    QTRY_VERIFY(seen("end of the day"));
    gFakeNowMs = localMs(2024, 6, 2, 0, 1);
    for (int i = 0; i < 1000; ++i) // the date check comes on the 602nd record
        LogPrint(0, "f", 1, "g", "%s", body.c_str());
    DestroyLogModule();
    const QString day1 = logName(QDate(2024, 6, 1));
    const QString day2 = logName(QDate(2024, 6, 2));
    const QStringList first = ownFiles().filter(day1);
    const QStringList second = ownFiles().filter(day2);
    QCOMPARE(first.size() + second.size(), ownFiles().size());
    QVERIFY2(first.size() >= 3, qPrintable(ownFiles().join(' ')));
    QVERIFY(second.size() >= 2);
    QCOMPARE(first.first(), day1);
    QCOMPARE(second.first(), day2);
    QVERIFY(readLines("Log/" + day2).first().endsWith(QString::fromStdString(body)));
    for (const QString& name : ownFiles())
        QVERIFY(QFileInfo("Log/" + name).size() <= 20000);

    InitLogModule();
    LogPrint(0, "f", 1, "g", "again");
    DestroyLogModule();
    QCOMPARE(ownFiles().filter(day2), second);
    QVERIFY(readLines("Log/" + second.last()).last().endsWith(" again"));
}

// A program restarted again and again: before each new file the oldest files of
// the folder go, so the folder stays within its bound; the file of a running process,
// and files the module does not name, stay whatever their age.
void TestPellor::folderBoundOverRestarts()
{
    setLogLevel(2);
    setLogFolderSizeLimit(40000);
    InitLogModule();
    LogPrint(0, "f", 1, "g", "[ERROR] the running process");
    QTRY_VERIFY(seen("the running process"));
    const QString running = logName(QDate::currentDate());
    // Recent, so kept by age; not of the module's names, so kept by the bound too.
    const QStringList foreign = {"other.log", "InputFileLog_7.txt", "sdknotes.txt",
                                 "sdk" + QDate::currentDate().toString("yyyy-MM-dd") + "-1.log.bak"};
    for (const QString& name : foreign) {
        QFile f("Log/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(30000, 'f'));
    }
    // Ten starts of a program that logs about 24 kB each in files of at most 8000 bytes.
    const int starts = 10;
    for (int i = 0; i < starts; ++i) {
        QProcess child;
        child.setWorkingDirectory(QDir::currentPath());
        child.start(PELLOR_EXIT_CHILD, {"300", "8000", "40000"});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        qint64 total = 0;
        QString sizes;
        for (const QString& name : ownFiles()) {
            total += QFileInfo("Log/" + name).size();
            sizes += " " + name + ":" + QString::number(QFileInfo("Log/" + name).size());
        }
        QVERIFY2(total <= 40000, qPrintable(QString::number(total) + sizes));
    }
    DestroyLogModule();

    const QStringList names = ownFiles();
    QVERIFY(names.contains(running));
    QCOMPARE(readLines("Log/" + running).size(), 1);
    for (const QString& name : foreign)
        QCOMPARE(QFileInfo("Log/" + name).size(), 30000);
    // The last start's lines end its newest file, and its files said what went.
    QStringList lines;
    for (const QString& name : names)
        lines += readLines("Log/" + name);
    QVERIFY(!lines.filter("[INFO] exit record 299").isEmpty());
    QVERIFY(!lines.filter(QRegularExpression("\\[WARN\\] Removed \\d+ log files? \\(\\d+ bytes\\), oldest first, to keep "
                                             "the log files of this folder within 40000 bytes: sdk"))
                 .isEmpty());
}

namespace {
// The lines a "follow (k of n...)" line brings from removed files, in every file; the
// bytes of the largest such block.
QStringList keptLines(const QStringList& lines, qint64* largestBlock = nullptr)
{
    QStringList out;
    if (largestBlock)
        *largestBlock = 0;
    const QRegularExpression header("\\[WARN\\] The warning and error lines of the removed log file \\S+ follow \\((\\d+) of \\d+");
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = header.match(lines.at(i));
        if (!m.hasMatch())
            continue;
        const QStringList block = lines.mid(i + 1, m.captured(1).toInt());
        out += block;
        qint64 bytes = 0;
        for (const QString& k : block)
            bytes += k.toUtf8().size() + 1;
        if (largestBlock)
            *largestBlock = std::max(*largestBlock, bytes);
    }
    return out;
}

QStringList linesOfOwnFiles()
{
    QStringList lines;
    for (const QString& name : ownFiles())
        lines += readLines("Log/" + name);
    return lines;
}
} // namespace

void TestPellor::errorsKeptPastFileCount_data()
{
    // An error and a warning, then a flood of info records (every tenth a warning with
    // `warnings`) in files of 4000 bytes, 4 a day.
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("warnings");
    QTest::addColumn<int>("keptLimit");
    QTest::addColumn<bool>("firstErrorKept");
    QTest::newRow("kept") << 2000 << false << int(PELLOR_KEPT_LINES_LIMIT_DEFAULT) << true;
    QTest::newRow("warning flood within the day's bound") << 2000 << true << 65536 << true;
    // Lines kept once go on without counting again: the first error stays.
    QTest::newRow("warning flood past the day's bound") << 2000 << true << 6000 << true;
    // The first file goes: the line that says so is in a file that stays.
    QTest::newRow("bound 0: none kept, said") << 200 << false << 0 << false;
}

// The four-files rule removes the day's first files: their warning and error lines go on
// in the newest file after a line naming the removed file, within the day's bound.
void TestPellor::errorsKeptPastFileCount()
{
    QFETCH(int, records);
    QFETCH(bool, warnings);
    QFETCH(int, keptLimit);
    QFETCH(bool, firstErrorKept);
    gFakeNowMs = localMs(2024, 6, 1, 10);
    pellorSetClock(fakeClock);
    setLogLevel(2);
    setLogFileSizeLimit(4000);
    setLogFileCount(4);
    setLogKeptLinesLimit(uint64_t(keptLimit));
    InitLogModule();
    LogPrint(0, "f", 2, "g", "[ERROR] the first error");
    LogPrint(1, "f", 3, "g", "[WARN] the first warning");
    for (int i = 0; i < records; ++i) {
        if (warnings && i % 10 == 0)
            LogPrint(1, "f", 4, "g", "[WARN] warning %04d", i);
        else
            LogPrint(2, "f", 1, "g", "[INFO] record %04d with some padding to fill the file", i);
    }
    DestroyLogModule();

    QCOMPARE(ownFiles().size(), 4);
    QVERIFY(!QFileInfo::exists("Log/" + logName(QDate(2024, 6, 1))));
    const QStringList lines = linesOfOwnFiles();
    const QStringList first = lines.filter("[f 2 g] [ERROR] the first error");
    // At one opening at most a quarter of the day's bound and of a file.
    qint64 largestBlock = 0;
    const QStringList kept = keptLines(lines, &largestBlock);
    for (const QString& k : kept)
        QVERIFY2(k.contains("] [ERROR] ") || k.contains("] [WARN] "), qPrintable(k));
    QVERIFY2(largestBlock <= std::min(keptLimit / 4, 1000), qPrintable(QString::number(largestBlock)));
    if (!firstErrorKept) {
        QVERIFY(first.isEmpty());
        QVERIFY(!lines.filter(QRegularExpression("\\[WARN\\] The removed log file sdk2024-06-01-\\d+\\.log held 2 warning "
                                                 "and error lines; none is kept: the bound of 0 bytes a day of "
                                                 "kept lines is reached\\.$"))
                     .isEmpty());
        return;
    }
    // Once, with its own time, under a line naming the file it came from.
    QCOMPARE(first.size(), 1);
    QVERIFY2(first.first().startsWith("[06-01 10:00:00.000 TID:"), qPrintable(first.first()));
    QCOMPARE(keptLines(lines).filter("[ERROR] the first error").size(), 1);
    QVERIFY(!lines.filter(QRegularExpression("\\[WARN\\] The warning and error lines of the removed log file "
                                             "sdk2024-06-01-\\d+\\.log(\\.\\d+)? follow \\(\\d+ of \\d+")).isEmpty());
    if (!warnings) {
        QCOMPARE(lines.filter("[f 3 g] [WARN] the first warning").size(), 1);
        return;
    }
    // The newest warnings before a removal come with the first error; past the day's
    // bound the newer ones are said, not kept.
    QVERIFY(!kept.filter(QRegularExpression("\\[WARN\\] warning \\d{4}$")).isEmpty());
    const bool pastBound = keptLimit < 65536;
    QCOMPARE(kept.filter("[WARN] warning 19").isEmpty(), pastBound);
    QVERIFY(!lines.filter(QRegularExpression("follow \\(\\d+ of \\d+; the others did not fit the bounds of kept lines \\(" +
                                             QString::number(keptLimit) + " bytes a day")).isEmpty());
}

// Six programs started one after another under a small folder bound: their files go,
// and each one's first and last error go on in the files that stay.
void TestPellor::lastErrorsKeptUnderFolderBound()
{
    const int programs = 6;
    for (int i = 0; i < programs; ++i) {
        QProcess child;
        child.setWorkingDirectory(QDir::currentPath());
        child.start(PELLOR_EXIT_CHILD, {"300", "8000", "40000", QStringLiteral("program%1").arg(i)});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
    }
    qint64 total = 0;
    for (const QString& name : ownFiles())
        total += QFileInfo("Log/" + name).size();
    QVERIFY2(total <= 40000, qPrintable(QString::number(total)));
    const QStringList lines = linesOfOwnFiles();
    QVERIFY(!lines.filter("of this folder within 40000 bytes: sdk").isEmpty());
    // The earlier programs' files are gone: their errors are kept lines.
    QVERIFY(lines.filter("[INFO] exit record 0").size() < programs);
    for (int i = 0; i < programs; ++i)
        for (const char* which : {"first", "last"}) {
            const QString error = QStringLiteral("[ERROR] program%1 %2 error").arg(i).arg(which);
            QVERIFY2(lines.filter(error).size() == 1, qPrintable(error));
        }
}

// Another writer holds the name this process would take: the module takes the next name
// of the day and leaves the held file alone; once let go, the first name is taken again.
void TestPellor::heldNameGivesWay()
{
    gFakeNowMs = localMs(2024, 6, 1, 10);
    pellorSetClock(fakeClock);
    setLogLevel(2);
    const QString held = "Log/" + logName(QDate(2024, 6, 1));
    const int fd = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QCOMPARE(::write(fd, "other writer\n", 13), ssize_t(13));
    InitLogModule();
    LogPrint(0, "f", 1, "g", "[ERROR] mine");
    DestroyLogModule();
    QCOMPARE(readLines(held), QStringList {"other writer"});
    const QString second = QString(held).replace(".log", "-2.log");
    QCOMPARE(readLines(second).size(), 1);
    QVERIFY(readLines(second).first().endsWith("[f 1 g] [ERROR] mine"));
    ::close(fd);

    InitLogModule();
    LogPrint(0, "f", 1, "g", "[ERROR] again");
    DestroyLogModule();
    QCOMPARE(readLines(held).size(), 2);
    QVERIFY(readLines(held).last().endsWith("[f 1 g] [ERROR] again"));
}

void TestPellor::twoWritersOfOnePid_data()
{
    QTest::addColumn<bool>("namespaces");
    QTest::newRow("pid namespaces") << true;
    QTest::newRow("process id forced equal") << false;
}

// Two processes of one id (two pid namespaces sharing the log folder) write at once:
// each takes a file of its own under its lock, so every line is whole and none is lost.
void TestPellor::twoWritersOfOnePid()
{
    QFETCH(bool, namespaces);
    const QStringList unshare = {"--pid", "--fork", "--mount-proc"};
    if (namespaces) {
        if (::geteuid() != 0)
            QSKIP("pid namespaces need root here");
        QProcess probe;
        probe.start("unshare", unshare + QStringList {"true"});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("unshare --pid --fork --mount-proc does not run on this machine");
    }
    for (const char* marker : {"ready-A", "ready-B", "go"})
        QFile::remove(marker);
    const int records = 200000;
    const QStringList tags = {"A", "B"};
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString& tag : tags) {
        children.emplace_back(new QProcess);
        QProcess& child = *children.back();
        child.setWorkingDirectory(QDir::currentPath());
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        const QStringList args = {tag, QString::number(records), QString::number(1 << 20)};
        if (namespaces)
            child.start("unshare", unshare + QStringList {PELLOR_WRITER_CHILD} + args);
        else
            child.start(PELLOR_WRITER_CHILD, args + QStringList {"4242"});
        QVERIFY(child.waitForStarted(30000));
    }
    // Both hold their files before either writes.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists("ready-A") && QFileInfo::exists("ready-B"), 60000);
    QFile go("go");
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    for (auto& child : children) {
        QVERIFY(child->waitForFinished(300000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
    }

    const QString pid = namespaces ? "1" : "4242";
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QRegularExpression record(
        "^\\[\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} TID:\\d+\\] \\[w 1 g\\] \\[INFO\\] ([AB]) (\\d+) "
        "abcdefghijklmnopqrstuvwxyz0123456789$");
    const QRegularExpression own("^\\[\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} TID:\\d+\\] \\[\\./LogModule \\d+ CLogModule::\\w+\\] \\[INFO\\] ");
    QHash<QString, int> next;
    QSet<QString> sets;
    const QStringList names = ownFiles();
    for (const QString& name : names) {
        QVERIFY2(name.startsWith("sdk" + today + "-" + pid + ".log") || name.startsWith("sdk" + today + "-" + pid + "-"),
                 qPrintable(name));
        QFile f("Log/" + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QVERIFY2(all.endsWith('\n'), qPrintable(name));
        QString writer;
        for (const QByteArray& raw : all.split('\n')) {
            if (raw.isEmpty())
                continue;
            const QString line = QString::fromLatin1(raw);
            if (own.match(line).hasMatch())
                continue;
            const QRegularExpressionMatch m = record.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(name + ": " + line));
            const QString tag = m.captured(1);
            // A file holds the lines of one writer only.
            if (writer.isEmpty())
                writer = tag;
            QVERIFY2(tag == writer, qPrintable(name + ": " + line));
            QCOMPARE(m.captured(2).toInt(), next.value(tag));
            next[tag] = next.value(tag) + 1;
        }
        sets.insert(name.left(name.indexOf(".log")) + ":" + writer);
    }
    QCOMPARE(next.value("A"), records);
    QCOMPARE(next.value("B"), records);
    // Two names of the day: the first and the one after it.
    QCOMPARE(sets.size(), 2);
    qInfo("%d files, %d records of each writer, every line whole", int(names.size()), records);
}

namespace {
std::atomic<bool> gWriterGate {true};

void waitAtGate()
{
    for (int i = 0; i < 60000 && !gWriterGate.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

// Files switch in the middle of one batch, with the lines of the file left not yet on
// the disk: the folder's bound counts them too.
void TestPellor::folderBoundWithinOneBatch()
{
    setLogLevel(2);
    setLogFileSizeLimit(8000);
    setLogFileCount(0);
    setLogFolderSizeLimit(24000);
    // Another process's file of today, not in use: the first to go.
    const QString other = "sdk" + QDate::currentDate().toString("yyyy-MM-dd") + "-1.log";
    {
        QFile f("Log/" + other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(10000, 'o')), 10000);
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    // The filter of init() leaves the writing to the writer, held until all is queued.
    gWriterGate = false;
    pellorSetWriterStartHook(waitAtGate);
    InitLogModule();
    const std::string body(60, 'b');
    // About two files: the bound is passed while the second is written unless the
    // first one's lines were counted when the second was opened.
    const int records = 140;
    for (int i = 0; i < records; ++i)
        LogPrint(2, "f", 1, "g", "%04d %s", i, body.c_str());
    gWriterGate = true;
    DestroyLogModule();
    pellorSetWriterStartHook(nullptr);

    qint64 total = 0;
    for (const QString& name : ownFiles())
        total += QFileInfo("Log/" + name).size();
    QVERIFY2(total <= 24000, qPrintable(QString::number(total) + " " + ownFiles().join(' ')));
    QVERIFY(!QFileInfo::exists("Log/" + other));
    QCOMPARE(linesOfOwnFiles().filter("[f 1 g] 0").size(), records);
}

void TestPellor::missingFolderRetriesOpening()
{
    // A missing folder is made at the first file-bound record; nothing is lost.
    QDir("Log").removeRecursively();
    setLogLevel(2);
    InitLogModule();
    LogPrint(0, "f", 1, "g", "first");
    QTRY_VERIFY(seen("first"));
    LogPrint(0, "f", 2, "g", "second");
    DestroyLogModule();
    const QStringList lines = allFileLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(" first"));
    QVERIFY(lines.at(1).endsWith(" second"));
}

void TestPellor::unwritableFolderSaidOnce()
{
    // "Log" is a plain file: no log file can be made. stderr says so once, the
    // other outputs still receive every record, and a later folder is used.
    QDir("Log").removeRecursively();
    QFile blocker("Log");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTemporaryFile errFile;
    QVERIFY(errFile.open());
    fflush(stderr);
    const int savedErr = dup(STDERR_FILENO);
    QVERIFY(savedErr >= 0);
    dup2(errFile.handle(), STDERR_FILENO);
    setLogLevel(2);
    InitLogModule();
    for (int i = 0; i < 5; ++i)
        LogPrint(0, "f", i, "g", "blocked %d", i);
    QTRY_VERIFY(seen("blocked 4"));
    fflush(stderr);
    dup2(savedErr, STDERR_FILENO);
    ::close(savedErr);
    QVERIFY(QFile::remove("Log"));
    QVERIFY(QDir().mkpath("Log"));
    LogPrint(0, "f", 9, "g", "after");
    DestroyLogModule();

    errFile.seek(0);
    const QString err = QString::fromLocal8Bit(errFile.readAll());
    QCOMPARE(err.count(QStringLiteral("Pellor: cannot write the log file ./Log//sdk")), 1);
    const QStringList lines = allFileLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(" after"));
}

namespace {
std::atomic<bool> gQueuedAll {false};
std::atomic<int> gStopResult {-2};

// Holds the writer on its first record until the test has queued the rest, then
// stops the module from the writer itself at "stop-here".
void stoppingFilter(int, const char* line, int length)
{
    const QByteArray text(line, length);
    if (text.contains("early 0")) {
        for (int i = 0; i < 5000 && !gQueuedAll.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (text.contains("stop-here"))
        gStopResult = DestroyLogModule();
}

int openLogFiles()
{
    int n = 0;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::NoDotAndDotDot | QDir::System))
        n += fd.symLinkTarget().contains(QStringLiteral("/Log/sdk")) ? 1 : 0;
    return n;
}
} // namespace

void TestPellor::destroyOnWriterThread()
{
    setLogLevel(2);
    gQueuedAll = false;
    gStopResult = -2;
    RegisterLogFilter(stoppingFilter);
    InitLogModule();
    LogPrint(2, "f", 1, "g", "early 0");
    for (int i = 1; i < 50; ++i)
        LogPrint(2, "f", 1, "g", "early %d", i);
    LogPrint(2, "f", 1, "g", "stop-here");
    for (int i = 0; i < 50; ++i)
        LogPrint(2, "f", 1, "g", "late %d", i);
    gQueuedAll = true;
    QTRY_COMPARE(gStopResult.load(), 0);
    // The writer has ended and left no log file open.
    QTRY_COMPARE(openLogFiles(), 0);
    LogPrint(2, "f", 1, "g", "after stop");

    QStringList expected;
    for (int i = 0; i < 50; ++i)
        expected << QStringLiteral("early %1").arg(i);
    expected << "stop-here";
    for (int i = 0; i < 50; ++i)
        expected << QStringLiteral("late %1").arg(i);
    QStringList written;
    for (const QString& l : allFileLines())
        written << l.section(QStringLiteral("[f 1 g] "), 1);
    QCOMPARE(written, expected);
    // A new module starts and stops normally afterwards.
    RegisterLogFilter(filterHook);
    QCOMPARE(InitLogModule(), 0);
    QCOMPARE(DestroyLogModule(), 0);
}

void TestPellor::drainOnDestroy()
{
    setLogLevel(2);
    InitLogModule();
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        LogPrint(2, "f", 1, "g", "d%d", i);
    QCOMPARE(DestroyLogModule(), 0);
    const QStringList lines = allFileLines();
    QCOMPARE(lines.size(), n);
    for (int i = 0; i < n; i += 997)
        QVERIFY(lines.at(i).endsWith(QStringLiteral(" d%1").arg(i)));
    QVERIFY(lines.last().endsWith(QStringLiteral(" d%1").arg(n - 1)));
    QCOMPARE(DestroyLogModule(), 1);
}

void TestPellor::drainAtExitWithoutDestroy()
{
    // Two processes logging on the same day into the same folder: one file each.
    setLogLevel(2);
    InitLogModule();
    LogPrint(2, "f", 1, "g", "parent record");
    QProcess child;
    child.setWorkingDirectory(QDir::currentPath());
    child.start(PELLOR_EXIT_CHILD, {"5000"});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    DestroyLogModule();

    const QString own = logName(QDate::currentDate());
    QStringList files = logFiles();
    QCOMPARE(files.size(), 2);
    QVERIFY(files.removeOne(own));
    QCOMPARE(readLines("Log/" + own).size(), 1);
    const QString childFile = files.first();
    QVERIFY2(childFile.startsWith("sdk" + QDate::currentDate().toString("yyyy-MM-dd") + "-"), qPrintable(childFile));
    // The child never called DestroyLogModule: the exit hook drained its queue.
    const QStringList lines = readLines("Log/" + childFile);
    QCOMPARE(lines.size(), 5000);
    QVERIFY(lines.last().endsWith("[INFO] exit record 4999"));
}

void TestPellor::recordsOutsideModuleDropped()
{
    setLogLevel(5);
    LogPrint(0, "f", 1, "g", "before-init");
    TracePrint(1, "before-init-trace");
    InitLogModule();
    LogPrint(0, "f", 2, "g", "inside");
    DestroyLogModule();
    LogPrint(0, "f", 3, "g", "after-destroy");
    const QStringList lines = allFileLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(" inside"));
    QVERIFY(!anyContains(gDebug, "before-init"));
    QVERIFY(!anyContains(gDebug, "after-destroy"));
    for (const Captured& c : gFiltered)
        QVERIFY(!c.text.contains("before-init") && !c.text.contains("after-destroy"));
}

void TestPellor::initTwiceStartsOneWriter()
{
    QCOMPARE(DestroyLogModule(), 1);
    QCOMPARE(InitLogModule(), 0);
    QCOMPARE(InitLogModule(), 0);
    QCOMPARE(DestroyLogModule(), 0);
    QCOMPARE(DestroyLogModule(), 1);
    int starts = 0;
    for (const Captured& c : gFiltered)
        if (c.text.contains("create msgWorkLoop source thread id ["))
            ++starts;
    QCOMPARE(starts, 1);
    // A new module after a stop starts a new writer.
    QCOMPARE(InitLogModule(), 0);
    QCOMPARE(DestroyLogModule(), 0);
}

void TestPellor::traceChannels()
{
    QCOMPARE(IsTraceOpen(77), 1);
    OpenTrace(77);
    QCOMPARE(IsTraceOpen(77), 0);
    CloseTrace(77);
    QCOMPARE(IsTraceOpen(77), 1);
    OpenTrace(78);
    OpenTrace(78);
    CloseTrace(78);
    QCOMPARE(IsTraceOpen(78), 1);
    CloseTrace(79); // never opened: nothing changes
    QCOMPARE(IsTraceOpen(79), 1);
}

void TestPellor::tracePrintRouting()
{
    gFakeNowMs = localMs(2024, 6, 7, 8, 9);
    pellorSetClock(fakeClock);
    OpenTrace(5);
    setLogLevel(2);
    InitLogModule();
    TracePrint(5, "hidden-at-2 %d", 1);
    TracePrint(6, "closed-channel");
    DestroyLogModule();
    setLogLevel(4);
    InitLogModule();
    TracePrint(5, "shown-at-4 %d", 2);
    TracePrint(6, "closed-channel");
    DestroyLogModule();
    CloseTrace(5);

    QVERIFY(!anyContains(gDebug, "hidden-at-2"));
    QVERIFY(!anyContains(gDebug, "closed-channel"));
    const QByteArray expected = "[06-07 08:09:00.000 TID:" + QByteArray::number(qlonglong(syscall(SYS_gettid)))
        + "] shown-at-4 2\n";
    QVERIFY(gDebug.contains(expected));
    QVERIFY(allFileLines().filter("shown-at-4").isEmpty());
}

void TestPellor::autoResetEvent()
{
    PellorEventHandle ev = nullptr;
    QCOMPARE(create_event(&ev), 0);
    QVERIFY(ev != nullptr);
    QCOMPARE(wait_event_object(&ev, 0), PELLOR_WAIT_TIMEOUT);
    QVERIFY(set_event(&ev) != 0);
    QVERIFY(set_event(&ev) != 0); // signals do not count up
    QCOMPARE(wait_event_object(&ev, 0), PELLOR_WAIT_OBJECT_0);
    QCOMPARE(wait_event_object(&ev, 0), PELLOR_WAIT_TIMEOUT);
    QCOMPARE(wait_event_object(&ev, 5), PELLOR_WAIT_TIMEOUT);
    QCOMPARE(close_event(&ev), 0);
    QVERIFY(ev == nullptr);

    PellorEventHandle empty = nullptr;
    QCOMPARE(close_event(&empty), 0);
    QCOMPARE(set_event(&empty), 0);
    QCOMPARE(wait_event_object(&empty, 0), PELLOR_WAIT_FAILED);
    QCOMPARE(wait_event_object(nullptr, 0), PELLOR_WAIT_FAILED);
}

void TestPellor::eventReleasesWaiter()
{
    PellorEventHandle ev = nullptr;
    create_event(&ev);
    std::atomic<unsigned> result {12345};
    std::thread waiter([&] { result = wait_event_object(&ev, PELLOR_INFINITE); });
    QThread::msleep(10);
    QCOMPARE(result.load(), 12345u);
    set_event(&ev);
    waiter.join();
    QCOMPARE(result.load(), PELLOR_WAIT_OBJECT_0);
    QCOMPARE(wait_event_object(&ev, 0), PELLOR_WAIT_TIMEOUT);
    close_event(&ev);
}

void TestPellor::threadUtilities()
{
    QCOMPARE(thread_id(), uint32_t(syscall(SYS_gettid)));
    uint32_t other = 0;
    std::thread t([&] { other = thread_id(); });
    t.join();
    QVERIFY(other != 0 && other != thread_id());

    QCOMPARE(set_thread_name(nullptr), 1);
    QCOMPARE(set_thread_name("pellor-test"), 0);
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    QCOMPARE(QByteArray(name), QByteArray("pellor-test"));
    QCOMPARE(set_thread_name("0123456789abcdefXYZ"), 0);
    pthread_getname_np(pthread_self(), name, sizeof name);
    QCOMPARE(QByteArray(name), QByteArray("0123456789abcde"));

    QCOMPARE(QString::fromStdString(getThreadID(std::this_thread::get_id())),
             QString::number(qulonglong(pthread_self())));
    QCOMPARE(bindToCpu(), 0);
    QCOMPARE(setThreadHightPriority(), 0);
}

void TestPellor::qualifiedName_data()
{
    QTest::addColumn<QString>("pretty");
    QTest::addColumn<QString>("expected");
    QTest::newRow("method") << "bool CCameraDevice::getCameraIP(QString&) const" << "CCameraDevice::getCameraIP";
    QTest::newRow("main") << "int main(int, char**)" << "main";
    QTest::newRow("constructor") << "CVideoForm::CVideoForm(QWidget*)" << "CVideoForm::CVideoForm";
    QTest::newRow("template") << "void ns::Holder<T>::put(T) [with T = int]" << "ns::Holder<T>::put";
    QTest::newRow("template return") << "std::vector<int> A::list(int)" << "A::list";
    QTest::newRow("call operator") << "void Functor::operator()(int)" << "Functor::operator()";
    QTest::newRow("anonymous") << "void (anonymous namespace)::helper()" << "(anonymous namespace)::helper";
    QTest::newRow("gcc anonymous") << "void {anonymous}::helper()" << "{anonymous}::helper";
}

void TestPellor::qualifiedName()
{
    QFETCH(QString, pretty);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(pellorQualifiedName(pretty.toUtf8().constData())), expected);
}

void TestPellor::qualifiedNameAtCallSite()
{
    QCOMPARE(QString::fromStdString(TestClass::where()), QString("{anonymous}::TestClass::where"));
}

void TestPellor::costTimeProbe()
{
    // Elapsed time comes from a steady clock: a jump of the wall clock does not show.
    gFakeNowMs = localMs(2024, 1, 1, 12);
    pellorSetClock(fakeClock);
    setLogLevel(2);
    InitLogModule();
    int32_t elapsed = -1;
    {
        CCoseTime probe;
        probe.setTimeCount(&elapsed);
        gFakeNowMs += 3600 * 1000;
    }
    {
        CCoseTime named("load");
        CCoseTime copy(named);
        CCoseTime assigned("other");
        assigned = named;
    }
    DestroyLogModule();
    QVERIFY(elapsed >= 0 && elapsed < 1000);
    const QStringList lines = allFileLines();
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.at(0).contains(QRegularExpression(R"(\[\./LogModule 519 CCoseTime::~CCoseTime\] \[INFO\]  : \d+ $)")),
             qPrintable(lines.at(0)));
    for (int i = 1; i < 4; ++i)
        QVERIFY2(lines.at(i).contains(QRegularExpression(R"(\] \[INFO\] load : \d+ $)")), qPrintable(lines.at(i)));
}

void TestPellor::manyThreadsLoseNothing()
{
    setLogLevel(2);
    InitLogModule();
    const int threads = 8;
    const int perThread = 4000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                LOG_INFO("worker %d seq %d payload %s", t, i, "abcdefghijklmnopqrstuvwxyz");
        });
    for (std::thread& th : pool)
        th.join();
    DestroyLogModule();

    const QStringList lines = allFileLines();
    QCOMPARE(lines.size(), threads * perThread);
    const QRegularExpression re(
        R"(^\[\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} TID:(\d+)\] \[\S+ \d+ \S+\] \[INFO\] worker (\d) seq (\d+) payload abcdefghijklmnopqrstuvwxyz$)");
    std::vector<int> next(threads, 0);
    QHash<int, QString> tidOf;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = re.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const int t = m.captured(2).toInt();
        QCOMPARE(m.captured(3).toInt(), next[t]); // each thread's records stay in order
        ++next[t];
        if (tidOf.contains(t))
            QCOMPARE(m.captured(1), tidOf.value(t));
        tidOf.insert(t, m.captured(1));
    }
    for (int t = 0; t < threads; ++t)
        QCOMPARE(next[t], perThread);
    QCOMPARE(QSet<QString>(tidOf.begin(), tidOf.end()).size(), threads);
}

QTEST_GUILESS_MAIN(TestPellor)
#include "tst_pellor.moc"
