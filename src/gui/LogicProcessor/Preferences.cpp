/*
 * Holds the program's settings in one process-wide CConfiguration object and moves them between
 * memory, ini files and an XML document. Construction reads config.ini, which decides where the
 * user's file lives, then language, defaults and login data, and finally lays the user's file over
 * the defaults. Unless that file sits in the program folder, a running instance claims a numbered
 * slot in a registry shared between processes, and the number becomes part of its settings file
 * name. writeConfigElements and readConfigElement are two halves of one format and must change
 * together. The playing device's key and state are guarded by one mutex. Destruction frees the
 * slot and saves the user's file.
 */
#include "LogicProcessor/Preferences.h"

#include "Pellor.h"
#include "Utils/Constants.h"
#include "Utils/PasswordHash.h"
#include "Utils/Utils.h"
#include "Utils/ProcessList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// Bytes of the stored vendor-type list are raised by this constant.
constexpr int kVendorShift = 3;
// Bound on the slot count read from the registry, so a damaged file cannot make
// the slot loops run for ever.
constexpr int kMaxSlots = 1024;
// Longest wait for the registry lock, in milliseconds: taking and releasing a slot can each block
// for up to 10 seconds while another process holds it.
constexpr int kSlotLockTimeoutMs = 10000;
// Marks an absent language entry. It has to stay outside the language codes in use, because a
// stored 512 would be taken for a missing one.
constexpr int kLanguageMissing = 512;

// Saving and loading share these element names. Changing a text leaves the value in existing files
// unread, and the comparison is case-sensitive.
const QString kAutoCalibration = QStringLiteral("AutoCalibration");
const QString kDisplayText = QStringLiteral("DisplayText");
const QString kShowChunkData = QStringLiteral("showChunkData");
const QString kPhaseModeSave = QStringLiteral("PhaseModeSave");
const QString kPhaseModeSave2 = QStringLiteral("PhaseModeSave2");
const QString kCodeSave = QStringLiteral("CodeSave");
const QString kNoDropCheck = QStringLiteral("NoDropCheck");
const QString kStatisticPartialSuccess = QStringLiteral("StatisticPartialSuccess");

// applicationFilePath needs the application object, so an early caller gets the target of the
// /proc link instead, which works on Linux only.
QString executableFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// Numbers other than 0 and 1 are stored as "Guru" and come back from levelFromText as 2, so a
// level of 7 does not survive a save and load.
QString levelText(int level)
{
    switch (level) {
    case 0: return QStringLiteral("Beginner");
    case 1: return QStringLiteral("Expert");
    default: return QStringLiteral("Guru");
    }
}

// Unknown or empty text gives 2, the same catch-all as in levelText.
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

// Inverse of pictureKindText for 0, 1 and 2; unrecognised text counts as 2, a bar code.
int pictureKindFromText(const QString& text)
{
    if (text == QLatin1String("DM code"))
        return 0;
    if (text == QLatin1String("QR code"))
        return 1;
    return 2;
}

// The default control password's hash is made once per process: it is written
// to the default configuration file at every start.
QString cachedPasswordHash(const QString& password)
{
    // The lock is held while hashing too, so a second caller with the same password waits and
    // reuses the entry instead of computing it again.
    static QMutex lock;
    static QHash<QString, QString> cache;
    QMutexLocker locker(&lock);
    auto it = cache.find(password);
    if (it == cache.end())
        it = cache.insert(password, passwordHash(password));
    return it.value();
}

// The caller owns the result. The codec is set before the first access so that non-ASCII values
// are decoded and written as UTF-8.
QSettings* openIni(const QString& path)
{
    auto* settings = new QSettings(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

// Serialises read-modify-write of the slot registry between processes.
class SlotRegistryLock {
public:
    // The lock is a separate file beside the registry, because saving replaces the registry file
    // itself.
    explicit SlotRegistryLock(const QString& registryPath) : m_lock(registryPath + QStringLiteral(".slots.lock"))
    {
        // The lock file cannot be created in a folder that does not exist, which is the case on a
        // first start.
        QDir().mkpath(QFileInfo(registryPath).absolutePath());
        m_locked = m_lock.tryLock(kSlotLockTimeoutMs);
        // A timeout is logged and remembered in m_locked; the caller is not told and carries on.
        if (!m_locked)
            LOG_WARN("slot registry lock not taken: %d", static_cast<int>(m_lock.error()));
    }
    ~SlotRegistryLock()
    {
        if (m_locked)
            m_lock.unlock();
    }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

// The slot registry is read and written as plain lines rather than through
// QSettings: QSettings keeps a per-process cache that it refreshes by file time
// and size, so it can miss another process's same-size change made within the
// same clock tick and write the stale values back.
class SlotRegistryFile {
public:
    // A missing or unreadable file leaves no lines, so lookups give their fallback and the first
    // setValue creates the section.
    explicit SlotRegistryFile(const QString& path) : m_path(path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (const QByteArray& line : lines)
                m_lines << QString::fromUtf8(line).trimmed();
            // The final newline yields an empty last element when split. Without this loop save
            // would add one more blank line on every read and write.
            while (!m_lines.isEmpty() && m_lines.last().isEmpty())
                m_lines.removeLast();
        }
    }

    // An absent key gives the fallback, but a present key whose text is not a number gives 0,
    // whatever the fallback is.
    int value(const QString& key, int fallback) const
    {
        const int index = find(key);
        if (index < 0)
            return fallback;
        bool ok = false;
        const int v = m_lines[index].mid(m_lines[index].indexOf(QLatin1Char('=')) + 1).trimmed().toInt(&ok);
        return ok ? v : 0;
    }

    // Replaces the key's line or adds one, in memory only; nothing reaches the disk before save.
    // Other sections and unknown lines are kept.
    void setValue(const QString& key, int value)
    {
        const QString line = key + QLatin1Char('=') + QString::number(value);
        const int index = find(key);
        if (index >= 0) {
            m_lines[index] = line;
            return;
        }
        // The key is new, so its place is at the end of the section, which is created at the end
        // of the file when missing.
        int group = groupStart();
        if (group < 0) {
            if (!m_lines.isEmpty())
                m_lines << QString();
            m_lines << QStringLiteral("[UserConfig]");
            group = m_lines.size();
        }
        // Finds the end of the section, then steps back over blank lines. With "[UserConfig]",
        // "Count=1", "", "[Other]", group is 1, end runs to 3 and steps back to 2, so the new line
        // lands right after "Count=1".
        int end = group;
        while (end < m_lines.size() && !m_lines[end].startsWith(QLatin1Char('[')))
            ++end;
        while (end > group && m_lines[end - 1].isEmpty())
            --end;
        m_lines.insert(end, line);
    }

    // QSaveFile writes a temporary file and renames it on commit, so a reader sees either the old
    // registry or the new one, not half of it.
    bool save() const
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write((m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // An earlier failed write makes commit return false too, so the result of write needs no
        // check of its own.
        return file.commit();
    }

private:
    // Index of the first line after the "[UserConfig]" header, -1 without it.
    int groupStart() const
    {
        const int header = m_lines.indexOf(QStringLiteral("[UserConfig]"));
        return header < 0 ? -1 : header + 1;
    }

    // Searches only the "[UserConfig]" section, up to the next header, so an equal key in another
    // section is not matched. Returns -1 without the section or the key.
    int find(const QString& key) const
    {
        const int group = groupStart();
        if (group < 0)
            return -1;
        for (int i = group; i < m_lines.size() && !m_lines[i].startsWith(QLatin1Char('[')); ++i) {
            // A position of 0 would mean an empty key, and -1 a line without an equals sign; both
            // are skipped.
            const int eq = m_lines[i].indexOf(QLatin1Char('='));
            if (eq > 0 && m_lines[i].left(eq).trimmed() == key)
                return i;
        }
        return -1;
    }

    QString m_path;
    QStringList m_lines;
};

// Missing or negative counts become 0 and a damaged 5000 becomes 1024, so the loops over the slots
// stay bounded.
int boundedSlotCount(const SlotRegistryFile& registry)
{
    return qBound(0, registry.value(QStringLiteral("Count"), 0), kMaxSlots);
}

QString slotKey(int index)
{
    return QStringLiteral("User") + QString::number(index);
}

} // namespace

// The count includes the calling process when its own name is passed, so 1 means that no other
// instance runs. The result is -1 when the process list cannot be read, which callers must tell
// apart from 0.
int countRunningProcesses(const QString& executableName)
{
    bool ok = false;
    const QList<ProcessEntry> processes = listProcesses(&ok);
    if (!ok)
        return -1;
    return int(std::count_if(processes.cbegin(), processes.cend(),
                             [&](const ProcessEntry& e) { return e.exeName == executableName; }));
}

SConfigurationEnvironment SConfigurationEnvironment::system()
{
    SConfigurationEnvironment env;
    const QFileInfo exe(executableFilePath());
    env.programDir = exe.absolutePath();
    // Only the last suffix is cut off: "a.b.bin" gives "a.b". The fixed name steps in when the
    // executable path could not be resolved, since the file names are built from it.
    env.appName = exe.completeBaseName().isEmpty() ? QStringLiteral("Tavrin") : exe.completeBaseName();
    env.homeDir = HOME_PATH;
    // The application data folder names the application only once the
    // application object exists.
    if (QCoreApplication::instance())
        env.appDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Reached without an application object or when Qt reports no folder; the application name is
    // then appended by hand to the generic data folder.
    if (env.appDataDir.isEmpty()) {
        QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (generic.isEmpty())
            generic = env.homeDir + QStringLiteral("/.local/share");
        env.appDataDir = generic + QStringLiteral("/") + env.appName;
    }
    const QString executableName = exe.fileName();
    // The name is captured by value because the callback outlives this function.
    env.countInstances = [executableName] { return countRunningProcesses(executableName); };
    return env;
}

// Built on the first call, which fixes the paths for the rest of the run. As a function-local
// static it is destroyed at normal process exit, and that triggers the final save.
CConfiguration* CConfiguration::instance()
{
    static CConfiguration configuration(SConfigurationEnvironment::system());
    return &configuration;
}

// The order of the steps matters. The paths come first because readAppConfig may replace them, and
// setDefaultConfig needs the default control password that readAppConfig has read. The defaults
// file is written before the user's file is loaded, otherwise it would hold the user's values.
CConfiguration::CConfiguration(const SConfigurationEnvironment& env) : QObject(nullptr), m_env(env)
{
    const QString app = m_env.appName;
    // Stays 0 when the user files live in the program folder, because takeInstanceSlot is not
    // called then.
    instanceSlot = 0;
    slotRegistryPath = m_env.appDataDir + QStringLiteral("/ConfigUse.ini");
    userConfigPath = m_env.appDataDir + QStringLiteral("/") + app + QStringLiteral(".cacfg");
    defaultConfigPath = m_env.appDataDir + QStringLiteral("/") + app + QStringLiteral("Default.cacfg");
    languageFilePath = m_env.programDir + QStringLiteral("/Conf/language.ini");
    loginFilePath = m_env.programDir + QStringLiteral("/Conf/login.ini");
    imageSavePath = m_env.homeDir + QStringLiteral("/") + app + QStringLiteral("/pictures");
    exportPictureSavePath = m_env.homeDir + QStringLiteral("/") + app + QStringLiteral("/export_pictures");

    readAppConfig(app);
    readLanguage();
    setDefaultConfig();
    readLoginInfo();
    // At this point the members still hold the defaults, together with the save folders set above.
    saveConfig(defaultConfigPath);
    // A missing user file, as on a first start, leaves the defaults in place; so does each element
    // the file lacks.
    loadConfig(userConfigPath);
    if (m_controlPasswordMigrated) {
        // Do not leave the plain control password on disk.
        saveConfig(userConfigPath);
        m_controlPasswordMigrated = false;
    }
}

// Settings changed during the run reach the disk here even if saveUserConfig was not called. Login
// data is not part of this file; saveLoginInfo writes it.
CConfiguration::~CConfiguration()
{
    releaseInstanceSlot();
    saveConfig(userConfigPath);
}

QString CConfiguration::configIniPath() const
{
    return m_env.programDir + QStringLiteral("/Conf/config.ini");
}

// Raises each UTF-8 byte by kVendorShift: "abc" becomes "def". The constant is part of the stored
// format, so changing it makes existing entries unreadable.
QString CConfiguration::scrambleVendorTypes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) + kVendorShift);
    return QString::fromUtf8(bytes);
}

// Lowers each byte again: "def" becomes "abc". readAppConfig applies it to the stored list.
QString CConfiguration::unscrambleVendorTypes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) - kVendorShift);
    return QString::fromUtf8(bytes);
}

// Reads the program-wide settings and settles which user file is used: one in the program folder
// when UserBackup is 1, otherwise one belonging to a slot.
void CConfiguration::readAppConfig(const QString& app)
{
    QScopedPointer<QSettings> ini(openIni(configIniPath()));
    const int backup = ini->value(QStringLiteral("UserConfig/UserBackup"), QStringLiteral("0")).toInt();
    discoveryName = ini->value(QStringLiteral("DiscoveryConfig/DiscoveryName")).toString();
    const QString vendor = ini->value(QStringLiteral("CustomizedType/Vendortype")).toString();
    autoSnapShot = ini->value(QStringLiteral("AutoSnapShotEnable/AutoSnapShot"), 0).toInt();
    autoReconnect = ini->value(QStringLiteral("AutoReconnectEnable/AutoReconncet")).toString().toUpper();
    roiLineWidth = ini->value(QStringLiteral("ROIRectLineWidth/LineWidth"), QStringLiteral("0")).toInt();
    // A missing entry reads as 0 and so also ends up as 1; only widths 1 to 3 are kept.
    if (roiLineWidth < 1 || roiLineWidth > 3)
        roiLineWidth = 1;
    defaultControlPassword = ini->value(QStringLiteral("InterfaceLock/DefaultControlPassword")).toString();
    vendorTypes = vendor.isEmpty() ? QString() : unscrambleVendorTypes(vendor);

    // Both files move to the program folder and no slot is taken, so the user file name carries no
    // number.
    if (backup == 1) {
        userConfigPath = m_env.programDir + QStringLiteral("/Conf/") + app + QStringLiteral(".cacfg");
        defaultConfigPath = m_env.programDir + QStringLiteral("/Conf/") + app + QStringLiteral("Default.cacfg");
        return;
    }
    // Writes the entry back as 0, so that it exists in the file afterwards and any value other
    // than 1 is normalised.
    ini->setValue(QStringLiteral("UserConfig/UserBackup"), 0);
    ini->sync();
    ini.reset();
    takeInstanceSlot(app);
}

// Claims a slot and derives the user file from it. With Count=2, User0=1, User1=0 and two
// processes running, slot 1 is taken, User1 becomes 1 and the file name ends in "1.cacfg".
void CConfiguration::takeInstanceSlot(const QString& app)
{
    // Without a callback the count is -1, which is handled like an unreadable process list.
    const int running = m_env.countInstances ? m_env.countInstances() : -1;

    // Held until the function returns, so that reading, choosing and saving form one step for
    // other processes. Two instances starting together would otherwise pick the same slot.
    SlotRegistryLock lock(slotRegistryPath);
    SlotRegistryFile registry(slotRegistryPath);
    const int count = boundedSlotCount(registry);
    int slot = 0;
    // The count includes this process. Only when it is alone can a taken mark be known to be
    // stale, so only then are the marks cleared.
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
        // All known slots are taken, so the list grows: with Count=2 and both in use the new slot
        // is 2 and Count becomes 3.
        if (slot < 0) {
            slot = count;
            registry.setValue(QStringLiteral("Count"), count + 1);
        }
        if (running < 0)
            LOG_WARN("process list not readable, taking free slot %d", slot);
    }
    registry.setValue(slotKey(slot), 1);
    // A failed save is only logged; this instance still uses the chosen slot, but other processes
    // do not see it as taken.
    if (!registry.save())
        LOG_WARN("slot registry not written: %s", slotRegistryPath.toLocal8Bit().constData());
    instanceSlot = slot;
    // The slot number keeps instances running side by side from overwriting each other's settings.
    // The defaults file has no number and is shared.
    userConfigPath = m_env.appDataDir + QStringLiteral("/") + app + QString::number(slot) + QStringLiteral(".cacfg");
}

// Reads the registry again under the lock, since other instances may have changed it since the
// start, and clears only its own mark. Count stays, so the slot can be reused.
void CConfiguration::releaseInstanceSlot()
{
    SlotRegistryLock lock(slotRegistryPath);
    SlotRegistryFile registry(slotRegistryPath);
    registry.setValue(slotKey(instanceSlot), 0);
    if (!registry.save())
        LOG_WARN("slot registry not written: %s", slotRegistryPath.toLocal8Bit().constData());
}

void CConfiguration::readLanguage()
{
    QScopedPointer<QSettings> ini(openIni(languageFilePath));
    const int value = ini->value(QStringLiteral("language/lang"), kLanguageMissing).toInt();
    ini.reset();
    // The first choice follows the system language, 0 for Chinese and 1 for others, and is stored
    // at once, so a later change of the system language has no effect.
    if (value == kLanguageMissing) {
        languageCode = QLocale::system().language() == QLocale::Chinese ? 0 : 1;
        saveLanguage();
    } else {
        languageCode = value;
    }
}

void CConfiguration::saveLanguage()
{
    QScopedPointer<QSettings> ini(openIni(languageFilePath));
    ini->setValue(QStringLiteral("language/lang"), languageCode);
    ini->sync();
}

void CConfiguration::readLoginInfo()
{
    QScopedPointer<QSettings> ini(openIni(loginFilePath));
    m_userPassword = ini->value(QStringLiteral("userPassword/userPassword")).toString();
    m_userPasswordOld = ini->value(QStringLiteral("userPasswordOld/userPasswordOld")).toString();
    // The flag is stored as the MD5 of "1" or "0". Any other text, including a missing entry,
    // reads as false.
    configLock = ini->value(QStringLiteral("configLock/configLock")).toString() == md5Hex(QStringLiteral("1"));
}

// Writes both password hashes and the lock flag together, so callers need to have all three
// members up to date.
void CConfiguration::saveLoginInfo()
{
    QScopedPointer<QSettings> ini(openIni(loginFilePath));
    ini->setValue(QStringLiteral("userPassword/userPassword"), m_userPassword);
    ini->setValue(QStringLiteral("userPasswordOld/userPasswordOld"), m_userPasswordOld);
    ini->setValue(QStringLiteral("configLock/configLock"), md5Hex(configLock ? QStringLiteral("1") : QStringLiteral("0")));
    ini->sync();
}

// Not a pure query: after a match, a hash in the legacy form is replaced and login.ini is written.
// This is the one moment when the plain password is at hand to hash again.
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

// Accepts the current password or the one before it. The current one is tried first, and whichever
// matches is upgraded from the legacy form.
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

// Changes memory only; the caller must call saveLoginInfo to keep it. Just one former password is
// remembered: after A, B and C, the old one is B.
void CConfiguration::setUserPassword(const QString& password)
{
    m_userPasswordOld = m_userPassword;
    m_userPassword = passwordHash(password);
}

// An empty entry is refused before any comparison, so it does not match even when no control
// password is set.
bool CConfiguration::checkControlPassword(const QString& password) const
{
    return !password.isEmpty() && passwordMatches(password, m_controlPassword);
}

// An empty password removes the control password instead of storing the hash of an empty text.
void CConfiguration::setControlPassword(const QString& password)
{
    m_controlPassword = password.isEmpty() ? QString() : passwordHash(password);
}

void CConfiguration::setPlayDeviceKey(const QString& key)
{
    QMutexLocker locker(&m_playLock);
    m_playDeviceKey = key;
}

void CConfiguration::clearPlayDeviceKey(const QString& key)
{
    Q_UNUSED(key);
    QMutexLocker locker(&m_playLock);
    m_playDeviceKey.clear();
}

// After clearPlayDeviceKey the stored key is empty, so an empty key compares equal.
bool CConfiguration::isPlayDevice(const QString& key) const
{
    QMutexLocker locker(&m_playLock);
    return key == m_playDeviceKey;
}

// Key and state are compared under one lock, so the answer cannot mix the key of one moment with
// the state of another. Calling isPlayDevice and playState in turn would not give that.
bool CConfiguration::isPlaying(const QString& key) const
{
    QMutexLocker locker(&m_playLock);
    return m_playState == 1 && key == m_playDeviceKey;
}

void CConfiguration::setPlayState(const QString& key, int state)
{
    Q_UNUSED(key);
    QMutexLocker locker(&m_playLock);
    m_playState = state;
}

// Returns a copy, which can be out of date as soon as the lock is released.
QString CConfiguration::playDeviceKey() const
{
    QMutexLocker locker(&m_playLock);
    return m_playDeviceKey;
}

int CConfiguration::playState() const
{
    QMutexLocker locker(&m_playLock);
    return m_playState;
}

// Does not touch the save folders, which the constructor sets. Members that are not written to the
// file, such as bayerDemosaicMethod, start from the value given here on every run.
void CConfiguration::setDefaultConfig()
{
    deviceCtrlVisibility = 0;
    answerTimeout = 1000;
    heartbeatIval = 1500;
    interPacketTimeout = 0;
    singleResendMaxPackNum = 50;
    maximumLostPacketNum = 80;
    streamingBufferCount = 8;
    // Must agree with displayRate below: the text is what the file stores, and the number is
    // derived from it on loading.
    displayValue = DISPLAY_RATE_30;
    displayChunkDataEnable = true;
    displayText = true;
    autoRefreshEnable = false;
    saveAllCheck = 0;
    savePassCheck = 0;
    saveFailCheck = 0;
    savePartialCheck = 0;
    saveTimeCheck = 0;
    timeConsumingL = 0;
    timeConsumingR = 100;
    saveGradeCheck = 0;
    worstGrade = 'A';
    autoSnapShotTimeout = 0;
    autoSnapShotChecked = false;
    imageSavePrefix = DEFAULT_IMAGE_PREFIX;
    imageSaveFileNameFormat = 0;
    imageSaveLineInfo.clear();
    imageSaveDevCodedInfo.clear();
    imageSaveOnePopDlg = false;
    frameQueueMaxSize = 4;
    setPersistentIP = true;
    isShowCrosshair = false;
    redCrosshair = 255;
    blueCrosshair = 0;
    greenCrosshair = 0;
    showChunkData = false;
    phaseModeSave = 0;
    phaseModeSave2 = 0;
    codeSave = 1;
    noDropCheck = 0;
    statisticPartialSuccess = 1;
    exportPictureType = 0;
    singleDetectTimeShowEnable = false;
    isConSetCameraTimeEnable = false;
    isUseCameraTimeEnable = true;
    controlLock = 0;
    // Depends on defaultControlPassword already being read. Without one the hash stays empty and
    // no control password is set.
    m_controlPassword = defaultControlPassword.isEmpty() ? QString() : cachedPasswordHash(defaultControlPassword);
    logLevel = 2;
    autoRunValue = 0;
    driverSkipCheck = 0;
    displayCodeFontSize = 20;
    saveImageBufListSize = 200;
    displayRate = 30;
    bayerDemosaicMethod = 1;
}

// For "/a/b/c.cacfg" the folder is "/a/b". A bare file name, or a file directly under the root,
// needs no folder and gives true.
bool CConfiguration::ensureParentDir(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return true;
    const QString folder = path.left(slash);
    return QDir(folder).exists() || QDir().mkpath(folder);
}

// Each element needs a branch of the same name in readConfigElement, or its value is lost on the
// next load. Levels and picture kinds are stored as words, flags as 1 or 0.
void CConfiguration::writeConfigElements(QXmlStreamWriter& w) const
{
    auto num = [](qlonglong v) { return QString::number(v); };
    auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    w.writeTextElement(CFG_DEVICE_CTRL_VISIBILITY, levelText(deviceCtrlVisibility));
    w.writeTextElement(CFG_ANSWER_TIMEOUT, num(answerTimeout));
    w.writeTextElement(CFG_HEARTBEAT_IVAL, num(heartbeatIval));
    w.writeTextElement(CFG_INTER_PACKET_TIMEOUT, num(interPacketTimeout));
    w.writeTextElement(CFG_SINGLE_RESEND_MAX_PACK_NUM, num(singleResendMaxPackNum));
    w.writeTextElement(CFG_MAXIMUM_LOST_PACKET_NUM, num(maximumLostPacketNum));
    w.writeTextElement(CFG_STREAMING_BUFFER_COUNT, num(streamingBufferCount));
    w.writeTextElement(CFG_DISPLAY_VALUE, displayValue);
    w.writeTextElement(CFG_IMAGE_SAVE_PATH, imageSavePath);
    w.writeTextElement(CFG_DISPLAY_CHUNK_DATA_ENABLE, flag(displayChunkDataEnable));
    w.writeTextElement(kDisplayText, flag(displayText));
    w.writeTextElement(CFG_AUTO_REFRESH_ENABLE, flag(autoRefreshEnable));
    w.writeTextElement(CFG_SAVE_ALL_CHECK, num(saveAllCheck));
    w.writeTextElement(CFG_SAVE_PASS_CHECK, num(savePassCheck));
    w.writeTextElement(CFG_SAVE_FAIL_CHECK, num(saveFailCheck));
    w.writeTextElement(CFG_SAVE_PARTIAL_CHECK, num(savePartialCheck));
    w.writeTextElement(CFG_SAVE_TIME_CHECK, num(saveTimeCheck));
    w.writeTextElement(CFG_TIME_CONSUMING_L, num(timeConsumingL));
    w.writeTextElement(CFG_TIME_CONSUMING_R, num(timeConsumingR));
    w.writeTextElement(CFG_SAVE_GRADE_CHECK, num(saveGradeCheck));
    // Control characters (the zero character of an empty grade) are not allowed
    // in XML text: such a grade is written as an empty element.
    const unsigned char grade = static_cast<unsigned char>(worstGrade);
    w.writeTextElement(CFG_WORST_GRADE, grade < 0x20 ? QString() : QString(QChar(grade)));
    w.writeTextElement(CFG_AUTO_SNAPSHOT_TIMEOUT, num(autoSnapShotTimeout));
    w.writeTextElement(CFG_AUTO_SNAPSHOT_CHECKED, flag(autoSnapShotChecked));
    w.writeTextElement(CFG_IMAGE_SAVE_PREFIX, imageSavePrefix);
    w.writeTextElement(CFG_IMAGE_SAVE_FILE_NAME_FORMAT, num(imageSaveFileNameFormat));
    w.writeTextElement(CFG_IMAGE_SAVE_LINE_INFO, imageSaveLineInfo);
    w.writeTextElement(CFG_IMAGE_SAVE_DEV_CODED_INFO, imageSaveDevCodedInfo);
    w.writeTextElement(CFG_IMAGE_SAVE_ONE_POP_DLG, flag(imageSaveOnePopDlg));
    w.writeTextElement(CFG_FRAME_QUEUE_MAX_SIZE, num(frameQueueMaxSize));
    w.writeTextElement(CFG_SET_PERSISTENT_IP, flag(setPersistentIP));
    w.writeTextElement(CFG_IS_SHOW_CROSSHAIR, flag(isShowCrosshair));
    w.writeTextElement(CFG_RED_CROSSHAIR, num(redCrosshair));
    w.writeTextElement(CFG_BLUE_CROSSHAIR, num(blueCrosshair));
    w.writeTextElement(CFG_GREEN_CROSSHAIR, num(greenCrosshair));
    w.writeTextElement(kShowChunkData, flag(showChunkData));
    w.writeTextElement(kPhaseModeSave, num(phaseModeSave));
    w.writeTextElement(kPhaseModeSave2, num(phaseModeSave2));
    w.writeTextElement(kCodeSave, num(codeSave));
    w.writeTextElement(kNoDropCheck, num(noDropCheck));
    w.writeTextElement(kStatisticPartialSuccess, num(statisticPartialSuccess));
    w.writeTextElement(CFG_EXPORT_PICTURE_SAVE_PATH, exportPictureSavePath);
    w.writeTextElement(CFG_EXPORT_PICTURE_TYPE, pictureKindText(exportPictureType));
    w.writeTextElement(CFG_SINGLE_DETECT_TIME_SHOW_ENABLE, flag(singleDetectTimeShowEnable));
    w.writeTextElement(CFG_IS_CON_SET_CAMERA_TIME_ENABLE, flag(isConSetCameraTimeEnable));
    w.writeTextElement(CFG_IS_USE_CAMERA_TIME_ENABLE, flag(isUseCameraTimeEnable));
    w.writeTextElement(CFG_CONTROL_LOCK, num(controlLock));
    // Holds the hash or an empty text; readConfigElement recognises both and keeps them as they
    // are.
    w.writeTextElement(CFG_CONTROL_PASSWORD, m_controlPassword);
    w.writeTextElement(CFG_LOG_LEVEL, num(logLevel));
    w.writeTextElement(CFG_AUTO_RUN_VALUE, num(autoRunValue));
    w.writeTextElement(CFG_DRIVER_SKIP_CHECK, num(driverSkipCheck));
    w.writeTextElement(CFG_DISPLAY_CODE_FONT_SIZE, num(displayCodeFontSize));
    w.writeTextElement(CFG_SAVE_IMAGE_BUF_LIST_SIZE, num(saveImageBufListSize));
}

// Builds the whole document in memory before touching the file, so the target is opened only once
// the text is complete.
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
    // The values sit one level below the root, inside this wrapper, which loadConfig looks for.
    writer.writeStartElement(kAutoCalibration);
    writeConfigElements(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    buffer.close();

    // The result is not needed: if the folder cannot be made, opening the file fails and is
    // reported there.
    ensureParentDir(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "open file error. path: [%s]", path.toLocal8Bit().constData());
        return false;
    }
    // After a short write or a failed commit the temporary file is dropped and the previous
    // settings file remains.
    if (file.write(document) != document.size() || !file.commit()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write file error. path: [%s]", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool CConfiguration::saveUserConfig()
{
    return saveConfig(userConfigPath);
}

// Scans with a file object and reader of its own, so the caller's read position is not moved. A
// parse error ends the loop, and the answer is then false unless the element came earlier.
bool CConfiguration::hasAutoCalibrationElement(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == kAutoCalibration)
            return true;
    }
    return false;
}

// Lays the file's values over the current members. False means only that the file could not be
// opened; a document broken halfway still gives true, with the values read up to that point in
// effect.
bool CConfiguration::loadConfig(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const bool hasAutoCalibration = hasAutoCalibrationElement(path);
    QXmlStreamReader reader(&file);
    // Moves past the wrapper's start tag. Read as a value, the wrapper would raise an error
    // because it contains child elements, and nothing after it would be loaded.
    if (hasAutoCalibration) {
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == kAutoCalibration)
                break;
        }
    }
    // Steps to the first token inside the wrapper or, in a file without one, to the start of the
    // document. There the root and device elements are passed over by name.
    reader.readNext();
    while (!reader.atEnd()) {
        if (reader.isStartElement() && reader.name() != XML_ROOT && reader.name() != XML_DEVICE) {
            const QString name = reader.name().toString();
            // Leaves the reader on the element's end tag, so the readNext below moves on to what
            // follows. A nested element raises an error and ends the loading.
            const QString text = reader.readElementText();
            if (reader.hasError())
                break;
            readConfigElement(name, text);
        }
        reader.readNext();
    }
    return true;
}

// Sets the one member that belongs to the element; unknown names are ignored. Text that is not a
// valid number becomes 0 and replaces the default, while an element absent from the file leaves
// the default alone.
void CConfiguration::readConfigElement(const QString& name, const QString& text)
{
    // Limited to 16 bits: "1500" gives 1500, but "70000" is above 65535, so the conversion fails
    // and gives 0.
    auto u16 = [&] { return static_cast<uint>(text.toUShort()); };
    auto u32 = [&] { return text.toUInt(); };
    auto i32 = [&] { return text.toInt(); };
    // Only numbers count: "1" is true, while "true" does not convert, gives 0 and so reads as
    // false.
    auto flag = [&] { return text.toInt() != 0; };

    if (name == CFG_DEVICE_CTRL_VISIBILITY) deviceCtrlVisibility = levelFromText(text);
    else if (name == CFG_ANSWER_TIMEOUT) answerTimeout = static_cast<quint16>(u16());
    else if (name == CFG_HEARTBEAT_IVAL) heartbeatIval = static_cast<quint16>(u16());
    else if (name == CFG_INTER_PACKET_TIMEOUT) interPacketTimeout = u16();
    else if (name == CFG_SINGLE_RESEND_MAX_PACK_NUM) singleResendMaxPackNum = u16();
    else if (name == CFG_MAXIMUM_LOST_PACKET_NUM) maximumLostPacketNum = u16();
    else if (name == CFG_STREAMING_BUFFER_COUNT) streamingBufferCount = u32();
    else if (name == CFG_DISPLAY_VALUE) {
        // The rate is not stored itself but derived here. Unrecognised text is kept in
        // displayValue while the rate falls back to 30.
        displayValue = text;
        if (text == DISPLAY_RATE_DISABLED)
            displayRate = 0;
        else if (text == DISPLAY_RATE_60)
            displayRate = 60;
        else
            displayRate = 30;
    }
    else if (name == CFG_IMAGE_SAVE_PATH) imageSavePath = text;
    else if (name == CFG_DISPLAY_CHUNK_DATA_ENABLE) displayChunkDataEnable = flag();
    else if (name == kDisplayText) displayText = flag();
    else if (name == CFG_AUTO_REFRESH_ENABLE) {
        // Recognised and kept at 0: the discovery poll never starts from the file.
    }
    else if (name == CFG_SAVE_ALL_CHECK) saveAllCheck = u32();
    else if (name == CFG_SAVE_PASS_CHECK) savePassCheck = u32();
    else if (name == CFG_SAVE_FAIL_CHECK) saveFailCheck = u32();
    else if (name == CFG_SAVE_PARTIAL_CHECK) savePartialCheck = u32();
    else if (name == CFG_SAVE_TIME_CHECK) saveTimeCheck = u32();
    else if (name == CFG_TIME_CONSUMING_L) timeConsumingL = u32();
    else if (name == CFG_TIME_CONSUMING_R) timeConsumingR = u32();
    else if (name == CFG_SAVE_GRADE_CHECK) saveGradeCheck = u32();
    else if (name == CFG_WORST_GRADE) {
        // Only the first byte counts. The empty element written for a control character comes back
        // as the zero character.
        const QByteArray utf8 = text.toUtf8();
        worstGrade = utf8.isEmpty() ? '\0' : utf8.at(0);
    }
    else if (name == CFG_AUTO_SNAPSHOT_TIMEOUT) autoSnapShotTimeout = i32();
    else if (name == CFG_AUTO_SNAPSHOT_CHECKED) autoSnapShotChecked = flag();
    else if (name == CFG_IMAGE_SAVE_PREFIX) imageSavePrefix = text;
    else if (name == CFG_IMAGE_SAVE_FILE_NAME_FORMAT) imageSaveFileNameFormat = u32();
    else if (name == CFG_IMAGE_SAVE_LINE_INFO) imageSaveLineInfo = text;
    else if (name == CFG_IMAGE_SAVE_DEV_CODED_INFO) imageSaveDevCodedInfo = text;
    else if (name == CFG_IMAGE_SAVE_ONE_POP_DLG) imageSaveOnePopDlg = flag();
    else if (name == CFG_FRAME_QUEUE_MAX_SIZE) frameQueueMaxSize = u32();
    else if (name == CFG_SET_PERSISTENT_IP) setPersistentIP = flag();
    else if (name == CFG_IS_SHOW_CROSSHAIR) isShowCrosshair = flag();
    else if (name == CFG_RED_CROSSHAIR) redCrosshair = i32();
    else if (name == CFG_BLUE_CROSSHAIR) blueCrosshair = i32();
    else if (name == CFG_GREEN_CROSSHAIR) greenCrosshair = i32();
    else if (name == kShowChunkData) showChunkData = flag();
    else if (name == kPhaseModeSave) phaseModeSave = i32();
    else if (name == kPhaseModeSave2) phaseModeSave2 = i32();
    else if (name == kCodeSave) codeSave = i32();
    else if (name == kNoDropCheck) noDropCheck = i32();
    else if (name == kStatisticPartialSuccess) statisticPartialSuccess = i32();
    else if (name == CFG_EXPORT_PICTURE_SAVE_PATH) exportPictureSavePath = text;
    else if (name == CFG_EXPORT_PICTURE_TYPE) exportPictureType = pictureKindFromText(text);
    else if (name == CFG_SINGLE_DETECT_TIME_SHOW_ENABLE) singleDetectTimeShowEnable = flag();
    else if (name == CFG_IS_CON_SET_CAMERA_TIME_ENABLE) isConSetCameraTimeEnable = flag();
    else if (name == CFG_IS_USE_CAMERA_TIME_ENABLE) isUseCameraTimeEnable = flag();
    else if (name == CFG_CONTROL_LOCK) controlLock = i32();
    else if (name == CFG_CONTROL_PASSWORD) {
        // Hashes and the empty text are taken over unchanged; hashing a hash again would make the
        // password stop matching.
        if (text.isEmpty() || isPasswordHash(text)) {
            m_controlPassword = text;
        } else {
            // An older file kept the control password in plain text.
            m_controlPassword = passwordHash(text);
            // Tells the constructor to write the user's file again right after loading, which
            // replaces the plain text with the hash.
            m_controlPasswordMigrated = true;
        }
    }
    else if (name == CFG_LOG_LEVEL) logLevel = i32();
    else if (name == CFG_AUTO_RUN_VALUE) autoRunValue = i32();
    else if (name == CFG_DRIVER_SKIP_CHECK) driverSkipCheck = i32();
    else if (name == CFG_DISPLAY_CODE_FONT_SIZE) displayCodeFontSize = i32();
    else if (name == CFG_SAVE_IMAGE_BUF_LIST_SIZE) saveImageBufListSize = i32();
}
