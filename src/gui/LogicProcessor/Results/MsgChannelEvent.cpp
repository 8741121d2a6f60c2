/*
 * Turns the JSON text of a message-channel event into an SMsgChannelEvent. The head fields are
 * filled before the content is checked, so a false result can still leave them set.
 */
#include "LogicProcessor/Results/MsgChannelEvent.h"
#include "JsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {
// Whole-number part of a JSON number, held inside int.
int toInt(double value)
{
    // NaN would pass both range tests below and reach the cast, which is undefined for it;
    // infinities also become 0 here.
    if (!std::isfinite(value))
        return 0;
    value = std::trunc(value);
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined. So 1e12 gives 2147483647, and -2.7 gives -2.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}
} // namespace

bool parseMsgChannelText(const QString& text, SMsgChannelEvent& event)
{
    QJsonParseError error;
    const QJsonDocument document = tavrin::parseJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    event.evtID = toInt(root.value(QStringLiteral("evtID")).toDouble());
    event.evtTime = root.value(QStringLiteral("evtTime")).toString();
    event.evtName = root.value(QStringLiteral("evtName")).toString();

    const QJsonObject content = root.value(QStringLiteral("evtContent")).toObject();
    if (content.isEmpty())
        return false;
    for (auto it = content.constBegin(); it != content.constEnd(); ++it) {
        if (it.value().isDouble())
            event.evtContent.insert(it.key(), QString::number(toInt(it.value().toDouble())));
        else if (it.value().isString())
            event.evtContent.insert(it.key(), it.value().toString());
    }
    return true;
}
