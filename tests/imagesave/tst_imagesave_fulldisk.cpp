// Recording onto a real, small volume: a tmpfs the test mounts in a mount namespace of its
// own (root only; the test skips and says why otherwise). Recording stops with its report
// before the volume is full, and when a write fails for want of room; every file written
// stays whole and no half-written file is left.
#include "ImageSaveFixture.h"
#include "PrivateMounts.h"
#include "ThreadSafeSpy.h"
#include "LogicProcessor/Images/ImageFileWriter.h"
#include "LogicProcessor/Images/ImageSave.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QStorageInfo>
#include <QtTest>

using namespace fixture;

namespace {

constexpr uint32_t kSide = 64;                  // 64 x 64 grey frames
constexpr qint64 kFileSize = 1078 + kSide * kSide; // their BMP files

} // namespace

class TestImageSaveFullDisk : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchConfig> m_cfg;
    std::shared_ptr<FakeDevice> m_device;
    std::unique_ptr<CImageSave> m_saver;
    QString m_disk;
    std::unique_ptr<testsupport::TmpfsMount> m_tmpfs;

    QString deviceFolder() const { return m_disk + "/SimReader_0001/"; }

    // Records frames one by one until the saver reports a stop (or too many went by).
    int recordUntilStopped(testsupport::ThreadSafeSpy& stopped, testsupport::ThreadSafeSpy& written)
    {
        m_saver->startStream();
        m_saver->setRecordFlag(1);
        for (int i = 0; i < 2000 && stopped.count() == 0; ++i) {
            m_saver->addFrame(monoFrame(kSide, kSide, record("Complete"), i));
            if (!QTest::qWaitFor([&] { return written.count() + stopped.count() > i || stopped.count() > 0; },
                                 5000))
                return -1;
        }
        return written.count();
    }

    // Every file below the disk: whole BMP files of the recording, nothing else.
    void checkFilesWhole(int expected)
    {
        QStringList all;
        QDirIterator it(m_disk, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        QCOMPARE(all.size(), expected);
        for (const QString& f : all) {
            QVERIFY2(f.startsWith(deviceFolder()) && f.endsWith(".bmp"), qPrintable(f));
            QCOMPARE(QFileInfo(f).size(), kFileSize);
        }
    }

private slots:
    void initTestCase()
    {
        if (!testsupport::mountNamespaceError().isEmpty())
            QSKIP(qPrintable("needs a mount namespace of its own to mount a tmpfs (" +
                             testsupport::mountNamespaceError() + ")"));
    }

    void init()
    {
        m_cfg.reset(new ScratchConfig);
        m_disk = m_cfg->path("disk");
        QVERIFY(QDir().mkpath(m_disk));
        m_tmpfs.reset(new testsupport::TmpfsMount(m_disk, "size=1m"));
        QVERIFY2(m_tmpfs->ok(), qPrintable(m_tmpfs->error()));
        m_cfg->config->editImageSave()->imageSavePath = m_disk;
        m_cfg->config->editImageSave()->savePassCheck = 1;
        m_device = std::make_shared<FakeDevice>();
        m_saver.reset(new CImageSave(m_cfg->config.get()));
        m_saver->setDevice(m_device);
        CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery());
    }

    void cleanup()
    {
        m_saver.reset();
        m_device.reset();
        CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery());
        m_tmpfs.reset();
        m_cfg.reset();
    }

    // With a margin the volume never fills: recording stops while the margin is still free.
    void stopsBeforeTheDiskIsFull()
    {
        const uint64_t margin = 256 * 1024;
        m_saver->setFreeSpaceMargin(margin);
        testsupport::ThreadSafeSpy stopped(m_saver.get(), &CImageSave::recordingStopped);
        testsupport::ThreadSafeSpy written(m_saver.get(), &CImageSave::sendSaveImageInfo);
        const int files = recordUntilStopped(stopped, written);
        QVERIFY(files > 10);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), int(CImageSave::RecordStopLowSpace));
        QCOMPARE(stopped.at(0).at(1).toString(), deviceFolder());
        QVERIFY(!m_saver->isRecording());
        m_saver->stopStream();
        QVERIFY(QStorageInfo(m_disk).bytesAvailable() >= qint64(margin));
        checkFilesWhole(files);
    }

    // Where the room runs out all the same (here: the free-space figure says there is
    // plenty), the failed write stops the recording; the files written so far stay whole.
    void writeThatFindsTheDiskFullStops()
    {
        m_saver->setFreeSpaceMargin(0);
        CImageFileWriter::setFreeSpaceQuery([](const QString&, uint64_t& free) {
            free = 1ull << 40;
            return true;
        });
        testsupport::ThreadSafeSpy stopped(m_saver.get(), &CImageSave::recordingStopped);
        testsupport::ThreadSafeSpy written(m_saver.get(), &CImageSave::sendSaveImageInfo);
        const int files = recordUntilStopped(stopped, written);
        QVERIFY(files > 10);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), int(CImageSave::RecordStopWriteFailed));
        m_saver->stopStream();
        QVERIFY(QStorageInfo(m_disk).bytesAvailable() < kFileSize);
        checkFilesWhole(files);
    }
};

int main(int argc, char** argv)
{
    // Before any thread exists: a mount namespace is per process only while it is single-threaded.
    testsupport::takePrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestImageSaveFullDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_imagesave_fulldisk.moc"
