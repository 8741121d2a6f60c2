// Whole-file saves: a failing write keeps the old file byte for byte and leaves no
// temporary file; temporary files of interrupted saves are found and removed.
#include "FileSizeLimit.h"
#include "SafeWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one, so a
// comparison with non-empty bytes also shows that the file is there.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the starting files through plain Qt calls, so the setup does not rest on the save
// functions under test. A failed check here records the failure but returns from this helper only;
// the calling test goes on.
void writePlain(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// Hidden files have to be listed: the temporary names start with a dot, and a leftover one would
// otherwise go unnoticed. Sorting by name gives the comparisons a fixed order.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Moves both the access and the modification time `seconds` into the past.
void setAge(const QString& path, int seconds)
{
    const time_t when = ::time(nullptr) - seconds;
    utimbuf times{when, when};
    ::utime(QFile::encodeName(path).constData(), &times);
}

// A process id that runs no process now: that of a child that has ended (its id
// is read while it runs; once it has finished the id is no longer known).
qint64 endedPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    if (!p.waitForStarted(5000))
        return -1;
    const qint64 pid = p.processId();
    // Waiting also reaps the child. A child that has ended but is not yet reaped still occupies
    // its process id and could be taken for a running one.
    p.waitForFinished(5000);
    return pid;
}

} // namespace

// All cases work in the one folder m_dir, which is emptied after each of them, so a test can
// compare the complete folder listing with the files it made itself.
class TestSafeWrite : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    // Qt Test calls this after each test function and after each data row, so the rows of a
    // data-driven test do not see each other's files.
    void cleanup()
    {
        for (const QString& name : entries(m_dir.path()))
            QFile::remove(path(name));
    }

    void replacesWholeAndKeepsPermissions()
    {
        const QString target = path("settings.cacfg");
        // The old text is longer than the new one: writing over it in place without truncating
        // would leave its tail behind and fail the comparison.
        writePlain(target, "old contents that are longer than the new ones");
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        QString error;
        QVERIFY2(tavrin::writeFileSafely(target, "new", &error), qPrintable(error));
        QCOMPARE(readAll(target), QByteArray("new"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // st_mode also carries the file type, so only the permission bits are compared.
        QCOMPARE(int(st.st_mode & 0777), 0640);
        QCOMPARE(entries(m_dir.path()), QStringList{"settings.cacfg"});
    }

    void explicitModeAndNewFile()
    {
        tavrin::SaveOptions secret;
        secret.mode = 0600;
        QVERIFY(tavrin::writeFileSafely(path("ftp.json"), "{}", nullptr, secret));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path("ftp.json")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // A file without an explicit mode depends on the process's umask. Fixing it at 022 makes
        // the expected result 0666 less 022, which is 0644, whatever the environment has set.
        const mode_t mask = ::umask(022);
        QVERIFY(tavrin::writeFileSafely(path("plain.txt"), "x"));
        ::umask(mask);
        QCOMPARE(::stat(QFile::encodeName(path("plain.txt")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0644);
    }

    // A link keeps pointing at its target, which gets the new bytes.
    void symbolicLinkTargetIsReplaced()
    {
        writePlain(path("real.ini"), "a=1\n");
        QVERIFY(QFile::link(path("real.ini"), path("link.ini")));
        QVERIFY(tavrin::writeFileSafely(path("link.ini"), "a=2\n"));
        // Renaming a temporary file onto the link's own path would turn the link into a regular
        // file and leave real.ini at a=1. This check and the next one catch those two outcomes.
        QVERIFY(QFileInfo(path("link.ini")).isSymLink());
        QCOMPARE(readAll(path("real.ini")), QByteArray("a=2\n"));
    }

    // The step that fails may be the write itself or the flush of a buffered writer;
    // either way the old file stays byte for byte and says why.
    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<int>("kind"); // 0 bytes, 1 parts, 2 copy
        QTest::newRow("bytes") << 0;
        QTest::newRow("parts") << 1;
        QTest::newRow("copy") << 2;
    }
    void failedWriteKeepsOldFile()
    {
        QFETCH(int, kind);
        const QString target = path("Tavrin0.cacfg");
        const QByteArray old = "<?xml version=\"1.0\"?>\n<old/>\n";
        writePlain(target, old);
        // 256 KiB against the 64 KiB given to FileSizeLimit below. In the "parts" row the first
        // part of 100 bytes would fit, and it is the second one that goes over.
        const QByteArray big(256 * 1024, 'x');
        // Has to be written before the limit object exists, since the source is itself larger than
        // 64 KiB.
        writePlain(path("source.bin"), big);
        QString error;
        // Starts as true, so the check below passes only if the save really returned false.
        bool written = true;
        {
            FileSizeLimit limit(64 * 1024);
            if (kind == 0)
                written = tavrin::writeFileSafely(target, big, &error);
            else if (kind == 1)
                written = tavrin::writeFileSafely(target, QVector<QByteArray>{QByteArray(100, 'h'), big}, &error);
            else
                written = tavrin::copyFileSafely(path("source.bin"), target, &error);
        }
        QVERIFY(!written);
        QCOMPARE(readAll(target), old);
        QVERIFY2(error.contains(QStringLiteral("cannot write")) && error.contains(target), qPrintable(error));
        // source.bin is made for every row, not just for "copy", so one expected listing serves
        // all three. Upper case sorts before lower case here.
        QCOMPARE(entries(m_dir.path()), (QStringList{"Tavrin0.cacfg", "source.bin"}));
    }

    void unchangedFileIsNotRewritten()
    {
        const QString target = path("same.ini");
        writePlain(target, "k=v\n");
        // An hour back, so that even a rewrite with the same bytes would show as a changed
        // modification time, however coarse the file system's clock is.
        setAge(target, 3600);
        const QDateTime before = QFileInfo(target).lastModified();
        QVERIFY(tavrin::writeFileIfChanged(target, "k=v\n"));
        QCOMPARE(QFileInfo(target).lastModified(), before);
        // The new text has the same four-byte length as the old one, so comparing sizes alone
        // would miss the change.
        QVERIFY(tavrin::writeFileIfChanged(target, "k=w\n"));
        QCOMPARE(readAll(target), QByteArray("k=w\n"));
    }

    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::addColumn<QString>("target");
        // The accepted form is a dot, the target's name, ".tmp-", a process id, a dash and a tag,
        // six characters long here. The rows below each break one piece of it.
        QTest::newRow("ours") << ".Tavrin0.cacfg.tmp-4242-aB3dE9" << true << "Tavrin0.cacfg";
        // Only the first dot belongs to the temporary form; the second is part of the target's own
        // name and has to survive.
        QTest::newRow("hidden target") << "..hidden.tmp-1-AAAAAA" << true << ".hidden";
        QTest::newRow("the file itself") << "Tavrin0.cacfg" << false << "";
        QTest::newRow("no pid") << ".Tavrin0.cacfg.tmp--aB3dE9" << false << "";
        QTest::newRow("short tag") << ".Tavrin0.cacfg.tmp-42-aB3" << false << "";
        QTest::newRow("not hidden") << "Tavrin0.cacfg.tmp-42-aB3dE9" << false << "";
    }
    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QFETCH(QString, target);
        QString found;
        QCOMPARE(tavrin::isSaveTemporaryName(name, &found), temporary);
        // For other names, what the call leaves in `found` is not checked.
        if (temporary)
            QCOMPARE(found, target);
    }

    // What a save killed between its write and its rename leaves is removed at the
    // next start; what a running save is writing stays.
    void staleTemporaryFilesAreRemoved()
    {
        const qint64 ended = endedPid();
        QVERIFY(ended > 0);
        const QString dead = QStringLiteral(".Tavrin0.cacfg.tmp-%1-aaaaaa").arg(ended);
        const QString running = QStringLiteral(".Tavrin1.cacfg.tmp-%1-bbbbbb").arg(qint64(::getpid()));
        // Carries the id of this live process but is made two days old below. It is expected to
        // go, because process ids are reused and a live id alone cannot protect a file for good.
        const QString runningButOld = QStringLiteral(".Tavrin2.cacfg.tmp-%1-cccccc").arg(qint64(::getpid()));
        // This older form has no process id, just the target's name and a six-character ending, so
        // age has to decide: two hours old is removed, freshly written stays.
        const QString legacyOld = QStringLiteral("ConfigUse.ini.Xy12Ab");
        const QString legacyFresh = QStringLiteral("TavrinDefault.cacfg.Qw12Er");
        // As old as the legacy file that is removed, but notes.txt matches neither pattern given
        // to the call, so it has to stay.
        const QString otherOld = QStringLiteral("notes.txt.Zx12Cv");
        for (const QString& name : {dead, running, runningButOld, legacyOld, legacyFresh, otherOld})
            writePlain(path(name), "partial");
        // A finished file that matches "*.cacfg" itself: matching a pattern must not be enough to
        // be removed.
        writePlain(path("Tavrin0.cacfg"), "whole");
        setAge(path(runningButOld), 2 * 86400);
        setAge(path(legacyOld), 2 * 3600);
        setAge(path(otherOld), 2 * 3600);

        QStringList removed = tavrin::removeStaleSaveFiles(m_dir.path(), {"*.cacfg", "ConfigUse.ini"});
        for (QString& r : removed)
            r = QFileInfo(r).fileName();
        // Both lists are sorted, so the order in which files are removed does not matter.
        removed.sort();
        QStringList expected{dead, runningButOld, legacyOld};
        expected.sort();
        QCOMPARE(removed, expected);
        QStringList left{running, legacyFresh, otherOld, "Tavrin0.cacfg"};
        left.sort();
        QCOMPARE(entries(m_dir.path()), left);
    }

    void boundedRead()
    {
        writePlain(path("small.ini"), "a=1\n");
        QByteArray bytes;
        QString error;
        // The file is exactly four bytes long, so the limit is inclusive.
        QVERIFY(tavrin::readFileBounded(path("small.ini"), 4, bytes, &error));
        QCOMPARE(bytes, QByteArray("a=1\n"));

        // A sparse 200 MiB file: refused from its size, nothing read.
        QFile huge(path("huge.qss"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(200LL << 20));
        huge.close();
        QVERIFY(!tavrin::readFileBounded(path("huge.qss"), 1 << 20, bytes, &error));
        // `bytes` still held the four bytes of the first read, so this shows that a refused read
        // empties the buffer.
        QVERIFY(bytes.isEmpty());
        QVERIFY2(error.contains(QStringLiteral("200 MiB, more than the 1 MiB allowed")), qPrintable(error));
    }

    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(200) << "200 bytes";
        QTest::newRow("KiB") << qint64(512 * 1024) << "512 KiB";
        // 1536 KiB is 1.5 times 1024 KiB; the fraction is shown here, while whole values appear
        // without a decimal part.
        QTest::newRow("fraction") << qint64(1536 * 1024) << "1.5 MiB";
        QTest::newRow("MiB") << qint64(200LL << 20) << "200 MiB";
    }
    void sizeTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(tavrin::byteSizeText(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
