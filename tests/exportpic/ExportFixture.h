// Shared helpers of the export tests: a scratch configuration, records, a result receiver.
#pragma once

#include "ScratchConfig.h"

#include "LogicProcessor/Images/ExportParamToPicAdapter.h"
#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/Preferences.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace exporttest {

// Extends the shared scratch configuration with a pictures folder. The folder is made in the
// constructor, so a test that wants saving to fail has to name a different path that does not
// exist.
class ScratchConfig : public testsupport::ScratchConfig {
public:
    ScratchConfig() { QDir().mkpath(pictures()); }
    QString pictures() const { return path("pictures"); }
};

// Keeps only the last report, with a count of all of them. The code starts at -1 and calls at 0,
// so a test can tell that nothing was reported from a report of success (0) or failure (1).
struct Receiver : IExportResultReceiver {
    void onExportResult(int c, QString m) override
    {
        code = c;
        message = m;
        ++calls;
    }
    int code = -1;
    QString message;
    int calls = 0;
};

// Sleeps advance a fake clock instead of waiting.
struct FakeTime {
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    QList<int> sleeps;
    // Both functions hold a pointer to this object, so it must stay in place for as long as the
    // adapter may call them. A sleep of 1000 moves 05:06:07 to 05:06:08 at once, and the next
    // clock reading shows it.
    void install(CExportParamToPicAdapter& a)
    {
        a.setSleepFunction([this](int ms) {
            sleeps << ms;
            now = now.addMSecs(ms);
        });
        a.setClock([this] { return now; });
    }
};

inline SParamInfo rec(const char* name, int32_t type)
{
    SParamInfo r;
    std::memset(&r, 0, sizeof(r));
    // One byte less than the field is copied, so the zero from memset stays as terminator and a
    // longer name is cut.
    std::strncpy(r.name, name, sizeof(r.name) - 1);
    r.type = type;
    r.readable = true;
    return r;
}
inline SParamInfo intRec(const char* name, int64_t v)
{
    SParamInfo r = rec(name, PARAM_TYPE_INT);
    r.intValue = v;
    return r;
}
inline SParamInfo floatRec(const char* name, double v)
{
    SParamInfo r = rec(name, PARAM_TYPE_FLOAT);
    r.floatValue = v;
    return r;
}
inline SParamInfo enumRec(const char* name, uint64_t v)
{
    SParamInfo r = rec(name, PARAM_TYPE_ENUM);
    r.enumValue = v;
    return r;
}
inline SParamInfo boolRec(const char* name, bool v)
{
    SParamInfo r = rec(name, PARAM_TYPE_BOOL);
    r.boolValue = v;
    return r;
}
inline SParamInfo stringRec(const char* name, const QByteArray& v)
{
    SParamInfo r = rec(name, PARAM_TYPE_STRING);
    std::strncpy(r.stringValue, v.constData(), sizeof(r.stringValue) - 1);
    return r;
}

inline QByteArray readFile(const QString& path)
{
    // A missing file gives a marker text, so it cannot be mistaken for a file that exists but is
    // empty.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Page text as the pictures carry it.
inline QString page(int total, int index, const QString& body)
{
    // The body is added after the arg() calls, so a "%1" inside an item is not taken for a
    // placeholder. The index counts from 1.
    return QChar(2) + QStringLiteral("total:%1\nindex:%2\n").arg(total).arg(index) + body + QChar(3);
}

} // namespace exporttest
