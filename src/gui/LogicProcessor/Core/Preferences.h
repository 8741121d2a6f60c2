// Process-wide settings: installation INI files, instance slots, language, lock
// passwords and the XML user configuration. What worker threads read lives in the
// value records of SettingsRecords.h; every other value belongs to the GUI thread.
#pragma once

#include "LogicProcessor/Core/SettingsRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class CInstanceSlot;
class QSettings;
class QXmlStreamWriter;

// Where the configuration lives; the program uses system(), tests point every
// path at a scratch folder.
struct SConfigurationEnvironment {
    QString programDir;     // folder of the running executable
    QString homeDir;        // the user's home folder
    QString appDataDir;     // the user's application data folder of this program
    QString appName;        // executable base name, "Tavrin" for the program
    // Where the files named beside the program ("Conf/language.ini", "Conf/login.ini",
    // "Conf/config.ini") are written when the program folder is not writable:
    // copies below this folder, read before the shipped ones. Empty: beside the program.
    QString dataDir;

    static SConfigurationEnvironment system();
};

class CConfiguration : public QObject {
    Q_OBJECT
public:
    static CConfiguration* instance();

    // A configuration over env; instance() makes the one of the program.
    explicit CConfiguration(const SConfigurationEnvironment& env);
    ~CConfiguration() override;

    // The exit: the user configuration written (when it was read whole or changed),
    // then the instance slot freed. Runs once (the destructor runs it otherwise);
    // false when the save failed, which is reported (the old file stays).
    bool shutdown();
    // The save of the exit alone (also at the session's end, which may not wait).
    bool saveForExit();

    void saveLoginInfo();
    void saveLanguage();

    // Settings records: the getters from any thread (one record, never changed after it
    // was handed over); the edits and setters on the GUI thread only.
    std::shared_ptr<const SImageSaveSettings> imageSaveSettings() const { return m_imageSave.get(); }
    void setImageSaveSettings(const SImageSaveSettings& settings) { m_imageSave.set(settings); }
    TSettingsEdit<SImageSaveSettings> editImageSave() { return TSettingsEdit<SImageSaveSettings>(m_imageSave); }
    std::shared_ptr<const SStreamSettings> streamSettings() const { return m_stream.get(); }
    TSettingsEdit<SStreamSettings> editStream() { return TSettingsEdit<SStreamSettings>(m_stream); }
    std::shared_ptr<const SDisplaySettings> displaySettings() const { return m_display.get(); }
    TSettingsEdit<SDisplaySettings> editDisplay() { return TSettingsEdit<SDisplaySettings>(m_display); }
    std::shared_ptr<const SDiscoverySettings> discoverySettings() const { return m_discovery.get(); }
    TSettingsEdit<SDiscoverySettings> editDiscovery() { return TSettingsEdit<SDiscoverySettings>(m_discovery); }

    // The values of the records most callers ask for.
    QString imageSavePath() const { return imageSaveSettings()->imageSavePath; }
    void setImageSavePath(const QString& folder) { editImageSave()->imageSavePath = folder; }
    bool isUseCameraTimeEnable() const { return streamSettings()->isUseCameraTimeEnable; }
    int displayRate() const { return displaySettings()->displayRate; }
    // "strDisplayValue" and the rate it stands for, together.
    void setDisplayValue(const QString& value);

    bool saveConfig(const QString& path);
    bool saveUserConfig();
    // False only when the file cannot be opened; lastLoadWasWhole() tells whether
    // the document parsed to its end (not so for a file over kMaxUserConfigBytes,
    // which is not read).
    bool loadConfig(const QString& path);
    static constexpr qint64 kMaxUserConfigBytes = 16 * 1024 * 1024;
    bool lastLoadWasWhole() const { return m_lastLoadWhole; }

    // Problems found while the configuration was built (before logging runs):
    // logs them once; main() calls it after starting the log module.
    void flushStartupLog();
    // The user's data folder of the program (user configuration, slot registry).
    QString appDataFolder() const { return m_env.appDataDir; }
    QString programFolder() const { return m_env.programDir; }
    // Where a damaged user configuration was moved at this start (empty when none);
    // takeDamagedNotice returns it once, for the one message to the user.
    QString damagedUserConfigCopy() const { return m_damagedCopy; }
    QString takeDamagedNotice();
    void setDefaultConfig();

    // Configuration lock (login file). Passwords are kept as salted hashes; an
    // older MD5 digest is accepted once and rewritten.
    bool hasUserPassword() const { return !m_userPassword.isEmpty(); }
    bool checkUserPassword(const QString& password);
    // Whether password is the current or the previous configuration-lock password.
    bool isRecentUserPassword(const QString& password);
    // The current password becomes the previous one; call saveLoginInfo to store.
    void setUserPassword(const QString& password);
    QString storedUserPassword() const { return m_userPassword; }
    QString storedUserPasswordOld() const { return m_userPasswordOld; }

    // Interface lock password (XML user configuration), kept as a salted hash.
    bool hasControlPassword() const { return !m_controlPassword.isEmpty(); }
    bool checkControlPassword(const QString& password) const;
    void setControlPassword(const QString& password);
    void resetControlPasswordToDefault() { setControlPassword(defaultControlPassword); }
    QString storedControlPassword() const { return m_controlPassword; }

    // Vendor-type list of "Conf/config.ini" as stored (bytes raised by a constant).
    static QString scrambleVendorTypes(const QString& text);
    static QString unscrambleVendorTypes(const QString& text);

    // Paths
    QString slotRegistryPath;
    QString userConfigPath;
    QString defaultConfigPath;
    QString languageFilePath;
    QString loginFilePath;
    QString configIniPath() const;
    // Sets "group/key" of "Conf/config.ini"; every other byte of the file stays.
    bool setConfigIniValue(const QString& key, const QString& value, QString* error = nullptr);

    // Values outside the XML user configuration
    int instanceSlot = 0;
    QString autoReconnect;
    int roiLineWidth = 1;
    int autoSnapShot = 0;
    int bayerDemosaicMethod = 1;
    bool configLock = false;
    // Read by worker threads that translate feature names.
    std::atomic<int> languageCode{1};
    QString languageFolder;
    // Password the interface lock falls back to ("InterfaceLock/DefaultControlPassword").
    QString defaultControlPassword;

    // XML user configuration, in file order
    int deviceCtrlVisibility = 0;
    quint16 answerTimeout = 1000;
    quint16 heartbeatIval = 1500;
    uint interPacketTimeout = 0;
    uint singleResendMaxPackNum = 50;
    uint maximumLostPacketNum = 80;
    uint streamingBufferCount = 8;
    bool displayChunkDataEnable = true;
    bool displayText = true;
    bool autoRefreshEnable = false;
    int autoSnapShotTimeout = 0;
    bool autoSnapShotChecked = false;
    QString imageSaveLineInfo;
    QString imageSaveDevCodedInfo;
    uint frameQueueMaxSize = 4;
    bool setPersistentIP = true;
    bool isShowCrosshair = false;
    bool showChunkData = false;
    int statisticPartialSuccess = 1;
    QString exportPictureSavePath;
    // The folder exportPictureSavePath starts with; made when it is used and missing.
    QString exportPictureDefaultPath;
    int exportPictureType = 0;
    bool singleDetectTimeShowEnable = false;
    bool isConSetCameraTimeEnable = false;
    int controlLock = 0;
    int logLevel = 2;
    int autoRunValue = 0;
    int driverSkipCheck = 0;
    int displayCodeFontSize = 20;

signals:
    void signalRestoreCfg();
    void signalSaveConfigChanged();
    void signalSaveLocationChanged();
    void signalXYCountChanged();
    void signalCalibAlgorithmChanged();
    void signalCalibResultChanged();
    void signalConfigLockChanged(bool locked);

private:
    void readAppConfig(const QString& app);
    void takeInstanceSlot(const QString& app);
    bool releaseInstanceSlot();
    void saveFailed(const QString& path, const QString& error);
    // Sets "group/key" values of an INI file, every other byte kept.
    bool setIniValues(const QString& path, const QList<QPair<QString, QString>>& values);
    void readLanguage();
    void readLoginInfo();
    // QSettings over an INI file no larger than INI files are; null (and `error` set) otherwise.
    static QSettings* openIniForReading(const QString& path, QString& error);
    void writeConfigElements(QXmlStreamWriter& writer) const;
    struct SLoadTarget;
    void readConfigElement(const QString& name, const QString& text, SLoadTarget& target);
    bool readNumber(const QString& name, const QString& text, qint64& value);
    void handleDamagedUserConfig();
    void recoverLockFrom(const QByteArray& bytes);
    void note(const QString& text);
    static bool ensureParentDir(const QString& path);
    static bool hasAutoCalibrationElement(const QByteArray& text);

    SConfigurationEnvironment m_env;
    QString m_userPassword;
    QString m_userPasswordOld;
    QString m_controlPassword;
    bool m_controlPasswordMigrated = false;
    bool m_lastLoadWhole = true;
    // The user configuration is written at exit only when it was read whole
    // (or was missing) or the user changed a value.
    bool m_userConfigTrusted = true;
    QString m_damagedCopy;
    bool m_damagedNoticePending = false;
    QStringList m_startupLog;
    bool m_startupLogFlushed = false;
    QString m_lastSaveError;
    QString m_configIniPath;
    // The instance slot held (its lock is held while this object lives).
    std::unique_ptr<CInstanceSlot> m_slot;
    bool m_slotTaken = true;
    bool m_shutDown = false;
    bool m_shutDownSaved = true;

    TSettingsRecord<SImageSaveSettings> m_imageSave;
    TSettingsRecord<SStreamSettings> m_stream;
    TSettingsRecord<SDisplaySettings> m_display;
    TSettingsRecord<SDiscoverySettings> m_discovery;
};
