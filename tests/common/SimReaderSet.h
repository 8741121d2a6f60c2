// A set of alike simulated readers (SimReader-G3, 2448x2048), each free to connect,
// written as the simulator's camera list (ostrakam-sim.json) of a program folder made
// for a run, in place of the folder's own set.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace testsupport {

// `count` readers at 127.0.<net>.10 and up, serials `serialPrefix` + 000 and up;
// `commandDurationMs` < 0 keeps the simulator's default.
inline bool writeSimReaderSet(const QString& file, int count, int net, const QString& serialPrefix,
                              int commandDurationMs = -1)
{
    QJsonArray cameras;
    for (int i = 0; i < count; ++i) {
        QJsonObject c;
        c["description"] = "SimReader-G3.json";
        c["interface"] = "GigE";
        c["ip"] = QStringLiteral("127.0.%1.%2").arg(net).arg(10 + i);
        c["mask"] = "255.255.255.0";
        c["gateway"] = QStringLiteral("127.0.%1.1").arg(net);
        c["mac"] = QStringLiteral("02:1C:A3:00:%1:%2").arg(net).arg(10 + i, 2, 16, QLatin1Char('0'));
        c["serial"] = serialPrefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        cameras.append(c);
    }
    QJsonObject sim;
    if (commandDurationMs >= 0)
        sim["commandDurationMs"] = commandDurationMs;
    sim["cameras"] = cameras;
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QJsonDocument(sim).toJson()) > 0;
}

} // namespace testsupport
