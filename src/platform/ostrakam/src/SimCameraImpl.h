// Private state of a simulated reader.
#pragma once

#include "SimModel.h"
#include "SimTftp.h"
#include "SimTuner.h"

#include "Ostrakam/Simulator.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace Corvan {
namespace GenICam {
namespace Sim {

using Snapshot = std::map<CString, std::map<CString, SimValue>>;

struct MultiConfigState {
    bool enabled = false;
    int current = 0;
    std::array<CString, 8> names;
    std::array<int, 8> configured{};
    std::array<int, 8> switchEnable{};
    std::array<std::map<CString, double>, 8> values;
    struct Group {
        CString name;
        int id = 0;
        TVector<CString> params;
        TVector<CString> types; // "Integer", "Float", "Enumeration", "Boolean"
    };
    TVector<Group> groups;
    TVector<CString> publicParams;
};

class SimStream;

struct CSimulatedCamera::Impl {
    std::shared_ptr<SimModel> model;
    mutable std::recursive_mutex lock;
    // "DeviceUserID" of the model, looked up once (the model stays for the camera's life).
    mutable const SimFeature* userIdFeature = nullptr;
    mutable bool userIdLooked = false;
    Backend::SDeviceIdentity id;
    int generation = 0;

    bool online = true;
    bool connected = false;
    int32_t foreign = 0;
    std::array<std::atomic<bool>, static_cast<std::size_t>(EFault::Count)> faults{};

    std::map<CString, std::map<CString, SimValue>> values; // feature -> selector key -> value
    std::map<CString, uint32_t> refused;                   // feature -> reason word
    std::map<CString, bool> availability;                  // overrides
    std::map<CString, std::pair<double, double>> ranges;   // range overrides (min, max)
    std::map<CString, TVector<CString>> refusedEntries;    // enumeration -> entry symbols refused
    std::atomic<int> readDelayMs{0};
    std::atomic<int> peerAnnounceDelayMs{250};
    std::map<CString, int> valueReads;                     // feature -> value reads asked for
    std::map<uint64_t, uint32_t> regs;

    std::array<uint8_t, 32> configStatus{};
    std::array<uint8_t, 32> identification{};
    std::array<uint8_t, 128> fileName{};

    // Block engine
    uint32_t blockType = 0;
    TVector<uint8_t> staged;
    uint32_t stagedCrc = 0;
    std::size_t readOffset = 0;
    uint32_t writeLength = 0;
    uint32_t writeCrc = 0;
    bool writing = false;
    TVector<uint8_t> received;
    uint32_t status = 0;
    std::map<uint32_t, TVector<uint8_t>> blockOverrides;
    std::map<uint32_t, bool> blockRemoved;
    std::map<uint32_t, TVector<uint8_t>> lastWritten;
    std::map<uint32_t, std::map<CString, TVector<uint8_t>>> logFiles;
    // Creation time of each log file, seconds since the epoch (listed with the read-code logs).
    std::map<uint32_t, std::map<CString, int64_t>> logCreated;

    Snapshot factory;
    std::map<CString, Snapshot> userSets;
    MultiConfigState mc;
    MultiConfigState mcFactory;                        // the store of the factory user set
    std::map<CString, MultiConfigState> userSetStores; // the store kept with each user set

    TVector<CString> writeLog;
    // Camera clock: set by "TimeSyncSetTimeStamp" (microseconds since 1970), runs on
    // from there; the PC's time until set.
    bool clockSet = false;
    int64_t clockBaseUs = 0;
    std::chrono::steady_clock::time_point clockSetAt;
    int64_t clockNowUs() const;
    int durationMs = 300;
    uint32_t answerTimeout = 1000, heartbeat = 3000;
    std::weak_ptr<Backend::IDeviceEventSink> sink;

    // Timed work (command completion, reset)
    std::mutex workLock;
    std::condition_variable workCond;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> work;
    std::thread worker;
    std::atomic<bool> stopWorker{false};
    std::atomic<bool> orphaned{false}; // set when the camera died on the worker thread

    // Image stream (SimStream.cpp)
    std::weak_ptr<SimStream> stream;
    uint32_t paddingX = 0, paddingY = 0;
    int frameDivisor = 1; // frames sent at the sensor size divided by this
    int phaseFrames = 3;
    int sceneSpeed = -1; // -1: by image width
    std::atomic<bool> frameReuse{true}; // frames drawn from the last one, decoder answers kept
    std::atomic<bool> rowSearch{true};  // linear boxes read outwards from their middle rows
    // Nice levels its streams' frame threads run below their starter: from
    // OSTRAKAM_SIM_FRAME_NICE when the camera is made (0..19; unset: kFrameThreadNiceStep).
    const int frameThreadNiceStep = niceStepFromEnvironment();
    static int niceStepFromEnvironment();
    std::atomic<int> replayFrames{replayFromEnvironment()}; // setReplayFrames
    static int replayFromEnvironment();
    CString resultForm = "chunk";
    std::deque<SReadResult> results; // newest last
    // The stream, to be released without the lock; `accepted`: a grabbing stream took the trigger.
    std::shared_ptr<SimStream> softwareTrigger(bool* accepted = nullptr);

    // helpers (SimCamera.cpp)
    bool fault(EFault f) const { return faults[static_cast<std::size_t>(f)].load(); }
    CString keyFor(const SimFeature& f) const;
    SimValue get(const SimFeature& f) const;
    SimValue get(const CString& name) const;
    void put(const SimFeature& f, const SimValue& v);
    bool writableNow(const SimFeature& f) const;
    bool availableNow(const SimFeature& f) const;
    Snapshot snapshot() const;
    TVector<CString> restore(const Snapshot& s);
    void raise(const TVector<CString>& names);
    void schedule(int delayMs, std::function<void()> fn);
    void runWorker();
    void log(const CString& line);

    bool stageBlock(uint32_t type);
    bool buildBlock(uint32_t type, TVector<uint8_t>& out);
    void finishWrite();
    bool applyMultiConfigChange(const TVector<uint8_t>& data);
    void initMultiConfig();
    bool multiConfigCommand(const CString& name);
    // The running values of the configuration parameters into configuration `index`
    // (an unused index takes the next free slot, as "ConfigSave" does).
    bool storeConfig(int index);

    // Communication peers (SimCamera.cpp)
    TVector<SPeer> peers;
    void announcePeer(const SPeer& peer, bool connect);

    // PC image input over TFTP (SimTftp.cpp): "ImageName" written while the source
    // is "PCClient" fetches the named raw image; the stream reads it as its next frame.
    void requestPcImage(const CString& loadString);
    bool feedGray(TVector<uint8_t>& gray, int width, int height, CString& error); // SimStream.cpp
    // OCR model load: the info file path the PC wrote, the progress it polls.
    std::array<uint8_t, 128> ocrInfoPath{};
    std::atomic<uint32_t> ocrProgress{0};
    TVector<uint8_t> ocrModel; // the model bytes of the last load
    void startOcrLoad();       // SimTftp.cpp
    TftpFetcher& fetcher();

    // Message-channel reports (SimTuning.cpp), called with the lock held.
    bool reportsOpen() const;
    CString clockText(int offsetMinutes = 0) const; // camera clock, "yyyy-MM-dd hh:mm:ss"
    void tuningStarted(const SimFeature& command, const std::weak_ptr<CSimulatedCamera>& weak);
    int scoreIntervalMs = 350;
    // `looked`: the codes the command's own search read last (else the stream's last read).
    void tuningFinished(const CString& command, const TVector<CString>& set, int tookMs,
                        const TVector<SReadCode>* looked = nullptr);
    void triggerReported(bool accepted);
    // The output report of a triggered read while the reader runs in its test mode
    // ("DeviceRunningMode" 1): what it read and where the result went.
    void outputReported(const SReadResult& r);
    // Where a result leaves the reader: the first channel switched on, and its first peer.
    void outputChannel(QString& method, QString& target) const;
    void linksRefreshed();
    // Log files (empty name: the list) whose staging fails: the length read is refused.
    std::map<uint32_t, std::set<CString>> unreadableLogs;
    bool stagedUnreadable = false;

    // Commands (SimTraining.cpp): "Cancel" ends every running command; a command's
    // pending completion only applies its effects while no cancel came in between.
    uint64_t cancelEpoch = 0;
    int trainResult = -1; // set by a test: what the commands report (negative: their own outcome)
    void cancelCommands(TVector<CString>& changed);
    // What a command's search starts from, and its outcome applied (null: it found
    // nothing to look at); the changed features are appended to `set`.
    TuneRequest tuneRequest(const SimFeature& command) const;
    void applyTuning(const TuneRequest& request, const TuneOutcome* outcome, TVector<CString>& set);
    // A running value written by the reader itself; the current configuration follows.
    void putRunning(const SimFeature& f, const SimValue& v);
    // The stream's frame size and code settings (SimStream.cpp).
    void frameSize(int& width, int& height) const;
    void readerSettings(ReaderSettings& r) const;

    // Flash (SimState.cpp): what survives a restart, in the file `statePath` (empty:
    // nothing survives). Each change is one locked transaction on the file, which
    // then gives the reader its user sets back (those other processes saved included).
    CString statePath;
    bool flashWarned = false;                         // entries that do not fit were reported
    void loadFlash();                                 // at start: settings, user sets, start-up values
    bool syncFlash(const std::function<void(QJsonObject&)>& edit, QJsonObject* root = nullptr);
    void takeUserSets(const QJsonObject& root, int& skipped);
    bool keepSetting(const SimFeature& f);            // a persistent feature as it is now
    bool keepAddress();
    bool keepUserSet(const CString& name);
    bool forgetUserSets();
    TVector<CString> startUp();                       // running values of the start-up user set
    void setAddress(const CString& ip, const CString& mask, const CString& gateway, uint32_t address);

    std::unique_ptr<TftpFetcher> tftp; // last: ends first
};

// A GigE address the reader accepts (a host address, a contiguous mask); `address` is the IP.
bool checkAddress(const CString& ip, const CString& mask, const CString& gateway, uint32_t& address, CString& why);
// The state file of a reader in a folder.
QString stateFilePath(const CString& folder, const CString& key);

// Registers a description presets: every "blocks" member named "registers..." maps
// addresses to values (SimTraining.cpp).
void presetRegisters(const SimModel& model, std::map<uint64_t, uint32_t>& regs);

// Block contents (SimBlocks.cpp)
TVector<uint8_t> makeLanguagePackage(const SimModel& model);
TVector<uint8_t> makeParamTable(const SimModel& model);
TVector<uint8_t> makeRunLogTable(const SimModel& model);
TVector<uint8_t> makeLedPackage(const SimModel& model);
TVector<uint8_t> makeMultiConfigDocument(const MultiConfigState& mc);
TVector<uint8_t> makeBitmap(int width, int height, uint8_t shade);
// The GenICam description file the description declares under files/"genicam" ("name");
// an XML of the feature tree, inside a ZIP when the name ends in ".zip". False without one.
bool makeGenICamFile(const SimModel& model, CString& name, TVector<uint8_t>& bytes);

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
