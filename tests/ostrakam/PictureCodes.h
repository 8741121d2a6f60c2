// The codes a fed picture's read reported, set against the codes drawn in it.
#pragma once

#include "DrawnPictures.h"
#include "StreamFixture.h"

#include "Ostrakam/Simulator.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace pictures {

// The codes of a fed picture's read: type:text at the centre of its corners.
inline QList<Placed> readCodes(const Corvan::GenICam::Sim::SReadResult& r)
{
    QList<Placed> out;
    for (const auto* list : {&r.bar, &r.matrix})
        for (const auto& c : *list) {
            QPoint sum;
            for (const auto& p : c.corners)
                sum += QPoint(p.first, p.second);
            out.append({QString::fromStdString(c.type + ":" + c.text), sum / 4});
        }
    return out;
}

inline QString listed(const QList<Placed>& codes)
{
    QStringList s;
    for (const auto& c : codes)
        s << QStringLiteral("%1@%2,%3").arg(c.code).arg(c.centre.x()).arg(c.centre.y());
    return s.join(' ');
}

// Each code of `want` read once, within `near` pixels of its place, and nothing else.
inline void compareCodes(const QList<Placed>& got, const QList<Placed>& want, int near)
{
    const QString says = QStringLiteral("read: %1\nwanted: %2").arg(listed(got), listed(want));
    QList<Placed> left = got;
    for (const auto& w : want) {
        const auto it = std::find_if(left.begin(), left.end(), [&](const Placed& g) {
            return g.code == w.code && std::abs(g.centre.x() - w.centre.x()) <= near && std::abs(g.centre.y() - w.centre.y()) <= near;
        });
        QVERIFY2(it != left.end(), qPrintable(QStringLiteral("%1 at %2,%3 not read\n%4").arg(w.code).arg(w.centre.x()).arg(w.centre.y()).arg(says)));
        left.erase(it);
    }
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("read more than drawn\n%1").arg(says)));
}

// The program's first simulated reader (its belt's serial), 2448x2048, software-triggered,
// a code count of 4, its results as chunks, grabbing: the live read's frames to feed back.
inline bool openLiveReader(simtest::StreamRig& rig)
{
    using namespace simtest;
    Sim::SCameraSpec spec;
    spec.key = "rec";
    spec.description = "SimReader-G3.json";
    spec.ipAddress = "127.0.20.10";
    spec.serialNumber = "SIMG300021";
    spec.macAddress = "02:00:00:00:00:10";
    rig.sim = Sim::CSimulator::instance().addCamera(spec);
    if (!rig.sim)
        return false;
    rig.camera = discoverByKey("rec");
    if (!rig.camera || !rig.camera->connect(eAccessControl) || !rig.sim->setImageSize(2448, 2048))
        return false;
    rig.sim->setResultForm("chunk");
    rig.stream.reset(new CInternalStreamSource(rig.camera->getInternalCamera(), 0));
    return rig.set("TriggerType", "SoftTrigger") && rig.set("BarCodeDeCodeNum", "4") && rig.set("DecodeNum", "4")
        && rig.stream->startGrabbing();
}

} // namespace pictures
