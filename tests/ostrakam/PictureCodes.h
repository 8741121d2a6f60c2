// The codes a fed picture's read reported, set against the codes drawn in it.
#pragma once

#include "DrawnPictures.h"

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

} // namespace pictures
