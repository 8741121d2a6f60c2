// The simulated camera's multi-configuration store.
#include "SimCameraCommon.h"
#include "JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// Keeps up to eight configurations of the reader's grouped parameters, each a map from feature
// name to a double, and moves values between them and the running features. initMultiConfig builds
// the store from the description and copies the running values into slot 0, so these must be in
// place before it runs; mcFactory keeps that first state for recoveries. Saving, loading, deleting
// and document changes then work on the slots, where used ones are expected to follow each other
// from 0. Nothing here takes the camera's lock, which setNodeValue and executeNode hold when they
// call in.
void CSimulatedCamera::Impl::initMultiConfig()
{
    const QJsonObject o = model->blocks().value("multiConfig").toObject();
    mc = MultiConfigState();
    // A missing or empty block, or one with "enabled" false, leaves the store disabled, and the
    // other methods then refuse. A block without that key counts as enabled.
    if (o.isEmpty() || !o.value("enabled").toBool(true))
        return;
    mc.enabled = true;
    const QJsonObject groups = o.value("groups").toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        MultiConfigState::Group g;
        g.name = it.key().toStdString();
        int64_t id = 0;
        wholeNumberIn(it.value().toObject().value("GroupId"), 0, 0xFFFF, id);
        g.id = int(id);
        for (const QJsonValue& p : it.value().toObject().value("params").toArray()) {
            // Names the model lacks are dropped here, which lets the loop that fills slot 0
            // dereference its lookups without a test.
            const SimFeature* f = model->find(p.toString().toStdString());
            if (!f)
                continue;
            g.params.push_back(f->name);
            g.types.push_back(f->type == eFeatureFloat ? "Float" : f->type == eFeatureEnum ? "Enumeration" : f->type == eFeatureBool ? "Boolean" : "Integer");
        }
        mc.groups.push_back(g);
    }
    for (const QJsonValue& p : o.value("public").toArray())
        mc.publicParams.push_back(p.toString().toStdString());
    mc.names[0] = "Config1";
    mc.configured[0] = 1;
    mc.switchEnable[0] = 1;
    for (const auto& g : mc.groups)
        for (const auto& p : g.params) {
            const SimFeature* f = model->find(p);
            const SimValue v = get(*f);
            // Types other than Float are stored by their integer value; a double holds these
            // exactly up to 2^53.
            mc.values[0][p] = f->type == eFeatureFloat ? v.f : double(v.i);
        }
    mcFactory = mc;
}

// An unused index is replaced by the first free slot, which keeps the used ones together: with
// slots 0 and 1 in use, index 5 fills slot 2, while index 1 is overwritten in place.
bool CSimulatedCamera::Impl::storeConfig(int index)
{
    if (!mc.enabled || index < 0 || index >= 8)
        return false;
    int slot = index;
    int count = 0;
    while (count < 8 && mc.configured[count]) ++count;
    if (!mc.configured[slot]) {
        if (count >= 8) return false;
        slot = count; // new configurations append
    }
    for (const auto& g : mc.groups)
        for (const auto& p : g.params) {
            const SimFeature* f = model->find(p);
            if (!f) continue;
            const SimValue v = get(*f);
            mc.values[slot][p] = f->type == eFeatureFloat ? v.f : double(v.i);
        }
    mc.configured[slot] = 1;
    // Overwriting keeps an existing name; a new slot 2 without one becomes "Config3".
    if (mc.names[slot].empty()) mc.names[slot] = "Config" + std::to_string(slot + 1);
    return true;
}

bool CSimulatedCamera::Impl::multiConfigCommand(const CString& name)
{
    if (!mc.enabled)
        return false;
    const int index = static_cast<int>(get("ConfigIndex").i);
    if (index < 0 || index >= 8)
        return false;
    if (name == "ConfigSave")
        return storeConfig(index);
    // Saving is handled before this test because it may fill an unused slot, while loading and
    // deleting need a used one.
    if (!mc.configured[index])
        return false;
    if (name == "ConfigLoad") {
        for (const auto& kv : mc.values[index]) {
            const SimFeature* f = model->find(kv.first);
            if (!f) continue;
            // Starting from the present value leaves its other members as they are.
            SimValue v = get(*f);
            if (f->type == eFeatureFloat) v.f = kv.second; else v.i = static_cast<int64_t>(kv.second);
            put(*f, v);
        }
        mc.current = index;
        return true;
    }
    if (name == "ConfigDelete") {
        int count = 0;
        while (count < 8 && mc.configured[count]) ++count;
        if (count <= 1) return false; // the last configuration stays
        // Later slots move down to close the gap that storeConfig's count would otherwise stop at.
        // Deleting slot 1 of three moves slot 2 to 1 and leaves 2 unused.
        for (int k = index; k < 7; ++k) {
            mc.names[k] = mc.names[k + 1];
            mc.configured[k] = mc.configured[k + 1];
            mc.switchEnable[k] = mc.switchEnable[k + 1];
            mc.values[k] = mc.values[k + 1];
        }
        mc.names[7].clear();
        mc.configured[7] = 0;
        mc.switchEnable[7] = 0;
        mc.values[7].clear();
        // Here count is still the number before the deletion: with three used and current at 2,
        // current becomes 1, the last slot left.
        if (mc.current >= count - 1) mc.current = count - 2;
        return true;
    }
    return false;
}

// Expects a JSON object whose slot and value are written as strings; plain JSON numbers fail the
// conversion. "GroupID" selects the slot, not a parameter group. All checks come before the first
// change, so a refused document leaves the store as it was.
bool CSimulatedCamera::Impl::applyMultiConfigChange(const TVector<uint8_t>& data)
{
    QJsonParseError pe;
    const QJsonDocument doc = tavrin::parseJson(QByteArray(reinterpret_cast<const char*>(data.data()), int(data.size())), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject() || !mc.enabled)
        return false;
    const QJsonObject o = doc.object();
    bool okSlot = false, okValue = false;
    const int slot = o.value("GroupID").toString().toInt(&okSlot);
    const CString param = o.value("ParamName").toString().toStdString();
    const double value = o.value("value").toString().toDouble(&okValue);
    if (!okSlot || !okValue || slot < 0 || slot >= 8 || !mc.configured[slot] || !std::isfinite(value))
        return false;
    const SimFeature* f = model->find(param);
    bool known = false;
    for (const auto& g : mc.groups)
        for (const auto& p : g.params)
            known = known || p == param;
    if (!f || !known)
        return false;
    if (f->hasRange && (f->type == eFeatureFloat ? (value < f->fmin || value > f->fmax) : (value < double(f->imin) || value > double(f->imax))))
        return false;
    mc.values[slot][param] = value;
    // The current slot mirrors the running values, so a change to it also reaches the feature and
    // is raised. Other slots pass their values on when ConfigLoad picks them.
    if (slot == mc.current) {
        SimValue v = get(*f);
        if (f->type == eFeatureFloat) v.f = value; else v.i = static_cast<int64_t>(value);
        put(*f, v);
        raise({param});
    }
    log("multiconfig " + std::to_string(slot) + " " + param + "=" + o.value("value").toString().toStdString());
    return true;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
