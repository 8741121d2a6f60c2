/*
 * Exports the camera settings that differ from its "Default" user set as code pictures.
 * getDeviceParam drives the run: it loads the code table, saves the running parameters into the
 * selected user set, reads them, loads the defaults, reads again and goes back to the user's set.
 * The differences become short "code:value" lines, are cut into pages and drawn as one JPEG per
 * page. The order matters, because the camera runs on default values between the two reads.
 * Results go to the owner through report, and the table is cached for later exports.
 */
#include "LogicProcessor/Images/ExportParamToPicAdapter.h"
#include "Utils/DataFolders.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Core/Preferences.h"

#include "Brisling/Brisling.h"
#include "Dornick/Dornick.h"
#include "Pellor.h"
#include "SafeFileName.h"
#include "SafeWrite.h"

#include <QBuffer>
#include <QFile>
#include <QThread>
#include <QVector>

#include <cstring>

namespace {

const char* kTableFile = "./Table.txt";
const char* kDiffTableFile = "./DiffTable.txt";
constexpr uint32_t kParamTableBlock = 0x40001;
// Names from the table are cut to this many bytes before they are compared with record names, so
// that a long name still matches its shortened record.
constexpr int kNameBytes = PARAM_TEXT_LEN - 1;

// A record's NUL-terminated text field, bounded by its array.
QByteArray fieldBytes(const char* field, size_t size)
{
    // strnlen stops at the array's end when the field is full and has no NUL.
    return QByteArray(field, static_cast<int>(strnlen(field, size)));
}

QByteArray recordName(const SParamInfo& info)
{
    return fieldBytes(info.name, sizeof(info.name));
}

// The result points into records, so it holds only while that vector is unchanged. With repeated
// names the first record wins.
const SParamInfo* findRecord(const ParamRecords& records, const QByteArray& name)
{
    for (const SParamInfo& r : records)
        if (recordName(r) == name)
            return &r;
    return nullptr;
}

// Side files of the export: written whole or left as they were (logged).
void writeTextFile(const char* path, const QString& text)
{
    QString error;
    if (!tavrin::writeFileSafely(tavrin::dataFilePath(QString::fromLatin1(path)), text.toUtf8(), &error))
        LOG_WARN("%s", error.toLocal8Bit().constData());
}

} // namespace

// A null config falls back to the shared configuration. Names in m_excluded are left out of the
// plain comparison, and only groups led by a name in m_groupSelectors enter the selector
// comparison. Sleep and clock are held as callables, so the export's pauses and file names depend
// on them and not on direct calls.
CExportParamToPicAdapter::CExportParamToPicAdapter(IExportResultReceiver* owner, CConfiguration* config)
    : QObject(nullptr),
      m_owner(owner),
      m_config(config ? config : CConfiguration::instance()),
      m_excluded({QStringLiteral("UserSetSelector"), QStringLiteral("UserSetLoad"), QStringLiteral("UserSetSave"),
                  QStringLiteral("UserSetDefault"), QStringLiteral("UserSetLoadLastUserSet"),
                  QStringLiteral("UserSetLoadStatus")}),
      m_groupSelectors({QStringLiteral("LineSelector"), QStringLiteral("LightSelector"), QStringLiteral("CommSelector"),
                        QStringLiteral("CmdTriggerSource")}),
      m_sleep([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }),
      m_now([] { return QDateTime::currentDateTime(); })
{
}

void CExportParamToPicAdapter::setDevice(CCameraDevice* device)
{
    m_device = device;
}

void CExportParamToPicAdapter::setSavePath(const QString& folder)
{
    m_savePath = folder;
    // The export runs on a worker: it keeps the picture kind of this moment.
    const int type = m_config->exportPictureType;
    m_pictureType = type;
    // Counted in characters of item text per page; the page header and the marks around it come on
    // top.
    m_textLimit = (type == 0 || type == 1) ? 235 : 80;
}

bool CExportParamToPicAdapter::exportToPicture()
{
    return getDeviceParam();
}

void CExportParamToPicAdapter::report(int code, const QString& message)
{
    if (m_owner)
        m_owner->onExportResult(code, message);
}

bool CExportParamToPicAdapter::getDeviceParam()
{
    CCameraDevice* device = m_device;
    if (!device || !device->isConnected()) {
        m_paramTable.clear();
        return false;
    }
    if (!getParamTable(device)) {
        LOG_ERROR("getParamTable fail");
        return false;
    }

    // The selected user set takes the running parameters, so loading it later
    // brings them back. Without a saved set and its name, loading "Default" would
    // lose them: stop here.
    const bool saved = device->setParamCmdValue("UserSetSave");
    QString userSet;
    // The name is read before "Default" is selected, because afterwards the selector no longer
    // tells which set to go back to.
    device->getParamEnumValue("UserSetSelector", userSet);
    if (!saved || userSet.isEmpty()) {
        LOG_ERROR("user set not saved (%d) or not known [%s]", saved ? 1 : 0, userSet.toLocal8Bit().constData());
        report(1, tr("Failed to export current configuration information."));
        return false;
    }

    ParamRecords curPlain, defPlain;
    ParamGroups curGroups, defGroups;
    // The default set has not been selected yet, so this exit has nothing to put back.
    if (!device->isConnected()) {
        report(1, tr("Failed to export current configuration information."));
        return false;
    }
    device->saveParamsToVec(curPlain, curGroups);

    // From here on every exit goes back to the user's set.
    const auto backToUserSet = [this, &userSet] {
        if (!restoreUserSet(userSet))
            LOG_ERROR("user set %s not loaded again", userSet.toLocal8Bit().constData());
    };
    const bool selected = device->setParamEnumValue("UserSetSelector", QStringLiteral("Default"));
    // The load is sent only after a successful selection, as it would otherwise load whichever set
    // is still selected.
    const bool loaded = selected && device->setParamCmdValue("UserSetLoad");
    // Leaves a second between the load command and the reading of the defaults.
    m_sleep(1000);
    if (!loaded || !device->isConnected()) {
        // A default read without the default set loaded would compare the user's
        // parameters with themselves.
        backToUserSet();
        report(1, tr("Failed to export default configuration information."));
        return false;
    }
    device->saveParamsToVec(defPlain, defGroups);

    QStringList pages;
    ParamRecords diffs;
    getDiffTxtList(curPlain, curGroups, defPlain, defGroups, pages, diffs);
    // Both are tested because a record of an unsupported type enters diffs with an empty text,
    // which gives no page.
    if (diffs.empty() || pages.isEmpty()) {
        backToUserSet();
        report(1, tr("The get difference property is empty and the image cannot be exported."));
        return false;
    }
    // Done before any picture is made, so a failure in drawing or saving cannot leave the camera
    // on its defaults.
    if (!restoreUserSet(userSet)) {
        report(1, tr("Error setting camera difference properties."));
        return false;
    }
    // The first page that fails ends the export; generatePicture has reported the reason, and
    // pictures already written stay.
    for (const QString& page : pages) {
        if (!generatePicture(page))
            return false;
        // File names carry the time in whole seconds, so the pause keeps the next page from
        // getting the same name as this one.
        m_sleep(1000);
    }
    report(0, pages.size() <= 1 ? tr("The configuration information is successfully exported to the image.")
                                : tr("The configuration information is successfully exported to multiple images."));
    return true;
}

bool CExportParamToPicAdapter::getParamTable(CCameraDevice* device)
{
    if (!device || !device->isConnected()) {
        m_paramTable.clear();
        return false;
    }
    // A table read once serves later exports of the same camera and model.
    const QString key = device->getCameraKey();
    const QString model = device->getModelName();
    // Device, key and model must all match, so another camera behind the same pointer causes a
    // fresh read.
    if (!m_paramTable.isEmpty() && device == m_tableDevice && key == m_tableCameraKey && model == m_tableModel)
        return true;

    // Emptied before the read, so a failure leaves no old table behind and the next export reads
    // again.
    m_paramTable.clear();
    m_tableDevice = nullptr;
    std::vector<uint8_t> block;
    const int rc = device->readGeneralData(kParamTableBlock, block);
    if (rc != 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "read camera param table failed.");
        return false;
    }
    const char* bytes = reinterpret_cast<const char*>(block.data());
    // The text ends at the first NUL or at the end of the block. An empty block is handled apart,
    // since data() may then be null.
    const size_t length = block.empty() ? 0 : strnlen(bytes, block.size());
    if (!parseParamTable(QString::fromUtf8(bytes, static_cast<int>(length)))) {
        report(1, tr("Error exporting attribute mapping table."));
        return false;
    }
    m_tableDevice = device;
    m_tableCameraKey = key;
    m_tableModel = model;
    return true;
}

// Expects lines of "code:name" between the first "{" and the next "}". False means that no usable
// line was found, and the table is then empty.
bool CExportParamToPicAdapter::parseParamTable(const QString& text)
{
    m_paramTable.clear();
    if (text.isEmpty())
        return false;
    // Written before parsing, so the text is on disk even when it turns out to be unusable.
    writeTextFile(kTableFile, text);
    const int open = text.indexOf(QLatin1Char('{'));
    const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open + 1);
    if (open < 0 || close < 0)
        return false;
    const QStringList lines = text.mid(open + 1, close - open - 1).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        // Skips the empty pieces that arise next to the braces and other lines without a colon.
        if (colon < 0)
            continue;
        // Only the first colon divides: "12:Gain" maps 12 to Gain, and "7:A:B" maps 7 to "A:B".
        m_paramTable.insert(line.left(colon), line.mid(colon + 1));
    }
    return !m_paramTable.isEmpty();
}

bool CExportParamToPicAdapter::codeOfFeature(const QByteArray& name, QString& code) const
{
    // The table is keyed by code, so finding a name means walking the entries; the first match is
    // taken.
    for (auto it = m_paramTable.cbegin(); it != m_paramTable.cend(); ++it)
        if (it.value().toLocal8Bit().left(kNameBytes) == name) {
            code = it.key();
            return true;
        }
    return false;
}

void CExportParamToPicAdapter::compareParams(const ParamRecords& curPlain, const ParamRecords& defPlain,
                                             QStringList& boolTexts, QStringList& enumTexts, QStringList& otherTexts,
                                             ParamRecords& diffs)
{
    // The table leads the comparison, so a parameter it does not list never appears in the export,
    // even when its value differs.
    for (auto it = m_paramTable.cbegin(); it != m_paramTable.cend(); ++it) {
        if (m_excluded.contains(it.value()))
            continue;
        const QByteArray name = it.value().toLocal8Bit().left(kNameBytes);
        const SParamInfo* cur = findRecord(curPlain, name);
        if (!cur)
            continue;
        const SParamInfo* def = findRecord(defPlain, name);
        // A parameter absent from the defaults counts as different.
        if (def && equalItem(*cur, *def))
            continue;
        diffs.push_back(*cur);
        const QString text = getItemTxt(it.key(), *cur);
        // Separate lists keep the kinds together; getDiffTxtList later joins them as switches,
        // enumerations, then the rest.
        if (cur->type == PARAM_TYPE_BOOL)
            boolTexts << text;
        else if (cur->type == PARAM_TYPE_ENUM)
            enumTexts << text;
        else
            otherTexts << text;
    }
}

const std::vector<SParamInfo>* CExportParamToPicAdapter::findSelectorGroup(const ParamGroups& defGroups,
                                                                           const SParamInfo& selector) const
{
    const QByteArray name = recordName(selector);
    for (const auto& group : defGroups)
        if (!group.empty() && recordName(group.front()) == name && group.front().enumValue == selector.enumValue)
            return &group;
    return nullptr;
}

void CExportParamToPicAdapter::compareSelectorParams(const ParamGroups& curGroups, const ParamGroups& defGroups,
                                                     QStringList& selectorTexts, ParamRecords& diffs)
{
    for (const auto& group : curGroups) {
        if (group.empty())
            continue;
        const SParamInfo& selector = group.front();
        if (!m_groupSelectors.contains(QString::fromLocal8Bit(recordName(selector))))
            continue;
        ParamRecords taken;
        const std::vector<SParamInfo>* def = findSelectorGroup(defGroups, selector);
        if (!def) {
            // With no default group to compare with, the group is exported whole, including its
            // selector.
            taken = group;
        } else {
            ParamRecords differing;
            // Starts at 1 to pass over the selector. Records are paired by position, not by name,
            // so both reads must list a group in the same order. Records beyond the end of the
            // default group count as different.
            for (size_t i = 1; i < group.size(); ++i)
                if (i >= def->size() || !equalItem(group[i], (*def)[i]))
                    differing.push_back(group[i]);
            if (!differing.empty()) {
                // The selector goes first, because the values after it mean nothing without
                // knowing which selection they belong to.
                taken.push_back(selector);
                taken.insert(taken.end(), differing.begin(), differing.end());
            }
        }
        for (const SParamInfo& record : taken) {
            QString code;
            // A record with no code in the table cannot be written as "code:value" and is left
            // out.
            if (!codeOfFeature(recordName(record), code))
                continue;
            selectorTexts << getItemTxt(code, record);
            diffs.push_back(record);
        }
    }
}

void CExportParamToPicAdapter::getDiffTxtList(const ParamRecords& curPlain, const ParamGroups& curGroups,
                                              const ParamRecords& defPlain, const ParamGroups& defGroups,
                                              QStringList& pages, ParamRecords& diffs)
{
    QStringList boolTexts, enumTexts, otherTexts, selectorTexts;
    compareParams(curPlain, defPlain, boolTexts, enumTexts, otherTexts, diffs);
    compareSelectorParams(curGroups, defGroups, selectorTexts, diffs);
    const QStringList texts = boolTexts + enumTexts + otherTexts + selectorTexts;
    // Each item text ends with its own line break, so they are joined without a separator.
    writeTextFile(kDiffTableFile, texts.join(QString()));
    pages = splitDiffTxt(texts);
}

QStringList CExportParamToPicAdapter::splitDiffTxt(const QStringList& texts) const
{
    QStringList bodies;
    QString page;
    for (const QString& text : texts) {
        // Items are never divided. With a limit of 80, items of 50, 20 and 30 characters give
        // pages of 70 and 30. An item longer than the limit gets a page to itself, as an empty
        // page accepts any length.
        if (!page.isEmpty() && page.size() + text.size() > m_textLimit) {
            bodies << page;
            page.clear();
        }
        page += text;
    }
    if (!page.isEmpty())
        bodies << page;
    QStringList pages;
    // A second pass, because the header needs the final page count. The second of three pages is
    // character 2, "total:3", "index:2", the items, then character 3.
    for (int i = 0; i < bodies.size(); ++i)
        pages << QChar(2) + QStringLiteral("total:%1\nindex:%2\n").arg(bodies.size()).arg(i + 1) + bodies[i] + QChar(3);
    return pages;
}

bool CExportParamToPicAdapter::restoreUserSet(const QString& userSet)
{
    // With no name there is nothing to go back to, which counts as success.
    if (userSet.isEmpty())
        return true;
    CCameraDevice* device = m_device;
    if (!device)
        return false;
    // The load command acts on the selected set, so the selection must succeed first.
    if (!device->setParamEnumValue("UserSetSelector", userSet))
        return false;
    return device->setParamCmdValue("UserSetLoad");
}

bool CExportParamToPicAdapter::generatePicture(const QString& page)
{
    // The request structures hold only a pointer to these bytes, so the array has to live until
    // the generator returns.
    const QByteArray text = page.toLocal8Bit();
    const int type = m_pictureType;
    SCodeGenImage image{};
    int rc;
    // The kind chosen here also decides which release function must free the image further down.
    if (type == 2) {
        SBcGenParam request{1, 2, 100, 10, 10, text.constData()};
        rc = bcGenProcess(&request, &image);
    } else {
        SDcGenParam request{type == 0 ? 1 : 2, 10, 0, 10, -1, 1, text.constData()};
        rc = dcGenProcess(&request, &image);
    }
    if (rc != 0) {
        report(1, tr("Failed to generate image."));
        return false;
    }
    const QString model = m_device ? m_device->getModelName() : QString();
    // The model name comes from the device, so it is turned into a usable file name before it
    // becomes part of a path.
    const QString fileName = tavrin::safeFileName(model) + QStringLiteral("_config_") +
                             m_now().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")) + QStringLiteral(".jpg");
    const QImage picture = dataToImage(&image);
    bool saved = false;
    // An image that cannot be converted skips the saving but still passes the release below, then
    // is reported as not saved.
    if (!picture.isNull()) {
        // Encoded in memory, then written whole: a full disk leaves no broken picture.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QString error;
        // Each step runs only if the one before it worked. A failed encoding therefore writes no
        // file and leaves error empty, so only the report tells of it.
        saved = buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG", 100) &&
                tavrin::writeFileSafely(m_savePath + QStringLiteral("/") + fileName, jpeg, &error);
        if (!error.isEmpty())
            LOG_ERROR("%s", error.toLocal8Bit().constData());
    }
    // Stands before the check of saved, so the generator's buffer is freed on success and failure
    // alike. The picture is finished by now and holds its own copy of the pixels.
    if (type == 2)
        bcGenReleaseImg(&image);
    else
        dcGenReleaseImg(&image);
    if (!saved) {
        report(1, tr("Failed to save picture."));
        return false;
    }
    return true;
}

// The type of a decides which field is compared; b is taken to have the same type.
bool CExportParamToPicAdapter::equalItem(const SParamInfo& a, const SParamInfo& b)
{
    switch (a.type) {
    case PARAM_TYPE_INT: return a.intValue == b.intValue;
    // Values closer than 0.001 count as equal: 1.0004 matches 1.0, while 1.002 does not. The
    // exported text has three decimals.
    case PARAM_TYPE_FLOAT: return qAbs(a.floatValue - b.floatValue) < 0.001;
    case PARAM_TYPE_ENUM: return a.enumValue == b.enumValue;
    case PARAM_TYPE_BOOL: return a.boolValue == b.boolValue;
    case PARAM_TYPE_STRING:
        return fieldBytes(a.stringValue, sizeof(a.stringValue)) == fieldBytes(b.stringValue, sizeof(b.stringValue));
    default:
        // An unsupported type counts as different, so its record reaches diffs, though getItemTxt
        // gives it no text.
        LOG_ERROR("equalItem unsupport %s", recordName(a).constData());
        return false;
    }
}

// Gives one finished line per item. With code 12, a float of 1.5 becomes "12:1.500" and a true
// switch "12:1"; an enumeration is written as its number and not its symbol.
QString CExportParamToPicAdapter::getItemTxt(const QString& code, const SParamInfo& info)
{
    switch (info.type) {
    case PARAM_TYPE_INT: return QStringLiteral("%1:%2\n").arg(code).arg(info.intValue);
    case PARAM_TYPE_FLOAT: return code + QLatin1Char(':') + QString::number(info.floatValue, 'f', 3) + QLatin1Char('\n');
    case PARAM_TYPE_ENUM: return code + QLatin1Char(':') + QString::number(info.enumValue) + QLatin1Char('\n');
    case PARAM_TYPE_BOOL: return code + (info.boolValue ? QStringLiteral(":1\n") : QStringLiteral(":0\n"));
    case PARAM_TYPE_STRING:
        return code + QLatin1Char(':') + QString::fromLocal8Bit(fieldBytes(info.stringValue, sizeof(info.stringValue))) +
               QLatin1Char('\n');
    default:
        LOG_ERROR("unsupport %s", recordName(info).constData());
        return QString();
    }
}

QImage CExportParamToPicAdapter::dataToImage(const SCodeGenImage* image)
{
    if (!image) {
        LOG_AT(PELLOR_LEVEL_ERROR, "frame is NULL");
        return QImage();
    }
    if (!image->data || image->width <= 0 || image->height <= 0)
        return QImage();
    // Worked out in 64 bits so that a large width and height cannot overflow before the size
    // check.
    const qint64 rowBytes = qint64(image->width) * (image->colorFlag ? 3 : 1);
    // Keeps the row copies inside the buffer. A colour image of 100 by 100 needs 30000 bytes, so a
    // dataSize of 29999 gives a null image.
    if (qint64(image->height) * rowBytes > qint64(image->dataSize))
        return QImage();
    if (image->colorFlag == 0) {
        QImage out(image->width, image->height, QImage::Format_Indexed8);
        if (out.isNull())
            return QImage();
        // Indexed pixels need a colour table; here entry i is grey level i, so a source byte of
        // 128 shows as grey 128.
        QVector<QRgb> grey(256);
        for (int i = 0; i < 256; ++i)
            grey[i] = qRgba(i, i, i, 255);
        out.setColorTable(grey);
        // Copied row by row because QImage pads its lines to 4 bytes: a width of 10 takes 10 bytes
        // in the source but 12 in the image.
        for (int y = 0; y < image->height; ++y)
            std::memcpy(out.scanLine(y), image->data + qint64(y) * rowBytes, static_cast<size_t>(rowBytes));
        return out;
    }
    QImage out(image->width, image->height, QImage::Format_RGB888);
    if (out.isNull())
        return QImage();
    for (int y = 0; y < image->height; ++y) {
        const uint8_t* src = image->data + qint64(y) * rowBytes;
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < image->width; ++x) {
            // The first and third byte of a pixel change places, as the source order is the
            // reverse of RGB888: 10, 20, 30 becomes 30, 20, 10.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return out;
}
