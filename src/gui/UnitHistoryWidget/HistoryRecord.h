// Record rows of the read-result history and the print quality they carry.
#pragma once

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

// Print-quality lists of one code: score and grade texts in alternation after
// ISO/IEC 15416 (8 items), 15415 (13 items) and 29158 (13 items).
struct SAIM_DPM_Quality {
    QStringList iso15416;
    QStringList iso15415;
    QStringList iso29158;
};
Q_DECLARE_METATYPE(SAIM_DPM_Quality)

// One record row: up to eight texts in record column order, and the code's
// SAIM_DPM_Quality (empty for a row without exactly one code).
struct SRecordRow {
    QStringList values;
    QVariant quality;
};
using SRecordRows = QList<SRecordRow>;

// Registers "SAIM_DPM_Quality"; done once at load, safe to call again.
void registerQualityMetaType();
