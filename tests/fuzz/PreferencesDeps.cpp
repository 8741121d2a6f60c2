// The one helper of Utils the configuration uses (older password digests), as
// Utils defines it; the rest of Utils needs the camera SDK.
#include "Utils/Utils.h"

#include <QCryptographicHash>

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
