// A data race through a queued signal that ThreadSanitizer must report with the
// Qt annotations preloaded. A worker thread writes a plain int and emits a signal
// queued to a receiver in a second thread. The main thread, once it sees
// (through a relaxed flag) that the worker is past the emission, delivers a
// queued signal of its own and reads the int: the worker's signal orders the
// write only before the receiver's slot, not before the main thread's read.
// With "--sound" every read happens where a queue orders it: in the receiver's
// slot after a queued signal (also of the copy of an argument it carries), a
// queued invocation and a posted event, and after a future's end; nothing to
// report.
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstring>
#include <thread>

namespace {
int gShared = 0;
int gInvoked = 0;
int gPosted = 0;
int gPooled = 0;
std::atomic<int> gStage{0};

__attribute__((noipa)) void writeShared(int* at, int v)
{
    *at = v;
}

__attribute__((noipa)) int readShared(const int* at)
{
    return *at;
}

// An argument type of our own: its copy for the queue is made by our code.
struct Payload {
    int value = 0;
};

class Emitter : public QObject {
    Q_OBJECT
signals:
    void wrote();
    void carried(Payload payload);
};

class Receiver : public QObject {
    Q_OBJECT
public:
    std::atomic<int> seen{0};

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            seen += readShared(&gPosted);
            return true;
        }
        return QObject::event(e);
    }

public slots:
    void onWrote() { seen += readShared(&gShared); }
    void onCarried(Payload payload) { seen += readShared(&payload.value); }
};
} // namespace

Q_DECLARE_METATYPE(Payload)

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool sound = argc > 1 && std::strcmp(argv[1], "--sound") == 0;

    QThread other;
    Receiver receiver;
    receiver.moveToThread(&other);
    other.start();
    Emitter emitter;
    QObject::connect(&emitter, &Emitter::wrote, &receiver, &Receiver::onWrote, Qt::QueuedConnection);
    qRegisterMetaType<Payload>();
    QObject::connect(&emitter, &Emitter::carried, &receiver, &Receiver::onCarried, Qt::QueuedConnection);

    std::thread worker([&] {
        writeShared(&gShared, 1);
        emit emitter.wrote();
        if (sound) {
            writeShared(&gInvoked, 1);
            QMetaObject::invokeMethod(&receiver, [&] { receiver.seen += readShared(&gInvoked); }, Qt::QueuedConnection);
            writeShared(&gPosted, 1);
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
            // Last: no later hand-over of this thread orders the copy.
            Payload payload;
            payload.value = 1;
            emit emitter.carried(payload);
        }
        gStage.store(1, std::memory_order_relaxed);
    });

    int result = 0;
    if (sound) {
        worker.join();
        writeShared(&gPooled, 1);
        QFuture<int> future = QtConcurrent::run([] {
            const int v = readShared(&gPooled);
            writeShared(&gPooled, v + 1);
            return v;
        });
        future.waitForFinished();
        result = readShared(&gPooled) == 2 ? 0 : 1;
        while (receiver.seen.load() != 4)
            QThread::yieldCurrentThread();
    } else {
        while (gStage.load(std::memory_order_relaxed) != 1)
            QThread::yieldCurrentThread();
        Emitter local;
        QObject sink;
        QObject::connect(&local, &Emitter::wrote, &sink, [] {}, Qt::QueuedConnection);
        emit local.wrote();
        QCoreApplication::sendPostedEvents(&sink);
        result = readShared(&gShared) == 1 ? 0 : 1;
        worker.join();
    }
    other.quit();
    other.wait();
    return result;
}

#include "racy_queued.moc"
