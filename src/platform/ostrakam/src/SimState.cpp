// The simulated reader's flash: what a reader keeps across restarts (its saved user
// sets with their configurations, its address, user ID and start-up user set), in
// one file per reader. Every change is one transaction under a lock file: read the
// file, change only what the change is about, write it atomically. So readers of
// several processes (Tavrin, ostrakam-tool) share it without losing each other's
// changes. A damaged file is kept aside and the reader starts from its factory state.
#include "SimCameraImpl.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "JsonReader.h"
#include "Pellor.h"
#include "SafeWrite.h"

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A file with another number here, or with none, is taken as damaged and moved aside. Raising this
// number therefore sends readers with existing files back to their factory state, unless readRoot
// learns to accept the old one too.
constexpr int kStateFormat = 1;
constexpr qint64 kMaxStateBytes = 32 * 1024 * 1024;
constexpr int kMaxUserSets = 64;
constexpr int kMaxSelectorKeys = 4096;
constexpr int kMaxKeyLength = 512;
// The wait is counted in sleeps of kLockPollMs, not read from a clock: up to 20001 tries with 1 ms
// between them, so at least 20 seconds pass before a lock held elsewhere is given up.
constexpr int kLockWaitMs = 20000;
constexpr int kLockPollMs = 1;

QString q(const CString& s) { return QString::fromStdString(s); }

// Held while a transaction reads and writes a reader's file; other processes wait.
class FileLock {
public:
    // Locks a file of its own beside the state file. The state file can be renamed away during a
    // transaction, and a lock on it would move with it while another process locks the new one.
    // Callers must ask locked(), since a failed open or wait is not thrown.
    explicit FileLock(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        for (int waited = 0; waited <= kLockWaitMs; waited += kLockPollMs) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_locked = true;
                return;
            }
            // A lock held by somebody else or an interrupting signal is worth another try. Other
            // errors will not pass by waiting, so the constructor ends at once with m_locked still
            // false.
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            ::usleep(kLockPollMs * 1000);
        }
    }
    ~FileLock()
    {
        if (m_locked)
            ::flock(m_fd, LOCK_UN);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would unlock and close the same descriptor a second time, and by then that number may
    // belong to another file.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

// Damaged and Unreadable are kept apart because syncFlash treats them differently: damaged content
// is moved aside and replaced, while a file that could not be opened may be good and is left
// untouched.
enum class FileState { Missing, Ok, Damaged, Unreadable };

// Checks from the outside in: existence, opening, size, JSON, format, model. The text in why is
// set for Damaged and Unreadable. With a wrong format or model, root is already filled when
// Damaged comes back, so the caller has to empty it.
FileState readRoot(const QString& path, const CString& model, QJsonObject& root, QString& why)
{
    QFile file(path);
    if (!file.exists())
        return FileState::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return FileState::Unreadable;
    }
    // Checked before the read, so an oversized file is never loaded into memory or parsed.
    if (file.size() > kMaxStateBytes) {
        why = QStringLiteral("larger than %1 bytes").arg(kMaxStateBytes);
        return FileState::Damaged;
    }
    QJsonParseError pe;
    const QJsonDocument doc = tavrin::parseJson(file.read(kMaxStateBytes), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        why = pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("not a JSON object");
        return FileState::Damaged;
    }
    root = doc.object();
    if (root.value("format").toInt(-1) != kStateFormat) {
        why = QStringLiteral("unknown format");
        return FileState::Damaged;
    }
    if (root.value("model").toString() != q(model)) {
        why = QStringLiteral("kept by a reader of model %1").arg(root.value("model").toString());
        return FileState::Damaged;
    }
    return FileState::Ok;
}

// Floats become JSON numbers. Integers go out as text, because a JSON number is held as a double
// here and is exact only up to 2^53: 9007199254740993 would come back as 9007199254740992.
QJsonValue encodeValue(const SimFeature& f, const SimValue& v)
{
    switch (f.type) {
    case eFeatureFloat: return v.f;
    case eFeatureString: return q(v.s);
    default: return q(valueToText(f, v));
    }
}

// The reverse of encodeValue, with the model's limits applied. Since out starts as the feature's
// initial value, the fields that its type does not use keep what the model gave. When false is
// returned, out may already hold the refused value and must not be used.
bool decodeValue(const SimFeature& f, const QJsonValue& j, SimValue& out)
{
    out = f.initial;
    switch (f.type) {
    case eFeatureFloat:
        if (!j.isDouble() || !std::isfinite(j.toDouble()))
            return false;
        out.f = j.toDouble();
        return !f.hasRange || (out.f >= f.fmin && out.f <= f.fmax);
    case eFeatureString:
        if (!j.isString())
            return false;
        out.s = j.toString().toStdString();
        // The length is counted in bytes of UTF-8, not in characters: a text of three letters é
        // takes 6 of maxLen.
        return out.s.size() <= f.maxLen;
    case eFeatureInt:
    case eFeatureBool:
    case eFeatureEnum:
        if (!j.isString() || !valueFromText(f, j.toString().toStdString(), out))
            return false;
        return f.type != eFeatureInt || !f.hasRange || (out.i >= f.imin && out.i <= f.imax);
    default:
        return false;
    }
}

// Writes two levels, feature name and then selector key, which decodeSnapshot reads back in the
// same shape. Names the model does not know are dropped without a count.
QJsonObject encodeSnapshot(const SimModel& model, const Snapshot& s)
{
    QJsonObject o;
    for (const auto& kv : s) {
        const SimFeature* f = model.find(kv.first);
        if (!f)
            continue;
        QJsonObject keys;
        for (const auto& kv2 : kv.second)
            keys.insert(q(kv2.first), encodeValue(*f, kv2.second));
        o.insert(q(kv.first), keys);
    }
    return o;
}

bool decodeSnapshot(const SimModel& model, const QJsonValue& j, Snapshot& out, int& skipped)
{
    if (!j.isObject())
        return false;
    const QJsonObject o = j.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const SimFeature* f = model.find(it.key().toStdString());
        const QJsonObject keys = it.value().toObject();
        // Persistent features are kept under "settings" and not in user sets, and volatile values,
        // categories and commands hold nothing to restore. Such an entry counts as one skip
        // however many keys it has, while a bad value further down counts one for its key alone.
        if (!f || f->volatileValue || f->persistent || f->type == eFeatureCategory || f->type == eFeatureCommand
            || !it.value().isObject() || keys.size() > kMaxSelectorKeys) {
            ++skipped;
            continue;
        }
        for (auto k = keys.begin(); k != keys.end(); ++k) {
            SimValue v;
            if (k.key().size() > kMaxKeyLength || !decodeValue(*f, k.value(), v)) {
                ++skipped;
                continue;
            }
            // The feature's map is created by its first valid value, so a feature whose values
            // were all refused leaves no empty entry in the snapshot.
            out[f->name][k.key().toStdString()] = v;
        }
    }
    return true;
}

// Writes the eight slots as parallel arrays, index k being the same slot in each. The groups are
// not written, since decodeStore takes them from the factory store.
QJsonObject encodeStore(const MultiConfigState& mc)
{
    QJsonArray names, configured, switchEnable, values;
    for (int k = 0; k < 8; ++k) {
        names.append(q(mc.names[k]));
        configured.append(mc.configured[k]);
        switchEnable.append(mc.switchEnable[k]);
        QJsonObject slot;
        for (const auto& kv : mc.values[k])
            slot.insert(q(kv.first), kv.second);
        values.append(slot);
    }
    return QJsonObject{{"current", mc.current}, {"names", names}, {"configured", configured},
                       {"switchEnable", switchEnable}, {"values", values}};
}

// The configurations kept with a user set, over the factory store (its groups come
// from the model).
bool decodeStore(const MultiConfigState& factory, const QJsonValue& j, MultiConfigState& out)
{
    out = factory;
    const QJsonObject o = j.toObject();
    const QJsonArray names = o.value("names").toArray(), configured = o.value("configured").toArray(),
                     switchEnable = o.value("switchEnable").toArray(), values = o.value("values").toArray();
    // A missing or non-numeric "current" becomes -1 and fails the range test below, just as an
    // array without exactly eight entries does.
    const int current = o.value("current").toInt(-1);
    if (!j.isObject() || names.size() != 8 || configured.size() != 8 || switchEnable.size() != 8
        || values.size() != 8 || current < 0 || current >= 8)
        return false;
    out.current = current;
    for (int k = 0; k < 8; ++k) {
        out.names[k] = names.at(k).toString().left(kMaxKeyLength).toStdString();
        out.configured[k] = configured.at(k).toInt() != 0 ? 1 : 0;
        out.switchEnable[k] = switchEnable.at(k).toInt() != 0 ? 1 : 0;
        out.values[k].clear();
        const QJsonObject slot = values.at(k).toObject();
        // Walks the model's parameters rather than the file's names, so a name in the file that no
        // group has is ignored, and a parameter without a finite number stays absent from the
        // slot.
        for (const auto& g : factory.groups)
            for (const CString& p : g.params) {
                const QJsonValue v = slot.value(q(p));
                if (v.isDouble() && std::isfinite(v.toDouble()))
                    out.values[k][p] = v.toDouble();
            }
    }
    return true;
}

// File name of a reader's key: bytes outside [A-Za-z0-9_-] written as %XX.
QString stateFileName(const CString& key)
{
    QString name;
    // Taken as unsigned bytes, so a UTF-8 letter gives values from 128 up and not negative ones.
    // "a.b" becomes "a%2Eb.json". The percent sign is itself written as %25, so two different keys
    // cannot end up with the same name.
    for (unsigned char c : key) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            name += QChar(c);
        else
            name += QStringLiteral("%%1").arg(int(c), 2, 16, QChar('0')).toUpper();
    }
    return name + QStringLiteral(".json");
}

} // namespace

bool checkAddress(const CString& ip, const CString& mask, const CString& gateway, uint32_t& address, CString& why)
{
    auto parse = [](const CString& text, uint32_t& out) {
        unsigned a, b, c, e;
        char tail;
        if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &e, &tail) != 4 || a > 255 || b > 255 || c > 255
            || e > 255)
            return false;
        out = (a << 24) | (b << 16) | (c << 8) | e;
        return true;
    };
    uint32_t m = 0, g = 0;
    if (!parse(ip, address) || !parse(mask, m) || !parse(gateway, g)) {
        why = "invalid address text";
        return false;
    }
    const uint32_t inv = ~m;
    if (m == 0 || (inv & (inv + 1)) != 0) {
        why = "subnet mask " + mask + " is not contiguous";
        return false;
    }
    if ((address & inv) == 0 || (address & inv) == inv || (address >> 24) == 0 || (address >> 24) >= 224) {
        why = "address " + ip + " is not a host address";
        return false;
    }
    return true;
}

QString stateFilePath(const CString& folder, const CString& key)
{
    return q(folder) + QLatin1Char('/') + stateFileName(key);
}

// Expects values that checkAddress accepted, with address being the number of ip, so the texts in
// id and the numeric features agree. It changes memory alone; keepAddress writes the file.
void CSimulatedCamera::Impl::setAddress(const CString& ip, const CString& mask, const CString& gateway,
                                        uint32_t address)
{
    id.ipAddress = ip;
    id.subnetMask = mask;
    id.gateway = gateway;
    for (const char* name : {"GevCurrentIPAddress", "GevPersistentIPAddress"})
        if (const SimFeature* f = model->find(name)) {
            SimValue v = get(*f);
            v.i = address;
            put(*f, v);
        }
}

// Applies the user set named by UserSetDefault. "Default" is never taken from the file, so it
// falls through to the factory values, as does a name that has no saved set. The configurations
// are looked up separately, because a set may have been kept without them.
TVector<CString> CSimulatedCamera::Impl::startUp()
{
    const SimFeature* def = model->find("UserSetDefault");
    const CString start = def ? valueToText(*def, get(*def)) : CString("Default");
    auto set = userSets.find(start);
    TVector<CString> changed = restore(set == userSets.end() ? factory : set->second);
    auto store = userSetStores.find(start);
    mc = store == userSetStores.end() ? mcFactory : store->second;
    return changed;
}

// The user sets of the file become the reader's; what does not fit the model is counted.
void CSimulatedCamera::Impl::takeUserSets(const QJsonObject& root, int& skipped)
{
    // Both maps are filled aside and swapped in at the end. The file thus replaces what was in
    // memory: a set that another process removed disappears here as well.
    std::map<CString, Snapshot> sets;
    std::map<CString, MultiConfigState> stores;
    const SimFeature* selector = model->find("UserSetSelector");
    const QJsonObject o = root.value("userSets").toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const CString name = it.key().toStdString();
        bool known = false;
        // A set is accepted when its name is an entry of the model's selector other than
        // "Default". A model without that selector accepts none, and each of them is counted as
        // skipped.
        if (selector)
            for (const auto& e : selector->entries)
                known = known || (e.symbol == name && name != "Default");
        Snapshot s;
        if (!known || int(sets.size()) >= kMaxUserSets
            || !decodeSnapshot(*model, it.value().toObject().value("values"), s, skipped)) {
            ++skipped;
            continue;
        }
        sets[name] = s;
        MultiConfigState store;
        // Without usable configurations the set itself still stands and starts up with the factory
        // store. That counts as a skip when the model has configurations at all.
        if (decodeStore(mcFactory, it.value().toObject().value("configurations"), store))
            stores[name] = store;
        else if (mcFactory.enabled)
            ++skipped;
    }
    userSets.swap(sets);
    userSetStores.swap(stores);
}

// The path of all reads and changes of the file. A null edit makes it a plain read. The reader's
// user sets are taken afresh from the root each time, even after a failed write, and out receives
// the root as edited. The result tells whether the file was read and, with an edit, written.
bool CSimulatedCamera::Impl::syncFlash(const std::function<void(QJsonObject&)>& edit, QJsonObject* out)
{
    // A reader without a state file keeps nothing, and that is not a failure.
    if (statePath.empty())
        return true;
    const QString path = q(statePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        LOG_ERROR("reader %s: cannot make the folder of its state file %s", id.key.c_str(), statePath.c_str());
        return false;
    }
    // Held until the function returns, so no other process can change the file between the read
    // and the write. Released earlier, one of two simultaneous changes would be lost.
    FileLock lock(path + QStringLiteral(".lock"));
    if (!lock.locked()) {
        LOG_ERROR("reader %s: state file %s stays locked; the change is not kept", id.key.c_str(), statePath.c_str());
        return false;
    }
    QJsonObject root;
    QString why;
    switch (readRoot(path, model->name(), root, why)) {
    case FileState::Missing:
        break;
    case FileState::Ok:
        break;
    // Nothing is written here: replacing a file that could not be opened would throw away settings
    // that may be intact.
    case FileState::Unreadable:
        LOG_ERROR("reader %s: cannot read its state file %s: %s", id.key.c_str(), statePath.c_str(), qPrintable(why));
        return false;
    case FileState::Damaged: {
        // readRoot may have filled root before it found the wrong format or model, and none of
        // that may reach the new file.
        root = QJsonObject();
        const QString aside = path + QStringLiteral(".damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
        if (!QFile::rename(path, aside)) {
            LOG_ERROR("reader %s: state file %s is damaged (%s) and cannot be kept aside; the reader keeps nothing "
                      "from now on",
                      id.key.c_str(), statePath.c_str(), qPrintable(why));
            // With the path empty, later calls return at the top of this function, so the damaged
            // file that could not be moved is never overwritten.
            statePath.clear();
            return false;
        }
        LOG_ERROR("reader %s: state file %s is damaged (%s); kept as %s, the reader starts from its factory state",
                  id.key.c_str(), statePath.c_str(), qPrintable(why), qPrintable(aside));
        break;
    }
    }
    bool ok = true;
    if (edit) {
        edit(root);
        // Stamped after the edit, so a new file gets the fields that readRoot demands and no edit
        // can leave them out or alter them.
        root.insert("format", kStateFormat);
        root.insert("reader", q(id.key));
        root.insert("model", q(model->name()));
        QString error;
        ok = tavrin::writeFileSafely(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error);
        if (!ok)
            LOG_ERROR("reader %s: cannot write its state file %s: %s", id.key.c_str(), statePath.c_str(),
                      qPrintable(error));
    }
    int skipped = 0;
    takeUserSets(root, skipped);
    // Each transaction reads the whole file again and would find the same entries, so the warning
    // is given once for this reader.
    if (skipped && !flashWarned) {
        flashWarned = true;
        LOG_WARN("reader %s: %d entries of its state file %s are not valid for it and were left out", id.key.c_str(),
                 skipped, statePath.c_str());
    }
    if (out)
        *out = root;
    return ok;
}

void CSimulatedCamera::Impl::loadFlash()
{
    QJsonObject root;
    // An empty root means there was no file, or a damaged one was just moved aside. The reader
    // then stays as it is and startUp is not run.
    if (statePath.empty() || !syncFlash(nullptr, &root) || root.isEmpty())
        return;
    const QJsonObject settings = root.value("settings").toObject();
    const QJsonObject features = settings.value("features").toObject();
    int skipped = 0;
    for (auto it = features.begin(); it != features.end(); ++it) {
        const SimFeature* f = model->find(it.key().toStdString());
        SimValue v;
        // The file has room for one value per feature here, so a feature that depends on a
        // selector is refused, like one the model does not mark as persistent.
        if (!f || !f->persistent || !f->selectedBy.empty() || !decodeValue(*f, it.value(), v)) {
            ++skipped;
            continue;
        }
        put(*f, v);
    }
    // Done after the features, so the numeric address features end up with the number of the
    // address text. All three texts must be valid together, since a missing one reads as empty and
    // fails the check.
    if (settings.contains("ip") && id.interfaceType == eInterfaceGigE) {
        const CString ip = settings.value("ip").toString().toStdString();
        const CString mask = settings.value("mask").toString().toStdString();
        const CString gateway = settings.value("gateway").toString().toStdString();
        uint32_t address = 0;
        CString why;
        if (checkAddress(ip, mask, gateway, address, why))
            setAddress(ip, mask, gateway, address);
        else
            ++skipped;
    }
    if (skipped)
        LOG_WARN("reader %s: %d settings of its state file %s are not valid for it and were left out", id.key.c_str(),
                 skipped, statePath.c_str());
    // Comes last because it asks for UserSetDefault, which may be among the settings just put
    // back.
    startUp();
}

bool CSimulatedCamera::Impl::keepSetting(const SimFeature& f)
{
    if (statePath.empty() || !f.persistent)
        return true;
    const QJsonValue value = encodeValue(f, get(f));
    return syncFlash([&](QJsonObject& root) {
        // value() hands out copies, so each level is changed and then put back into the one above.
        // Without the inserts that follow, the file would be written unchanged. Settings kept by
        // other processes survive, as root was read under the lock.
        QJsonObject settings = root.value("settings").toObject();
        QJsonObject features = settings.value("features").toObject();
        features.insert(q(f.name), value);
        settings.insert("features", features);
        root.insert("settings", settings);
    });
}

// Writes the address texts and the numeric features in one transaction, so another process cannot
// read one without the other.
bool CSimulatedCamera::Impl::keepAddress()
{
    if (statePath.empty())
        return true;
    return syncFlash([&](QJsonObject& root) {
        QJsonObject settings = root.value("settings").toObject();
        settings.insert("ip", q(id.ipAddress));
        settings.insert("mask", q(id.subnetMask));
        settings.insert("gateway", q(id.gateway));
        QJsonObject features = settings.value("features").toObject();
        for (const char* name : {"GevCurrentIPAddress", "GevPersistentIPAddress"})
            if (const SimFeature* f = model->find(name))
                if (f->persistent)
                    features.insert(name, encodeValue(*f, get(*f)));
        settings.insert("features", features);
        root.insert("settings", settings);
    });
}

// The set must already be in userSets; an unknown name gives false. Its iterators must not be used
// after syncFlash, which replaces both maps with what the file holds.
bool CSimulatedCamera::Impl::keepUserSet(const CString& name)
{
    if (statePath.empty())
        return true;
    auto set = userSets.find(name);
    if (set == userSets.end())
        return false;
    QJsonObject entry{{"values", encodeSnapshot(*model, set->second)}};
    auto store = userSetStores.find(name);
    if (store != userSetStores.end() && store->second.enabled)
        entry.insert("configurations", encodeStore(store->second));
    return syncFlash([&](QJsonObject& root) {
        QJsonObject sets = root.value("userSets").toObject();
        sets.insert(q(name), entry);
        root.insert("userSets", sets);
    });
}

bool CSimulatedCamera::Impl::forgetUserSets()
{
    // With the key gone, the same transaction finds no sets and also empties those in memory. A
    // reader without a state file returns before that and keeps its sets.
    return syncFlash([](QJsonObject& root) { root.remove("userSets"); });
}

CString CSimulatedCamera::stateFile() const
{
    // The path can change while the reader runs, as syncFlash empties it when a damaged file
    // cannot be moved, so it is copied under the lock.
    Lock l(d->lock);
    return d->statePath;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
