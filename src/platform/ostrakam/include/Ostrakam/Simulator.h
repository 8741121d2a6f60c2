// In-process simulated code reader: the control surface used by the tool and by
// tests. No packet leaves the process; addresses are plain data.
#pragma once

#include "Ostrakam/Backend.h"

#include <functional>
#include <memory>

namespace Corvan {
namespace GenICam {
namespace Sim {

// Register map of the simulated reader.
enum : uint64_t {
    kRegBlockType = 0xE0000000,
    kRegBlockLength = 0xE0000004,
    kRegBlockCrc = 0xE0000008,
    kRegBlockStatus = 0xE000000C,
    kMemBlockWindow = 0xE0000100,
    kRegFileList = 0xE0000500,
    kMemFileName = 0xE0000600,
    kMemConfigStatus = 0x7E00040C,
    kRegParamInvalid = 0xEFFFFA10,
    kMemIdentification = 0xE0020500,
    kRegMessageChannel = 0xB00,
    kRegWriteErrorReason = 0xE0001000,
    kRegTransferGuard = 0xCCEDDD93,
    kMemOcrInfoPath = 0x4E05DD54,     // 128 bytes: path of the OCR info file on the PC
    kRegOcrLoadProgress = 0x4E05DE54, // 4 bytes, big-endian: OCR model load progress
};

// Block types served or accepted.
enum : uint32_t {
    kBlockLanguage = 0x10001,
    kBlockReadCodeLogs = 0x30001,
    kBlockLogPictures = 0x30002,
    kBlockParamTable = 0x40001,
    kBlockLedInfo = 0x50001,
    kBlockMultiConfig = 0x70001,
    kBlockMultiConfigChange = 0x70002,
    kBlockRunLogTable = 0x80001,
};

// Largest block the reader accepts or stages.
constexpr uint32_t kMaxBlockLength = 64u * 1024u * 1024u;

// CRC-32, reflected polynomial 0xEDB88320, initial value 0, no final xor.
OSTRAKAM_API uint32_t crc32(const uint8_t* data, std::size_t length, uint32_t crc = 0);
// Bytes of simulated pictures copied as they are into frame payloads, by every
// simulated camera since start (a relaxed count, for tests of copies per frame).
OSTRAKAM_API uint64_t frameBytesCopied();
// A stream's frame thread draws and reads every picture, work a real reader does on
// its own hardware: here it is named kFrameThreadName and runs kFrameThreadNiceStep
// nice levels below the thread that started the stream (at most 19), so that it
// does not take the cores from the program's own threads.
constexpr const char* kFrameThreadName = "sim-frames";
constexpr int kFrameThreadNiceStep = 10;

enum class EFault {
    RefuseRegisterRead,
    RefuseRegisterWrite,
    RefuseMemoryRead,
    RefuseMemoryWrite,
    RefuseTypeWrite,     // writes of the block type register refused
    StatusFailed,        // block writes end with status 3
    StatusStuckBusy,     // block writes never finish (status 1)
    CrcMismatch,         // staged blocks report a wrong CRC
    LengthZero,          // staged blocks report length 0
    HugeLength,          // staged blocks report length 0xFFFFFFF0
    ShortChunk,          // memory reads deliver 0 bytes
    LongChunk,           // memory reads report more bytes than asked
    RefuseConnect,
    NoRegisterAccess,    // no register access object
    RefuseEventQueueLength,
    // Image stream
    LoseFrames,          // every frame is lost on the way (block ids skip, pkL counts)
    InvalidFrames,       // frames arrive incomplete (CFrame::valid false)
    BlockIdGap,          // block ids jump by 5 between frames
    DropTailFrames,      // phase groups end without their 2x2 tail frame
    MalformedChunkText,  // a chunk text without a colon, and an unreadable chunk
    MalformedJson,       // the JSON part of multi-part buffers is cut short
    PartOffsetBeyond,    // the JSON part's offset lies beyond the buffer
    NoImagePayload,      // frames report neither an image nor a JPEG payload
    RefuseStreamStart,   // the stream refuses to start grabbing
    StreamChannelError,  // every frame raises stream event 5 (channel error)
    DriverNotInstalled,  // the filter driver does not serve this camera
    RefuseForceIp,       // force-IP requests are refused
    DecoderThrows,       // the code decoder throws std::out_of_range on every frame
    FrameOutOfMemory,    // the next frame asks for memory no allocator has (once)
    Count
};

// A peer connected to one of the reader's communication channels, announced on the
// message channel with the event id of its channel (0/1 TCP, 2..8 and 10..14 PLC).
struct SPeer {
    uint16_t eventId = 0;
    CString ip;
    uint16_t port = 0;
};

struct SCameraSpec {
    CString key;               // empty: made from interface and serial
    CString description;       // description file name (without folder), e.g. "SimReader-G3.json"
    EInterfaceType interfaceType = eInterfaceGigE;
    CString ipAddress, subnetMask = "255.255.255.0", gateway;
    CString macAddress, serialNumber, userId;
    CString vendorName, modelName, version; // empty: from the description
    CString interfaceIp;       // host interface address the camera is attached to
    TVector<SPeer> peers;      // connected when the message channel opens
    // Device-list details
    ECameraType cameraType = eTypeUnknown; // eTypeCameraLink / eTypePCIe; unknown: from interfaceType
    CString ipConfig;          // GigE IP configuration text; empty: "Persistent, DHCP, LLA"
    bool interfaceInfo = true; // whether the host interface information is served
    int32_t foreignAccess = 0; // access permission another client holds at start (0 = none)
    CString usbSpeed;          // empty: "Super"
    TVector<CString> usbSpeedSupport; // empty: Full, High, Super
    CString driverValid;       // USB driver-valid text; empty: "True"
    // Keeps what the reader keeps in its flash (saved user sets and configurations,
    // address, user ID, start-up user set) in the simulator's state folder, so a reader
    // of the same key in a later run or another process finds it. The readers of the
    // settings file keep it; others start from their factory state.
    bool keepState = false;
};

// What the reader read in one frame (the source of its chunk texts or JSON part).
struct SGradeValue {
    int score = 0;   // 0..100
    CString grade;   // "A".."F"
};
struct SReadCode {
    CString text;
    CString type;            // "Code128", "EAN13", "QRCode", "DataMatrix", ...
    bool matrix = false;     // 2-D code
    TVector<std::pair<int32_t, int32_t>> corners; // four, in image pixels
    double ppm = 0;          // pixels per module, 2 decimals
    uint64_t triggerTsUs = 0;
    TVector<SGradeValue> iso15416; // 8 items, item 0 the total
    TVector<SGradeValue> iso15415; // 13 items
    TVector<SGradeValue> dpm;      // 13 items
    CString gradeOk15416, gradeOk15415, gradeOk29158; // "OK" / "NG"
};
struct SReadRegion {
    CString name;
    CString status; // "NotAvail", "NoRead", "PartialRead", "CompleteRead", "OverRead"
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// A code on the simulated conveyor.
struct SSceneCode {
    CString text;  // what a reader returns for it
    CString type;
    bool matrix = false;
};

struct SReadResult {
    uint64_t blockId = 0;
    uint64_t frameId = 0, groupId = 0;
    bool tail = false;               // 2x2 tail frame of a phase group
    bool pcImage = false;            // made from an image the PC fed
    CString status;                  // "Complete", "Partial", "NoRead", "Phase..." on tails
    uint64_t total = 0, complete = 0, partial = 0, noRead = 0;
    uint64_t triggerTsUs = 0;
    bool barEnabled = true, matrixEnabled = true;
    CString barStatus, barError, matrixStatus, matrixError;
    uint32_t barTimeUs = 0, matrixTimeUs = 0;
    TVector<SReadCode> bar, matrix;
    bool regionsEnabled = false;
    TVector<SReadRegion> regions;
    int32_t inWidth = 0, inHeight = 0, outWidth = 0, outHeight = 0;
    bool iso15416 = false, iso15415 = false, iso29158 = false;
    TVector<SSceneCode> inView; // the conveyor's labels wholly in the frame (live frames)
    // A picture the PC fed: its read was cut (its CPU budget, a stop, or a code type left
    // out of a part crowded with marks), and the share of its print it read (0..1).
    bool readCut = false;
    double printRead = 1.0;
};

class OSTRAKAM_API CSimulatedCamera : public Backend::IDevice, public std::enable_shared_from_this<CSimulatedCamera> {
public:
    ~CSimulatedCamera() override;

    // --- IDevice
    Backend::SDeviceIdentity identity() const override;
    void readIdentity(const std::function<void(const Backend::SDeviceIdentity&)>& read) const override;
    bool isOnline() const override;
    bool connect(int32_t access) override;
    bool disconnect() override;
    bool isConnected() const override;
    int32_t accessPermission() const override;
    bool forceIp(const CString& ip, const CString& mask, const CString& gateway) override;
    bool isDriverInstalled() const override;
    void setAnswerTimeout(uint32_t ms) override;
    void setHeartbeatInterval(uint32_t ms) override;
    bool nodeInfo(const CString& name, Backend::SNodeInfo& out) const override;
    bool getNodeValue(const CString& name, Backend::SNodeValue& out) override;
    bool setNodeValue(const CString& name, const Backend::SNodeValue& value) override;
    bool executeNode(const CString& name) override;
    bool hasRegisterAccess() const override;
    bool readRegister(uint64_t address, uint32_t& value) override;
    bool writeRegister(uint64_t address, uint32_t value) override;
    bool readMemory(uint64_t address, uint8_t* buffer, uint32_t& length) override;
    bool writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length) override;
    bool setEventQueueLength(uint32_t length) override;
    std::shared_ptr<Backend::IStream> openStream(uint16_t channel) override;
    void setEventSink(const std::weak_ptr<Backend::IDeviceEventSink>& sink) override;
    bool genicamFile(CString& name, TVector<uint8_t>& bytes) const override;

    // --- control (tests, tool)
    void setFault(EFault fault, bool on);
    bool fault(EFault fault) const;
    void setOnline(bool online);                      // offline raises a connect event with state 0
    void setForeignAccess(int32_t permission);        // another client holds the camera (0 = none)
    void setFeatureWriteRefused(const CString& name, bool refused, uint32_t reason = 0);
    void setFeatureAvailable(const CString& name, bool available);
    // Test call: the range a number feature reports from now on (value untouched).
    void setFeatureRange(const CString& name, double minimum, double maximum);
    void setEnumEntryRefused(const CString& name, const CString& symbol, bool refused); // writes of that entry refused
    void setReadDelayMs(int ms);                      // every value and memory read waits this long first (0 = none)
    void setPeerAnnounceDelayMs(int ms);              // peers announced this long after the channel opens (default 250)
    int valueReads(const CString& name) const;        // test call: value reads of that feature so far
    bool setValueFromOtherClient(const CString& name, const CString& valueText); // raises an update
    bool valueText(const CString& name, CString& out);   // current value as text
    void pushMessageChannelEvent(uint16_t eventId, const CString& text);
    void setRegister(uint64_t address, uint32_t value); // poke a plain register
    void setBlock(uint32_t type, const TVector<uint8_t>& bytes); // replace a served block
    void removeBlock(uint32_t type);
    void setLogFile(uint32_t type, const CString& name, const TVector<uint8_t>& bytes);
    // Reading that log file (empty name: the list) fails from now on (false: served again).
    void setLogFileUnreadable(uint32_t type, const CString& name, bool unreadable);
    TVector<uint8_t> lastWrittenBlock(uint32_t type) const;
    void setCommandDurationMs(int ms);                // default 300; 0 = finish at once
    // "AutoTune" runs: an update of "AutoTune" after one interval, then a score per interval
    // while it runs (default 350 ms).
    void setTuneScoreIntervalMs(int ms);
    // The training result (register 0x4E05DA0C) the automatic commands report from now
    // on in place of their own outcome; negative: their own again.
    void setTrainResult(int result);
    TVector<CString> writeLog() const;                // "feature=value", "reg 0x...=0x..." in order
    void clearWriteLog();
    int generation() const;                           // firmware generation from the version text
    TVector<CString> featureNames() const;            // every feature, tree order
    bool messageChannelOpen() const;
    CString descriptionName() const;                  // description file this camera was made from
    // Peers: a connect event (actionID "0") for a new peer, a disconnect event ("1")
    // for a listed one; listed peers are announced again whenever the channel opens.
    void connectPeer(const SPeer& peer);
    void disconnectPeer(const SPeer& peer);

    // --- image stream
    bool setImageSize(int width, int height);         // sets "Width"/"Height" (the sensor size)
    void setImagePadding(uint32_t paddingX, uint32_t paddingY); // bytes after each row / after the image
    void setFrameDivisor(int divisor);                // frames at the sensor size / divisor (1..16; 2 = half)
    void setPhaseFrameCount(int frames);              // image frames per phase group (1..64)
    void setSceneSpeed(int pixelsPerFrame);           // conveyor motion; 0 holds it still
    // Off: every frame drawn whole and every label decoded afresh (the same
    // pictures and reads, at the full cost).
    void setFrameReuse(bool on);
    // Off: a linear code's box is decoded on every row instead of from its middle
    // rows outwards to the first and last rows it reads on (the same reads, at
    // the full cost).
    void setRowSearch(bool on);
    // For benchmarks of the host side: the first `frames` frames (0..64) are
    // kept, pictures and reads, and sent again in turn at no cost; a change of
    // the picture's or the reader's settings records them afresh. 0 (the
    // default) draws and reads every frame. A new camera takes the value of the
    // environment variable OSTRAKAM_SIM_REPLAY (unset: 0).
    void setReplayFrames(int frames);
    TVector<SSceneCode> sceneCodes() const;           // the codes on the conveyor
    bool readResult(uint64_t blockId, SReadResult& out) const; // of the last 256 frames
    CString resultForm() const;                       // "chunk" or "smat"
    void setResultForm(const CString& form);

    // --- OCR model load ("LoadModel" fetches the info file, then the model, over TFTP)
    void setOcrLoadProgress(uint32_t percent);        // what 0x4E05DE54 reports from now on
    TVector<uint8_t> ocrModelReceived() const;        // the model of the last complete load

    // The file its flash is kept in; empty when it keeps nothing.
    CString stateFile() const;

    struct Impl;
    explicit CSimulatedCamera(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> d;
};
using CSimulatedCameraPtr = std::shared_ptr<CSimulatedCamera>;

class OSTRAKAM_API CSimulator {
public:
    static CSimulator& instance();

    // Folder of the camera descriptions and settings ("<program>/Conf/Ostrakam" by default).
    void setDescriptionFolder(const CString& folder);
    CString descriptionFolder() const;

    // Folder of the readers' state files, for cameras made later: OSTRAKAM_STATE_DIR
    // when set (set but empty: none), else "Ostrakam/readers" in the user's data folder
    // ($XDG_DATA_HOME, ~/.local/share). Empty: no reader keeps anything.
    void setStateFolder(const CString& folder);
    CString stateFolder() const;

    // Cameras from the settings file ("ostrakam-sim.json" in the description folder);
    // OSTRAKAM_SIMULATED_CAMERAS, when set, gives how many of them exist.
    bool loadDefaultCameras(CString* error = nullptr);
    void clear();
    CSimulatedCameraPtr addCamera(const SCameraSpec& spec, CString* error = nullptr);
    bool removeCamera(const CString& key);
    // A new device object under the same key (the internal camera object changes).
    CSimulatedCameraPtr replaceCamera(const CString& key);
    CSimulatedCameraPtr camera(const CString& key) const;
    TVector<CString> keys() const;
    // Default command duration for cameras made later.
    void setDefaultCommandDurationMs(int ms);
    // UDP port the readers' TFTP client fetches PC images from (69 by default).
    void setTftpPort(uint16_t port);
    uint16_t tftpPort() const;

    // Loaded once on first use of the SDK unless a test has configured the simulator before.
    void ensureInitialised();
    // Why the cameras of the settings file were not all loaded at first use (the last
    // failure, naming the file); empty when they were. Waits for a load under way.
    CString loadError();

    struct Impl;

private:
    CSimulator();
    std::unique_ptr<Impl> d;
};

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
