// The instance-slot registry ("ConfigUse.ini"): each running instance of the program
// owns one slot, and with it its own user configuration file. Beside the registry,
// every slot has a lock file that its owner holds with flock() for as long as it
// runs: the kernel releases it when the owner ends, crashed or not, so a slot whose
// lock can be taken has no living owner whatever the registry says.
#pragma once

#include "LogicProcessor/Core/FileLock.h"

#include <QString>
#include <QStringList>

#include <memory>

class CInstanceSlot {
public:
    // A damaged registry cannot make the slot loops run for ever.
    static constexpr int kMaxSlots = 1024;

    explicit CInstanceSlot(const QString& registryPath);
    ~CInstanceSlot();
    CInstanceSlot(const CInstanceSlot&) = delete;
    CInstanceSlot& operator=(const CInstanceSlot&) = delete;

    // Takes the first slot without a living owner (slots of ended owners marked taken
    // are marked free on the way), or a new one at the end. Returns the slot, or -1
    // when the registry can neither be read nor set aside: the caller then uses slot 0
    // without a registry entry. Problems found go to `notes`, one line each.
    int take(QStringList& notes);
    // Marks `slot` free in the registry and, when it is the one taken, lets go of its
    // lock; false when the registry was not written.
    bool release(int slot);

    int slot() const { return m_slot; }
    QString lockPath(int slot) const;

private:
    QString m_registryPath;
    int m_slot = -1;
    std::unique_ptr<CFileLock> m_lock;
};
