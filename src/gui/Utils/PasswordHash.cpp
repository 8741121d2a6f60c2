/*
 * Turns a password into a text record by deriving a key from it and a random salt with PBKDF2, and
 * checks passwords against such records. A check parses the record, derives a key again with the
 * stored salt and rounds, and compares the two keys. Text that does not parse is tried as an MD5
 * digest, and otherwise matches nothing.
 */
#include "Utils/PasswordHash.h"

#include "Utils/Utils.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Used for new records only; a check takes the rounds from the record, so older records go on
// working when this changes, as long as they stay within kMaxIterations.
constexpr int kIterations = 100000;
// Must stay a multiple of 4, because the salt is filled in 32-bit words.
constexpr int kSaltBytes = 16;
// parseRecord refuses a key of another length, so changing this invalidates the records already
// stored.
constexpr int kKeyBytes = 32;
// Rounds a stored record may ask: ten times those of a new record. A record from a
// tampered file asking more is refused instead of costing minutes per check.
constexpr int kMaxIterations = 10 * kIterations;

QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length with no early exit, so the time taken does
    // not tell where the first one lies.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct Record {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Whether stored has the record's form, whatever its rounds.
bool looksLikeRecord(const QString& stored, QStringList& parts)
{
    if (!stored.startsWith(kScheme + QLatin1Char('$')) || stored.size() > 512)
        return false;
    // Base64 has no '$', so a whole record splits into exactly four parts: scheme, rounds, salt,
    // key.
    parts = stored.split(QLatin1Char('$'));
    return parts.size() == 4;
}

bool parseRecord(const QString& stored, Record& record)
{
    QStringList parts;
    if (!looksLikeRecord(stored, parts))
        return false;
    bool ok = false;
    record.iterations = parts[1].toInt(&ok);
    if (!ok || record.iterations < 1 || record.iterations > kMaxIterations)
        return false;
    record.salt = QByteArray::fromBase64(parts[2].toLatin1());
    record.key = QByteArray::fromBase64(parts[3].toLatin1());
    // fromBase64 skips characters it does not know instead of failing, so damage shows up here as
    // a wrong length.
    return !record.salt.isEmpty() && record.key.size() == kKeyBytes;
}

} // namespace

QString passwordHash(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray key = deriveKey(password, salt, kIterations);
    return kScheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool isPasswordHash(const QString& stored)
{
    Record record;
    return parseRecord(stored, record);
}

bool passwordRecordRefused(const QString& stored, QString* reason)
{
    QStringList parts;
    if (!looksLikeRecord(stored, parts))
        return false;
    Record record;
    if (parseRecord(stored, record))
        return false;
    if (reason) {
        bool ok = false;
        // Read as 64 bits, so that 3000000000, which does not fit an int, is still reported as too
        // many rounds and not as damage.
        const qlonglong rounds = parts[1].toLongLong(&ok);
        if (ok && rounds > kMaxIterations)
            *reason = QStringLiteral("the password record asks %1 PBKDF2 rounds, more than the %2 allowed")
                          .arg(rounds)
                          .arg(kMaxIterations);
        else
            *reason = QStringLiteral("the password record is damaged");
    }
    return true;
}

bool isLegacyPasswordDigest(const QString& stored)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return hex32.match(stored).hasMatch();
}

bool passwordMatches(const QString& password, const QString& stored)
{
    Record record;
    if (parseRecord(stored, record))
        return equalConstantTime(deriveKey(password, record.salt, record.iterations), record.key);
    if (isLegacyPasswordDigest(stored))
        return equalConstantTime(md5Hex(password).toLatin1(), stored.toLower().toLatin1());
    return false;
}
