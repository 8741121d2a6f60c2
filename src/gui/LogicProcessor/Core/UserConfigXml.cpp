// The XML user configuration of CConfiguration: its values' defaults and ranges,
// the writer and the reader.
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/SaveNotice.h"

#include "Pellor.h"
#include "Utils/Constants.h"
#include "Utils/PasswordHash.h"
#include "Utils/Utils.h"

#include "SafeWrite.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Element names shared by the writer and the reader; those of numbers are also keys of the range
// table. Changing one makes the reader pass over that element in files already written.
const QString kAutoCalibration = QStringLiteral("AutoCalibration");
const QString kDisplayText = QStringLiteral("DisplayText");
const QString kShowChunkData = QStringLiteral("showChunkData");
const QString kPhaseModeSave = QStringLiteral("PhaseModeSave");
const QString kPhaseModeSave2 = QStringLiteral("PhaseModeSave2");
const QString kCodeSave = QStringLiteral("CodeSave");
const QString kNoDropCheck = QStringLiteral("NoDropCheck");
const QString kStatisticPartialSuccess = QStringLiteral("StatisticPartialSuccess");

// Texts of an enumerated value: the first entry whose code or text matches; a code
// or text matching none gives the last entry.
struct SCodeText {
    int code;
    const char* text;
};

// N is deduced from the array, so the tables need no end marker. With kLevels, code 1 gives
// "Expert" and code 7 gives the last text, "Guru".
template <size_t N>
QString textOf(const SCodeText (&table)[N], int code)
{
    for (const SCodeText& entry : table)
        if (entry.code == code)
            return QLatin1String(entry.text);
    return QLatin1String(table[N - 1].text);
}

// The comparison is exact, so with kLevels "Expert" gives 1 while "expert" matches nothing and
// gives 2, the last code. Appending an entry to a table therefore also changes what unknown texts
// become.
template <size_t N>
int codeOf(const SCodeText (&table)[N], const QString& text)
{
    for (const SCodeText& entry : table)
        if (text == QLatin1String(entry.text))
            return entry.code;
    return table[N - 1].code;
}

// Visibility level of the device property tree.
constexpr SCodeText kLevels[] = {{0, "Beginner"}, {1, "Expert"}, {2, "Guru"}};
// Code kind of the configuration picture.
constexpr SCodeText kPictureKinds[] = {{0, "DM code"}, {1, "QR code"}, {2, "Bar code"}};

// The display rate a "strDisplayValue" text stands for.
int displayRateOf(const QString& value)
{
    if (value == DISPLAY_RATE_DISABLED)
        return 0;
    if (value == DISPLAY_RATE_60)
        return 60;
    // Other texts, an empty one included, count as 30 frames a second; the text itself is still
    // stored unchanged by the callers.
    return 30;
}

// The default control password's hash is written to the default configuration
// file at every start. It is made once and kept in `storePath` beside a digest
// of the password it belongs to (the default password itself is plain text in
// config.ini), so later starts reuse it; a changed default makes a new one.
QString cachedPasswordHash(const QString& password, const QString& storePath)
{
    // The lock is held through the file access and the hashing, so two threads asking at once do
    // not both make a hash or write the store together.
    static QMutex lock;
    static QHash<QString, QString> cache;
    QMutexLocker locker(&lock);
    // The tag ties the stored hash to its password: when the default password changes, the first
    // line of the store no longer matches and the hash is made anew.
    const QByteArray tag = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
    QFile stored(storePath);
    if (stored.open(QIODevice::ReadOnly)) {
        // The store holds the tag on line one and the hash on line two. The read is capped at 4096
        // bytes, and split() returns at least one item even for an empty file, so lines.at(0)
        // below is valid.
        const QList<QByteArray> lines = stored.read(4096).split('\n');
        const QString hash = lines.size() >= 2 ? QString::fromLatin1(lines.at(1)) : QString();
        // Both checks are needed: the tag shows that the hash belongs to this password, and
        // isPasswordHash() turns down a second line that is cut off or not a hash record.
        if (lines.at(0) == tag && isPasswordHash(hash))
            return hash;
    }
    // Reached when the store is absent or does not match. The in-memory copy spares a second
    // hashing in this process when the store could not be written.
    auto it = cache.find(password);
    if (it == cache.end())
        it = cache.insert(password, passwordHash(password));
    QDir().mkpath(QFileInfo(storePath).absolutePath());
    // A cache only: when it cannot be written the hash is made again next time.
    tavrin::writeFileSafely(storePath, tag + '\n' + it.value().toLatin1() + '\n');
    return it.value();
}

// Allowed range and default of each number of the user configuration; a value
// outside (or not a number) is replaced by the default with one log line.
struct SNumberRange {
    // The limits are 64 bits wide, so a text such as 4294967297 is compared as it stands and
    // rejected, not first wrapped to a small number that would pass.
    qint64 min;
    qint64 max;
    qint64 fallback;
};

// Built once, at the first call. Except for the control lock, the fallbacks repeat the values that
// setDefaultConfig() and the settings records start with, so change both places together. A number
// element missing from this table would be read as 0 by readConfigElement().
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
    // toLongLong() gives 0 on failure, which may itself be a valid setting, so callers must look
    // at the returned flag. Empty text, "1.5" and numbers beyond 64 bits fail; " 1200 " gives
    // 1200.
    value = text.trimmed().toLongLong(&ok, 10);
    return ok;
}

} // namespace

// Text and rate change in one edit, which is handed over when display goes out of scope. A worker
// thus sees the old pair or the new pair, not a new text with the old rate.
void CConfiguration::setDisplayValue(const QString& value)
{
    auto display = editDisplay();
    display->displayValue = value;
    display->displayRate = displayRateOf(value);
}

// Resets the values in memory and writes no configuration file. The export picture folder is not
// touched here, and the image folder is carried over explicitly. A new setting needs its default
// here as well as in the writer and the reader.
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
    // An empty default password stays empty and is not hashed. Otherwise the hash comes from the
    // store in the application data folder, which avoids the hashing when the store matches.
    m_controlPassword = defaultControlPassword.isEmpty() ? QString() : cachedPasswordHash(defaultControlPassword, m_env.appDataDir + QStringLiteral("/DefaultControlPassword.hash"));
    logLevel = 2;
    autoRunValue = 0;
    driverSkipCheck = 0;
    displayCodeFontSize = 20;
    bayerDemosaicMethod = 1;
    // The picture folder is not an element default: it stays.
    SImageSaveSettings image;
    // Read before the record is replaced below; a fresh SImageSaveSettings has an empty path, so
    // without this line the chosen folder would be lost.
    image.imageSavePath = imageSavePath();
    // Three separate handovers: each record changes as a whole, but a thread reading two of them
    // may see one already reset and the other not yet.
    m_imageSave.set(image);
    m_stream.set(SStreamSettings());
    m_display.set(SDisplaySettings());
}

bool CConfiguration::ensureParentDir(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // No slash, or a slash only at the start, means there is no folder to make. For
    // "/data/cfg/user.xml" the last slash is at 9 and the folder is "/data/cfg"; mkpath() also
    // creates missing parents.
    if (slash <= 0)
        return true;
    const QString folder = path.left(slash);
    return QDir(folder).exists() || QDir().mkpath(folder);
}

// Writes the children of the element that the caller has opened. Names and text forms must match
// what readConfigElement() accepts: enumerated values as their texts, flags as 1 or 0, numbers in
// decimal.
void CConfiguration::writeConfigElements(QXmlStreamWriter& w) const
{
    auto num = [](qlonglong v) { return QString::number(v); };
    auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    // These shared pointers keep the records alive for the references below. Should another thread
    // hand over a new record meanwhile, this document is still written from one consistent copy.
    const std::shared_ptr<const SImageSaveSettings> imageRecord = imageSaveSettings();
    const std::shared_ptr<const SDisplaySettings> displayRecord = displaySettings();
    const SImageSaveSettings& image = *imageRecord;
    const SDisplaySettings& display = *displayRecord;
    w.writeTextElement(CFG_DEVICE_CTRL_VISIBILITY, textOf(kLevels, deviceCtrlVisibility));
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
    // An empty element is read back as the zero character, so an empty grade survives the round
    // trip. Other characters below 0x20 come back as zero too.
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
    w.writeTextElement(CFG_EXPORT_PICTURE_TYPE, textOf(kPictureKinds, exportPictureType));
    w.writeTextElement(CFG_SINGLE_DETECT_TIME_SHOW_ENABLE, flag(singleDetectTimeShowEnable));
    w.writeTextElement(CFG_IS_CON_SET_CAMERA_TIME_ENABLE, flag(isConSetCameraTimeEnable));
    // The stream record supplies this one value, so it is taken just for this statement.
    w.writeTextElement(CFG_IS_USE_CAMERA_TIME_ENABLE, flag(streamSettings()->isUseCameraTimeEnable));
    w.writeTextElement(CFG_CONTROL_LOCK, num(controlLock));
    w.writeTextElement(CFG_CONTROL_PASSWORD, m_controlPassword);
    w.writeTextElement(CFG_LOG_LEVEL, num(logLevel));
    w.writeTextElement(CFG_AUTO_RUN_VALUE, num(autoRunValue));
    w.writeTextElement(CFG_DRIVER_SKIP_CHECK, num(driverSkipCheck));
    w.writeTextElement(CFG_DISPLAY_CODE_FONT_SIZE, num(displayCodeFontSize));
    w.writeTextElement(CFG_SAVE_IMAGE_BUF_LIST_SIZE, num(image.saveImageBufListSize));
}

// Builds the document in memory and then passes it on in one piece, so the target is not opened
// while the XML is being made. False means that the buffer could not be opened or the write
// failed.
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
    // The values sit one level below the root, inside this element; loadConfig() looks for it
    // first and starts reading after it.
    writer.writeStartElement(kAutoCalibration);
    writeConfigElements(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    buffer.close();

    // The result is not checked: if the folder cannot be made, the write below fails and gives the
    // reason.
    ensureParentDir(path);
    QString why;
    // The file holds the control password's record: its owner alone reads it.
    tavrin::SaveOptions options;
    options.mode = 0600;
    // The reason is kept in m_lastSaveError because saveUserConfig() passes it on to the user's
    // notice after this function has returned.
    if (!tavrin::writeFileIfChanged(path, document, &why, options)) {
        // The file on disk is kept as it was.
        m_lastSaveError = why;
        // Until the start-up log has been flushed the message goes through note(); afterwards it
        // goes straight to the log.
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
    // Set before the attempt, so it stays set even when the write fails.
    m_userConfigTrusted = true; // the user changed a value
    if (!saveConfig(userConfigPath)) {
        // The last argument says the failure is already logged, since saveConfig() did so; without
        // it the log would carry the error twice.
        tavrin::reportSaveFailure(userConfigPath, m_lastSaveError, true);
        return false;
    }
    tavrin::reportSaveSuccess();
    return true;
}

// Looks for the wrapper element at whatever depth. A parse error also makes atEnd() true, so a
// document that breaks before the element gives false, while damage after it goes unnoticed here.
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
    // Each edit starts as a copy of the current record, so elements absent from the file keep
    // their present values. The destructors hand the copies over, also when the load stops at an
    // error.
    explicit SLoadTarget(CConfiguration& c) : image(c.editImageSave()), stream(c.editStream()), display(c.editDisplay()) {}
    TSettingsEdit<SImageSaveSettings> image;
    TSettingsEdit<SStreamSettings> stream;
    TSettingsEdit<SDisplaySettings> display;
};

// False means the file could not be read and nothing was changed. True does not mean a full load:
// an oversized or broken file also returns true, with m_lastLoadWhole set to false.
bool CConfiguration::loadConfig(const QString& path)
{
    m_lastLoadWhole = true;
    const qint64 size = tavrin::fileSize(path);
    // The size is checked first so that a huge file is refused with a note and not read into
    // memory. The settings stay as they were.
    if (size > kMaxUserConfigBytes) {
        note(QStringLiteral("[WARN] %1 is %2, more than the %3 a configuration may have: not read")
                 .arg(path, tavrin::byteSizeText(size), tavrin::byteSizeText(kMaxUserConfigBytes)));
        m_lastLoadWhole = false;
        return true;
    }
    // Read once; both passes run over the same bytes.
    QByteArray text;
    // A negative size counts as unreadable. The read has its own limit as well, which covers a
    // file that grows after its size was taken.
    if (size < 0 || !tavrin::readFileBounded(path, kMaxUserConfigBytes, text))
        return false;
    // A stream reader moves forward only, so this search uses its own reader and the one below
    // starts again at the first byte.
    const bool hasAutoCalibration = hasAutoCalibrationElement(text);
    QXmlStreamReader reader(text);
    // Moves to the wrapper element so that its siblings before it are not taken for settings. A
    // file without the wrapper is read from its beginning instead.
    if (hasAutoCalibration) {
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == kAutoCalibration)
                break;
        }
    }
    // Steps past the wrapper's start tag; otherwise the loop would take the wrapper itself for a
    // value, and readElementText() would fail at its first child.
    reader.readNext();
    SLoadTarget target(*this);
    while (!reader.atEnd()) {
        // The root and device elements are containers: they are stepped into, and their children
        // are read by later turns of the loop.
        if (reader.isStartElement() && reader.name() != XML_ROOT && reader.name() != XML_DEVICE) {
            const QString name = reader.name().toString();
            // This text hides the byte array of the same name. The call leaves the reader on the
            // end tag, and raises an error if the element has child elements.
            const QString text = reader.readElementText();
            // Checked before use, so a value cut off by the error is dropped. Values read earlier
            // are kept and handed over with target.
            if (reader.hasError())
                break;
            readConfigElement(name, text, target);
        }
        reader.readNext();
    }
    // A syntax error ends the loop just as the end of the document does; this flag tells the two
    // apart.
    m_lastLoadWhole = !reader.hasError();
    return true;
}

// False means the name is not in the range table, and value is left alone. For a listed name the
// result is true even when the text was bad, because the fallback then stands in.
bool CConfiguration::readNumber(const QString& name, const QString& text, qint64& value)
{
    const auto it = numberRanges().constFind(name);
    if (it == numberRanges().constEnd())
        return false;
    // Both limits are inclusive: for the answer timeout 65535 is kept, while 65536, -1 and "abc"
    // give 1000. The value is replaced, not clamped to the nearest limit.
    if (!parseDecimal(text, value) || value < it->min || value > it->max) {
        // The quoted text is cut to 64 characters so that a damaged element cannot flood the log.
        note(QStringLiteral("[WARN] configuration value %1 = \"%2\" outside %3..%4, %5 used")
                 .arg(name, text.left(64))
                 .arg(it->min)
                 .arg(it->max)
                 .arg(it->fallback));
        value = it->fallback;
    }
    return true;
}

// Stores one element in its field: plain members change at once, while the image, stream and
// display values go into the edited copies in target. An unknown name matches no branch and is
// ignored.
void CConfiguration::readConfigElement(const QString& name, const QString& text, SLoadTarget& target)
{
    SImageSaveSettings& image = *target.image;
    SDisplaySettings& display = *target.display;
    // Numbers of the range table; other numbers keep the reading rules.
    qint64 number = 0;
    // Runs for every element before the name is matched. For a text or flag element number stays 0
    // and its branch does not use it.
    const bool ranged = readNumber(name, text, number);
    auto u16 = [&] { return static_cast<uint>(number); };
    auto u32 = [&] { return static_cast<uint>(number); };
    // The range check has already run, so the narrowing casts lose nothing: the largest limit in
    // the table is 86400000, which fits 32 bits.
    auto i32 = [&] { return static_cast<int>(number); };
    // Flags are not range checked: "1" and "2" give true, while "0", an empty text and "true" give
    // false, as toInt() returns 0 for what it cannot read.
    auto flag = [&] { return text.toInt() != 0; };
    Q_UNUSED(ranged);

    if (name == CFG_DEVICE_CTRL_VISIBILITY) deviceCtrlVisibility = codeOf(kLevels, text);
    else if (name == CFG_ANSWER_TIMEOUT) answerTimeout = static_cast<quint16>(u16());
    else if (name == CFG_HEARTBEAT_IVAL) heartbeatIval = static_cast<quint16>(u16());
    else if (name == CFG_INTER_PACKET_TIMEOUT) interPacketTimeout = u16();
    else if (name == CFG_SINGLE_RESEND_MAX_PACK_NUM) singleResendMaxPackNum = u16();
    else if (name == CFG_MAXIMUM_LOST_PACKET_NUM) maximumLostPacketNum = u16();
    else if (name == CFG_STREAMING_BUFFER_COUNT) streamingBufferCount = u32();
    else if (name == CFG_DISPLAY_VALUE) {
        // Text and rate are set together here too, as in setDisplayValue(), because the rate is
        // not stored in the file.
        display.displayValue = text;
        display.displayRate = displayRateOf(text);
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
        // Only the first byte is kept: "B" gives 'B' and "Bad" gives 'B' as well. An empty element
        // gives the zero character that the writer turns into an empty element.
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
    else if (name == CFG_EXPORT_PICTURE_TYPE) exportPictureType = codeOf(kPictureKinds, text);
    else if (name == CFG_SINGLE_DETECT_TIME_SHOW_ENABLE) singleDetectTimeShowEnable = flag();
    else if (name == CFG_IS_CON_SET_CAMERA_TIME_ENABLE) isConSetCameraTimeEnable = flag();
    else if (name == CFG_IS_USE_CAMERA_TIME_ENABLE) target.stream->isUseCameraTimeEnable = flag();
    else if (name == CFG_CONTROL_LOCK) controlLock = i32();
    else if (name == CFG_CONTROL_PASSWORD) {
        QString why;
        // This test comes first, so a refused record reaches neither the branch that stores hashes
        // nor the one that would hash it as plain text.
        if (passwordRecordRefused(text, &why)) {
            // A record asking an unbounded cost: the lock falls back to the default password.
            note(QStringLiteral("[ERROR] %1: %2; the default control password applies").arg(CFG_CONTROL_PASSWORD, why));
            // With no default password configured the control password becomes empty.
            m_controlPassword = defaultControlPassword.isEmpty() ? QString() : passwordHash(defaultControlPassword);
        } else if (text.isEmpty() || isPasswordHash(text)) {
            // Stored as it stands: hashing an existing hash again would make the user's password
            // stop matching. An empty text means no password and stays empty.
            m_controlPassword = text;
        } else {
            // An older file kept the control password in plain text.
            m_controlPassword = passwordHash(text);
            // Notes that the password in memory is now a hash while the file just read still holds
            // plain text; nothing is written back here.
            m_controlPasswordMigrated = true;
        }
    }
    else if (name == CFG_LOG_LEVEL) logLevel = i32();
    else if (name == CFG_AUTO_RUN_VALUE) autoRunValue = i32();
    else if (name == CFG_DRIVER_SKIP_CHECK) driverSkipCheck = i32();
    else if (name == CFG_DISPLAY_CODE_FONT_SIZE) displayCodeFontSize = i32();
    else if (name == CFG_SAVE_IMAGE_BUF_LIST_SIZE) image.saveImageBufListSize = i32();
}
