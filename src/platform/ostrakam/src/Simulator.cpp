/*
 * Keeps the set of simulated cameras and offers them as devices through a registered discovery
 * backend. A camera spec, from the JSON settings, built-in defaults or a caller, goes through
 * addCamera to Impl::make, which loads the description and builds identity, registers, log files
 * and feature values. Impl holds the shared state: a map from key to camera and a list with the
 * same keys in order of adding, both guarded by one lock. That lock is not recursive, so methods
 * release it before they call others that take it. Folders and command duration are read while a
 * camera is built, so they must be set before the cameras load.
 */
#include "EventDispatcher.h"
#include "JsonReader.h"
#include "SimCameraImpl.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Pellor.h"

namespace {
// More listed cameras than this is a damaged settings file, not a test bench.
constexpr int kMaxListedCameras = 256;
// 1048576 bytes; a file of exactly this size is still accepted.
constexpr qint64 kMaxSettingsBytes = 1 << 20;
} // namespace

namespace Corvan {
namespace GenICam {
namespace Sim {

using Infra::setLastError;

namespace {

// Asks the dynamic loader which binary contains this very function and cuts the file name off its
// path, so "/opt/app/libx.so" gives "/opt/app". Falls back to the current directory when the
// lookup fails or the path has no slash.
CString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname) {
        CString path = info.dli_fname;
        const auto slash = path.rfind('/');
        if (slash != CString::npos)
            return path.substr(0, slash);
    }
    return ".";
}

bool ipv4(const CString& text, uint32_t& out)
{
    unsigned a, b, c, e;
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &e, &tail) != 4 || a > 255 || b > 255 || c > 255 || e > 255)
        return false;
    out = (a << 24) | (b << 16) | (c << 8) | e;
    return true;
}

CString ipText(uint32_t v)
{
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 255) + "." + std::to_string((v >> 8) & 255) + "." + std::to_string(v & 255);
}

// Picks the generation from the sixth character of the version: "V1.0.3" has '3' there and gives
// 2. Text shorter than six characters, or a character below '2', gives 0, and any character above
// '4', letters included, gives 99.
int generationOf(const CString& version)
{
    if (version.size() < 6)
        return 0;
    const char c = version[5];
    if (c == '2') return 1;
    if (c == '3') return 2;
    if (c == '4') return 3;
    if (c > '4') return 99;
    return 0;
}

// Adapter between the backend registry and the simulator's camera map. It holds a plain pointer
// that it does not own, so it must not be used once the simulator's Impl is gone.
class SimBackend : public Backend::IBackend {
public:
    explicit SimBackend(CSimulator::Impl* sim) : m_sim(sim) {}
    bool discover(const _DiscoveryModeInfo& mode, TVector<std::shared_ptr<Backend::IDevice>>& out) override;
    std::shared_ptr<Backend::IDevice> deviceByKey(const CString& key) override;

private:
    CSimulator::Impl* m_sim;
};

} // namespace

struct CSimulator::Impl {
    // Guards the members below except initLock. When both mutexes are needed, initLock is taken
    // first; the reverse order could deadlock with ensureInitialised.
    mutable std::mutex lock;
    // Keys in the order of adding, which is also the order of discovery. Must hold exactly the
    // keys of the map, each once.
    TVector<CString> order;
    std::map<CString, CSimulatedCameraPtr> cameras;
    CString folder;
    CString stateFolder;
    // Copied into a camera when it is built; a later change does not reach cameras that already
    // exist.
    int durationMs = 300;
    // Set by loading, adding or clearing, so a caller who sets up cameras by hand does not get the
    // default list on top.
    bool initialised = false;
    // Held while the first use loads the cameras: later users wait for the whole list.
    std::mutex initLock;
    CString loadError;
    std::shared_ptr<SimBackend> backend;

    CSimulatedCameraPtr make(const SCameraSpec& spec, CString* error);
};

// Builds a camera from a spec without adding it to the map or the list. The caller must hold the
// lock, since folder, order, cameras and durationMs are read here. Returns null with a text in
// error, if given, when the spec is refused.
CSimulatedCameraPtr CSimulator::Impl::make(const SCameraSpec& spec, CString* error)
{
    // The description must be a bare file name inside the description folder. A slash or ".."
    // could lead out of it, so "../a.json" is refused, as is an empty name.
    if (spec.description.find('/') != CString::npos || spec.description.find("..") != CString::npos || spec.description.empty()) {
        if (error) *error = "invalid description file name: " + spec.description;
        return nullptr;
    }
    auto model = SimModel::load(folder, spec.description, error);
    if (!model)
        return nullptr;
    auto d = std::make_unique<CSimulatedCamera::Impl>();
    d->model = model;
    const SimIdentity& mi = model->identity();
    Backend::SDeviceIdentity& id = d->id;
    id.interfaceType = spec.interfaceType;
    id.cameraType = spec.interfaceType == eInterfaceUsb ? eTypeUsb3 : eTypeGigE;
    // CameraLink and PCIe override whatever interface type the spec gives, because the branches
    // below choose the adapter fields by eInterfaceOther.
    if (spec.cameraType == eTypeCameraLink || spec.cameraType == eTypePCIe) {
        id.cameraType = spec.cameraType;
        id.interfaceType = eInterfaceOther;
    }
    // Names and version in the spec win over those of the model, so several cameras can share one
    // description and still differ in identity.
    id.vendorName = spec.vendorName.empty() ? mi.vendor : spec.vendorName;
    id.modelName = spec.modelName.empty() ? mi.model : spec.modelName;
    id.version = spec.version.empty() ? mi.version : spec.version;
    id.manufactureInfo = mi.manufacture;
    // Without a serial number the next position in the list is used: with two cameras present the
    // third becomes "SIM3".
    id.serialNumber = spec.serialNumber.empty() ? "SIM" + std::to_string(order.size() + 1) : spec.serialNumber;
    id.macAddress = spec.macAddress;
    id.ipAddress = spec.ipAddress;
    id.subnetMask = spec.subnetMask;
    id.gateway = spec.gateway;
    id.userId = spec.userId;
    const char* prefix = id.cameraType == eTypeUsb3 ? "U3V:" : id.cameraType == eTypeCameraLink ? "CL:"
                                                               : id.cameraType == eTypePCIe       ? "PCIE:"
                                                                                                  : "GEV:";
    // An explicit key is used as it is; otherwise the key is built from transport and serial
    // number, such as "GEV:SIMG300021". The key therefore has to be settled after the camera type
    // and the serial.
    id.key = spec.key.empty() ? prefix + id.serialNumber : spec.key;
    id.hasInterfaceInfo = spec.interfaceInfo;
    if (id.interfaceType == eInterfaceOther) {
        id.protocolVersion = "1.0";
        id.ifDescription = id.cameraType == eTypeCameraLink ? "Simulated CameraLink frame grabber" : "Simulated PCIe board";
    } else if (spec.interfaceType == eInterfaceGigE) {
        uint32_t a = 0;
        // The parsed address is needed further down to derive the adapter address, so a GigE spec
        // without a valid one is refused here.
        if (!ipv4(id.ipAddress, a)) {
            if (error) *error = "GigE camera " + id.key + " needs an IPv4 address";
            return nullptr;
        }
        id.protocolVersion = "2.0";
        id.ipConfig = spec.ipConfig.empty() ? CString("Persistent, DHCP, LLA") : spec.ipConfig;
        id.ifDescription = "Simulated network adapter";
        id.ifMacAddress = "02:00:00:00:00:01";
        id.ifIpAddress = spec.interfaceIp.empty() ? ipText((a & 0xFFFFFF00u) | 1u) : spec.interfaceIp;
        id.ifSubnetMask = spec.subnetMask;
        id.ifGateway = spec.gateway;
    } else {
        id.protocolVersion = "1.0";
        id.usbVendorId = "0x2BDF";
        id.usbDeviceId = "0x0001";
        id.usbSubsystemId = "0x0000";
        id.usbRevision = "0x0100";
        id.usbSpeed = spec.usbSpeed.empty() ? CString("Super") : spec.usbSpeed;
        // Overwritten only when the spec has a text, so that the identity's own default stays
        // otherwise.
        if (!spec.driverValid.empty())
            id.usbDriverValid = spec.driverValid;
        id.usbGuid = "SIM-" + id.serialNumber;
        id.usbFamilyName = mi.family.empty() ? id.modelName : mi.family;
        id.usbU3VSerial = id.serialNumber;
        id.usbGenCPVersion = "1.2";
        id.usbMaxPower = "896 mA";
        id.usbSpeedSupport = spec.usbSpeedSupport.empty() ? TVector<CString>{"Full", "High", "Super"} : spec.usbSpeedSupport;
        id.ifDescription = "Simulated USB3 host controller";
    }
    // Duplicates are refused here, before addCamera appends the key, which keeps the list free of
    // repeated keys. replaceCamera has to take the old entry out of the map first for the same
    // reason.
    if (cameras.count(id.key)) {
        if (error) *error = "a simulated camera with key " + id.key + " exists";
        return nullptr;
    }
    d->foreign = spec.foreignAccess;
    d->generation = generationOf(id.version);
    d->durationMs = durationMs;
    // The identification memory holds the model's text from its description ("blocks"
    // member "identification"), else the model name and serial number.
    const QString modelIdent = model->blocks().value("identification").toString();
    const CString ident = modelIdent.isEmpty() ? model->identity().model + " " + id.serialNumber : modelIdent.toStdString();
    d->peers = spec.peers;
    // At most 31 bytes are copied; longer text is cut.
    std::memcpy(d->identification.data(), ident.data(), std::min<std::size_t>(ident.size(), 31));
    std::memcpy(d->configStatus.data(), "OK---", 5);
    // These registers are created with 0 before presetRegisters runs, so a value which that call
    // writes to one of them is not overwritten.
    for (uint64_t r : {uint64_t(kRegMessageChannel), uint64_t(kRegWriteErrorReason), uint64_t(kRegParamInvalid), uint64_t(kRegTransferGuard)})
        d->regs[r] = 0;
    presetRegisters(*model, d->regs);
    // Files the reader serves
    const QJsonObject logs = model->files().value("readCodeLogs").toObject();
    for (auto it = logs.begin(); it != logs.end(); ++it) {
        const QByteArray text = it.value().toString().toUtf8();
        d->logFiles[kBlockReadCodeLogs][it.key().toStdString()] = TVector<uint8_t>(text.begin(), text.end());
        d->logCreated[kBlockReadCodeLogs][it.key().toStdString()] = int64_t(std::time(nullptr));
    }
    // Indexing creates the block's entry even when the description lists no logs, so a lookup
    // finds an empty block and not a missing one.
    d->logFiles[kBlockReadCodeLogs];
    int shade = 60;
    // Each picture gets its own shade, raised before use: the first is 100, the second 140.
    for (const QJsonValue& p : model->files().value("logPictures").toArray())
        d->logFiles[kBlockLogPictures][p.toString().toStdString()] = makeBitmap(64, 48, uint8_t(shade += 40));
    d->logFiles[kBlockLogPictures];
    // Identity features follow the camera's own identity.
    auto setText = [&](const char* name, const CString& text) {
        // Features the model does not have are skipped. The value starts as a copy of the
        // feature's initial one, so only its text changes.
        if (const SimFeature* f = model->find(name)) {
            SimValue v = f->initial;
            v.s = text;
            d->values[f->name][""] = v;
        }
    };
    setText("DeviceUserID", id.userId);
    setText("DeviceVendorName", id.vendorName);
    setText("DeviceModelName", id.modelName);
    setText("DeviceVersion", id.version);
    setText("DeviceSerialNumber", id.serialNumber);
    uint32_t ip = 0;
    // The numeric address is stored as both current and persistent address, but only if the model
    // has the current address feature. A USB camera without an address fails the parse and is left
    // alone.
    if (ipv4(id.ipAddress, ip))
        if (const SimFeature* f = model->find("GevCurrentIPAddress")) {
            SimValue v;
            v.i = ip;
            d->values[f->name][""] = v;
            d->values["GevPersistentIPAddress"][""] = v;
        }
    d->resultForm = model->stream().value("resultForm").toString("chunk").toStdString();
    // 3 unless the description gives a number; held to 1..64.
    const QJsonValue phase = model->stream().value("phaseFrames");
    int64_t phaseFrames = 3;
    // An absent or non-numeric entry keeps 3. A number that wholeNumberIn refuses becomes 64 if it
    // is above 64, otherwise 1, so 100 gives 64 and 0 gives 1.
    if (phase.isDouble() && !wholeNumberIn(phase, 1, 64, phaseFrames))
        phaseFrames = phase.toDouble() > 64 ? 64 : 1;
    d->phaseFrames = int(phaseFrames);
    // The factory snapshot has to come after the identity features are set and before loadFlash;
    // otherwise it would lack the identity or contain saved user state.
    d->factory = d->snapshot();
    d->initMultiConfig();
    // An empty state folder switches saving off even when the spec asks for it. The file path is
    // derived from the key, so a camera rebuilt with the same key finds its earlier state.
    if (spec.keepState && !stateFolder.empty()) {
        d->statePath = stateFilePath(stateFolder, id.key).toStdString();
        d->loadFlash();
    }
    return std::make_shared<CSimulatedCamera>(std::move(d));
}

// Built on the first call, which also registers the backend. C++ makes the initialisation of a
// local static thread-safe.
CSimulator& CSimulator::instance()
{
    static CSimulator sim;
    return sim;
}

CSimulator::CSimulator() : d(std::make_unique<Impl>())
{
    // The event thread must outlive the cameras (statics end in reverse order).
    EventDispatcher::instance();
    const char* dir = std::getenv("OSTRAKAM_SIM_DIR");
    // An unset or empty variable both lead to the folder next to the library.
    d->folder = dir && *dir ? CString(dir) : libraryFolder() + "/Conf/Ostrakam";
    // Here a variable that is set but empty counts: it gives an empty state folder, and make then
    // keeps no state.
    if (const char* state = std::getenv("OSTRAKAM_STATE_DIR")) {
        d->stateFolder = state;
    } else {
        QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        d->stateFolder = (data + QStringLiteral("/Ostrakam/readers")).toStdString();
    }
    d->backend = std::make_shared<SimBackend>(d.get());
    Backend::registerBackend(d->backend);
}

// Takes effect for cameras built afterwards; existing ones keep the model they were loaded with.
void CSimulator::setDescriptionFolder(const CString& folder)
{
    std::lock_guard<std::mutex> l(d->lock);
    d->folder = folder;
}

CString CSimulator::descriptionFolder() const
{
    std::lock_guard<std::mutex> l(d->lock);
    return d->folder;
}

void CSimulator::setStateFolder(const CString& folder)
{
    std::lock_guard<std::mutex> l(d->lock);
    d->stateFolder = folder;
}

CString CSimulator::stateFolder() const
{
    std::lock_guard<std::mutex> l(d->lock);
    return d->stateFolder;
}

// Loads the default cameras once, unless cameras were already added, loaded or cleared. A failed
// load is not tried again, because the flag is set at the start of loading; the error is kept for
// loadError.
void CSimulator::ensureInitialised()
{
    std::lock_guard<std::mutex> init(d->initLock);
    {
        // The lock is released at the end of this block because loadDefaultCameras takes it again
        // itself. Holding it across that call would deadlock.
        std::lock_guard<std::mutex> l(d->lock);
        if (d->initialised)
            return;
    }
    CString error;
    if (!loadDefaultCameras(&error)) {
        std::fprintf(stderr, "Ostrakam: simulated cameras not loaded: %s\n", error.c_str());
        LOG_ERROR("simulated cameras not loaded: %s", error.c_str());
        std::lock_guard<std::mutex> l(d->lock);
        d->loadError = error;
    }
}

// Triggers the load first, so an empty result means that the default load reported no error, not
// that it has yet to run.
CString CSimulator::loadError()
{
    ensureInitialised();
    std::lock_guard<std::mutex> l(d->lock);
    return d->loadError;
}

// Reads the settings file, or takes the built-in list if the file cannot be opened, and adds the
// cameras one by one. A file that opens but is too large or malformed is an error and does not
// fall back to the built-in list.
bool CSimulator::loadDefaultCameras(CString* error)
{
    CString folder;
    {
        std::lock_guard<std::mutex> l(d->lock);
        d->initialised = true;
        folder = d->folder;
    }
    QJsonArray list;
    QFile file(QString::fromStdString(folder + "/ostrakam-sim.json"));
    if (file.open(QIODevice::ReadOnly)) {
        // One byte past the bound read: a larger file is refused.
        const QByteArray text = file.read(kMaxSettingsBytes + 1);
        if (text.size() > kMaxSettingsBytes) {
            if (error) *error = "settings file " + folder + "/ostrakam-sim.json is larger than 1 MB";
            return false;
        }
        QJsonParseError pe;
        const QJsonDocument doc = tavrin::parseJson(text, &pe);
        if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
            if (error) *error = "settings file " + folder + "/ostrakam-sim.json is not a JSON object";
            return false;
        }
        list = doc.object().value("cameras").toArray();
        if (list.size() > kMaxListedCameras) {
            if (error) *error = "settings file " + folder + "/ostrakam-sim.json lists " + std::to_string(list.size()) +
                                " cameras, at most " + std::to_string(kMaxListedCameras);
            return false;
        }
        // Has to run before the cameras are added below, since each copies the duration when it is
        // built.
        if (doc.object().contains("commandDurationMs"))
            setDefaultCommandDurationMs(doc.object().value("commandDurationMs").toInt());
    } else {
        // Built-in default: two GigE readers and one USB reader.
        list = QJsonArray{
            QJsonObject{{"description", "SimReader-G3.json"}, {"interface", "GigE"}, {"ip", "127.0.10.21"}, {"mac", "02:1C:A3:00:10:21"}, {"serial", "SIMG300021"}},
            QJsonObject{{"description", "SimReader-G1.json"}, {"interface", "GigE"}, {"ip", "127.0.10.22"}, {"mac", "02:1C:A3:00:10:22"}, {"serial", "SIMG100022"}},
            QJsonObject{{"description", "SimReader-G3.json"}, {"interface", "USB"}, {"serial", "SIMG3U00031"}},
        };
    }
    // The variable overrides the number of cameras, not the list: with three listed, 1 adds just
    // the first, and 5 adds all three plus two clones at k = 3 and 4.
    int count = list.size();
    if (const char* env = std::getenv("OSTRAKAM_SIMULATED_CAMERAS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        // The whole text must be a number, so "5x" and an empty value are refused before any
        // camera is added.
        if (end == env || *end != 0 || n < 0 || n > 64) {
            if (error) *error = CString("OSTRAKAM_SIMULATED_CAMERAS must be a number 0..64, not ") + env;
            return false;
        }
        count = static_cast<int>(n);
    }
    bool ok = true;
    for (int k = 0; k < count; ++k) {
        QJsonObject o;
        int clone = 0;
        if (k < list.size()) {
            o = list.at(k).toObject();
        } else {
            // More cameras than listed: further GigE readers like the first listed one.
            for (const QJsonValue& v : list)
                if (v.toObject().value("interface").toString("GigE") == "GigE" && !v.toObject().contains("ipConfig")
                    && !v.toObject().contains("foreignAccess")) { o = v.toObject(); break; }
            // Reached when the list is empty or has no plain GigE entry to copy.
            if (o.isEmpty())
                o = QJsonObject{{"description", "SimReader-G3.json"}, {"interface", "GigE"}, {"ip", "127.0.10.21"}, {"serial", "SIMG300021"}};
            // The index serves as offset for the clone's address and serial. With an empty list k
            // starts at 0, so the first camera uses the fallback entry unchanged.
            clone = k;
        }
        SCameraSpec spec;
        spec.description = o.value("description").toString().toStdString();
        const QString kind = o.value("interface").toString();
        spec.interfaceType = kind == "USB" ? eInterfaceUsb : eInterfaceGigE;
        // An unknown or absent interface text stays GigE; these two kinds also need a camera type,
        // by which make picks the adapter fields.
        if (kind == "CameraLink" || kind == "PCIe") {
            spec.interfaceType = eInterfaceOther;
            spec.cameraType = kind == "CameraLink" ? eTypeCameraLink : eTypePCIe;
        }
        spec.ipConfig = o.value("ipConfig").toString().toStdString();
        spec.interfaceInfo = o.value("interfaceInfo").toBool(true);
        spec.foreignAccess = o.value("foreignAccess").toInt(0);
        spec.usbSpeed = o.value("speed").toString().toStdString();
        for (const QJsonValue& v : o.value("speedSupport").toArray())
            spec.usbSpeedSupport.push_back(v.toString().toStdString());
        spec.driverValid = o.value("driverValid").toString().toStdString();
        spec.key = o.value("key").toString().toStdString();
        spec.ipAddress = o.value("ip").toString().toStdString();
        if (o.contains("mask")) spec.subnetMask = o.value("mask").toString().toStdString();
        else spec.subnetMask = "255.255.255.0";
        spec.gateway = o.value("gateway").toString().toStdString();
        spec.macAddress = o.value("mac").toString().toStdString();
        spec.serialNumber = o.value("serial").toString().toStdString();
        spec.userId = o.value("userId").toString().toStdString();
        spec.keepState = true;
        spec.interfaceIp = o.value("interfaceIp").toString().toStdString();
        for (const QJsonValue& pv : o.value("peers").toArray()) { // {"event": 0, "ip": "...", "port": 5000}
            const QJsonObject po = pv.toObject();
            SPeer peer;
            // Clamped before narrowing, as a plain cast would wrap: 70000 becomes 65535 and not
            // 4464.
            peer.eventId = static_cast<uint16_t>(std::clamp(po.value("event").toInt(), 0, 0xFFFF));
            peer.ip = po.value("ip").toString().toStdString();
            peer.port = static_cast<uint16_t>(std::clamp(po.value("port").toInt(), 0, 0xFFFF));
            spec.peers.push_back(peer);
        }
        if (clone) {
            uint32_t a = 0;
            if (ipv4(spec.ipAddress, a))
                spec.ipAddress = ipText(a + uint32_t(clone));
            spec.serialNumber += "-" + std::to_string(clone);
            spec.key.clear();
            if (!spec.macAddress.empty())
                spec.macAddress = spec.macAddress.substr(0, spec.macAddress.size() - 2) + QString("%1").arg(clone & 0xFF, 2, 16, QChar('0')).toStdString();
        }
        CString err;
        // A refused camera does not stop the loop: the others are still added, and error ends up
        // with the last failure.
        if (!addCamera(spec, &err)) {
            ok = false;
            if (error) *error = err;
        }
    }
    return ok;
}

// Empties the simulator and marks it as initialised, so the defaults do not come back on the next
// use.
void CSimulator::clear()
{
    std::map<CString, CSimulatedCameraPtr> old;
    {
        std::lock_guard<std::mutex> l(d->lock);
        d->initialised = true;
        old.swap(d->cameras);
        d->order.clear();
    }
    // Runs on the swapped-out map after the lock is released, so a call back into the simulator
    // from here would not deadlock. Callers that still hold a pointer keep their camera, now
    // offline.
    for (auto& kv : old)
        kv.second->setOnline(false);
}

// Builds and registers a camera under one hold of the lock, so that no other thread can take the
// same key between the duplicate check and the insertion. A failure is reported through error and
// as the last error.
CSimulatedCameraPtr CSimulator::addCamera(const SCameraSpec& spec, CString* error)
{
    std::lock_guard<std::mutex> l(d->lock);
    d->initialised = true;
    CString err;
    auto cam = d->make(spec, &err);
    if (!cam) {
        setLastError(eErrInvalidArg, err);
        if (error) *error = err;
        return nullptr;
    }
    const CString key = cam->identity().key;
    d->cameras[key] = cam;
    d->order.push_back(key);
    return cam;
}

// Takes the key out of both map and list in one locked step, then sets the camera offline with the
// lock released. Returns false for an unknown key.
bool CSimulator::removeCamera(const CString& key)
{
    CSimulatedCameraPtr cam;
    {
        std::lock_guard<std::mutex> l(d->lock);
        auto it = d->cameras.find(key);
        if (it == d->cameras.end())
            return false;
        cam = it->second;
        d->cameras.erase(it);
        d->order.erase(std::remove(d->order.begin(), d->order.end(), key), d->order.end());
    }
    cam->setOnline(false);
    return true;
}

// Swaps a camera for a newly built one with the same key and identity, as if the device had been
// exchanged. The list is not touched, so the new camera keeps the old one's place in discovery.
CSimulatedCameraPtr CSimulator::replaceCamera(const CString& key)
{
    CSimulatedCameraPtr old, fresh;
    {
        std::lock_guard<std::mutex> l(d->lock);
        auto it = d->cameras.find(key);
        if (it == d->cameras.end())
            return nullptr;
        old = it->second;
        const Backend::SDeviceIdentity id = old->identity();
        SCameraSpec spec;
        spec.key = key;
        // The spec is rebuilt from the old camera's identity, so that make does not fall back to
        // the model's own names, version or derived adapter address.
        spec.description = old->descriptionName();
        spec.interfaceType = id.interfaceType;
        spec.ipAddress = id.ipAddress;
        spec.subnetMask = id.subnetMask;
        spec.gateway = id.gateway;
        spec.macAddress = id.macAddress;
        spec.serialNumber = id.serialNumber;
        spec.userId = id.userId;
        spec.vendorName = id.vendorName;
        spec.modelName = id.modelName;
        spec.version = id.version;
        spec.interfaceIp = id.ifIpAddress;
        spec.cameraType = id.cameraType;
        spec.ipConfig = id.ipConfig;
        spec.interfaceInfo = id.hasInterfaceInfo;
        spec.usbSpeed = id.usbSpeed;
        spec.usbSpeedSupport = id.usbSpeedSupport;
        spec.driverValid = id.usbDriverValid;
        spec.keepState = !old->stateFile().empty();
        // make refuses a key that is present, so the old entry leaves the map first. If building
        // fails it is put back, still online, before the lock is released.
        d->cameras.erase(it);
        CString err;
        fresh = d->make(spec, &err);
        if (!fresh) {
            d->cameras[key] = old;
            setLastError(eErrInvalidArg, err);
            return nullptr;
        }
        d->cameras[key] = fresh;
    }
    // The old camera goes offline only once its successor is in the map; the lock is no longer
    // held here.
    old->setOnline(false);
    return fresh;
}

CSimulatedCameraPtr CSimulator::camera(const CString& key) const
{
    std::lock_guard<std::mutex> l(d->lock);
    auto it = d->cameras.find(key);
    return it == d->cameras.end() ? nullptr : it->second;
}

TVector<CString> CSimulator::keys() const
{
    std::lock_guard<std::mutex> l(d->lock);
    return d->order;
}

void CSimulator::setDefaultCommandDurationMs(int ms)
{
    std::lock_guard<std::mutex> l(d->lock);
    // Negative durations become 0.
    d->durationMs = std::max(0, ms);
}

// ---------------------------------------------------------------------------

bool SimBackend::discover(const _DiscoveryModeInfo& mode, TVector<std::shared_ptr<Backend::IDevice>>& out)
{
    // The cameras are copied under the lock and tested without it. The shared pointers keep them
    // alive if another thread removes one meanwhile.
    TVector<CSimulatedCameraPtr> cams;
    {
        std::lock_guard<std::mutex> l(m_sim->lock);
        for (const CString& k : m_sim->order)
            cams.push_back(m_sim->cameras[k]);
    }
    // strnlen stops at the end of the field, so text that fills it without a terminating zero is
    // not read past its bounds.
    const CString vendor(mode.vendorName, strnlen(mode.vendorName, sizeof(mode.vendorName)));
    const CString address(mode.address, strnlen(mode.address, sizeof(mode.address)));
    uint32_t target = 0;
    if (mode.mode == eDiscoveryUnicast && !ipv4(address, target)) {
        setLastError(eErrInvalidArg, "unicast discovery address " + address + " is not an IPv4 address");
        return false;
    }
    for (const auto& cam : cams) {
        if (!cam->isOnline())
            continue;
        const Backend::SDeviceIdentity id = cam->identity();
        bool match = false;
        // An empty vendor matches nothing in vendor mode but is no restriction in unicast mode. An
        // unknown mode matches no camera, and the call still succeeds.
        switch (mode.mode) {
        case eDiscoveryStandard: match = id.interfaceType == eInterfaceGigE; break;
        case eDiscoveryAll: match = true; break;
        case eDiscoveryVendor: match = !vendor.empty() && id.vendorName == vendor; break;
        case eDiscoveryUnicast: {
            uint32_t a = 0;
            match = id.interfaceType == eInterfaceGigE && ipv4(id.ipAddress, a) && a == target
                && (vendor.empty() || id.vendorName == vendor);
            break;
        }
        default: break;
        }
        if (match)
            out.push_back(cam);
    }
    return true;
}

// Finds offline cameras too, unlike discover; an unknown key gives null.
std::shared_ptr<Backend::IDevice> SimBackend::deviceByKey(const CString& key)
{
    std::lock_guard<std::mutex> l(m_sim->lock);
    auto it = m_sim->cameras.find(key);
    return it == m_sim->cameras.end() ? nullptr : it->second;
}

void CSimulator::setTftpPort(uint16_t port)
{
    setTftpPortValue(port);
}

uint16_t CSimulator::tftpPort() const
{
    // The qualifier is needed: a plain tftpPort() would find this member and recurse without end.
    return Sim::tftpPort();
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
