/*
 * Formats the feature-name keys of the chunk parsers ahead of use. The two code tables are built
 * whole on first use and do not change afterwards. The region table starts empty and grows when
 * ensureRegionTable is given a larger count, while regionTable hands out the current one. Growth
 * swaps the shared pointer under a mutex instead of editing the vector, so a table already handed
 * out stays as it was.
 */
#include "LogicProcessor/Results/ChunkKeyTables.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace ChunkKeys {

// The position in this list is also the index into gradeScore[0] and gradeGrade[0] of the 1-D
// table, so reordering it moves the keys there. The first entry repeats the total: its score key
// equals totalScore[0].
const char* const kIso15416Prefixes[8] = {"ISO15416_Total_", "ISO15416_Dec_",  "ISO15416_Sc_",
                                          "ISO15416_Dcd_",   "ISO15416_Mine_", "ISO15416_Mod_",
                                          "ISO15416_Minr_",  "ISO15416_Def_"};
const char* const kIso15415Prefixes[13] = {
    "ISO15415_Total_", "ISO15415_Sc_",  "ISO15415_Mod_", "ISO15415_Rm_",  "ISO15415_Fpd_",
    "ISO15415_An_",    "ISO15415_Gn_",  "ISO15415_Pgh_", "ISO15415_Pgv_", "ISO15415_Uec_",
    "ISO15415_Dec_",   "ISO15415_Fid_", "ISO15415_Vid_"};
const char* const kDpmPrefixes[13] = {"DPM_Total_", "DPM_Cc_",  "DPM_Cm_",  "DPM_Rm_",  "DPM_Fpd_",
                                      "DPM_An_",    "DPM_Gn_",  "DPM_Pgh_", "DPM_Pgv_", "DPM_Uec_",
                                      "DPM_Dec_",   "DPM_Fid_", "DPM_Vid_"};

namespace {

std::atomic<int> g_buildCount{0};

SCodeTable buildCodeTable(bool qr)
{
    // Atomic because the 1-D and the 2-D table can be built on different threads at the same time.
    ++g_buildCount;
    const std::string base = qr ? "QR" : "BarCode";
    SCodeTable table;
    table.codes.resize(kCodeTableSize);
    for (uint32_t i = 0; i < kCodeTableSize; ++i) {
        SCodeKeys& k = table.codes[i];
        // For index 3 the 1-D prefix is "BarCode3_", which makes the first point key
        // "BarCode3_Point0_X Value"; the 2-D prefix is "QR3_".
        const std::string p = base + std::to_string(i) + "_";
        k.triggerTsHigh = p + "triggerTsHigh Value";
        k.triggerTsLow = p + "triggerTsLow Value";
        k.codeType = p + "CodeType Value";
        k.codeData = p + "CodeData Value";
        k.posPointNum = p + "PosPointNum Value";
        k.pointX.reserve(kPointKeyCount);
        k.pointY.reserve(kPointKeyCount);
        for (uint32_t j = 0; j < kPointKeyCount; ++j) {
            const std::string pt = p + "Point" + std::to_string(j);
            k.pointX.push_back(pt + "_X Value");
            k.pointY.push_back(pt + "_Y Value");
        }
        k.ppm = p + "PPM Value";
        if (!qr) {
            k.totalScore[0] = p + "ISO15416_Total_Score Value";
            k.totalGrade[0] = p + "ISO15416_Total_Grade Value";
            k.gradeOk[0] = p + "ISO15416_IsGradeOK Value";
            for (const char* prefix : kIso15416Prefixes) {
                k.gradeScore[0].push_back(p + prefix + "Score Value");
                k.gradeGrade[0].push_back(p + prefix + "Grade Value");
            }
        } else {
            k.totalScore[0] = p + "ISO15415_Total_Score Value";
            k.totalScore[1] = p + "DPM_Total_Score Value";
            k.totalGrade[0] = p + "ISO15415_Total_Grade Value";
            k.totalGrade[1] = p + "DPM_Total_Grade Value";
            k.gradeOk[0] = p + "ISO15415_IsGradeOK Value";
            // Slot 1 takes its flag from an ISO29158 key, while its scores and grades use DPM
            // keys.
            k.gradeOk[1] = p + "ISO29158_IsGradeOK Value";
            for (const char* prefix : kIso15415Prefixes) {
                k.gradeScore[0].push_back(p + prefix + "Score Value");
                k.gradeGrade[0].push_back(p + prefix + "Grade Value");
            }
            for (const char* prefix : kDpmPrefixes) {
                k.gradeScore[1].push_back(p + prefix + "Score Value");
                k.gradeGrade[1].push_back(p + prefix + "Grade Value");
            }
        }
    }
    return table;
}

std::mutex g_regionMutex;
// Starts as an empty vector, not a null pointer, so ensureRegionTable can dereference it on its
// first call.
std::shared_ptr<const std::vector<SRegionKeys>> g_regionTable = std::make_shared<const std::vector<SRegionKeys>>();

}  // namespace

// Function-local statics: initialised exactly once even under concurrent first use.
const SCodeTable& barCodeTable()
{
    static const SCodeTable table = buildCodeTable(false);
    return table;
}

const SCodeTable& qrCodeTable()
{
    static const SCodeTable table = buildCodeTable(true);
    return table;
}

int codeTableBuildCount() { return g_buildCount.load(); }

std::shared_ptr<const std::vector<SRegionKeys>> regionTable()
{
    std::lock_guard<std::mutex> lock(g_regionMutex);
    return g_regionTable;
}

void ensureRegionTable(int32_t count)
{
    // Must come before the cast: -1 would become 4294967295 and be cut to 256 regions instead of
    // being ignored.
    if (count <= 0)
        return;
    const uint32_t wanted = std::min<uint32_t>(static_cast<uint32_t>(count), kMaxRegionKeys);
    std::lock_guard<std::mutex> lock(g_regionMutex);
    // Tested under the lock, so two threads asking at once cannot replace a larger table with a
    // smaller one. The table never shrinks.
    if (g_regionTable->size() >= wanted)
        return;
    // Copy on write: readers keep the table they took.
    auto grown = std::make_shared<std::vector<SRegionKeys>>(*g_regionTable);
    // Appends just the missing regions: growing from 4 to 6 adds the "R4_" and "R5_" keys.
    for (uint32_t b = static_cast<uint32_t>(grown->size()); b < wanted; ++b) {
        const std::string p = "R" + std::to_string(b) + "_";
        grown->push_back({p + "Name Value", p + "Status Value", p + "Left Value", p + "Top Value",
                          p + "Right Value", p + "Bottom Value"});
    }
    g_regionTable = std::move(grown);
}

}  // namespace ChunkKeys
