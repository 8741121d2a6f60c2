// Fixtures of the read-result history tests: results built like the camera's,
// the program's skin for the screens, and file helpers.
#pragma once

#include "LogicProcessor/Results/AlgorithmResult.h"
#include "LogicProcessor/Core/Preferences.h"
#include "../servicedlg/ServiceFixture.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace historytest {

// The program's style sheet, so that the screens look as the program does.
inline void applySkin() { servicetest::applySkin(); }

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Quality lists of `items` pairs; grade letters from `grades` in turn, scores 10, 11, ...
inline QStringList qualityList(int items, const QString& grades = QStringLiteral("A"))
{
    QStringList out;
    for (int i = 0; i < items; ++i)
        out << QString::number(10 + i) << QString(grades.at(i % grades.size()));
    return out;
}

inline SAlgorithmCodeItem code(const QString& text, const QString& type = QStringLiteral("QR"),
                               const QString& grade = QStringLiteral("B"))
{
    SAlgorithmCodeItem c;
    c.codeData = text;
    c.codeType = type;
    c.totalScore = QStringLiteral("3.5");
    c.totalGrade = grade;
    c.gradeOk = QStringLiteral("OK");
    c.iso15416 = qualityList(8);
    c.iso15415 = qualityList(13);
    c.iso29158 = qualityList(13);
    return c;
}

inline SAlgorithmCodeGroup group(const QString& kind, int detectUs, const QString& status,
                                 const QList<SAlgorithmCodeItem>& codes)
{
    SAlgorithmCodeGroup g;
    g.kindName = kind;
    g.detectTime = detectUs;
    g.status = status;
    g.codes = codes;
    return g;
}

// A fixed frame time: 2026-03-04 05:06:07.089 local time.
inline qint64 fixedStamp()
{
    return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch();
}

inline SAlgorithmResult result(const QString& status, const QList<SAlgorithmCodeGroup>& groups,
                               qint64 stamp = fixedStamp())
{
    SAlgorithmResult r;
    r.status = status;
    r.timeStamp = stamp;
    r.totalCount = 10;
    r.completeCount = 7;
    r.partialCount = 2;
    r.noReadCount = 1;
    r.groups = groups;
    return r;
}

} // namespace historytest
