// A data race between a QThread and the main thread that ThreadSanitizer must
// report with the Qt annotations preloaded. The worker writes a plain int, then
// emits a signal; the main thread, once it sees (through a relaxed flag, which
// orders nothing) that the worker is past that point, delivers an event of its
// own and reads the int. Neither the signal nor the unrelated event orders the
// two accesses; a model that puts every queue behind one token would hide this.
// With "--sound" the main thread reads after QThread::wait: nothing to report.
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <cstring>

namespace {
int gShared = 0;
std::atomic<int> gStage{0};

__attribute__((noinline)) void writeShared(int v)
{
    gShared = v;
}

__attribute__((noinline)) int readShared()
{
    return gShared;
}

class Worker : public QThread {
    Q_OBJECT
signals:
    void wrote();

protected:
    void run() override
    {
        writeShared(1);
        emit wrote();
        gStage.store(1, std::memory_order_relaxed);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool sound = argc > 1 && std::strcmp(argv[1], "--sound") == 0;
    Worker worker;
    worker.start();
    int seen = 0;
    if (sound) {
        worker.wait();
        seen = readShared();
    } else {
        while (gStage.load(std::memory_order_relaxed) != 1)
            QThread::yieldCurrentThread();
        QObject self;
        QCoreApplication::postEvent(&self, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&self);
        seen = readShared();
        worker.wait();
    }
    return seen == 1 ? 0 : 1;
}

#include "racy_qthread.moc"
