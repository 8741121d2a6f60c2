// What a reader holds of the address space limit from its admission until its stream
// has started: each admission counts the holds of the readers admitted before it and
// the malloc arenas still to be made. Every case runs in a child process of its own,
// under a limit set there.
#include "ProcessMemory.h"
#include "UsableCpus.h"

#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// Runs `check` in a child; its result is the child's exit code (0: held).
template <typename Check>
int inChild(Check check)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(check());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The address space the process has now.
std::size_t used()
{
    unsigned long pages = 0;
    FILE* f = std::fopen("/proc/self/statm", "re");
    const bool read = f && std::fscanf(f, "%lu", &pages) == 1;
    if (f)
        std::fclose(f);
    return read ? std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

// Sets the limit to what the process has, the arenas still to come and `room`.
bool limitTo(std::size_t room)
{
    const int toCome = std::max(0, tavrin::mallocArenasFor(tavrin::usableCpuCount()) - tavrin::mallocArenaCount());
    const rlim_t limit = rlim_t(used() + std::size_t(toCome) * tavrin::kArenaAddressSpace + room);
    const rlimit lim{limit, limit};
    return ::setrlimit(RLIMIT_AS, &lim) == 0;
}

} // namespace

class TestReaderAddressSpace : public QObject {
    Q_OBJECT
private slots:
    void withoutLimitEveryReaderIsAdmitted()
    {
        const int code = inChild([] {
            const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &none) != 0)
                return 1;
            tavrin::ReaderAddressSpace a, b;
            if (!a.reserve() || !b.reserve() || !a.reserve())  // a second reserve holds no more
                return 2;
            if (tavrin::reservedAddressSpace() != 2 * tavrin::kReaderReserve || a.left() != SIZE_MAX)
                return 3;
            a.release();
            a.release();
            if (tavrin::reservedAddressSpace() != tavrin::kReaderReserve || a.held() || !b.held())
                return 4;
            return 0;
        });
        QCOMPARE(code, 0);
    }

    // Room for the first reader and the holds of two more, with 24 MiB to spare: the
    // fourth is refused until one of the three gives its hold back.
    void eachAdmissionCountsTheHoldsBeforeIt()
    {
        const int code = inChild([] {
            if (!limitTo(tavrin::kReaderAddressSpace + 2 * tavrin::kReaderReserve + 24 * kMiB))
                return 1;
            tavrin::ReaderAddressSpace readers[4];
            for (int i = 0; i < 3; ++i)
                if (!readers[i].reserve())
                    return 10 + i;
            if (readers[3].reserve() || readers[3].held())
                return 2;
            if (tavrin::reservedAddressSpace() != 3 * tavrin::kReaderReserve)
                return 3;
            // A holder counts its own hold as room, not the others'.
            const std::size_t others = 2 * tavrin::kReaderReserve;
            const std::size_t left = tavrin::addressSpaceLeft();
            const std::size_t own = readers[0].left();
            if (own > left - others || own + 4 * kMiB < left - others)
                return 4;
            readers[1].release();
            if (!readers[3].reserve())
                return 5;
            return 0;
        });
        QCOMPARE(code, 0);
    }

    // A limit that leaves less than a reader takes admits none and holds nothing.
    void noRoomNoHold()
    {
        const int code = inChild([] {
            if (!limitTo(tavrin::kReaderAddressSpace - 16 * kMiB))
                return 1;
            tavrin::ReaderAddressSpace reader;
            if (reader.reserve() || reader.held() || tavrin::reservedAddressSpace() != 0)
                return 2;
            return 0;
        });
        QCOMPARE(code, 0);
    }
};

QTEST_GUILESS_MAIN(TestReaderAddressSpace)
#include "tst_readeraddressspace.moc"
