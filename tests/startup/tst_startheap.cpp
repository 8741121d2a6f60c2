// The start heap: pages filled in at once are the ones the next small
// allocations use, so writing them faults no more.
#include "Utils/StartHeap.h"

#include <QtTest>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include <vector>

namespace {

long minorFaults()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

// Small blocks kept until the test ends, on every path out of it.
struct Blocks {
    std::vector<char*> kept;
    ~Blocks()
    {
        for (char* p : kept)
            std::free(p);
    }
};

// Minor faults taken while `bytes` are allocated in small blocks and written.
long faultsOfSmallBlocks(Blocks& keep, std::size_t bytes)
{
    constexpr std::size_t kBlock = 200;
    const long before = minorFaults();
    for (std::size_t i = 0; i < bytes / kBlock; ++i) {
        char* p = static_cast<char*>(std::malloc(kBlock));
        std::memset(p, 1, kBlock);
        keep.kept.push_back(p);
    }
    return minorFaults() - before;
}

} // namespace

class TestStartHeap : public QObject {
    Q_OBJECT
private slots:
    void smallBlocksUseTheFilledPages()
    {
        constexpr std::size_t kBytes = 4 << 20;
        Blocks keep;
        keep.kept.reserve(2 * kBytes / 200 + 16);
        // Without the reservation, fresh heap pages fault one by one.
        const long plain = faultsOfSmallBlocks(keep, kBytes / 2);
        if (plain < 100)
            QSKIP("fresh heap pages do not fault one by one here (huge pages?)");

        const std::size_t filled = tavrin::reserveStartHeap(kBytes);
        if (filled == 0)
            QSKIP("this allocator or kernel cannot fill heap pages in at once");
        QVERIFY2(filled >= kBytes * 9 / 10, qPrintable(QString::number(filled)));
        const long reserved = faultsOfSmallBlocks(keep, kBytes / 2);

        QVERIFY2(reserved < plain / 10,
                 qPrintable(QStringLiteral("plain: %1 faults, reserved: %2").arg(plain).arg(reserved)));
        // Only the first call reserves.
        QCOMPARE(tavrin::reserveStartHeap(kBytes), std::size_t(0));
    }
};

QTEST_APPLESS_MAIN(TestStartHeap)
#include "tst_startheap.moc"
