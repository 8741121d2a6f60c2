// CConfiguration: its construction and exit, the installation INI files and the
// language; the XML user configuration, the login store and the instance slot
// have files of their own.
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/InstanceSlots.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "Utils/DataFolders.h"

#include "Pellor.h"
#include "Utils/Constants.h"
#include "Utils/PasswordHash.h"
#include "Utils/Utils.h"

#include "IniEdit.h"
#include "SafeWrite.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QRegularExpression>

namespace {

// Bytes of the stored vendor-type list are raised by this constant.
constexpr int kVendorShift = 3;
constexpr int kLanguageMissing = 512;

QString executableFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// Names whose temporary files of an interrupted save are removed at start (the
// files of QSaveFile, which earlier versions used, included).
const QStringList& savedFilePatterns()
{
    static const QStringList patterns = {QStringLiteral("*.cacfg"), QStringLiteral("ConfigUse.ini"),
                                         QStringLiteral("DefaultControlPassword.hash"), QStringLiteral("config.ini"),
                                         QStringLiteral("language.ini"), QStringLiteral("login.ini"),
                                         QStringLiteral("collect.json"), QStringLiteral("MultiData.txt")};
    return patterns;
}

// Sets "group/key" values of an INI file, keeping every other byte of it.
bool editIni(const QString& path, const QList<QPair<QString, QString>>& values, QString* error)
{
    tavrin::IniEdit ini;
    if (!ini.load(path, error))
        return false;
    for (const auto& entry : values)
        ini.setValue(entry.first.section(QLatin1Char('/'), 0, 0), entry.first.section(QLatin1Char('/'), 1),
                     entry.second);
    // A copy below the user's data folder may be the first file of its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ini.save(path, error);
}

} // namespace

QSettings* CConfiguration::openIniForReading(const QString& path, QString& error)
{
    const qint64 size = tavrin::fileSize(path);
    if (size > tavrin::kMaxIniFileBytes) {
        error = QStringLiteral("%1 is %2, more than the %3 an INI file may have: not read")
                    .arg(path, tavrin::byteSizeText(size), tavrin::byteSizeText(tavrin::kMaxIniFileBytes));
        return nullptr;
    }
    auto* settings = new QSettings(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

SConfigurationEnvironment SConfigurationEnvironment::system()
{
    SConfigurationEnvironment env;
    const QFileInfo exe(executableFilePath());
    env.programDir = exe.absolutePath();
    env.appName = exe.completeBaseName().isEmpty() ? QStringLiteral("Tavrin") : exe.completeBaseName();
    // Read now, not from HOME_PATH: that copy was made at load time, before a
    // supervising process (a bench's) could give the program a home of its own.
    env.homeDir = QDir::homePath();
    // The application data folder names the application only once the
    // application object exists.
    if (QCoreApplication::instance())
        env.appDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (env.appDataDir.isEmpty()) {
        QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (generic.isEmpty())
            generic = env.homeDir + QStringLiteral("/.local/share");
        env.appDataDir = generic + QStringLiteral("/") + env.appName;
    }
    if (tavrin::dataInUserFolder())
        env.dataDir = tavrin::dataFolder();
    else if (tavrin::dataFolder().isEmpty())
        env.dataDir = env.appDataDir;  // nothing decided (a test, a tool): the user's folder, not the program's
    return env;
}

CConfiguration* CConfiguration::instance()
{
    static CConfiguration configuration(SConfigurationEnvironment::system());
    return &configuration;
}

CConfiguration::CConfiguration(const SConfigurationEnvironment& env) : QObject(nullptr), m_env(env)
{
    const QString app = m_env.appName;
    instanceSlot = 0;
    slotRegistryPath = m_env.appDataDir + QStringLiteral("/ConfigUse.ini");
    userConfigPath = m_env.appDataDir + QStringLiteral("/") + app + QStringLiteral(".cacfg");
    defaultConfigPath = m_env.appDataDir + QStringLiteral("/") + app + QStringLiteral("Default.cacfg");
    languageFilePath = tavrin::seedDataFile(m_env.programDir, m_env.dataDir, QStringLiteral("Conf/language.ini"));
    loginFilePath = tavrin::seedDataFile(m_env.programDir, m_env.dataDir, QStringLiteral("Conf/login.ini"));
    m_configIniPath = tavrin::seedDataFile(m_env.programDir, m_env.dataDir, QStringLiteral("Conf/config.ini"));
    editImageSave()->imageSavePath = m_env.homeDir + QStringLiteral("/") + app + QStringLiteral("/pictures");
    exportPictureSavePath = m_env.homeDir + QStringLiteral("/") + app + QStringLiteral("/export_pictures");
    exportPictureDefaultPath = exportPictureSavePath;

    // Temporary files of saves killed before their rename, of this program only.
    for (const QString& folder : {m_env.appDataDir, m_env.programDir + QStringLiteral("/Conf"), m_env.programDir,
                                  m_env.dataDir.isEmpty() ? QString() : m_env.dataDir + QStringLiteral("/Conf")})
        for (const QString& removed : tavrin::removeStaleSaveFiles(folder, savedFilePatterns()))
            note(QStringLiteral("[INFO] removed %1, left by an interrupted save").arg(removed));

    readAppConfig(app);
    readLanguage();
    setDefaultConfig();
    readLoginInfo();
    if (!saveConfig(defaultConfigPath))
        tavrin::reportSaveFailure(defaultConfigPath, m_lastSaveError, true);
    if (loadConfig(userConfigPath)) {
        if (!m_lastLoadWhole)
            handleDamagedUserConfig();
    } else {
        // No user configuration: when an earlier one was set aside as damaged, the
        // lock stays on until the user changes it.
        const QFileInfo info(userConfigPath);
        QStringList copies = info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files,
                                                  QDir::Name);
        if (!copies.isEmpty()) {
            QFile copy(info.dir().filePath(copies.last()));
            if (copy.open(QIODevice::ReadOnly))
                recoverLockFrom(copy.read(4 << 20));
            controlLock = 1;
            note(QStringLiteral("[WARN] user configuration missing after a damaged one (%1): interface lock on")
                     .arg(copies.last()));
        }
    }
    if (m_controlPasswordMigrated && m_lastLoadWhole) {
        // Do not leave the plain control password on disk.
        saveConfig(userConfigPath);
        m_controlPasswordMigrated = false;
    }
}

CConfiguration::~CConfiguration()
{
    shutdown();
}

bool CConfiguration::saveForExit()
{
    if (!m_userConfigTrusted)
        return true;
    if (!saveConfig(userConfigPath)) {
        tavrin::reportSaveFailure(userConfigPath, m_lastSaveError, true);
        return false;
    }
    return true;
}

bool CConfiguration::shutdown()
{
    if (m_shutDown)
        return m_shutDownSaved;
    m_shutDown = true;
    // Saved before the slot is given back: an instance that takes the slot then
    // reads what this one left.
    m_shutDownSaved = saveForExit();
    if (m_slotTaken)
        releaseInstanceSlot();
    return m_shutDownSaved;
}

void CConfiguration::note(const QString& text)
{
    if (m_startupLogFlushed) {
        const bool warn = text.startsWith(QLatin1String("[WARN]"));
        LogPrint(warn ? PELLOR_LEVEL_WARN : PELLOR_LEVEL_ERROR, __FILE__, __LINE__, "CConfiguration", "%s",
                 text.toLocal8Bit().constData());
        return;
    }
    m_startupLog << text;
}

void CConfiguration::flushStartupLog()
{
    m_startupLogFlushed = true;
    const QStringList lines = m_startupLog;
    m_startupLog.clear();
    for (const QString& line : lines)
        note(line);
}

QString CConfiguration::takeDamagedNotice()
{
    if (!m_damagedNoticePending)
        return QString();
    m_damagedNoticePending = false;
    return m_damagedCopy;
}

// The file did not parse whole: it is set aside with its bytes unchanged, the
// interface lock stays on and the stored control password is kept.
void CConfiguration::handleDamagedUserConfig()
{
    QByteArray bytes;
    {
        QFile file(userConfigPath);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(4 << 20);
    }
    const QString stem = userConfigPath + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString copy = stem;
    for (int n = 1; QFileInfo::exists(copy) && n < 100; ++n)
        copy = stem + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(userConfigPath, copy)) {
        m_damagedCopy = copy;
        note(QStringLiteral("[ERROR] user configuration damaged: %1 moved to %2; interface lock kept on")
                 .arg(userConfigPath, copy));
    } else {
        m_damagedCopy = userConfigPath;
        note(QStringLiteral("[ERROR] user configuration damaged: %1 could not be moved aside; interface lock kept on")
                 .arg(userConfigPath));
    }
    m_damagedNoticePending = true;
    m_userConfigTrusted = false;
    controlLock = 1;
    recoverLockFrom(bytes);
}

// Takes the control password of a damaged document when it can still be found.
void CConfiguration::recoverLockFrom(const QByteArray& bytes)
{
    const QRegularExpression element(QStringLiteral("<%1>([^<]*)</%1>").arg(CFG_CONTROL_PASSWORD));
    const QRegularExpressionMatch m = element.match(QString::fromUtf8(bytes));
    if (!m.hasMatch())
        return;
    const QString text = m.captured(1);
    if (text.isEmpty() || passwordRecordRefused(text))
        return;
    m_controlPassword = isPasswordHash(text) ? text : passwordHash(text);
}

QString CConfiguration::configIniPath() const
{
    return m_configIniPath;
}

bool CConfiguration::setConfigIniValue(const QString& key, const QString& value, QString* error)
{
    return editIni(configIniPath(), {{key, value}}, error);
}

QString CConfiguration::scrambleVendorTypes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) + kVendorShift);
    return QString::fromUtf8(bytes);
}

QString CConfiguration::unscrambleVendorTypes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) - kVendorShift);
    return QString::fromUtf8(bytes);
}

void CConfiguration::readAppConfig(const QString& app)
{
    QString error;
    QScopedPointer<QSettings> ini(openIniForReading(configIniPath(), error));
    if (!ini) {
        // The installation settings keep their defaults; the file is left alone.
        note(QStringLiteral("[ERROR] ") + error + QStringLiteral(", the installation settings keep their defaults"));
        takeInstanceSlot(app);
        return;
    }
    // A number of config.ini: missing gives the default; text that is not a number,
    // or a number outside its range, is logged and the default used. The file is
    // never rewritten here.
    auto number = [&](const QString& key, int fallback, int min, int max) {
        const QVariant v = ini->value(key);
        if (!v.isValid())
            return fallback;
        bool ok = false;
        const int value = v.toString().trimmed().toInt(&ok);
        if (!ok || value < min || value > max) {
            note(QStringLiteral("[WARN] config.ini %1 = \"%2\" is not valid, %3 used")
                     .arg(key, v.toString().left(64))
                     .arg(fallback));
            return fallback;
        }
        return value;
    };
    const int backup = number(QStringLiteral("UserConfig/UserBackup"), 0, 0, 1);
    SDiscoverySettings discovery;
    discovery.discoveryName = ini->value(QStringLiteral("DiscoveryConfig/DiscoveryName")).toString();
    const QString vendor = ini->value(QStringLiteral("CustomizedType/Vendortype")).toString();
    discovery.gigeInterfaces = ini->value(QStringLiteral("GigEVision/Interfaces")).toString().trimmed().left(1024);
    discovery.gigeStreamMemoryMiB = number(QStringLiteral("GigEVision/StreamMemoryMiB"), 512, 16, 1024 * 1024);
    autoSnapShot = number(QStringLiteral("AutoSnapShotEnable/AutoSnapShot"), 0, 0, 1);
    autoReconnect = ini->value(QStringLiteral("AutoReconnectEnable/AutoReconncet")).toString().toUpper();
    // The shipped file holds 0, which means 1.
    roiLineWidth = ini->value(QStringLiteral("ROIRectLineWidth/LineWidth"), QStringLiteral("0")).toInt();
    if (roiLineWidth < 1 || roiLineWidth > 3)
        roiLineWidth = 1;
    defaultControlPassword = ini->value(QStringLiteral("InterfaceLock/DefaultControlPassword")).toString();
    discovery.vendorTypes = vendor.isEmpty() ? QString() : unscrambleVendorTypes(vendor);
    m_discovery.set(discovery);
    const bool backupKeyMissing = !ini->contains(QStringLiteral("UserConfig/UserBackup"));
    ini.reset();

    if (backup == 1) {
        // Kept below the program folder, or below the data folder when that is not writable.
        const QString conf = (m_env.dataDir.isEmpty() ? m_env.programDir : m_env.dataDir) + QStringLiteral("/Conf/");
        userConfigPath = tavrin::seedDataFile(m_env.programDir, m_env.dataDir, QStringLiteral("Conf/") + app + QStringLiteral(".cacfg"));
        defaultConfigPath = conf + app + QStringLiteral("Default.cacfg");
        return;
    }
    if (backupKeyMissing) {
        // Only the missing key is added; every other byte stays as it is.
        QString why;
        if (!editIni(configIniPath(), {{QStringLiteral("UserConfig/UserBackup"), QStringLiteral("0")}}, &why))
            note(QStringLiteral("[WARN] config.ini not written: %1").arg(why));
    }
    takeInstanceSlot(app);
}

void CConfiguration::takeInstanceSlot(const QString& app)
{
    m_slot = std::make_unique<CInstanceSlot>(slotRegistryPath);
    QStringList notes;
    const int slot = m_slot->take(notes);
    for (const QString& line : notes)
        note(line);
    m_slotTaken = slot >= 0;
    instanceSlot = qMax(slot, 0);
    userConfigPath = m_env.appDataDir + QStringLiteral("/") + app + QString::number(instanceSlot) + QStringLiteral(".cacfg");
}

bool CConfiguration::releaseInstanceSlot()
{
    if (!m_slot)
        m_slot = std::make_unique<CInstanceSlot>(slotRegistryPath);
    return m_slot->release(instanceSlot);
}

void CConfiguration::saveFailed(const QString& path, const QString& error)
{
    if (!m_startupLogFlushed) {
        note(QStringLiteral("[ERROR] save of %1 failed, the previous file is kept: %2").arg(path, error));
        // Told in the window once it is up.
        tavrin::reportSaveFailure(path, error, true);
    } else {
        tavrin::reportSaveFailure(path, error);
    }
}

bool CConfiguration::setIniValues(const QString& path, const QList<QPair<QString, QString>>& values)
{
    QString why;
    if (!editIni(path, values, &why)) {
        saveFailed(path, why);
        return false;
    }
    if (m_startupLogFlushed)
        tavrin::reportSaveSuccess();
    return true;
}

void CConfiguration::readLanguage()
{
    QString error;
    QScopedPointer<QSettings> ini(openIniForReading(languageFilePath, error));
    if (!ini) {
        // Not rewritten: the language follows the system this time.
        note(QStringLiteral("[ERROR] ") + error);
        languageCode = QLocale::system().language() == QLocale::Chinese ? 0 : 1;
        return;
    }
    const int value = ini->value(QStringLiteral("language/lang"), kLanguageMissing).toInt();
    ini.reset();
    if (value == kLanguageMissing) {
        languageCode = QLocale::system().language() == QLocale::Chinese ? 0 : 1;
        saveLanguage();
    } else {
        languageCode = value;
    }
}

void CConfiguration::saveLanguage()
{
    setIniValues(languageFilePath, {{QStringLiteral("language/lang"), QString::number(languageCode)}});
}
