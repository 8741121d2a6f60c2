// Feature tree of a simulated reader, loaded from its description file.
#pragma once

#include "Ostrakam/Backend.h"

#include <QJsonObject>

#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace Corvan {
namespace GenICam {
namespace Sim {

struct SimEntry {
    CString symbol;
    int64_t value = 0;
    CString display; // English
    CString zh;      // Chinese
};

struct SimValue {
    int64_t i = 0;
    double f = 0;
    CString s;
    bool operator==(const SimValue& o) const { return i == o.i && f == o.f && s == o.s; }
    bool operator!=(const SimValue& o) const { return !(*this == o); }
};

struct SimFeature {
    CString name;
    int32_t type = eFeatureUnknown;
    CString display, zh, description, toolTip, unit;
    int32_t visibility = 0;
    uint32_t representation = eRepLinear;
    int32_t nameSpace = eNameSpaceCustom;
    bool streamable = true;
    bool implemented = true;
    bool available = true;
    bool readable = true;
    bool writable = true;
    TVector<CString> children;
    TVector<CString> selects;    // features this selector selects
    TVector<CString> selectedBy; // selectors of this feature (filled after loading)
    bool hasRange = false;
    int64_t imin = 0, imax = 0, inc = 1;
    double fmin = 0, fmax = 0;
    uint32_t maxLen = 0;
    int64_t regLength = 0; // register nodes
    TVector<SimEntry> entries;
    SimValue initial;
    std::map<CString, SimValue> perEntry; // initial value by the first selector's entry symbol
    // Commands
    uint64_t completionRegister = 0;
    bool longRunning = false;
    std::map<CString, CString> effects; // feature -> value text applied when the command ends
    TVector<CString> updates;           // extra names raised with the command's update
    // What the command searches for on the reader's own picture before it ends:
    // "focus", "light", "codes" (SimTuner.cpp)
    TVector<CString> tunes;
    // Writable only while another feature holds a value
    CString requiresFeature, requiresValue;
    // Writes are not part of user sets / snapshots
    bool volatileValue = false;
    // A setting of the reader itself (user ID, start-up user set, address): kept in its
    // flash as soon as it is written, not part of user sets
    bool persistent = false;
    // Integer bound by another integer of the same selector entry: refused above
    // "atMost" or below "atLeast" (an edge pair never inverts)
    CString atMost, atLeast;
};

struct SimIdentity {
    CString vendor, model, version, manufacture, protocolVersion, family;
};

// Bounds of a description taken with the descriptions it extends and all their parts.
constexpr int64_t kMaxDescriptionSetBytes = 8 * 1024 * 1024; // files read, in all
constexpr int64_t kMaxDescriptionEntries = 200000;           // features, entries, names in lists
constexpr int64_t kMaxDescriptionTextBytes = 16 * 1024 * 1024; // names and texts kept
constexpr int kMaxRenamesOrRemovals = 1000;                  // each, in all

class SimModel {
public:
    // Loads `file` (and the descriptions it extends) from `folder`.
    static std::shared_ptr<SimModel> load(const CString& folder, const CString& file, CString* error);

    const SimFeature* find(const CString& name) const;
    SimFeature* find(const CString& name);
    const TVector<CString>& order() const { return m_order; } // tree order, depth first
    const SimIdentity& identity() const { return m_identity; }
    const QJsonObject& blocks() const { return m_blocks; }
    const QJsonObject& files() const { return m_files; }
    // Image stream settings: "resultForm" ("chunk" or "smat"), "phaseFrames".
    const QJsonObject& stream() const { return m_stream; }
    const CString& name() const { return m_name; }

    // What a load has taken so far, bounded in total across the description, the
    // descriptions it extends and all their parts.
    struct Budget {
        int64_t bytesRead = 0; // bytes of description files read
        int64_t entries = 0;   // features, enumeration entries, list names, per-entry values
        int64_t textBytes = 0; // bytes of the names and texts kept
        bool spend(int64_t entries, int64_t textBytes, CString* error);
    };

private:
    bool parse(const QJsonObject& root, const CString& folder, int depth, CString* error);
    // Parses "<stem>.d/*.json" beside a description, in name order: parts that add to it.
    bool parseParts(const CString& folder, const CString& file, int depth, CString* error);
    bool addFeature(const QJsonObject& o, const CString& parent, CString* error);
    // Appends `child` to the children of `parent` unless it is one of them already.
    void addChild(SimFeature& parent, const CString& child);
    // Applies the removals and renamings; false (with the reason) for a renaming that
    // would overwrite a feature.
    bool finish(CString* error);
    bool readFile(const CString& path, QJsonObject& out, CString* error);
    Budget m_budget;

    CString m_name;
    SimIdentity m_identity;
    std::map<CString, SimFeature> m_features;
    // The children of each feature as a set, beside their ordered lists.
    std::unordered_map<CString, std::unordered_set<CString>> m_childSets;
    // New features whose children are being added: each holds a place within kMaxFeatures.
    int m_pendingFeatures = 0;
    TVector<CString> m_order;
    QJsonObject m_blocks;
    QJsonObject m_files;
    QJsonObject m_stream;
    std::map<CString, CString> m_rename;
    TVector<CString> m_remove;
};

// A JSON number within lo..hi (|lo|, |hi| at most 9e18), its fraction dropped;
// false for anything else. Every number a description gives goes through this.
bool wholeNumberIn(const QJsonValue& v, int64_t lo, int64_t hi, int64_t& out);

// Text form of a value, and parsing back, by feature type.
CString valueToText(const SimFeature& f, const SimValue& v);
bool valueFromText(const SimFeature& f, const CString& text, SimValue& out);

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
