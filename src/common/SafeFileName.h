// The one place where outside text (camera names, network data) becomes part of a path.
#pragma once

#include <string>

namespace tavrin {

// Returns `text` made safe as one path component: separators, control characters
// and characters that are invalid in file names become '_', leading dots and
// spaces are dropped, "." and ".." cannot result, and the length is bounded.
// An empty result becomes `fallback`.
inline std::string safeFileName(const std::string& text, const std::string& fallback = "unnamed",
                                std::size_t maxLength = 200)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
            c == '"' || c == '<' || c == '>' || c == '|')
            out.push_back('_');
        else
            out.push_back(static_cast<char>(c));
    }
    std::size_t start = out.find_first_not_of(". ");
    out = start == std::string::npos ? std::string() : out.substr(start);
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (out.size() > maxLength) {
        // Do not cut inside a UTF-8 sequence.
        std::size_t n = maxLength;
        while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80)
            --n;
        out.resize(n);
    }
    return out.empty() ? fallback : out;
}

} // namespace tavrin

#ifdef QT_CORE_LIB
#include <QString>
namespace tavrin {
inline QString safeFileName(const QString& text, const QString& fallback = QStringLiteral("unnamed"))
{
    return QString::fromStdString(safeFileName(text.toStdString(), fallback.toStdString()));
}
} // namespace tavrin
#endif
