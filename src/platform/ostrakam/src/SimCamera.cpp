// The simulated camera: its lifetime, identity and connection.
#include "SimCameraCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace Corvan {
namespace GenICam {
namespace Sim {

using namespace simcam;

// Runs the simulated camera's lifetime, identity, connection and forced address on the state held
// in `d`. The methods that read or change the connection hold d->lock throughout, so a test and
// the change that follows it are one step. A request that cannot be met goes through refuse with
// an error code and a text, before any state is changed. The CRC-32 and the camera's clock are
// here too.
CSimulatedCamera::CSimulatedCamera(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

CSimulatedCamera::~CSimulatedCamera()
{
    {
        // The flag and the emptied queue change under one hold of workLock, so tasks still waiting
        // are dropped. The lock is let go before the join, since a worker needing it to finish
        // would otherwise never end.
        std::lock_guard<std::mutex> l(d->workLock);
        d->stopWorker = true;
        d->work.clear();
    }
    d->workCond.notify_all();
    if (d->worker.joinable()) {
        if (d->worker.get_id() == std::this_thread::get_id()) {
            // Released by a task on the worker itself: it cannot join itself, so
            // the worker frees the state once the task has returned.
            d->worker.detach();
            // release() gives up ownership without deleting; otherwise the state would be
            // destroyed under the task still using it.
            d->orphaned = true;
            d.release();
            return;
        }
        // Must end before `d` is destroyed, because the worker uses that state.
        d->worker.join();
    }
}

Backend::SDeviceIdentity CSimulatedCamera::identity() const
{
    Backend::SDeviceIdentity id;
    // Copied while the lock is held, so the caller's identity does not change later.
    readIdentity([&id](const Backend::SDeviceIdentity& current) { id = current; });
    return id;
}

void CSimulatedCamera::readIdentity(const std::function<void(const Backend::SDeviceIdentity&)>& read) const
{
    Lock l(d->lock);
    // The flag is separate from the pointer so that a model without this feature is searched only
    // once.
    if (!d->userIdLooked) {
        d->userIdFeature = d->model->find("DeviceUserID");
        d->userIdLooked = true;
    }
    // The user ID lives in its feature; the identity carries its current value.
    if (d->userIdFeature)
        d->id.userId = d->get(*d->userIdFeature).s;
    // Runs with the lock held; the reference is to live state, so a callback should copy what it
    // needs after returning.
    read(d->id);
}

CString CSimulatedCamera::descriptionName() const { return d->model->name(); }

bool CSimulatedCamera::isOnline() const
{
    Lock l(d->lock);
    return d->online;
}

bool CSimulatedCamera::connect(int32_t access)
{
    Lock l(d->lock);
    if (!d->online)
        return refuse(eErrOffline, "camera " + d->id.key + " does not answer");
    if (d->fault(EFault::RefuseConnect))
        return refuse(eErrAccessDenied, "camera " + d->id.key + " refused the connection");
    // Only control access or higher conflicts with another client; a lower level still connects
    // beside it.
    if (d->foreign != 0 && access >= eAccessControl)
        return refuse(eErrAccessDenied, "camera " + d->id.key + " is opened by another client");
    d->connected = true;
    return true;
}

bool CSimulatedCamera::disconnect()
{
    Lock l(d->lock);
    if (!d->connected)
        return refuse(eErrNotConnected, "camera " + d->id.key + " is not connected");
    d->connected = false;
    d->regs[kRegMessageChannel] = 0;
    return true;
}

bool CSimulatedCamera::isConnected() const
{
    Lock l(d->lock);
    // Going offline hides the connection without clearing `connected`, so it shows again if the
    // camera comes back.
    return d->connected && d->online;
}

int32_t CSimulatedCamera::accessPermission() const
{
    Lock l(d->lock);
    // Another client's access is reported ahead of this camera's own connection.
    if (d->foreign != 0)
        return d->foreign;
    return d->connected ? 2 : 0;
}

bool CSimulatedCamera::forceIp(const CString& ip, const CString& mask, const CString& gateway)
{
    Lock l(d->lock);
    if (d->id.interfaceType != eInterfaceGigE)
        return refuse(eErrNotSupported, "force IP applies to GigE cameras only");
    if (!d->online)
        return refuse(eErrOffline, "camera " + d->id.key + " does not answer");
    if (d->fault(EFault::RefuseForceIp))
        return refuse(eErrRefused, "camera " + d->id.key + " refused the new address");
    uint32_t a = 0;
    CString why;
    // Checked before the open test, so a bad address on an open camera is reported as an invalid
    // argument.
    if (!checkAddress(ip, mask, gateway, a, why))
        return refuse(eErrInvalidArg, why);
    if (d->connected)
        return refuse(eErrAccessDenied, "camera " + d->id.key + " is open; close it before forcing an address");
    d->setAddress(ip, mask, gateway, a);
    d->log("forceIp " + ip + " " + mask + " " + gateway);
    d->keepAddress();
    return true;
}

bool CSimulatedCamera::isDriverInstalled() const { return !fault(EFault::DriverNotInstalled); }
void CSimulatedCamera::setAnswerTimeout(uint32_t ms) { Lock l(d->lock); d->answerTimeout = ms; }
void CSimulatedCamera::setHeartbeatInterval(uint32_t ms) { Lock l(d->lock); d->heartbeat = ms; }

uint32_t crc32(const uint8_t* data, std::size_t length, uint32_t crc)
{
    // Built once, on the first call. Each entry is the effect of eight single-bit steps with the
    // reflected CRC-32 polynomial.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // No inversion is applied, so a result can be passed back as `crc` to continue over more data;
    // length 0 returns `crc` unchanged.
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

int64_t CSimulatedCamera::Impl::clockNowUs() const
{
    if (!clockSet)
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
    // Once set, the clock advances by the steady clock, so changes of the host's time do not move
    // it: a base of 1000000 reads 3000000 two seconds later.
    return clockBaseUs + std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - clockSetAt).count();
}

void CSimulatedCamera::setOcrLoadProgress(uint32_t percent)
{
    d->ocrProgress = percent;
}

TVector<uint8_t> CSimulatedCamera::ocrModelReceived() const
{
    Lock l(d->lock);
    return d->ocrModel;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
