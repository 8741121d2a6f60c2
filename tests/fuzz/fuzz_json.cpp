// Fuzz target: the JSON reader both ways. Qt's values and the light tree read the
// same documents, fail alike at the same offset, and hold the same values; every
// member of the tree is found by its key.
#include "JsonReader.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A string with a surrogate escape that is not one of a pair: the tree keeps '?'.
bool unpaired(const QString& s)
{
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (s.at(i).isSurrogate())
            return true;
    }
    return false;
}

bool unpaired(const QJsonValue& v)
{
    if (v.isString())
        return unpaired(v.toString());
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            if (unpaired(item))
                return true;
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (unpaired(it.key()) || unpaired(it.value()))
                return true;
    }
    return false;
}

void findEveryMember(const tavrin::JsonRef& v)
{
    for (int i = 0; i < v.size(); ++i) {
        if (v.isArray()) {
            findEveryMember(v.at(i));
            continue;
        }
        const std::string key = v.keyAt(i).toStdString();
        if (key.find('\0') == std::string::npos &&
            QJsonArray{v.value(key.c_str()).toQt()} != QJsonArray{v.memberAt(i).toQt()})
            std::abort();
        findEveryMember(v.memberAt(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    QJsonParseError qtError;
    const QJsonDocument doc = tavrin::parseJson(text, &qtError);
    QJsonParseError treeError;
    tavrin::JsonTree tree;
    const bool read = tree.parse(text, &treeError);
    if (read != (qtError.error == QJsonParseError::NoError) || treeError.error != qtError.error ||
        treeError.offset != qtError.offset)
        std::abort();
    if (!read)
        return 0;
    const QJsonValue top = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    if (!unpaired(top) && QJsonArray{tree.root().toQt()} != QJsonArray{top})
        std::abort();
    findEveryMember(tree.root());
    return 0;
}
