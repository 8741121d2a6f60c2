// The lock of the slot registry: flock() on the file itself, held against other
// processes, given up by the kernel when the holder dies, and moved to the new
// file when the holder replaced the file while another process waited.
#include "LogicProcessor/Core/FileLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Open descriptors of this process on the file at `path`.
int openCount(const QString& path)
{
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        n += fd.symLinkTarget() == path ? 1 : 0;
    return n;
}

} // namespace

class TestFileLock : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_tmp.reset(new QTemporaryDir);
        QVERIFY(m_tmp->isValid());
        m_path = m_tmp->path() + QStringLiteral("/ConfigUse.ini");
    }
    void cleanup() { m_tmp.reset(); }

    void missingFileIsCreatedAndLeftAlone()
    {
        {
            CFileLock lock(m_path, 0);
            QVERIFY(lock.isLocked());
            QCOMPARE(QFileInfo(m_path).size(), 0);
        }
        // Released: the lock is taken again at once, and nothing else was made.
        CFileLock again(m_path, 0);
        QVERIFY(again.isLocked());
        QCOMPARE(QDir(m_tmp->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ConfigUse.ini"});
    }

    void unreachableFileIsAnError()
    {
        CFileLock lock(m_tmp->path() + QStringLiteral("/no/such/folder/ConfigUse.ini"), 1000);
        QVERIFY(!lock.isLocked());
        QCOMPARE(lock.error(), ENOENT);
    }

    void holderInAnotherProcessExcludesUntilItDies_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("holder ends") << false;
        QTest::newRow("holder killed") << true;
    }

    void holderInAnotherProcessExcludesUntilItDies()
    {
        QFETCH(bool, killed);
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {m_path});
        QVERIFY(holder.waitForStarted(10000));
        while (!holder.canReadLine())
            QVERIFY2(holder.waitForReadyRead(10000), qPrintable(holder.readAllStandardError()));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        {
            CFileLock busy(m_path, 0);
            QVERIFY(!busy.isLocked());
            QCOMPARE(busy.error(), EWOULDBLOCK);
        }
        if (killed)
            holder.kill();
        else
            holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        // No stale lock is left behind: one try is enough.
        CFileLock free(m_path, 0);
        QVERIFY(free.isLocked());
    }

    // A waiter that got the lock of a file the holder has since replaced by
    // rename takes the lock of the new file instead.
    void waiterFollowsReplacedFile()
    {
        std::unique_ptr<CFileLock> first(new CFileLock(m_path, 0));
        QVERIFY(first->isLocked());
        std::atomic<bool> locked {false};
        std::unique_ptr<CFileLock> second;
        std::thread waiter([&] {
            second.reset(new CFileLock(m_path, 10000));
            locked = second->isLocked();
        });
        // The waiter has the old file open before it is replaced.
        QTRY_COMPARE(openCount(m_path), 2);
        QFile side(m_path + QStringLiteral(".new"));
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.write("[UserConfig]\nCount=1\nUser0=1\n");
        side.close();
        QVERIFY(std::rename(QFile::encodeName(side.fileName()).constData(), QFile::encodeName(m_path).constData()) == 0);
        first.reset();
        waiter.join();
        QVERIFY(locked.load());
        // The waiter holds the file now at the path: nobody else gets it.
        CFileLock third(m_path, 0);
        QVERIFY(!third.isLocked());
        second.reset();
        CFileLock fourth(m_path, 0);
        QVERIFY(fourth.isLocked());
    }

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
