// Preloaded into ThreadSanitizer runs: Qt is not instrumented, so its locks are
// invisible and everything they order looks racy. This library stands in for
// the exported lock, wait-condition and semaphore functions, calls Qt's own and
// tells ThreadSanitizer the acquire/release edges they make. Without
// ThreadSanitizer in the process the annotations are skipped. Queued signals,
// posted events and queued invocations travel through Qt's event queues: posting
// releases one token, and every event delivery acquires it.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <QDeadlineTimer>
#include <QMutex>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QWaitCondition>

extern "C" {
void __tsan_acquire(void* addr) __attribute__((weak));
void __tsan_release(void* addr) __attribute__((weak));
}

namespace {

inline void acquired(const void* addr)
{
    if (__tsan_acquire)
        __tsan_acquire(const_cast<void*>(addr));
}

inline void releasing(const void* addr)
{
    if (__tsan_release)
        __tsan_release(const_cast<void*>(addr));
}

// Qt's own definition of a function this library replaces.
template <typename Fn>
Fn real(const char* mangled)
{
    void* p = dlvsym(RTLD_NEXT, mangled, "Qt_5");
    if (!p)
        p = dlsym(RTLD_NEXT, mangled);
    return reinterpret_cast<Fn>(p);
}

#define REAL(type, mangled)                                                         \
    static const auto fn = real<type>(mangled);                                     \
    if (!fn)                                                                        \
        __builtin_trap()

} // namespace

void QMutex::lock()
{
    REAL(void (*)(QMutex*), "_ZN6QMutex4lockEv");
    fn(this);
    acquired(this);
}

bool QMutex::tryLock(int timeout)
{
    REAL(bool (*)(QMutex*, int), "_ZN6QMutex7tryLockEi");
    const bool ok = fn(this, timeout);
    if (ok)
        acquired(this);
    return ok;
}

void QMutex::unlock()
{
    REAL(void (*)(QMutex*), "_ZN6QMutex6unlockEv");
    releasing(this);
    fn(this);
}

void QReadWriteLock::lockForRead()
{
    REAL(void (*)(QReadWriteLock*), "_ZN14QReadWriteLock11lockForReadEv");
    fn(this);
    acquired(this);
}

void QReadWriteLock::lockForWrite()
{
    REAL(void (*)(QReadWriteLock*), "_ZN14QReadWriteLock12lockForWriteEv");
    fn(this);
    acquired(this);
}

bool QReadWriteLock::tryLockForRead()
{
    REAL(bool (*)(QReadWriteLock*), "_ZN14QReadWriteLock14tryLockForReadEv");
    const bool ok = fn(this);
    if (ok)
        acquired(this);
    return ok;
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    REAL(bool (*)(QReadWriteLock*, int), "_ZN14QReadWriteLock14tryLockForReadEi");
    const bool ok = fn(this, timeout);
    if (ok)
        acquired(this);
    return ok;
}

bool QReadWriteLock::tryLockForWrite()
{
    REAL(bool (*)(QReadWriteLock*), "_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool ok = fn(this);
    if (ok)
        acquired(this);
    return ok;
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    REAL(bool (*)(QReadWriteLock*, int), "_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool ok = fn(this, timeout);
    if (ok)
        acquired(this);
    return ok;
}

void QReadWriteLock::unlock()
{
    REAL(void (*)(QReadWriteLock*), "_ZN14QReadWriteLock6unlockEv");
    releasing(this);
    fn(this);
}

// A wait releases the lock, sleeps and takes it again; a wake orders the
// waker's earlier writes before the woken thread's later reads.
bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    REAL(bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer), "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    releasing(mutex);
    const bool woken = fn(this, mutex, deadline);
    acquired(this);
    acquired(mutex);
    return woken;
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    REAL(bool (*)(QWaitCondition*, QMutex*, unsigned long), "_ZN14QWaitCondition4waitEP6QMutexm");
    releasing(mutex);
    const bool woken = fn(this, mutex, time);
    acquired(this);
    acquired(mutex);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock* lock, QDeadlineTimer deadline)
{
    REAL(bool (*)(QWaitCondition*, QReadWriteLock*, QDeadlineTimer),
         "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    releasing(lock);
    const bool woken = fn(this, lock, deadline);
    acquired(this);
    acquired(lock);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock* lock, unsigned long time)
{
    REAL(bool (*)(QWaitCondition*, QReadWriteLock*, unsigned long), "_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    releasing(lock);
    const bool woken = fn(this, lock, time);
    acquired(this);
    acquired(lock);
    return woken;
}

void QWaitCondition::wakeOne()
{
    REAL(void (*)(QWaitCondition*), "_ZN14QWaitCondition7wakeOneEv");
    releasing(this);
    fn(this);
}

void QWaitCondition::wakeAll()
{
    REAL(void (*)(QWaitCondition*), "_ZN14QWaitCondition7wakeAllEv");
    releasing(this);
    fn(this);
}

void QSemaphore::acquire(int n)
{
    REAL(void (*)(QSemaphore*, int), "_ZN10QSemaphore7acquireEi");
    fn(this, n);
    acquired(this);
}

bool QSemaphore::tryAcquire(int n)
{
    REAL(bool (*)(QSemaphore*, int), "_ZN10QSemaphore10tryAcquireEi");
    const bool ok = fn(this, n);
    if (ok)
        acquired(this);
    return ok;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    REAL(bool (*)(QSemaphore*, int, int), "_ZN10QSemaphore10tryAcquireEii");
    const bool ok = fn(this, n, timeout);
    if (ok)
        acquired(this);
    return ok;
}

void QSemaphore::release(int n)
{
    REAL(void (*)(QSemaphore*, int), "_ZN10QSemaphore7releaseEi");
    releasing(this);
    fn(this, n);
}

// ---- event queues

namespace {
char gEventToken;

bool onEventDelivery(void**)
{
    acquired(&gEventToken);
    return false; // the event goes on as usual
}

// Qt's signal-spy hook runs at every emission, Qt's own included (a thread's
// "finished" comes before the waiter is woken).
struct SignalHooks {
    void (*signalBegin)(QObject*, int, void**);
    void (*slotBegin)(QObject*, int, void**);
    void (*signalEnd)(QObject*, int);
    void (*slotEnd)(QObject*, int);
};

void onSignal(QObject* sender, int, void**)
{
    releasing(&gEventToken);
    releasing(sender);
}

SignalHooks gSignalHooks{onSignal, nullptr, nullptr, nullptr};

__attribute__((constructor)) void registerEventHook()
{
    if (!__tsan_acquire)
        return;
    QInternal::registerCallback(QInternal::EventNotifyCallback, onEventDelivery);
    using Register = void (*)(SignalHooks*);
    if (auto reg = real<Register>("_Z32qt_register_signal_spy_callbacksP21QSignalSpyCallbackSet"))
        reg(&gSignalHooks);
}
} // namespace

// A finished wait orders everything the thread did before its "finished".
bool QThread::wait(QDeadlineTimer deadline)
{
    REAL(bool (*)(QThread*, QDeadlineTimer), "_ZN7QThread4waitE14QDeadlineTimer");
    const bool done = fn(this, deadline);
    if (done)
        acquired(this);
    return done;
}

bool QThread::wait(unsigned long time)
{
    REAL(bool (*)(QThread*, unsigned long), "_ZN7QThread4waitEm");
    const bool done = fn(this, time);
    if (done)
        acquired(this);
    return done;
}

extern "C" {
void preloadActivate(QObject*, const QMetaObject*, int, void**) __asm__("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
void preloadPostEvent(QObject*, QEvent*, int) __asm__("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
bool preloadInvokeImpl(QObject*, void*, int, void*) __asm__(
    "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
}

void preloadActivate(QObject* sender, const QMetaObject* m, int index, void** argv)
{
    REAL(void (*)(QObject*, const QMetaObject*, int, void**), "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    releasing(&gEventToken);
    fn(sender, m, index, argv);
}

void preloadPostEvent(QObject* receiver, QEvent* event, int priority)
{
    REAL(void (*)(QObject*, QEvent*, int), "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    releasing(&gEventToken);
    fn(receiver, event, priority);
}

bool preloadInvokeImpl(QObject* object, void* slot, int type, void* ret)
{
    REAL(bool (*)(QObject*, void*, int, void*),
         "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    releasing(&gEventToken);
    return fn(object, slot, type, ret);
}
