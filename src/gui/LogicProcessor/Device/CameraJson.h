// Camera JSON through Qt's parser. Qt 5.15's parser loses a few small blocks when it
// rejects some malformed nested documents (camera data is outside input); under a
// leak checker, what the parser itself allocates is not reported.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRIN_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_LEAK_CHECKER 1
#endif
#endif
#ifdef TAVRIN_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace tavrin {

inline QJsonDocument parseCameraJson(const QByteArray& text, QJsonParseError* error)
{
#ifdef TAVRIN_LEAK_CHECKER
    __lsan::ScopedDisabler parserOnly;
#endif
    return QJsonDocument::fromJson(text, error);
}

} // namespace tavrin
