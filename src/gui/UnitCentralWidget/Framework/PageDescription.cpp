/*
 * Turns the JSON text of a page description into group order, group lists and grid cells for one
 * camera. parse picks the section by version code, then feeds "General" and after it the model's
 * section through both readers, so one pass serves list and grid pages. Missing or wrongly typed
 * values count as empty; only an error from the JSON reader makes it fail.
 */
#include "UnitCentralWidget/Framework/PageDescription.h"
#include "JsonReader.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// A cell position: a whole number within int, else 0 (the range is checked
// before the conversion, which is undefined for values outside it).
int wholeNumber(const QJsonValue& v)
{
    const double d = v.toDouble(0.0);
    if (!v.isDouble() || !(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max())))
        return 0;
    // 2.0 gives 2 and 2.5 gives 0; a string such as "2" was already turned down above.
    return d == std::trunc(d) ? static_cast<int>(d) : 0;
}

QStringList entriesOf(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& e : value.toArray())
        list << e.toString();
    return list;
}

void readGroups(const QJsonObject& groups, SPageDescription& out)
{
    // insert replaces the whole list: with A and B under "General" and only C in the model's group
    // of that name, C alone remains.
    for (auto it = groups.begin(); it != groups.end(); ++it)
        out.groups.insert(it.key(), entriesOf(it.value()));
}

void readGrid(const QJsonObject& groups, SPageDescription& out)
{
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QVector<SGridEntry> entries;
        // A list page has an array here, which toObject turns into an empty object, so its group
        // gets no cells.
        const QJsonObject members = it.value().toObject();
        for (auto e = members.begin(); e != members.end(); ++e) { // ascending by entry text
            const QJsonObject pos = e.value().toObject();
            entries.append(SGridEntry{e.key(), wholeNumber(pos.value(QStringLiteral("x"))),
                                      wholeNumber(pos.value(QStringLiteral("y")))});
        }
        out.grid.insert(it.key(), entries);
    }
}

} // namespace

namespace PageDescription {

QString sectionForVersion(int versionCode)
{
    switch (versionCode) {
    case 1: return QStringLiteral("V1.2");
    case 2: return QStringLiteral("V1.3");
    case 3:
    case 99: return QStringLiteral("V1.4");
    default: return QString();
    }
}

bool parse(const QByteArray& text, int versionCode, const QString& identification, SPageDescription& out)
{
    // Cleared first, so a failed parse leaves nothing of an earlier result.
    out = SPageDescription();
    QJsonParseError error;
    const QJsonDocument doc = tavrin::parseJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    const QString sectionName = sectionForVersion(versionCode);
    const QJsonObject section = sectionName.isEmpty() ? QJsonObject() : doc.object().value(sectionName).toObject();
    for (const QJsonValue& v : section.value(QStringLiteral("GroupOrder")).toArray())
        out.groupOrder << v.toString();
    QString modelKey;
    // contains is true for an empty text, so without this test an unknown model would match the
    // first key.
    if (!identification.isEmpty()) {
        for (const QString& key : section.keys()) { // ascending
            if (key.contains(identification)) {
                modelKey = key;
                break;
            }
        }
    }
    const QJsonObject general = section.value(QStringLiteral("General")).toObject();
    readGroups(general, out);
    readGrid(general, out);
    if (!modelKey.isEmpty()) {
        const QJsonObject model = section.value(modelKey).toObject();
        // List pages nest the model's groups one level deeper than grid pages.
        for (auto outer = model.begin(); outer != model.end(); ++outer)
            readGroups(outer.value().toObject(), out);
        readGrid(model, out);
    }
    return true;
}

} // namespace PageDescription
