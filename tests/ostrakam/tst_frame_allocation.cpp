// A failed allocation in one frame of a reader's stream, with the program's own
// out-of-memory handler in force: that frame alone fails (counted lost), the stream
// goes on, no dump is written and the process lives. The handler asks the count that
// the SDK's frame thread marks; the count is defined in one library only.
#include "StreamFixture.h"

#include "LogicProcessor/Core/CrashHandler.h"

#include <QDir>
#include <QProcess>

using namespace simtest;

class TestFrameAllocation : public QObject {
    Q_OBJECT

    QString m_dumps;

private slots:
    void initTestCase()
    {
        resetSimulator();
        m_dumps = QDir::current().absoluteFilePath(QStringLiteral("dumps"));
        QVERIFY(QDir().mkpath(m_dumps));
        setDumpFolder(m_dumps.toLocal8Bit().constData());
        installCrashHandler("frame_allocation");
    }

    void failedAllocationLosesThatFrameOnly()
    {
        StreamRig rig;
        QVERIFY(rig.open("OOM1", "SimReader-G1.json"));
        QVERIFY(rig.set("TriggerType", "SoftTrigger"));
        QVERIFY(rig.stream->startGrabbing());
        auto shoot = [&] { return CCmdNode(rig.camera, "TriggerSoftware").execute(); };
        CFrame before, after;
        QVERIFY(shoot());
        QVERIFY(rig.stream->getFrame(before, kFrameWaitMs));
        rig.sim->setFault(Sim::EFault::FrameOutOfMemory, true);
        QVERIFY(shoot());
        SStreamStatisticsInfo info;
        QTRY_VERIFY_WITH_TIMEOUT(rig.stream->getStatisticsInfo(info) && info.lostPacket == 1, kFrameWaitMs);
        QVERIFY(!rig.sim->fault(Sim::EFault::FrameOutOfMemory)); // taken by that frame, once
        for (int i = 0; i < 3; ++i) {
            QVERIFY(shoot());
            QVERIFY(rig.stream->getFrame(after, kFrameWaitMs));
            QVERIFY(after.valid());
        }
        QCOMPARE(after.getBlockId(), before.getBlockId() + 3); // failed before it took a block id
        QVERIFY(rig.stream->getStatisticsInfo(info));
        QCOMPARE(info.lostPacket, 1u);
        QCOMPARE(QDir(m_dumps).entryList(QDir::Files), QStringList());
    }

    // The libraries that mark work and the handler reach one count: no library or
    // program but the count's own defines the mark or the question.
    void countDefinedOnce_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("the question") << QStringLiteral("_ZN6tavrin23allocationFailureCaughtEv");
        QTest::newRow("the mark") << QStringLiteral("_ZN6tavrin22CatchAllocationFailureC1Ev");
    }

    void countDefinedOnce()
    {
        QFETCH(QString, symbol);
        QDir bin(QStringLiteral(TAVRIN_PROGRAM_DIR));
        QStringList defining;
        const QFileInfoList files = bin.entryInfoList(QDir::Files | QDir::Executable);
        QVERIFY(!files.isEmpty());
        for (const QFileInfo& f : files) {
            QProcess nm;
            nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), f.filePath()});
            QVERIFY2(nm.waitForFinished(60000), qPrintable(f.fileName()));
            if (nm.exitCode() != 0)
                continue; // not an ELF object with a dynamic symbol table
            const QString out = QString::fromLatin1(nm.readAllStandardOutput());
            if (out.contains(QLatin1Char(' ') + symbol + QLatin1Char('\n')))
                defining << f.fileName();
        }
        QCOMPARE(defining, QStringList{QStringLiteral("libtavrin_allocmark.so")});
    }
};

QTEST_GUILESS_MAIN(TestFrameAllocation)
#include "tst_frame_allocation.moc"
