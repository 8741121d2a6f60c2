// The login store of CConfiguration: the configuration-lock passwords of
// "Conf/login.ini" and the interface-lock password, kept as salted hashes.
#include "LogicProcessor/Core/Preferences.h"

#include "Utils/PasswordHash.h"
#include "Utils/Utils.h"

#include <QSettings>

// Loads the two configuration-lock records and the lock flag into members, checks typed passwords
// against them and writes all three back together. A check can itself cause a write, since a match
// on an older digest replaces the record and saves the file. The interface-lock record is only
// checked and set in memory here.
void CConfiguration::readLoginInfo()
{
    QString error;
    QScopedPointer<QSettings> ini(openIniForReading(loginFilePath, error));
    if (!ini) {
        note(QStringLiteral("[ERROR] ") + error + QStringLiteral(": no configuration-lock password, lock off"));
        return;
    }
    m_userPassword = ini->value(QStringLiteral("userPassword/userPassword")).toString();
    m_userPasswordOld = ini->value(QStringLiteral("userPasswordOld/userPasswordOld")).toString();
    // Only the digest of "1" turns the lock on; a missing key reads as empty text and leaves it
    // off.
    configLock = ini->value(QStringLiteral("configLock/configLock")).toString() == md5Hex(QStringLiteral("1"));
    for (QString* stored : {&m_userPassword, &m_userPasswordOld}) {
        QString why;
        if (passwordRecordRefused(*stored, &why)) {
            note(QStringLiteral("[ERROR] login.ini: %1; the password is not set").arg(why));
            // Clears the member only, leaving the other record and the file alone until the next
            // saveLoginInfo.
            stored->clear();
        }
    }
}

void CConfiguration::saveLoginInfo()
{
    setIniValues(loginFilePath,
                 {{QStringLiteral("userPassword/userPassword"), m_userPassword},
                  {QStringLiteral("userPasswordOld/userPasswordOld"), m_userPasswordOld},
                  {QStringLiteral("configLock/configLock"), md5Hex(configLock ? QStringLiteral("1") : QStringLiteral("0"))}});
}

namespace {
// Whether `password` matches the stored record; an older digest that matches is
// replaced by a salted hash and the login file saved.
bool checkRecord(CConfiguration& configuration, const QString& password, QString& stored)
{
    if (!passwordMatches(password, stored))
        return false;
    if (isLegacyPasswordDigest(stored)) {
        // `stored` refers to the member itself, so it must be replaced before the save, which
        // writes the members.
        stored = passwordHash(password);
        configuration.saveLoginInfo();
    }
    return true;
}
} // namespace

bool CConfiguration::checkUserPassword(const QString& password)
{
    return checkRecord(*this, password, m_userPassword);
}

bool CConfiguration::isRecentUserPassword(const QString& password)
{
    // A match on the current record skips the previous one.
    return checkUserPassword(password) || checkRecord(*this, password, m_userPasswordOld);
}

void CConfiguration::setUserPassword(const QString& password)
{
    // Copied before the overwrite: after setting A, B, then C, B is the previous password and A is
    // forgotten.
    m_userPasswordOld = m_userPassword;
    m_userPassword = passwordHash(password);
}

bool CConfiguration::checkControlPassword(const QString& password) const
{
    // Empty input is refused before any comparison. Being const, this rewrites no record, unlike
    // checkRecord.
    return !password.isEmpty() && passwordMatches(password, m_controlPassword);
}

void CConfiguration::setControlPassword(const QString& password)
{
    // An empty password clears the record instead of hashing it, so hasControlPassword turns
    // false.
    m_controlPassword = password.isEmpty() ? QString() : passwordHash(password);
}
