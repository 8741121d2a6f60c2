#include "LogicProcessor/Core/InstanceSlots.h"
#include "LogicProcessor/Core/SaveNotice.h"

#include "Pellor.h"

#include "IniEdit.h"
#include "SafeWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

constexpr int kRegistryLockTimeoutMs = 10000;

// Serialises read-modify-write of the slot registry between processes: the lock
// is on "<registry>.lock" beside it, never on the registry, which each save
// replaces (a lock on the replaced file would no longer exclude anyone) and which
// a failed first save must not leave behind empty.
class SlotRegistryLock {
public:
    // The registry's folder is made first.
    explicit SlotRegistryLock(const QString& registryPath)
        : m_lock((QDir().mkpath(QFileInfo(registryPath).absolutePath()), registryPath + QStringLiteral(".lock")),
                 kRegistryLockTimeoutMs)
    {
        if (!m_lock.isLocked())
            LOG_WARN("slot registry lock not taken: %d", m_lock.error());
    }

private:
    CFileLock m_lock;
};

// The slot registry is read and written through IniEdit rather than QSettings:
// QSettings keeps a per-process cache that it refreshes by file time and size, so
// it can miss another process's same-size change made within the same clock tick
// and write the stale values back.
const QString kGroup = QStringLiteral("UserConfig");
const QString kCount = QStringLiteral("Count");

class SlotRegistryFile {
public:
    explicit SlotRegistryFile(const QString& path) : m_path(path) { m_readable = m_ini.load(path, &m_error); }

    bool readable() const { return m_readable; }
    QString error() const { return m_error; }

    int value(const QString& key, int fallback) const
    {
        if (!m_ini.contains(kGroup, key))
            return fallback;
        bool ok = false;
        const int v = m_ini.rawValue(kGroup, key).toInt(&ok);
        return ok ? v : 0;
    }

    void setValue(const QString& key, int value) { m_ini.setValue(kGroup, key, value); }

    // No disk flush: the registry is rebuilt when lost.
    bool save(QString* error = nullptr) const
    {
        tavrin::SaveOptions options;
        options.sync = false;
        return m_ini.save(m_path, error, options);
    }

private:
    QString m_path;
    tavrin::IniEdit m_ini;
    bool m_readable = true;
    QString m_error;
};

QString slotKey(int index)
{
    return QStringLiteral("User") + QString::number(index);
}

// A slot's lock, one try. Held by a living owner: EWOULDBLOCK.
std::unique_ptr<CFileLock> tryLock(const QString& path)
{
    return std::make_unique<CFileLock>(path, 0);
}

bool heldElsewhere(const CFileLock& lock)
{
    return !lock.isLocked() && lock.error() == EWOULDBLOCK;
}

} // namespace

CInstanceSlot::CInstanceSlot(const QString& registryPath) : m_registryPath(registryPath) {}

CInstanceSlot::~CInstanceSlot() = default;

QString CInstanceSlot::lockPath(int slot) const
{
    const QFileInfo registry(m_registryPath);
    return registry.absolutePath() + QLatin1Char('/') + registry.completeBaseName() + QStringLiteral(".slot")
           + QString::number(slot) + QStringLiteral(".lock");
}

int CInstanceSlot::take(QStringList& notes)
{
    SlotRegistryLock lock(m_registryPath);
    SlotRegistryFile registry(m_registryPath);
    if (!registry.readable()) {
        // An oversized or unreadable registry is set aside, not rewritten: a new one starts.
        const QString aside = m_registryPath + QStringLiteral(".damaged-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        const bool moved = QFile::rename(m_registryPath, aside);
        notes << QStringLiteral("[ERROR] slot registry: %1; %2")
                     .arg(registry.error(), moved ? QStringLiteral("moved to ") + aside
                                                  : QStringLiteral("it could not be moved aside, slot 0 used"));
        if (!moved)
            return -1;
        registry = SlotRegistryFile(m_registryPath);
    }
    const int count = qBound(0, registry.value(kCount, 0), kMaxSlots);
    int slot = -1;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CFileLock> held = tryLock(lockPath(i));
        if (heldElsewhere(*held))
            continue;
        // Without a usable lock file the registry alone decides.
        if (!held->isLocked() && registry.value(slotKey(i), 0) != 0)
            continue;
        if (slot < 0) {
            slot = i;
            m_lock = std::move(held);
        } else if (registry.value(slotKey(i), 0) != 0) {
            // Its owner ended without freeing it.
            registry.setValue(slotKey(i), 0);
        }
    }
    if (slot < 0) {
        // A new slot at the end, past any lock still held beyond a registry that was lost.
        slot = count;
        for (; slot < kMaxSlots; ++slot) {
            m_lock = tryLock(lockPath(slot));
            if (!heldElsewhere(*m_lock))
                break;
        }
        registry.setValue(kCount, slot + 1);
    }
    registry.setValue(slotKey(slot), 1);
    QString why;
    if (!registry.save(&why)) {
        notes << QStringLiteral("[WARN] slot registry not written: %1").arg(why);
        // Told in the window once it is up.
        tavrin::reportSaveFailure(m_registryPath, why, true);
    }
    m_slot = slot;
    return slot;
}

bool CInstanceSlot::release(int slot)
{
    SlotRegistryLock lock(m_registryPath);
    SlotRegistryFile registry(m_registryPath);
    QString why = registry.error();
    bool saved = false;
    if (registry.readable()) {
        registry.setValue(slotKey(slot), 0);
        saved = registry.save(&why);
    }
    if (!saved)
        LOG_WARN("slot registry not written: %s", why.toLocal8Bit().constData());
    // Let go only once the registry says free: a taker meanwhile waits on the registry lock.
    if (slot == m_slot) {
        m_lock.reset();
        m_slot = -1;
    }
    return saved;
}
