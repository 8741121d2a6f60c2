/*
 * Helpers for the driver check and setup, IPv4 settings, frame-to-image conversion, device item
 * types and display texts, mostly plain functions that keep nothing between calls. The shared
 * state is the driver version query behind its mutex: it has to be set before CheckDriverVersion
 * runs, or the driver counts as not installed. The address check turns text into host-order
 * integers, tests their bits, and reports the first rule broken. Its syntax test in turn relies on
 * splitString to count the fields.
 */
#include "Utils/Utils.h"

#include "Utils/ChildProcess.h"

#include "Corvan/Infra/Infra.h"
#include "Pellor.h"
#include "Ostrakam/ParameterNode.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <arpa/inet.h>

#include <climits>
#include <cstring>

#include <mutex>

namespace {

// Guards g_driverQuery, which is replaced and copied only while this is held.
std::mutex g_driverQueryLock;
DriverVersionQuery g_driverQuery;

// Relative paths, so they resolve against the current working directory of the process.
const char* const kInstallDriverProgram = "../../Drivers/GigEDriver/instGigEDriver.exe";
const char* const kUninstallDriverProgram = "../../Drivers/GigEDriver/uninstGigEDriver.exe";
constexpr int kDriverProcessWaitMs = 30000;

int runDriverProgram(const char* program)
{
    if (!QFileInfo::exists(QString::fromLocal8Bit(program)))
        return 2;
    // Started and waited for on a launcher thread (the caller still waits).
    const tavrin::SChildResult r = tavrin::runProcessAndWait(QString::fromLocal8Bit(program),
                                                             QStringList() << QStringLiteral("/S"), kDriverProcessWaitMs);
    return r.started && r.finished ? 0 : 1;
}

int firstField(const std::string& text)
{
    const std::string field = text.substr(0, text.find('.'));
    bool ok = false;
    const int value = QString::fromStdString(field).toInt(&ok);
    return ok ? value : 0;
}

bool isValidMask(uint32_t mask)
{
    if (mask == 0 || (mask & 1u))
        return false;
    const uint32_t inverted = ~mask;
    // Contiguous one-bits from the top: the inverted mask is 2^k - 1.
    return (inverted & (inverted + 1u)) == 0;
}

} // namespace

void setDriverVersionQuery(DriverVersionQuery query)
{
    std::lock_guard<std::mutex> lock(g_driverQueryLock);
    g_driverQuery = std::move(query);
}

void installAcceptedDriverVersionQuery()
{
    setDriverVersionQuery([](std::string& version) {
        version = "2.2.1";
        return true;
    });
}

int CheckDriverVersion()
{
    // The query is copied under the lock and called after its release, so a query that is slow or
    // itself calls setDriverVersionQuery cannot block on this mutex.
    DriverVersionQuery query;
    {
        std::lock_guard<std::mutex> lock(g_driverQueryLock);
        query = g_driverQuery;
    }
    std::string version;
    if (!query || !query(version))
        return 1;
    // Both accepted versions have five characters, so a shorter text can match neither.
    if (version.size() <= 4)
        return 2;
#ifdef Q_OS_WIN
    const int systemVersion = static_cast<int>(QSysInfo::WindowsVersion);
#else
    // With 0 the "2.0.0" case below cannot apply, which leaves "2.2.1" as the one accepted head.
    const int systemVersion = 0;
#endif
    LOG_AT(PELLOR_LEVEL_INFO, "[INFO] DriverVersion:%s  SystemVersion:0x%x", version.c_str(), systemVersion);
    const std::string head = version.substr(0, 5);
    if (systemVersion == 0x0030 && head == "2.0.0")
        return 0;
    return head == "2.2.1" ? 0 : 2;
}

bool fileVersionString(const std::string& key, const std::string& path, std::string& out)
{
    // Executable files carry no version resource here.
    (void)out;
    if (key.empty() || path.empty())
        return false;
    return false;
}

int installGigEDriver()
{
    return runDriverProgram(kInstallDriverProgram);
}

int uninstallGigEDriver()
{
    // The driver's network-service registration lives in the driver's own
    // uninstaller on this platform; there is no registry to clean.
    return runDriverProgram(kUninstallDriverProgram);
}

int checkIpSettings(std::string adapterIp, std::string adapterMask, std::string adapterGateway,
                    std::string newIp, std::string newMask, std::string newGateway)
{
    (void)adapterGateway;
    if (newIp.empty() || newMask.empty())
        return 1;
    // An empty gateway converts to 0, and 0 means "no gateway" in the checks below.
    const uint32_t ip = stdStringToIp(newIp);
    const uint32_t mask = stdStringToIp(newMask);
    const uint32_t gateway = stdStringToIp(newGateway);
    if (!isValidIpAddress(newIp) || !isValidIpAddress(newMask) || (gateway != 0 && !isValidIpAddress(newGateway)))
        return 2;
    newIp = ipToStdString(ip);
    newMask = ipToStdString(mask);
    newGateway = ipToStdString(gateway);

    // First fields from 224 up are multicast and reserved ranges, not addresses for a single host.
    const int ipFirst = firstField(newIp);
    const int gatewayFirst = firstField(newGateway);
    if (ipFirst == 0 || ipFirst >= 224 || (gateway != 0 && (gatewayFirst == 0 || gatewayFirst >= 224)))
        return 3;
    if (ipFirst == 127 || gatewayFirst == 127)
        return 4;
    if (!isValidMask(mask))
        return 10;
    const uint32_t hostMask = ~mask;
    if ((ip & hostMask) == 0)
        return 5;
    if ((ip & hostMask) == hostMask)
        return 6;
    if (gateway != 0 && (gateway & hostMask) == 0)
        return 7;
    if (gateway != 0 && (gateway & hostMask) == hostMask)
        return 8;
    if (newIp == adapterIp)
        return 9;
    if ((stdStringToIp(adapterIp) & stdStringToIp(adapterMask)) != (ip & mask))
        return 10;
    if (newIp == newGateway)
        return 11;
    return 0;
}

bool isValidIpAddress(const std::string& text)
{
    std::vector<std::string> fields;
    splitString(text, ".", fields);
    if (fields.size() != 4)
        return false;
    // The bare "." in the pattern matches any character, but the split has already shown that the
    // text holds exactly three dots. Digits cannot match those, so the three separators must.
    static const QRegularExpression expression(QStringLiteral(
        "^(([1]?\\d\\d?|2[0-4]\\d|25[0-5]).){3}([1]?\\d\\d?|2[0-4]\\d|25[0-5])$"));
    return expression.match(QString::fromStdString(text)).hasMatch();
}

uint32_t stdStringToIp(const std::string& text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return 0;
    return ntohl(address.s_addr);
}

std::string ipToStdString(uint32_t address)
{
    return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Merges into an existing target. mkdir creates one level only, so the target's parent must exist.
// The first failure ends the copy and leaves what was already copied in place.
bool copyDirectory(const QDir& source, const QDir& target)
{
    if (!target.exists() && !QDir().mkdir(target.absolutePath()))
        return false;
    const QFileInfoList entries = source.entryInfoList();
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // Following ".." would climb out of the source and recurse without end.
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString destination = target.absoluteFilePath(name);
        if (entry.isDir()) {
            if (!copyDirectory(QDir(entry.absoluteFilePath()), QDir(destination)))
                return false;
        } else {
            // QFile::copy does not overwrite, so an existing file has to go first.
            if (QFile::exists(destination))
                QFile::remove(destination);
            if (!QFile::copy(entry.absoluteFilePath(), destination))
                return false;
        }
    }
    return true;
}

QImage frameToImage(CQtHybridFramePtr frame)
{
    if (!frame) {
        LOG_AT(PELLOR_LEVEL_ERROR, "frame is NULL");
        return QImage();
    }
    const unsigned char* data = frame->getConvertedData();
    const uint64_t size = frame->getConvertedDataSize();
    const uint32_t width = frame->getConvertedWidth();
    const uint32_t height = frame->getConvertedHeight();
    // QImage takes int dimensions, hence the upper limits. The height test also protects the
    // divisions below.
    if (!data || size == 0 || width < 1 || height < 1 || width > INT_MAX || height > INT_MAX)
        return QImage();
    const bool grey = frame->getConvertedPixelType() == static_cast<int>(PixelFormat::Mono8);
    // Rows lie at r * size / height; a size too small for the width would make
    // the rows overlap the end of the buffer.
    const uint64_t stride = size / height;
    // Grey takes one byte a pixel; any other type is read as three.
    if (stride < uint64_t(width) * (grey ? 1 : 3))
        return QImage();
    // Multiplying before dividing spreads leftover bytes over the rows. With size 302, height 3
    // and grey width 100, the rows start at 0, 100 and 201, and the last ends at 301, inside the
    // buffer.
    auto rowOffset = [&](uint32_t r) { return uint64_t(r) * size / height; };

    if (grey) {
        QImage image(int(width), int(height), QImage::Format_Indexed8);
        if (image.isNull())
            return QImage();
        // An indexed image needs a colour table; entry i is grey level i, so the pixel bytes can
        // be copied unchanged.
        QVector<QRgb> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgba(i, i, i, 255);
        image.setColorTable(palette);
        // Copied row by row because QImage pads its lines to four bytes, so its row length can
        // differ from the frame's.
        for (uint32_t r = 0; r < height; ++r)
            std::memcpy(image.scanLine(int(r)), data + rowOffset(r), width);
        return image;
    }
    QImage image(int(width), int(height), QImage::Format_RGB888);
    if (image.isNull())
        return QImage();
    for (uint32_t r = 0; r < height; ++r) {
        const unsigned char* src = data + rowOffset(r);
        unsigned char* dst = image.scanLine(int(r));
        // Swaps the first and third bytes, as the source holds blue first and RGB888 wants red
        // first: 10, 20, 30 becomes 30, 20, 10.
        for (uint32_t c = 0; c < width; ++c) {
            dst[3 * c] = src[3 * c + 2];
            dst[3 * c + 1] = src[3 * c + 1];
            dst[3 * c + 2] = src[3 * c];
        }
    }
    return image;
}

// Kinds 0 to 3 map to 1001 to 1004 for devices and 1005 to 1008 for group rows, so kind 2 gives
// 1003 or 1007. The 1000 for an unknown kind is neither a device nor a group to the two tests
// below.
int deviceItemType(int interfaceKind, bool groupRow)
{
    if (interfaceKind < 0 || interfaceKind > 3)
        return 1000;
    return (groupRow ? 1005 : 1001) + interfaceKind;
}

bool isDeviceItemType(int itemType)
{
    return itemType >= 1001 && itemType <= 1004;
}

bool isGroupItemType(int itemType)
{
    return itemType > 1004;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString nameSpaceText(int nameSpace)
{
    switch (nameSpace) {
    case 0: return QStringLiteral("Custom");
    case 1: return QStringLiteral("Standard");
    default: return QStringLiteral("Undefined");
    }
}

QString visibilityText(int visibility)
{
    switch (visibility) {
    case 0: return QStringLiteral("Beginner");
    case 1: return QStringLiteral("Expert");
    case 2: return QStringLiteral("Guru");
    default: return QString();
    }
}

QString lastSdkErrorText()
{
    return QString::fromLocal8Bit(Corvan::Infra::getLastError().getErrMsg());
}

// Appends to `out` without clearing it. Empty fields are kept, so "a..b" gives "a", "", "b" and a
// trailing delimiter adds an empty last field; empty text adds nothing.
void splitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& out)
{
    if (text.empty())
        return;
    // An empty delimiter would match at every position without advancing, and the loop would not
    // end.
    if (delimiter.empty()) {
        out.push_back(text);
        return;
    }
    std::size_t start = 0;
    std::size_t match;
    while ((match = text.find(delimiter, start)) != std::string::npos) {
        out.push_back(text.substr(start, match - start));
        start = match + delimiter.size();
    }
    out.push_back(text.substr(start));
}
