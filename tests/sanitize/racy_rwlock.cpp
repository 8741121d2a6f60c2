// A data race under a read-write lock that ThreadSanitizer must report with the Qt
// annotations preloaded. A worker writes a plain int while it holds the lock for
// reading, then lets the lock go; the main thread, once it sees (through a relaxed
// flag, which orders nothing) that the worker is done, takes the lock for reading
// and reads the int. A read lock orders nothing between two readers: a model that
// treats it as a plain lock hides this write.
// With "--sound" the same accesses are ordered: the write is made under the write
// lock (also through tryLockForWrite), readers only read, one while another holds
// the read lock, and a writer waits on a condition with the lock held for writing;
// nothing to report.
#include <QReadWriteLock>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstring>
#include <thread>

namespace {
int gShared = 0;
int gWaited = 0;
std::atomic<int> gStage{0};

__attribute__((noipa)) void writeShared(int* at, int v)
{
    *at = v;
}

__attribute__((noipa)) int readShared(const int* at)
{
    return *at;
}

void waitFor(int stage)
{
    while (gStage.load(std::memory_order_relaxed) < stage)
        QThread::yieldCurrentThread();
}
} // namespace

int main(int argc, char** argv)
{
    const bool sound = argc > 1 && std::strcmp(argv[1], "--sound") == 0;
    QReadWriteLock lock;
    int seen = 0;
    if (!sound) {
        std::thread worker([&] {
            lock.lockForRead();
            writeShared(&gShared, 1); // the fault: a write under a read lock
            lock.unlock();
            gStage.store(1, std::memory_order_relaxed);
        });
        waitFor(1);
        lock.lockForRead();
        seen = readShared(&gShared);
        lock.unlock();
        worker.join();
        return seen == 1 ? 0 : 1;
    }

    // Writes under the write lock; two readers hold the read lock together.
    std::thread writer([&] {
        while (!lock.tryLockForWrite(10))
            QThread::yieldCurrentThread();
        writeShared(&gShared, 1);
        lock.unlock();
        gStage.store(1, std::memory_order_relaxed);
    });
    waitFor(1);
    int seenByReader = 0;
    std::thread reader([&] {
        lock.lockForRead();
        gStage.store(2, std::memory_order_relaxed);
        waitFor(3);
        seenByReader = readShared(&gShared);
        lock.unlock();
    });
    waitFor(2);
    lock.lockForRead();
    gStage.store(3, std::memory_order_relaxed);
    seen = readShared(&gShared);
    lock.unlock();
    reader.join();
    writer.join();

    // A wait with the lock held for writing gives it up and takes it back for writing.
    QWaitCondition changed;
    bool ready = false;
    std::thread notifier([&] {
        QWriteLocker locked(&lock);
        writeShared(&gWaited, 1);
        ready = true;
        changed.wakeAll();
    });
    {
        QWriteLocker locked(&lock);
        while (!ready)
            changed.wait(&lock);
        writeShared(&gWaited, readShared(&gWaited) + 1);
    }
    notifier.join();
    return seen == 1 && seenByReader == 1 && readShared(&gWaited) == 2 ? 0 : 1;
}
