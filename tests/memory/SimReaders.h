// The simulated readers of a program folder made for a run: `count` alike readers
// (SimReader-G3, 2448x2048), each free to connect, in place of the folder's own set.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace memorytest {

inline bool writeSimReaders(const QString& programFolder, int count)
{
    QJsonArray cameras;
    for (int i = 0; i < count; ++i) {
        QJsonObject c;
        c["description"] = "SimReader-G3.json";
        c["interface"] = "GigE";
        c["ip"] = QStringLiteral("127.0.58.%1").arg(10 + i);
        c["mask"] = "255.255.255.0";
        c["gateway"] = "127.0.58.1";
        c["mac"] = QStringLiteral("02:1C:A3:00:58:%1").arg(10 + i, 2, 16, QLatin1Char('0'));
        c["serial"] = QStringLiteral("SIMMEM%1").arg(i, 3, 10, QLatin1Char('0'));
        cameras.append(c);
    }
    QJsonObject sim;
    sim["cameras"] = cameras;
    QFile f(programFolder + QStringLiteral("/Conf/Ostrakam/ostrakam-sim.json"));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QJsonDocument(sim).toJson()) > 0;
}

} // namespace memorytest
