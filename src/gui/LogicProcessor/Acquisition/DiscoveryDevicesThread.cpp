/*
 * Finds cameras on a polling thread. run() waits for the request flag, lets runPass() collect
 * cameras into a local list through the static discover(), stores that list under m_mutex and
 * emits discoveryDevicesFinished. The configuration is read anew for each pass and picks the
 * steps: vendor, standard, then unicast. unicastStep() carries addresses from pass to pass by
 * rebuilding the remembered list from those that answered. The mutex guards the lists and the
 * pending address but is not held during a discovery call, so readers do not wait for the network.
 */
#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"

#include <algorithm>

#include "LogicProcessor/Core/Preferences.h"

#include "Ostrakam/GigEVision.h"
#include "Pellor.h"

#include <QMutexLocker>

#include <cstring>

using namespace Corvan::GenICam;

namespace {
const QString kGeneralVendor = QStringLiteral("General");
const QString kBroadcastAddress = QStringLiteral("255.255.255.255");
} // namespace

CDiscoveryDevicesThread* CDiscoveryDevicesThread::instance()
{
    static QMutex mutex;
    static CDiscoveryDevicesThread* thread = nullptr;
    QMutexLocker locker(&mutex);
    if (!thread) {
        static CDiscoveryDevicesThread object;
        thread = &object;
    }
    return thread;
}

CDiscoveryDevicesThread::CDiscoveryDevicesThread(QObject* parent) : QThread(parent) {}

CDiscoveryDevicesThread::~CDiscoveryDevicesThread()
{
    if (!stop())
        wait(); // a running thread cannot be destroyed; the pass it is in is bounded
}

CDiscoveryDevicesThread::CameraList CDiscoveryDevicesThread::getDiscoveryResult() const
{
    QMutexLocker locker(&m_mutex);
    return m_result;
}

bool CDiscoveryDevicesThread::stop(int timeoutMs)
{
    {
        QMutexLocker locker(&m_mutex);
        m_result.clear();
    }
    m_stop.store(true);
    // A negative timeout counts as 0; cast to unsigned without the clamp it would become a very
    // long wait.
    if (wait(static_cast<unsigned long>(std::max(0, timeoutMs))))
        return true;
    LOG_ERROR("discovery thread still running %d ms after the stop request", timeoutMs);
    return false;
}

void CDiscoveryDevicesThread::setPendingUnicastAddress(const QString& address)
{
    QMutexLocker locker(&m_mutex);
    m_pendingAddress = address;
}

QString CDiscoveryDevicesThread::pendingUnicastAddress() const
{
    QMutexLocker locker(&m_mutex);
    return m_pendingAddress;
}

QStringList CDiscoveryDevicesThread::rememberedUnicastAddresses() const
{
    QMutexLocker locker(&m_mutex);
    return m_remembered;
}

void CDiscoveryDevicesThread::setConfiguration(CConfiguration* configuration)
{
    m_configuration.store(configuration);
}

QByteArray CDiscoveryDevicesThread::fitField(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // The text is longer than maxBytes, so reading the byte at cut is in range. Five two-byte
    // characters (10 bytes) with maxBytes 5: byte 5 is a continuation byte, cut drops to 4, byte 4
    // is a lead byte, and two whole characters are returned.
    int cut = maxBytes;
    // Do not keep a character's lead byte without its continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

bool CDiscoveryDevicesThread::discover(uint32_t mode, const QString& vendor, const QString& address, CameraList& cameras)
{
    _DiscoveryModeInfo info;
    // The zeroed record supplies the terminating zeros: the copies below take only the text's
    // bytes, and fitField leaves at least one byte free in each field.
    std::memset(&info, 0, sizeof(info));
    info.mode = mode;
    const QByteArray vendorBytes = fitField(vendor, kMaxVendorBytes);
    const QByteArray addressBytes = fitField(address, kMaxAddressBytes);
    std::memcpy(info.vendorName, vendorBytes.constData(), size_t(vendorBytes.size()));
    std::memcpy(info.address, addressBytes.constData(), size_t(addressBytes.size()));
    return CSystem::getInstance().discoveryEx(cameras, info);
}

void CDiscoveryDevicesThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CDiscoveryDevicesThread run begin id = %d", int(thread_id()));
    while (!m_stop.load()) {
        // Taken before the pass: a request made while it runs (a reader added after it
        // looked) gets one more pass instead of being lost.
        if (!m_request.exchange(false)) {
            // While idle, a stop or a request is noticed after at most about one poll interval.
            QThread::msleep(unsigned(m_pollMs.load()));
            continue;
        }
        // The pass is built aside and published whole: a reader always gets the
        // complete list of the last finished pass, even while the next one runs.
        CameraList result;
        runPass(result);
        {
            QMutexLocker locker(&m_mutex);
            // A pass that ends after the stop request does not refill the list that stop()
            // emptied; its finished signal is still emitted.
            if (!m_stop.load())
                m_result = result;
        }
        emit discoveryDevicesFinished();
    }
    LOG_AT(PELLOR_LEVEL_INFO, "DiscoveryDevicesThread run end");
}

void CDiscoveryDevicesThread::runPass(CameraList& result)
{
    CConfiguration* configuration = m_configuration.load();
    if (!configuration)
        configuration = CConfiguration::instance();
    const std::shared_ptr<const SDiscoverySettings> settings = configuration->discoverySettings();
    const QString vendorTypes = settings->vendorTypes;
    const QString discoveryName = settings->discoveryName;
    // Real cameras are reached only through the interfaces the configuration names.
    const CString interfaces = settings->gigeInterfaces.toStdString();
    // Widened to 64 bits before the shift from MiB to bytes, so 4096 MiB gives 4294967296 instead
    // of overflowing 32 bits.
    GigEVision::setStreamMemoryLimit(uint64_t(settings->gigeStreamMemoryMiB) << 20);
    // Applied only when the setting differs from the one in force; a refusal is logged and the
    // pass goes on.
    if (interfaces != GigEVision::interfaces()) {
        CString error;
        if (!GigEVision::setInterfaces(interfaces, &error))
            LOG_WARN("GigEVision/Interfaces: %s", error.c_str());
    }

    // A configured vendor list replaces both the standard and the General steps. With "A;B" there
    // is one vendor call for the whole text, then one unicast step for A and one for B.
    if (!vendorTypes.isEmpty()) {
        discover(eDiscoveryVendor, vendorTypes, QString(), result);
        const QStringList vendors = vendorTypes.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& vendor : vendors)
            unicastStep(vendor, result);
        return;
    }
    if (discoveryName == QLatin1String("standardGige")) {
        CameraList standard;
        discover(eDiscoveryStandard, QString(), QString(), standard);
        result = standard;
    }
    discover(eDiscoveryVendor, kGeneralVendor, QString(), result);
    unicastStep(kGeneralVendor, result);
}

void CDiscoveryDevicesThread::unicastStep(const QString& vendor, CameraList& result)
{
    const QString pending = pendingUnicastAddress();

    QStringList remembered;
    {
        // The remembered list is taken out and rebuilt by the loop below, so an address that no
        // longer answers is forgotten. The pending address is removed first, or it would be tried
        // twice: with A and B remembered and B pending, the loop tries A and the code after it
        // tries B.
        QMutexLocker locker(&m_mutex);
        if (!m_remembered.isEmpty()) {
            if (!pending.isEmpty())
                m_remembered.removeOne(pending);
            remembered = m_remembered;
            m_remembered.clear();
        }
    }
    for (const QString& address : qAsConst(remembered)) {
        CameraList found;
        if (discover(eDiscoveryUnicast, vendor, address, found) && !found.empty()) {
            {
                QMutexLocker locker(&m_mutex);
                m_remembered.append(address);
            }
            result.insert(result.end(), found.begin(), found.end());
        }
    }

    // The broadcast address is not tried by unicast, and no failure is signalled for it.
    if (pending.isEmpty() || pending == kBroadcastAddress)
        return;
    {
        QMutexLocker locker(&m_mutex);
        m_remembered.removeOne(pending);
    }
    CameraList found;
    const bool ok = discover(eDiscoveryUnicast, vendor, pending, found) && !found.empty();
    {
        QMutexLocker locker(&m_mutex);
        if (ok)
            m_remembered.append(pending);
        // An address entered while this step ran stays pending for the next pass.
        if (m_pendingAddress == pending)
            m_pendingAddress.clear();
    }
    // A failed call and a call that finds no camera count alike: the address is not remembered and
    // the failure is signalled once.
    if (ok)
        result.insert(result.end(), found.begin(), found.end());
    else
        emit sigUnicastFail();
}
