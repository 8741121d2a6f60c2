// Command cancellation and preset registers of the simulated reader.
#include "SimCameraImpl.h"

#include <QJsonObject>

#include <cstdlib>

namespace Corvan {
namespace GenICam {
namespace Sim {

void CSimulatedCamera::Impl::cancelCommands(TVector<CString>& changed)
{
    ++cancelEpoch;
    for (const CString& n : model->order()) {
        const SimFeature* f = model->find(n);
        if (!f || !f->longRunning || !f->completionRegister)
            continue;
        auto it = regs.find(f->completionRegister);
        if (it == regs.end() || it->second == 0)
            continue;
        it->second = 0;
        changed.push_back(n);
    }
}

void presetRegisters(const SimModel& model, std::map<uint64_t, uint32_t>& regs)
{
    constexpr int kMaxPresets = 256;
    int count = 0;
    const QJsonObject& blocks = model.blocks();
    for (auto b = blocks.begin(); b != blocks.end(); ++b) {
        if (!b.key().startsWith(QLatin1String("registers")))
            continue;
        const QJsonObject presets = b.value().toObject();
        for (auto r = presets.begin(); r != presets.end() && count < kMaxPresets; ++r, ++count) {
            const QByteArray address = r.key().toLatin1();
            char* end = nullptr;
            const uint64_t a = std::strtoull(address.constData(), &end, 0);
            if (end && *end == '\0' && a % 4 == 0)
                regs[a] = static_cast<uint32_t>(r.value().toDouble());
        }
    }
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
