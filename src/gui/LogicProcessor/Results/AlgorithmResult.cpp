/*
 * Condenses one parsed frame record into a Qt summary. makeAlgorithmResult copies the pipeline
 * status, counters and output size, then has appendCodeGroup turn each code set with a usable
 * status into a group. The set in m_barCode goes in before the one in m_qrCode, so `groups` ends
 * with zero to two entries in that order. Camera texts pass through toQString on the way.
 */
#include "LogicProcessor/Results/AlgorithmResult.h"

namespace {

// Camera texts to QString: UTF-8, ending at the first zero byte. Empty texts
// (most grades of most codes) share one empty string instead of allocating.
QString toQString(const std::string& text)
{
    const char* s = text.c_str();
    return *s ? QString::fromUtf8(s) : QStringLiteral("");
}

// Item k lands at 2k (score) and 2k + 1 (grade): 8 items give 16 texts, and the grade of item 3 is
// list[7]. Readers index by position, so empty texts are kept as well.
template <size_t N> QStringList gradeList(const std::array<SGradeItem, N>& grades)
{
    QStringList list;
    list.reserve(static_cast<int>(2 * N));
    for (const SGradeItem& item : grades) {
        list << toQString(item.score) << toQString(item.grade);
    }
    return list;
}

// The comma operator runs the registration during static initialisation and leaves 0 as the value;
// the attribute silences the unused-variable warning.
[[maybe_unused]] const int s_registered = (registerAlgResultMetaType(), 0);

}  // namespace

void registerAlgResultMetaType() { qRegisterMetaType<AlgResultSptr>("AlgResultSptr"); }

void appendCodeGroup(CChunkDataBarCode& codeSet, QList<SAlgorithmCodeGroup>& groups)
{
    const std::string status = codeSet.getStatus();
    if (status.empty() || status == "NA")
        return;
    SAlgorithmCodeGroup group;
    group.detectTime = codeSet.getDetectTime();
    group.status = toQString(status);
    group.kindName = toQString(codeSet.getKindName());
    for (const SCodeResult& code : codeSet.m_codeResults) {
        SAlgorithmCodeItem item;
        item.codeData = toQString(code.codeData);
        item.codeType = toQString(code.codeType);
        item.totalScore = toQString(code.totalScore);
        item.totalGrade = toQString(code.totalGrade);
        item.gradeOk = toQString(code.gradeOk);
        item.ppm = code.ppm;
        item.iso15416 = gradeList(code.iso15416);
        item.iso15415 = gradeList(code.iso15415);
        item.iso29158 = gradeList(code.iso29158);
        group.codes.append(item);
    }
    groups.append(group);
}

bool makeAlgorithmResult(AlgResultSptr& result, CFrameChunkData& record)
{
    // A new object each time, so holders of the earlier pointer keep their summary unchanged.
    result = std::make_shared<SAlgorithmResult>();
    CChunkDataPipeline& pipeline = record.m_pipeline;
    result->status = toQString(pipeline.getStatus());
    result->totalCount = static_cast<qint64>(pipeline.getTotalCount());
    result->completeCount = static_cast<qint64>(pipeline.getCompleteCount());
    result->partialCount = static_cast<qint64>(pipeline.getPartialCount());
    result->noReadCount = static_cast<qint64>(pipeline.getNoReadCount());
    const std::pair<int32_t, int32_t> out = record.m_imageScale.getOutSize();
    result->outWidth = out.first;
    result->outHeight = out.second;
    appendCodeGroup(record.m_barCode, result->groups);
    appendCodeGroup(record.m_qrCode, result->groups);
    result->timeStamp = static_cast<qint64>(record.m_timeStamp);
    return true;
}
