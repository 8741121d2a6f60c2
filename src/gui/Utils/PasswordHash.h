// Salted, slow password records for the lock passwords:
// "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>".
#pragma once

#include <QString>

// A new record of password with a fresh random salt.
QString passwordHash(const QString& password);
// Whether stored is a record made by passwordHash.
bool isPasswordHash(const QString& stored);
// Whether stored has the form of a record but cannot be used: damaged, or asking
// more rounds than allowed (a tampered file); `reason` says which.
// Such a record matches no password.
bool passwordRecordRefused(const QString& stored, QString* reason = nullptr);
// Whether stored is an older unsalted digest (32 hexadecimal digits of MD5).
bool isLegacyPasswordDigest(const QString& stored);
// Whether password matches stored, a record or a legacy digest; an empty stored
// value matches nothing.
bool passwordMatches(const QString& password, const QString& stored);
