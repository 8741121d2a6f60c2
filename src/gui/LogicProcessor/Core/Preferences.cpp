#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/FileLock.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "Utils/DataFolders.h"

#include "Pellor.h"
#include "Utils/Constants.h"
#include "Utils/PasswordHash.h"
#include "Utils/Utils.h"

#include "IniEdit.h"
#include "SafeWrite.h"

#include <QBuffer>
#include <QDateTime>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

// Bytes of the stored vendor-type list are raised by this constant.
constexpr int kVendorShift = 3;
// Bound on the slot count read from the registry, so a damaged file cannot make
// the slot loops run for ever.
constexpr int kMaxSlots = 1024;
constexpr int kSlotLockTimeoutMs = 10000;
constexpr int kLanguageMissing = 512;

const QString kAutoCalibration = QStringLiteral("AutoCalibration");
const QString kDisplayText = QStringLiteral("DisplayText");
const QString kShowChunkData = QStringLiteral("showChunkData");
const QString kPhaseModeSave = QStringLiteral("PhaseModeSave");
const QString kPhaseModeSave2 = QStringLiteral("PhaseModeSave2");
const QString kCodeSave = QStringLiteral("CodeSave");
const QString kNoDropCheck = QStringLiteral("NoDropCheck");
const QString kStatisticPartialSuccess = QStringLiteral("StatisticPartialSuccess");

QString executableFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString levelText(int level)
{
    switch (level) {
    case 0: return QStringLiteral("Beginner");
    case 1: return QStringLiteral("Expert");
    default: return QStringLiteral("Guru");
    }
}

int levelFromText(const QString& text)
{
    if (text == QLatin1String("Beginner"))
        return 0;
    if (text == QLatin1String("Expert"))
        return 1;
    return 2;
}

QString pictureKindText(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("DM code");
    case 1: return QStringLiteral("QR code");
    default: return QStringLiteral("Bar code");
    }
}

int pictureKindFromText(const QString& text)
{
    if (text == QLatin1String("DM code"))
        return 0;
    if (text == QLatin1String("QR code"))
        return 1;
    return 2;
}

// The default control password's hash is written to the default configuration
// file at every start. It is made once and kept in `storePath` beside a digest
// of the password it belongs to (the default password itself is plain text in
// config.ini), so later starts reuse it; a changed default makes a new one.
QString cachedPasswordHash(const QString& password, const QString& storePath)
{
    static QMutex lock;
    static QHash<QString, QString> cache;
    QMutexLocker locker(&lock);
    const QByteArray tag = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
    QFile stored(storePath);
    if (stored.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = stored.read(4096).split('\n');
        const QString hash = lines.size() >= 2 ? QString::fromLatin1(lines.at(1)) : QString();
        if (lines.at(0) == tag && isPasswordHash(hash))
            return hash;
    }
    auto it = cache.find(password);
    if (it == cache.end())
        it = cache.insert(password, passwordHash(password));
    QDir().mkpath(QFileInfo(storePath).absolutePath());
    // A cache only: when it cannot be written the hash is made again next time.
    tavrin::writeFileSafely(storePath, tag + '\n' + it.value().toLatin1() + '\n');
    return it.value();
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

// QSettings for reading an INI file that is not larger than INI files are; null
// (and `error` set) when it is.
QSettings* openIniForReading(const QString& path, QString& error)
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

// Serialises read-modify-write of the slot registry between processes: the lock
// is on "<registry>.lock" beside it, never on the registry, which each save
// replaces (a lock on the replaced file would no longer exclude anyone) and which
// a failed first save must not leave behind empty.
class SlotRegistryLock {
public:
    // The registry's folder is made first.
    explicit SlotRegistryLock(const QString& registryPath)
        : m_lock((QDir().mkpath(QFileInfo(registryPath).absolutePath()), registryPath + QStringLiteral(".lock")),
                 kSlotLockTimeoutMs)
    {
        if (!m_lock.isLocked())
            LOG_WARN("slot registry lock not taken: %d", m_lock.error());
    }

private:
    CFileLock m_lock;
};

// The slot registry is read and written through IniEdit rather than QSettings:
// QSettings keeps a per-process cache that it refreshes by file time and size, so
// it can miss another process's same-size change made within the same clock tick
// and write the stale values back.
const QString kGroup = QStringLiteral("UserConfig");

class SlotRegistryFile {
public:
    explicit SlotRegistryFile(const QString& path) : m_path(path) { m_readable = m_ini.load(path, &m_error); }

    bool readable() const { return m_readable; }
    QString error() const { return m_error; }

    int value(const QString& key, int fallback) const
    {
        if (!m_ini.contains(kGroup, key))
            return fallback;
        bool ok = false;
        const int v = m_ini.rawValue(kGroup, key).toInt(&ok);
        return ok ? v : 0;
    }

    void setValue(const QString& key, int value) { m_ini.setValue(kGroup, key, value); }

    // No disk flush: the registry is rebuilt when lost.
    bool save(QString* error = nullptr) const
    {
        tavrin::SaveOptions options;
        options.sync = false;
        return m_ini.save(m_path, error, options);
    }

private:
    QString m_path;
    tavrin::IniEdit m_ini;
    bool m_readable = true;
    QString m_error;
};

int boundedSlotCount(const SlotRegistryFile& registry)
{
    return qBound(0, registry.value(QStringLiteral("Count"), 0), kMaxSlots);
}

QString slotKey(int index)
{
    return QStringLiteral("User") + QString::number(index);
}

// Allowed range and default of each number of the user configuration; a value
// outside (or not a number) is replaced by the default with one log line.
struct SNumberRange {
    qint64 min;
    qint64 max;
    qint64 fallback;
};

const QHash<QString, SNumberRange>& numberRanges()
{
    static const QHash<QString, SNumberRange> table = {
        {CFG_ANSWER_TIMEOUT, {0, 65535, 1000}},
        {CFG_HEARTBEAT_IVAL, {0, 65535, 1500}},
        {CFG_INTER_PACKET_TIMEOUT, {0, 65535, 0}},
        {CFG_SINGLE_RESEND_MAX_PACK_NUM, {0, 65535, 50}},
        {CFG_MAXIMUM_LOST_PACKET_NUM, {0, 65535, 80}},
        {CFG_STREAMING_BUFFER_COUNT, {1, 1024, 8}},
        {CFG_SAVE_ALL_CHECK, {0, 1, 0}},
        {CFG_SAVE_PASS_CHECK, {0, 1, 0}},
        {CFG_SAVE_FAIL_CHECK, {0, 1, 0}},
        {CFG_SAVE_PARTIAL_CHECK, {0, 1, 0}},
        {CFG_SAVE_TIME_CHECK, {0, 1, 0}},
        {CFG_TIME_CONSUMING_L, {0, 3600000, 0}},
        {CFG_TIME_CONSUMING_R, {0, 3600000, 100}},
        {CFG_SAVE_GRADE_CHECK, {0, 1, 0}},
        {CFG_AUTO_SNAPSHOT_TIMEOUT, {0, 86400000, 0}},
        {CFG_IMAGE_SAVE_FILE_NAME_FORMAT, {0, 2, 0}},
        {CFG_FRAME_QUEUE_MAX_SIZE, {1, 1000, 4}},
        {CFG_RED_CROSSHAIR, {0, 255, 255}},
        {CFG_BLUE_CROSSHAIR, {0, 255, 0}},
        {CFG_GREEN_CROSSHAIR, {0, 255, 0}},
        {kPhaseModeSave, {0, 1, 0}},
        {kPhaseModeSave2, {0, 1, 0}},
        {kCodeSave, {0, 1, 1}},
        {kNoDropCheck, {0, 1, 0}},
        {kStatisticPartialSuccess, {0, 1, 1}},
        {CFG_CONTROL_LOCK, {0, 1, 1}}, // a damaged lock flag keeps the lock on
        {CFG_LOG_LEVEL, {0, 6, 2}},
        {CFG_AUTO_RUN_VALUE, {0, 1, 0}},
        {CFG_DRIVER_SKIP_CHECK, {0, 1, 0}},
        {CFG_DISPLAY_CODE_FONT_SIZE, {4, 200, 20}},
        {CFG_SAVE_IMAGE_BUF_LIST_SIZE, {1, 100000, 200}},
    };
    return table;
}

// Decimal text, surrounding spaces allowed.
bool parseDecimal(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok, 10);
    return ok;
}

// First field of the "Uid:" line of a process status file; false when unreadable.
bool processUid(const QString& statusPath, uint& uid)
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = status.read(16384).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            uid = line.mid(4).simplified().split(' ').value(0).toUInt(&ok);
            return ok;
        }
    }
    return false;
}

// HOME and XDG_DATA_HOME of a process; false when its environment is unreadable.
bool processRoaming(const QString& environPath, QByteArray& home, QByteArray& dataHome)
{
    QFile environ(environPath);
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> vars = environ.read(1 << 20).split('\0');
    for (const QByteArray& v : vars) {
        if (v.startsWith("HOME="))
            home = v.mid(5);
        else if (v.startsWith("XDG_DATA_HOME="))
            dataHome = v.mid(14);
    }
    return true;
}

} // namespace

SProcessOwner SProcessOwner::current()
{
    SProcessOwner owner;
    owner.uid = ::getuid();
    owner.home = qgetenv("HOME");
    owner.dataHome = qgetenv("XDG_DATA_HOME");
    return owner;
}

int countRunningProcesses(const QString& executableName, const QString& procRoot, const SProcessOwner* owner)
{
    const SProcessOwner self = owner ? *owner : SProcessOwner::current();
    // One pass over the directory entries, with no status call per entry. Only this
    // user's processes count, and their executable link can be read: a process whose
    // link cannot be read (another user's, a kernel thread) is passed over at once.
    const QByteArray root = QFile::encodeName(procRoot);
    DIR* dir = ::opendir(root.constData());
    if (!dir)
        return -1;
    bool sawProcess = false;
    int count = 0;
    char target[4096];
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        const char* name = entry->d_name;
        const size_t length = std::strlen(name);
        if (length == 0 || std::strspn(name, "0123456789") != length)
            continue;
        sawProcess = true;
        const QByteArray link = root + '/' + name + "/exe";
        const ssize_t n = ::readlink(link.constData(), target, sizeof(target) - 1);
        if (n <= 0)
            continue;
        QByteArray path(target, static_cast<int>(n));
        if (path.endsWith(" (deleted)"))
            path.chop(10);
        if (QFile::decodeName(path.mid(path.lastIndexOf('/') + 1)) != executableName)
            continue;
        const QString base = procRoot + QLatin1Char('/') + QLatin1String(name);
        // Only this user's instances with the same roaming folder share the slots.
        uint uid = 0;
        if (!processUid(base + QStringLiteral("/status"), uid) || uid != self.uid)
            continue;
        QByteArray home, dataHome;
        if (processRoaming(base + QStringLiteral("/environ"), home, dataHome) &&
            (home != self.home || dataHome != self.dataHome))
            continue;
        ++count;
    }
    ::closedir(dir);
    return sawProcess ? count : -1;
}

SConfigurationEnvironment SConfigurationEnvironment::system()
{
    SConfigurationEnvironment env;
    const QFileInfo exe(executableFilePath());
    env.programDir = exe.absolutePath();
    env.appName = exe.completeBaseName().isEmpty() ? QStringLiteral("Tavrin") : exe.completeBaseName();
    env.homeDir = HOME_PATH;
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
    const QString executableName = exe.fileName();
    env.countInstances = [executableName] { return countRunningProcesses(executableName); };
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
    const int running = m_env.countInstances ? m_env.countInstances() : -1;

    SlotRegistryLock lock(slotRegistryPath);
    SlotRegistryFile registry(slotRegistryPath);
    if (!registry.readable()) {
        // An oversized or unreadable registry is set aside, not rewritten: a new one starts.
        const QString aside = slotRegistryPath + QStringLiteral(".damaged-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        const bool moved = QFile::rename(slotRegistryPath, aside);
        note(QStringLiteral("[ERROR] slot registry: %1; %2")
                 .arg(registry.error(), moved ? QStringLiteral("moved to ") + aside
                                              : QStringLiteral("it could not be moved aside, slot 0 used")));
        if (!moved) {
            instanceSlot = 0;
            m_slotTaken = false;
            userConfigPath = m_env.appDataDir + QStringLiteral("/") + app + QStringLiteral("0.cacfg");
            return;
        }
        registry = SlotRegistryFile(slotRegistryPath);
    }
    const int count = boundedSlotCount(registry);
    int slot = 0;
    if (running == 1) {
        // Alone: slots left taken by crashed instances are freed.
        for (int i = 0; i < count; ++i)
            registry.setValue(slotKey(i), 0);
        if (count == 0)
            registry.setValue(QStringLiteral("Count"), 1);
        slot = 0;
    } else {
        // Another instance runs, or the process list could not be read: take
        // the first free slot and leave the others alone.
        slot = -1;
        for (int i = 0; i < count; ++i) {
            if (registry.value(slotKey(i), 0) == 0) {
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            slot = count;
            registry.setValue(QStringLiteral("Count"), count + 1);
        }
        if (running < 0)
            note(QStringLiteral("[WARN] process list not readable, taking free slot %1").arg(slot));
    }
    registry.setValue(slotKey(slot), 1);
    QString why;
    if (!registry.save(&why)) {
        note(QStringLiteral("[WARN] slot registry not written: %1").arg(why));
        // Told in the window once it is up.
        tavrin::reportSaveFailure(slotRegistryPath, why, true);
    }
    instanceSlot = slot;
    m_slotTaken = true;
    userConfigPath = m_env.appDataDir + QStringLiteral("/") + app + QString::number(slot) + QStringLiteral(".cacfg");
}

bool CConfiguration::releaseInstanceSlot()
{
    SlotRegistryLock lock(slotRegistryPath);
    SlotRegistryFile registry(slotRegistryPath);
    QString why = registry.error();
    if (registry.readable()) {
        registry.setValue(slotKey(instanceSlot), 0);
        if (registry.save(&why))
            return true;
    }
    LOG_WARN("slot registry not written: %s", why.toLocal8Bit().constData());
    return false;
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
    configLock = ini->value(QStringLiteral("configLock/configLock")).toString() == md5Hex(QStringLiteral("1"));
    for (QString* stored : {&m_userPassword, &m_userPasswordOld}) {
        QString why;
        if (passwordRecordRefused(*stored, &why)) {
            note(QStringLiteral("[ERROR] login.ini: %1; the password is not set").arg(why));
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

bool CConfiguration::checkUserPassword(const QString& password)
{
    if (!passwordMatches(password, m_userPassword))
        return false;
    if (isLegacyPasswordDigest(m_userPassword)) {
        m_userPassword = passwordHash(password);
        saveLoginInfo();
    }
    return true;
}

bool CConfiguration::isRecentUserPassword(const QString& password)
{
    if (checkUserPassword(password))
        return true;
    if (!passwordMatches(password, m_userPasswordOld))
        return false;
    if (isLegacyPasswordDigest(m_userPasswordOld)) {
        m_userPasswordOld = passwordHash(password);
        saveLoginInfo();
    }
    return true;
}

void CConfiguration::setUserPassword(const QString& password)
{
    m_userPasswordOld = m_userPassword;
    m_userPassword = passwordHash(password);
}

bool CConfiguration::checkControlPassword(const QString& password) const
{
    return !password.isEmpty() && passwordMatches(password, m_controlPassword);
}

void CConfiguration::setControlPassword(const QString& password)
{
    m_controlPassword = password.isEmpty() ? QString() : passwordHash(password);
}

void CConfiguration::setDisplayValue(const QString& value)
{
    auto display = editDisplay();
    display->displayValue = value;
    if (value == DISPLAY_RATE_DISABLED)
        display->displayRate = 0;
    else if (value == DISPLAY_RATE_60)
        display->displayRate = 60;
    else
        display->displayRate = 30;
}

void CConfiguration::setDefaultConfig()
{
    deviceCtrlVisibility = 0;
    answerTimeout = 1000;
    heartbeatIval = 1500;
    interPacketTimeout = 0;
    singleResendMaxPackNum = 50;
    maximumLostPacketNum = 80;
    streamingBufferCount = 8;
    displayChunkDataEnable = true;
    displayText = true;
    autoRefreshEnable = false;
    autoSnapShotTimeout = 0;
    autoSnapShotChecked = false;
    imageSaveLineInfo.clear();
    imageSaveDevCodedInfo.clear();
    frameQueueMaxSize = 4;
    setPersistentIP = true;
    isShowCrosshair = false;
    showChunkData = false;
    statisticPartialSuccess = 1;
    exportPictureType = 0;
    singleDetectTimeShowEnable = false;
    isConSetCameraTimeEnable = false;
    controlLock = 0;
    m_controlPassword = defaultControlPassword.isEmpty() ? QString() : cachedPasswordHash(defaultControlPassword, m_env.appDataDir + QStringLiteral("/DefaultControlPassword.hash"));
    logLevel = 2;
    autoRunValue = 0;
    driverSkipCheck = 0;
    displayCodeFontSize = 20;
    bayerDemosaicMethod = 1;
    // The picture folder is not an element default: it stays.
    SImageSaveSettings image;
    image.imageSavePath = imageSavePath();
    m_imageSave.set(image);
    m_stream.set(SStreamSettings());
    m_display.set(SDisplaySettings());
}

bool CConfiguration::ensureParentDir(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return true;
    const QString folder = path.left(slash);
    return QDir(folder).exists() || QDir().mkpath(folder);
}

void CConfiguration::writeConfigElements(QXmlStreamWriter& w) const
{
    auto num = [](qlonglong v) { return QString::number(v); };
    auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    const std::shared_ptr<const SImageSaveSettings> imageRecord = imageSaveSettings();
    const std::shared_ptr<const SDisplaySettings> displayRecord = displaySettings();
    const SImageSaveSettings& image = *imageRecord;
    const SDisplaySettings& display = *displayRecord;
    w.writeTextElement(CFG_DEVICE_CTRL_VISIBILITY, levelText(deviceCtrlVisibility));
    w.writeTextElement(CFG_ANSWER_TIMEOUT, num(answerTimeout));
    w.writeTextElement(CFG_HEARTBEAT_IVAL, num(heartbeatIval));
    w.writeTextElement(CFG_INTER_PACKET_TIMEOUT, num(interPacketTimeout));
    w.writeTextElement(CFG_SINGLE_RESEND_MAX_PACK_NUM, num(singleResendMaxPackNum));
    w.writeTextElement(CFG_MAXIMUM_LOST_PACKET_NUM, num(maximumLostPacketNum));
    w.writeTextElement(CFG_STREAMING_BUFFER_COUNT, num(streamingBufferCount));
    w.writeTextElement(CFG_DISPLAY_VALUE, display.displayValue);
    w.writeTextElement(CFG_IMAGE_SAVE_PATH, image.imageSavePath);
    w.writeTextElement(CFG_DISPLAY_CHUNK_DATA_ENABLE, flag(displayChunkDataEnable));
    w.writeTextElement(kDisplayText, flag(displayText));
    w.writeTextElement(CFG_AUTO_REFRESH_ENABLE, flag(autoRefreshEnable));
    w.writeTextElement(CFG_SAVE_ALL_CHECK, num(image.saveAllCheck));
    w.writeTextElement(CFG_SAVE_PASS_CHECK, num(image.savePassCheck));
    w.writeTextElement(CFG_SAVE_FAIL_CHECK, num(image.saveFailCheck));
    w.writeTextElement(CFG_SAVE_PARTIAL_CHECK, num(image.savePartialCheck));
    w.writeTextElement(CFG_SAVE_TIME_CHECK, num(image.saveTimeCheck));
    w.writeTextElement(CFG_TIME_CONSUMING_L, num(image.timeConsumingL));
    w.writeTextElement(CFG_TIME_CONSUMING_R, num(image.timeConsumingR));
    w.writeTextElement(CFG_SAVE_GRADE_CHECK, num(image.saveGradeCheck));
    // Control characters (the zero character of an empty grade) are not allowed
    // in XML text: such a grade is written as an empty element.
    const unsigned char grade = static_cast<unsigned char>(image.worstGrade);
    w.writeTextElement(CFG_WORST_GRADE, grade < 0x20 ? QString() : QString(QChar(grade)));
    w.writeTextElement(CFG_AUTO_SNAPSHOT_TIMEOUT, num(autoSnapShotTimeout));
    w.writeTextElement(CFG_AUTO_SNAPSHOT_CHECKED, flag(autoSnapShotChecked));
    w.writeTextElement(CFG_IMAGE_SAVE_PREFIX, image.imageSavePrefix);
    w.writeTextElement(CFG_IMAGE_SAVE_FILE_NAME_FORMAT, num(image.imageSaveFileNameFormat));
    w.writeTextElement(CFG_IMAGE_SAVE_LINE_INFO, imageSaveLineInfo);
    w.writeTextElement(CFG_IMAGE_SAVE_DEV_CODED_INFO, imageSaveDevCodedInfo);
    w.writeTextElement(CFG_IMAGE_SAVE_ONE_POP_DLG, flag(image.imageSaveOnePopDlg));
    w.writeTextElement(CFG_FRAME_QUEUE_MAX_SIZE, num(frameQueueMaxSize));
    w.writeTextElement(CFG_SET_PERSISTENT_IP, flag(setPersistentIP));
    w.writeTextElement(CFG_IS_SHOW_CROSSHAIR, flag(isShowCrosshair));
    w.writeTextElement(CFG_RED_CROSSHAIR, num(display.redCrosshair));
    w.writeTextElement(CFG_BLUE_CROSSHAIR, num(display.blueCrosshair));
    w.writeTextElement(CFG_GREEN_CROSSHAIR, num(display.greenCrosshair));
    w.writeTextElement(kShowChunkData, flag(showChunkData));
    w.writeTextElement(kPhaseModeSave, num(image.phaseModeSave));
    w.writeTextElement(kPhaseModeSave2, num(image.phaseModeSave2));
    w.writeTextElement(kCodeSave, num(image.codeSave));
    w.writeTextElement(kNoDropCheck, num(image.noDropCheck));
    w.writeTextElement(kStatisticPartialSuccess, num(statisticPartialSuccess));
    w.writeTextElement(CFG_EXPORT_PICTURE_SAVE_PATH, exportPictureSavePath);
    w.writeTextElement(CFG_EXPORT_PICTURE_TYPE, pictureKindText(exportPictureType));
    w.writeTextElement(CFG_SINGLE_DETECT_TIME_SHOW_ENABLE, flag(singleDetectTimeShowEnable));
    w.writeTextElement(CFG_IS_CON_SET_CAMERA_TIME_ENABLE, flag(isConSetCameraTimeEnable));
    w.writeTextElement(CFG_IS_USE_CAMERA_TIME_ENABLE, flag(streamSettings()->isUseCameraTimeEnable));
    w.writeTextElement(CFG_CONTROL_LOCK, num(controlLock));
    w.writeTextElement(CFG_CONTROL_PASSWORD, m_controlPassword);
    w.writeTextElement(CFG_LOG_LEVEL, num(logLevel));
    w.writeTextElement(CFG_AUTO_RUN_VALUE, num(autoRunValue));
    w.writeTextElement(CFG_DRIVER_SKIP_CHECK, num(driverSkipCheck));
    w.writeTextElement(CFG_DISPLAY_CODE_FONT_SIZE, num(displayCodeFontSize));
    w.writeTextElement(CFG_SAVE_IMAGE_BUF_LIST_SIZE, num(image.saveImageBufListSize));
}

bool CConfiguration::saveConfig(const QString& path)
{
    QByteArray document;
    QBuffer buffer(&document);
    if (!buffer.open(QIODevice::ReadWrite)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "open config file buffer failed.");
        return false;
    }
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(XML_ROOT);
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writer.writeStartElement(kAutoCalibration);
    writeConfigElements(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    buffer.close();

    ensureParentDir(path);
    QString why;
    // The file holds the control password's record: its owner alone reads it.
    tavrin::SaveOptions options;
    options.mode = 0600;
    if (!tavrin::writeFileIfChanged(path, document, &why, options)) {
        // The file on disk is kept as it was.
        m_lastSaveError = why;
        if (m_startupLogFlushed)
            LOG_AT(PELLOR_LEVEL_ERROR, "write file error. path: [%s]: %s", path.toLocal8Bit().constData(),
                   why.toLocal8Bit().constData());
        else
            note(QStringLiteral("[ERROR] write file error. path: [%1]: %2").arg(path, why));
        return false;
    }
    return true;
}

bool CConfiguration::saveUserConfig()
{
    m_userConfigTrusted = true; // the user changed a value
    if (!saveConfig(userConfigPath)) {
        tavrin::reportSaveFailure(userConfigPath, m_lastSaveError, true);
        return false;
    }
    tavrin::reportSaveSuccess();
    return true;
}

bool CConfiguration::hasAutoCalibrationElement(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == kAutoCalibration)
            return true;
    }
    return false;
}

// The records a load fills, handed over when the load ends.
struct CConfiguration::SLoadTarget {
    explicit SLoadTarget(CConfiguration& c) : image(c.editImageSave()), stream(c.editStream()), display(c.editDisplay()) {}
    TSettingsEdit<SImageSaveSettings> image;
    TSettingsEdit<SStreamSettings> stream;
    TSettingsEdit<SDisplaySettings> display;
};

bool CConfiguration::loadConfig(const QString& path)
{
    m_lastLoadWhole = true;
    const qint64 size = tavrin::fileSize(path);
    if (size > kMaxUserConfigBytes) {
        note(QStringLiteral("[WARN] %1 is %2, more than the %3 a configuration may have: not read")
                 .arg(path, tavrin::byteSizeText(size), tavrin::byteSizeText(kMaxUserConfigBytes)));
        m_lastLoadWhole = false;
        return true;
    }
    // Read once; both passes run over the same bytes.
    QByteArray text;
    if (size < 0 || !tavrin::readFileBounded(path, kMaxUserConfigBytes, text))
        return false;
    const bool hasAutoCalibration = hasAutoCalibrationElement(text);
    QXmlStreamReader reader(text);
    if (hasAutoCalibration) {
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == kAutoCalibration)
                break;
        }
    }
    reader.readNext();
    SLoadTarget target(*this);
    while (!reader.atEnd()) {
        if (reader.isStartElement() && reader.name() != XML_ROOT && reader.name() != XML_DEVICE) {
            const QString name = reader.name().toString();
            const QString text = reader.readElementText();
            if (reader.hasError())
                break;
            readConfigElement(name, text, target);
        }
        reader.readNext();
    }
    m_lastLoadWhole = !reader.hasError();
    return true;
}

bool CConfiguration::readNumber(const QString& name, const QString& text, qint64& value)
{
    const auto it = numberRanges().constFind(name);
    if (it == numberRanges().constEnd())
        return false;
    if (!parseDecimal(text, value) || value < it->min || value > it->max) {
        note(QStringLiteral("[WARN] configuration value %1 = \"%2\" outside %3..%4, %5 used")
                 .arg(name, text.left(64))
                 .arg(it->min)
                 .arg(it->max)
                 .arg(it->fallback));
        value = it->fallback;
    }
    return true;
}

void CConfiguration::readConfigElement(const QString& name, const QString& text, SLoadTarget& target)
{
    SImageSaveSettings& image = *target.image;
    SDisplaySettings& display = *target.display;
    // Numbers of the range table; other numbers keep the reading rules.
    qint64 number = 0;
    const bool ranged = readNumber(name, text, number);
    auto u16 = [&] { return static_cast<uint>(number); };
    auto u32 = [&] { return static_cast<uint>(number); };
    auto i32 = [&] { return static_cast<int>(number); };
    auto flag = [&] { return text.toInt() != 0; };
    Q_UNUSED(ranged);

    if (name == CFG_DEVICE_CTRL_VISIBILITY) deviceCtrlVisibility = levelFromText(text);
    else if (name == CFG_ANSWER_TIMEOUT) answerTimeout = static_cast<quint16>(u16());
    else if (name == CFG_HEARTBEAT_IVAL) heartbeatIval = static_cast<quint16>(u16());
    else if (name == CFG_INTER_PACKET_TIMEOUT) interPacketTimeout = u16();
    else if (name == CFG_SINGLE_RESEND_MAX_PACK_NUM) singleResendMaxPackNum = u16();
    else if (name == CFG_MAXIMUM_LOST_PACKET_NUM) maximumLostPacketNum = u16();
    else if (name == CFG_STREAMING_BUFFER_COUNT) streamingBufferCount = u32();
    else if (name == CFG_DISPLAY_VALUE) {
        display.displayValue = text;
        if (text == DISPLAY_RATE_DISABLED)
            display.displayRate = 0;
        else if (text == DISPLAY_RATE_60)
            display.displayRate = 60;
        else
            display.displayRate = 30;
    }
    else if (name == CFG_IMAGE_SAVE_PATH) image.imageSavePath = text;
    else if (name == CFG_DISPLAY_CHUNK_DATA_ENABLE) displayChunkDataEnable = flag();
    else if (name == kDisplayText) displayText = flag();
    else if (name == CFG_AUTO_REFRESH_ENABLE) {
        // Recognised and kept at 0: the discovery poll never starts from the file.
    }
    else if (name == CFG_SAVE_ALL_CHECK) image.saveAllCheck = u32();
    else if (name == CFG_SAVE_PASS_CHECK) image.savePassCheck = u32();
    else if (name == CFG_SAVE_FAIL_CHECK) image.saveFailCheck = u32();
    else if (name == CFG_SAVE_PARTIAL_CHECK) image.savePartialCheck = u32();
    else if (name == CFG_SAVE_TIME_CHECK) image.saveTimeCheck = u32();
    else if (name == CFG_TIME_CONSUMING_L) image.timeConsumingL = u32();
    else if (name == CFG_TIME_CONSUMING_R) image.timeConsumingR = u32();
    else if (name == CFG_SAVE_GRADE_CHECK) image.saveGradeCheck = u32();
    else if (name == CFG_WORST_GRADE) {
        const QByteArray utf8 = text.toUtf8();
        image.worstGrade = utf8.isEmpty() ? '\0' : utf8.at(0);
    }
    else if (name == CFG_AUTO_SNAPSHOT_TIMEOUT) autoSnapShotTimeout = i32();
    else if (name == CFG_AUTO_SNAPSHOT_CHECKED) autoSnapShotChecked = flag();
    else if (name == CFG_IMAGE_SAVE_PREFIX) image.imageSavePrefix = text;
    else if (name == CFG_IMAGE_SAVE_FILE_NAME_FORMAT) image.imageSaveFileNameFormat = u32();
    else if (name == CFG_IMAGE_SAVE_LINE_INFO) imageSaveLineInfo = text;
    else if (name == CFG_IMAGE_SAVE_DEV_CODED_INFO) imageSaveDevCodedInfo = text;
    else if (name == CFG_IMAGE_SAVE_ONE_POP_DLG) image.imageSaveOnePopDlg = flag();
    else if (name == CFG_FRAME_QUEUE_MAX_SIZE) frameQueueMaxSize = u32();
    else if (name == CFG_SET_PERSISTENT_IP) setPersistentIP = flag();
    else if (name == CFG_IS_SHOW_CROSSHAIR) isShowCrosshair = flag();
    else if (name == CFG_RED_CROSSHAIR) display.redCrosshair = i32();
    else if (name == CFG_BLUE_CROSSHAIR) display.blueCrosshair = i32();
    else if (name == CFG_GREEN_CROSSHAIR) display.greenCrosshair = i32();
    else if (name == kShowChunkData) showChunkData = flag();
    else if (name == kPhaseModeSave) image.phaseModeSave = i32();
    else if (name == kPhaseModeSave2) image.phaseModeSave2 = i32();
    else if (name == kCodeSave) image.codeSave = i32();
    else if (name == kNoDropCheck) image.noDropCheck = i32();
    else if (name == kStatisticPartialSuccess) statisticPartialSuccess = i32();
    else if (name == CFG_EXPORT_PICTURE_SAVE_PATH) exportPictureSavePath = text;
    else if (name == CFG_EXPORT_PICTURE_TYPE) exportPictureType = pictureKindFromText(text);
    else if (name == CFG_SINGLE_DETECT_TIME_SHOW_ENABLE) singleDetectTimeShowEnable = flag();
    else if (name == CFG_IS_CON_SET_CAMERA_TIME_ENABLE) isConSetCameraTimeEnable = flag();
    else if (name == CFG_IS_USE_CAMERA_TIME_ENABLE) target.stream->isUseCameraTimeEnable = flag();
    else if (name == CFG_CONTROL_LOCK) controlLock = i32();
    else if (name == CFG_CONTROL_PASSWORD) {
        QString why;
        if (passwordRecordRefused(text, &why)) {
            // A record asking an unbounded cost: the lock falls back to the default password.
            note(QStringLiteral("[ERROR] %1: %2; the default control password applies").arg(CFG_CONTROL_PASSWORD, why));
            m_controlPassword = defaultControlPassword.isEmpty() ? QString() : passwordHash(defaultControlPassword);
        } else if (text.isEmpty() || isPasswordHash(text)) {
            m_controlPassword = text;
        } else {
            // An older file kept the control password in plain text.
            m_controlPassword = passwordHash(text);
            m_controlPasswordMigrated = true;
        }
    }
    else if (name == CFG_LOG_LEVEL) logLevel = i32();
    else if (name == CFG_AUTO_RUN_VALUE) autoRunValue = i32();
    else if (name == CFG_DRIVER_SKIP_CHECK) driverSkipCheck = i32();
    else if (name == CFG_DISPLAY_CODE_FONT_SIZE) displayCodeFontSize = i32();
    else if (name == CFG_SAVE_IMAGE_BUF_LIST_SIZE) image.saveImageBufListSize = i32();
}
