// Process-wide feature-name tables of the chunk parsers: every key a parser
// looks up is formatted once per process, never per frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ChunkKeys {

constexpr uint32_t kCodeTableSize = 128;   // code indexes per set
constexpr uint32_t kPointKeyCount = 512;   // point keys per code
constexpr uint32_t kMaxPointNum = 1024;    // larger point counts fail the set
constexpr uint32_t kMaxRegionKeys = 256;   // ceiling of the region table

extern const char* const kIso15416Prefixes[8];
extern const char* const kIso15415Prefixes[13];
extern const char* const kDpmPrefixes[13];

struct SCodeKeys {
    std::string triggerTsHigh;
    std::string triggerTsLow;
    std::string codeType;
    std::string codeData;
    std::string posPointNum;
    std::vector<std::string> pointX;  // kPointKeyCount
    std::vector<std::string> pointY;
    std::string ppm;
    // 1-D: [0] ISO15416. 2-D: [0] ISO15415, [1] DPM / ISO29158.
    std::string totalScore[2];
    std::string totalGrade[2];
    std::string gradeOk[2];
    // Grade item keys: 1-D uses gradeScore[0]/gradeGrade[0] (8 prefixes);
    // 2-D uses [0] for ISO15415 and [1] for DPM (13 prefixes each).
    std::vector<std::string> gradeScore[2];
    std::vector<std::string> gradeGrade[2];
};

struct SCodeTable {
    std::vector<SCodeKeys> codes;  // kCodeTableSize
};

struct SRegionKeys {
    std::string name, status, left, top, right, bottom;
};

// Built on first use; concurrent first uses build once.
const SCodeTable& barCodeTable();
const SCodeTable& qrCodeTable();

// Current region table (possibly empty); never changes after it is returned.
std::shared_ptr<const std::vector<SRegionKeys>> regionTable();
// Makes the region table cover `count` regions (bounded by kMaxRegionKeys).
void ensureRegionTable(int32_t count);

// Number of times a code table has been built (tests).
int codeTableBuildCount();

}  // namespace ChunkKeys
