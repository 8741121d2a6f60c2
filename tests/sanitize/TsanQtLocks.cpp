// Preloaded into ThreadSanitizer runs. Qt is not instrumented, so the order its
// locks, event queues and thread ends make is invisible and what they order looks
// racy. This library stands in for Qt's exported synchronisation functions, calls
// Qt's own and tells ThreadSanitizer the acquire/release edges they make, each on
// the object that carries it:
//  - a mutex, semaphore or wait condition: on that object;
//  - a read-write lock: as ThreadSanitizer's own reader-writer locks are (a
//    write lock sees every earlier holder; a read lock only earlier writers, so
//    two readers stay unordered and a write made under a read lock still races);
//  - a posted event: from the post to the delivery of that event;
//  - a signal: from its emission to the delivery of the queued calls it makes
//    (they name their sender), and to a wait on the thread that sent it
//    ("finished" ends a thread's work);
//  - a connection made to a functor: from the connect to the sender's later
//    emissions (they find the functor in the sender's connection list);
//  - a queued invocation or deleteLater: from the call to the delivery of a
//    queued call or deferred delete to that object;
//  - a queued call's argument: from its copy (made by the constructor our code
//    registered for its type) to the delivery of the call that carries it and
//    to its destruction;
//  - a future: from its start to its run (the run first asks whether it was
//    cancelled), and from its end to a wait for it or a look that finds it finished.
// Thread starts need nothing: ThreadSanitizer sees pthread_create. Nothing is
// ordered globally, so a race through Qt still shows. Without ThreadSanitizer in
// the process the annotations are skipped.
#include <dlfcn.h>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFutureInterfaceBase>
#include <QMetaMethod>
#include <QThread>

#include <QDeadlineTimer>
#include <QMutex>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QWaitCondition>

#include <private/qobject_p.h>

extern "C" {
void __tsan_acquire(void* addr) __attribute__((weak));
void __tsan_release(void* addr) __attribute__((weak));
// Reader-writer lock annotations: is_w 1 for a write lock, 0 for a read lock.
void AnnotateRWLockAcquired(const char* file, int line, const volatile void* lock, long is_w) __attribute__((weak));
void AnnotateRWLockReleased(const char* file, int line, const volatile void* lock, long is_w) __attribute__((weak));
}

namespace {

inline void acquired(const void* addr)
{
    if (__tsan_acquire && addr)
        __tsan_acquire(const_cast<void*>(addr));
}

inline void releasing(const void* addr)
{
    if (__tsan_release && addr)
        __tsan_release(const_cast<void*>(addr));
}

// The edge of queued calls and deferred deletes to an object: one byte into the
// object, apart from the edge of the object's own signals (its address).
inline const void* callsTo(const QObject* object)
{
    return object ? reinterpret_cast<const char*>(object) + 1 : nullptr;
}

// The edge of connections made to an object's signals: two bytes into it.
inline const void* connectionsOf(const QObject* object)
{
    return object ? reinterpret_cast<const char*>(object) + 2 : nullptr;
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

// ---- locks

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    REAL(void (*)(QMutex*), "_ZN6QMutex4lockEv");
    fn(this);
    acquired(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    REAL(bool (*)(QMutex*, int), "_ZN6QMutex7tryLockEi");
    const bool ok = fn(this, timeout);
    if (ok)
        acquired(this);
    return ok;
}

void QMutex::unlock() noexcept
{
    REAL(void (*)(QMutex*), "_ZN6QMutex6unlockEv");
    releasing(this);
    fn(this);
}

// QBasicMutex locks and unlocks inline with atomics on its first word (seen by
// ThreadSanitizer in the caller); only its slow paths run inside Qt.
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    REAL(void (*)(QBasicMutex*), "_ZN11QBasicMutex12lockInternalEv");
    fn(this);
    acquired(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    REAL(bool (*)(QBasicMutex*, int), "_ZN11QBasicMutex12lockInternalEi");
    const bool ok = fn(this, timeout);
    if (ok)
        acquired(this);
    return ok;
}

void QBasicMutex::unlockInternal() noexcept
{
    REAL(void (*)(QBasicMutex*), "_ZN11QBasicMutex14unlockInternalEv");
    releasing(this);
    fn(this);
}

// QReadWriteLock::unlock does not say how the lock is held: each thread keeps the
// locks it holds and how, most recent last. A lock this library did not see taken
// (taken inside Qt itself) is left unannotated.
namespace {

struct HeldLock {
    const QReadWriteLock* lock;
    bool write;
};
constexpr int kMaxHeld = 64;
thread_local HeldLock tHeld[kMaxHeld];
thread_local int tHeldCount = 0;

inline bool rwAnnotated()
{
    return AnnotateRWLockAcquired && AnnotateRWLockReleased;
}

void rwAcquired(const QReadWriteLock* lock, bool write)
{
    if (!rwAnnotated() || tHeldCount == kMaxHeld)
        return;
    tHeld[tHeldCount++] = HeldLock{lock, write};
    AnnotateRWLockAcquired(__FILE__, __LINE__, lock, write ? 1 : 0);
}

// How the calling thread holds `lock`: 1 write, 0 read, -1 not seen.
int rwHeld(const QReadWriteLock* lock)
{
    for (int i = tHeldCount - 1; i >= 0; --i)
        if (tHeld[i].lock == lock)
            return tHeld[i].write ? 1 : 0;
    return -1;
}

void rwReleasing(const QReadWriteLock* lock)
{
    for (int i = tHeldCount - 1; i >= 0; --i) {
        if (tHeld[i].lock != lock)
            continue;
        const bool write = tHeld[i].write;
        for (int j = i; j + 1 < tHeldCount; ++j)
            tHeld[j] = tHeld[j + 1];
        --tHeldCount;
        AnnotateRWLockReleased(__FILE__, __LINE__, lock, write ? 1 : 0);
        return;
    }
}

} // namespace

void QReadWriteLock::lockForRead()
{
    REAL(void (*)(QReadWriteLock*), "_ZN14QReadWriteLock11lockForReadEv");
    fn(this);
    rwAcquired(this, false);
}

void QReadWriteLock::lockForWrite()
{
    REAL(void (*)(QReadWriteLock*), "_ZN14QReadWriteLock12lockForWriteEv");
    fn(this);
    rwAcquired(this, true);
}

bool QReadWriteLock::tryLockForRead()
{
    REAL(bool (*)(QReadWriteLock*), "_ZN14QReadWriteLock14tryLockForReadEv");
    const bool ok = fn(this);
    if (ok)
        rwAcquired(this, false);
    return ok;
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    REAL(bool (*)(QReadWriteLock*, int), "_ZN14QReadWriteLock14tryLockForReadEi");
    const bool ok = fn(this, timeout);
    if (ok)
        rwAcquired(this, false);
    return ok;
}

bool QReadWriteLock::tryLockForWrite()
{
    REAL(bool (*)(QReadWriteLock*), "_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool ok = fn(this);
    if (ok)
        rwAcquired(this, true);
    return ok;
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    REAL(bool (*)(QReadWriteLock*, int), "_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool ok = fn(this, timeout);
    if (ok)
        rwAcquired(this, true);
    return ok;
}

void QReadWriteLock::unlock()
{
    REAL(void (*)(QReadWriteLock*), "_ZN14QReadWriteLock6unlockEv");
    rwReleasing(this);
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

// The lock is taken again as it was held.
bool QWaitCondition::wait(QReadWriteLock* lock, QDeadlineTimer deadline)
{
    REAL(bool (*)(QWaitCondition*, QReadWriteLock*, QDeadlineTimer),
         "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    const int held = rwHeld(lock);
    if (held >= 0)
        rwReleasing(lock);
    const bool woken = fn(this, lock, deadline);
    acquired(this);
    if (held >= 0)
        rwAcquired(lock, held == 1);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock* lock, unsigned long time)
{
    REAL(bool (*)(QWaitCondition*, QReadWriteLock*, unsigned long), "_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    const int held = rwHeld(lock);
    if (held >= 0)
        rwReleasing(lock);
    const bool woken = fn(this, lock, time);
    acquired(this);
    if (held >= 0)
        rwAcquired(lock, held == 1);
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

// ---- signals, events and queued calls

namespace {

// A queued call's argument count is private to its event: an explicit
// instantiation may name the member all the same.
struct CallDataTag;
auto callData(CallDataTag*);
template <auto Member>
struct ExposeMember {
    friend auto callData(CallDataTag*) { return Member; }
};
template struct ExposeMember<&QMetaCallEvent::d>;

// Every event is delivered here first, on the receiver's thread.
bool onEventDelivery(void** data)
{
    const auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (!event)
        return false;
    acquired(event);
    if (event->type() == QEvent::MetaCall) {
        acquired(static_cast<QAbstractMetaCallEvent*>(event)->sender());
        acquired(callsTo(receiver));
        // A queued signal's event holds the copies of its arguments (a direct
        // or blocking call's event points at the caller's own).
        if (auto* call = dynamic_cast<QMetaCallEvent*>(event)) {
            const int count = (call->*callData(nullptr)).nargs_;
            for (int i = 1; i < count; ++i)
                acquired(call->args()[i]);
        }
    } else if (event->type() == QEvent::DeferredDelete) {
        acquired(callsTo(receiver));
    }
    return false; // the event goes on as usual
}

// Qt's signal-spy hook runs at every emission, Qt's own included (a thread's
// "finished" before its waiters are woken), before any queued call is posted.
void onSignal(QObject* sender, int, void**)
{
    acquired(connectionsOf(sender));
    releasing(sender);
}

QSignalSpyCallbackSet gSignalHooks{onSignal, nullptr, nullptr, nullptr};

__attribute__((constructor)) void registerHooks()
{
    if (!__tsan_acquire)
        return;
    QInternal::registerCallback(QInternal::EventNotifyCallback, onEventDelivery);
    qt_register_signal_spy_callbacks(&gSignalHooks);
}

} // namespace

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    REAL(void (*)(QObject*, QEvent*, int), "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    releasing(event);
    fn(receiver, event, priority);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    REAL(bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*),
         "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    releasing(callsTo(object));
    return fn(object, slot, type, ret);
}

bool QMetaObject::invokeMethod(QObject* obj, const char* member, Qt::ConnectionType type,
                               QGenericReturnArgument ret, QGenericArgument a0, QGenericArgument a1,
                               QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                               QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    REAL(bool (*)(QObject*, const char*, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
                  QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                  QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument),
         "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_"
         "S7_S7_S7_S7_S7_S7_S7_S7_");
    releasing(callsTo(obj));
    return fn(obj, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

bool QMetaMethod::invoke(QObject* object, Qt::ConnectionType connectionType, QGenericReturnArgument returnValue,
                         QGenericArgument val0, QGenericArgument val1, QGenericArgument val2, QGenericArgument val3,
                         QGenericArgument val4, QGenericArgument val5, QGenericArgument val6, QGenericArgument val7,
                         QGenericArgument val8, QGenericArgument val9) const
{
    REAL(bool (*)(const QMetaMethod*, QObject*, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
                  QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                  QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument),
         "_ZNK11QMetaMethod6invokeEP7QObjectN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS5_S5_S5_"
         "S5_S5_S5_S5_S5_S5_");
    releasing(callsTo(object));
    return fn(this, object, connectionType, returnValue, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
}

QMetaObject::Connection QObject::connectImpl(const QObject* sender, void** signal, const QObject* receiver,
                                             void** slotPtr, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                             const int* types, const QMetaObject* senderMetaObject)
{
    REAL(QMetaObject::Connection(*)(const QObject*, void**, const QObject*, void**, QtPrivate::QSlotObjectBase*,
                                    Qt::ConnectionType, const int*, const QMetaObject*),
         "_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
    releasing(connectionsOf(sender));
    return fn(sender, signal, receiver, slotPtr, slot, type, types, senderMetaObject);
}

void QObject::deleteLater()
{
    REAL(void (*)(QObject*), "_ZN7QObject11deleteLaterEv");
    releasing(callsTo(this));
    fn(this);
}

// ---- queued calls' arguments
//
// Qt copies a queued signal's arguments with the constructor registered for each
// type, then posts the call; the post's ordering is inside Qt, after the copy.
// Each constructor and destructor our code registers is wrapped: the copy
// releases on its address; the delivery of the call that carries it, and its
// destruction (also when the call is dropped undelivered), acquire there.

namespace {

constexpr std::size_t kWrappedTypes = 2048;
struct TypeFunctions {
    std::atomic<QMetaType::Constructor> construct{nullptr};
    std::atomic<QMetaType::Destructor> destruct{nullptr};
};
std::array<TypeFunctions, kWrappedTypes> gTypes{};
std::size_t gWrapped = 0; // under gWrapLock
std::mutex gWrapLock;

template <std::size_t I>
void* constructAndRelease(void* where, const void* copy)
{
    void* made = gTypes[I].construct.load(std::memory_order_acquire)(where, copy);
    releasing(made);
    return made;
}

template <std::size_t I>
void acquireAndDestruct(void* where)
{
    acquired(where);
    gTypes[I].destruct.load(std::memory_order_acquire)(where);
}

template <std::size_t... I>
constexpr std::array<QMetaType::Constructor, sizeof...(I)> constructors(std::index_sequence<I...>)
{
    return {{&constructAndRelease<I>...}};
}

template <std::size_t... I>
constexpr std::array<QMetaType::Destructor, sizeof...(I)> destructors(std::index_sequence<I...>)
{
    return {{&acquireAndDestruct<I>...}};
}

const std::array<QMetaType::Constructor, kWrappedTypes> gConstructors =
    constructors(std::make_index_sequence<kWrappedTypes>{});
const std::array<QMetaType::Destructor, kWrappedTypes> gDestructors =
    destructors(std::make_index_sequence<kWrappedTypes>{});

// Wraps a type's pair in place (one wrapper pair per pair); leaves it as it is
// when every wrapper is taken.
void wrap(QMetaType::Destructor& destructor, QMetaType::Constructor& constructor)
{
    if (!__tsan_release || !constructor || !destructor)
        return;
    std::lock_guard<std::mutex> lock(gWrapLock);
    std::size_t i = 0;
    while (i < gWrapped && (gTypes[i].construct.load(std::memory_order_relaxed) != constructor ||
                            gTypes[i].destruct.load(std::memory_order_relaxed) != destructor))
        ++i;
    if (i == kWrappedTypes)
        return;
    if (i == gWrapped) {
        gTypes[i].construct.store(constructor, std::memory_order_release);
        gTypes[i].destruct.store(destructor, std::memory_order_release);
        ++gWrapped;
    }
    constructor = gConstructors[i];
    destructor = gDestructors[i];
}

} // namespace

int QMetaType::registerNormalizedType(const ::QByteArray& normalizedTypeName, Destructor destructor,
                                      Constructor constructor, int size, TypeFlags flags,
                                      const QMetaObject* metaObject)
{
    REAL(int (*)(const ::QByteArray&, Destructor, Constructor, int, TypeFlags, const QMetaObject*),
         "_ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11QMetaObject");
    wrap(destructor, constructor);
    return fn(normalizedTypeName, destructor, constructor, size, flags, metaObject);
}

// ---- thread ends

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

bool QThread::isFinished() const
{
    REAL(bool (*)(const QThread*), "_ZNK7QThread10isFinishedEv");
    const bool done = fn(this);
    if (done)
        acquired(this);
    return done;
}

// ---- futures (the state a future's copies share is named by its mutex)

void QFutureInterfaceBase::reportStarted()
{
    REAL(void (*)(QFutureInterfaceBase*), "_ZN20QFutureInterfaceBase13reportStartedEv");
    releasing(mutex());
    fn(this);
}

bool QFutureInterfaceBase::isCanceled() const
{
    REAL(bool (*)(const QFutureInterfaceBase*), "_ZNK20QFutureInterfaceBase10isCanceledEv");
    const bool canceled = fn(this);
    acquired(mutex());
    return canceled;
}

void QFutureInterfaceBase::reportFinished()
{
    REAL(void (*)(QFutureInterfaceBase*), "_ZN20QFutureInterfaceBase14reportFinishedEv");
    releasing(mutex());
    fn(this);
}

void QFutureInterfaceBase::waitForFinished()
{
    REAL(void (*)(QFutureInterfaceBase*), "_ZN20QFutureInterfaceBase15waitForFinishedEv");
    fn(this);
    acquired(mutex());
}

bool QFutureInterfaceBase::isFinished() const
{
    REAL(bool (*)(const QFutureInterfaceBase*), "_ZNK20QFutureInterfaceBase10isFinishedEv");
    const bool done = fn(this);
    if (done)
        acquired(mutex());
    return done;
}

bool QFutureInterfaceBase::isRunning() const
{
    REAL(bool (*)(const QFutureInterfaceBase*), "_ZNK20QFutureInterfaceBase9isRunningEv");
    const bool running = fn(this);
    if (!running)
        acquired(mutex());
    return running;
}
