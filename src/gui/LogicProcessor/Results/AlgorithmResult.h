// Compact Qt summary of one frame's read result, shared read-only by the
// history and statistics windows.
#pragma once

#include "FrameChunkData.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

struct SAlgorithmCodeItem {
    QString codeData;
    QString codeType;
    QString totalScore;
    QString totalGrade;
    QString gradeOk;
    double ppm = 0.0;
    QStringList iso15416;  // 16 texts: score, grade of each of the 8 items
    QStringList iso15415;  // 26 texts
    QStringList iso29158;  // 26 texts
};

struct SAlgorithmCodeGroup {
    int32_t detectTime = 0;  // microseconds
    QString kindName;        // "Barcode" or "Matrix Code"
    QString status;
    QList<SAlgorithmCodeItem> codes;
};

struct SAlgorithmResult {
    QString status;
    qint64 timeStamp = 0;  // ms
    qint64 totalCount = 0;
    qint64 completeCount = 0;
    qint64 partialCount = 0;
    qint64 noReadCount = 0;
    qint64 outWidth = 0;
    qint64 outHeight = 0;
    QList<SAlgorithmCodeGroup> groups;
};

typedef std::shared_ptr<SAlgorithmResult> AlgResultSptr;
Q_DECLARE_METATYPE(AlgResultSptr)

// Registers "AlgResultSptr" for queued signals; done once at load, safe to call again.
void registerAlgResultMetaType();

// Appends the set's group unless its status is empty or exactly "NA".
void appendCodeGroup(CChunkDataBarCode& codeSet, QList<SAlgorithmCodeGroup>& groups);

// Replaces `result` with a new summary of `record`. Always true.
bool makeAlgorithmResult(AlgResultSptr& result, CFrameChunkData& record);
