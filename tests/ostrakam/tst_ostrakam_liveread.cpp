// The live read of every shipped reader model reports only texts printed on the
// conveyor's labels, counts a trigger that read nothing as a no-read, and keeps
// reading the labels in view.
//
// OSTRAKAM_LIVEREAD_TRIGGERS sets the triggers per model (default 120; 20000 for
// a long run), OSTRAKAM_LIVEREAD_SIZE the picture ("2448x2048" by default).
#include "StreamFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <map>
#include <set>

using namespace simtest;

namespace {

int envInt(const char* name, int fallback, int lo, int hi)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? std::max(lo, std::min(hi, v)) : fallback;
}

QSize pictureSize()
{
    const QStringList wh = qEnvironmentVariable("OSTRAKAM_LIVEREAD_SIZE").split('x');
    if (wh.size() == 2 && wh[0].toInt() >= 64 && wh[1].toInt() >= 64)
        return QSize(std::min(2448, wh[0].toInt()), std::min(2048, wh[1].toInt()));
    return QSize(2448, 2048);
}

// A reader of `description` on the conveyor of `serial`, software-triggered, set
// to read every code in view.
bool openReader(StreamRig& rig, const QString& description, const CString& serial, QSize size)
{
    Sim::SCameraSpec spec;
    spec.key = "live-" + serial;
    spec.description = description.toStdString();
    spec.ipAddress = "127.0.20.31";
    spec.serialNumber = serial;
    spec.macAddress = "02:00:00:00:00:31";
    rig.sim = Sim::CSimulator::instance().addCamera(spec);
    if (!rig.sim)
        return false;
    rig.camera = discoverByKey(spec.key);
    if (!rig.camera || !rig.camera->connect(eAccessControl) || !rig.sim->setImageSize(size.width(), size.height()))
        return false;
    if (!rig.set("TriggerType", "SoftTrigger") || !rig.set("BarCodeDeCodeNum", "32") || !rig.set("DecodeNum", "32"))
        return false;
    rig.stream.reset(new CInternalStreamSource(rig.camera->getInternalCamera(), 0));
    return rig.stream->startGrabbing();
}

QString codeKey(const CString& type, const CString& text)
{
    return QString::fromStdString(type) + ' ' + QString::fromStdString(text);
}

} // namespace

class TestOstrakamLiveRead : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    void readsOnlyPrintedTexts_data();
    void readsOnlyPrintedTexts();
};

// Each model of the shipped descriptions, on the conveyors of the shipped
// readers of that model (a conveyor of its own where none ships).
void TestOstrakamLiveRead::readsOnlyPrintedTexts_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("serial");
    const QDir dir(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
    QFile list(dir.filePath("ostrakam-sim.json"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QJsonArray cameras = QJsonDocument::fromJson(list.readAll()).object().value("cameras").toArray();
    int models = 0;
    for (const QString& file : dir.entryList({"SimReader-*.json"}, QDir::Files, QDir::Name)) {
        QString serial;
        for (const QJsonValue& c : cameras)
            if (c.toObject().value("description").toString() == file && serial.isEmpty())
                serial = c.toObject().value("serial").toString();
        if (serial.isEmpty())
            serial = "S-LIVE-" + file.section('.', 0, 0).section('-', 1);
        QTest::newRow(qPrintable(file + " " + serial)) << file << serial;
        ++models;
    }
    QVERIFY(models >= 2);
}

void TestOstrakamLiveRead::readsOnlyPrintedTexts()
{
    QFETCH(QString, description);
    QFETCH(QString, serial);
    const int triggers = envInt("OSTRAKAM_LIVEREAD_TRIGGERS", 120, 1, 1000000);
    StreamRig rig;
    QVERIFY(openReader(rig, description, serial.toStdString(), pictureSize()));
    std::set<QString> printed;
    for (const Sim::SSceneCode& c : rig.sim->sceneCodes())
        printed.insert(codeKey(c.type, c.text));

    std::map<QString, int> foreign;
    std::map<CString, std::pair<int, int>> perType; // labels in view, of them read
    int reads = 0, inView = 0, inViewRead = 0, noReads = 0;
    uint64_t firstTotal = 0, firstNoRead = 0;
    for (int n = 0; n < triggers; ++n) {
        CFrame frame;
        Sim::SReadResult r;
        QVERIFY(CCmdNode(rig.camera, "TriggerSoftware").execute());
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
        QVERIFY(rig.sim->readResult(frame.getBlockId(), r));
        std::set<QString> read;
        for (const auto* list : {&r.bar, &r.matrix})
            for (const Sim::SReadCode& c : *list) {
                const QString key = codeKey(c.type, c.text);
                ++reads;
                read.insert(key);
                if (!printed.count(key))
                    ++foreign[key];
            }
        for (const Sim::SSceneCode& c : r.inView) {
            const int hit = read.count(codeKey(c.type, c.text)) ? 1 : 0;
            ++inView;
            inViewRead += hit;
            ++perType[c.type].first;
            perType[c.type].second += hit;
        }
        // The reader's counters: one trigger each, a trigger without a code a no-read.
        if (n == 0) {
            firstTotal = r.total - 1;
            firstNoRead = r.noRead - (read.empty() ? 1 : 0);
        }
        noReads += read.empty() ? 1 : 0;
        QCOMPARE(QString::fromStdString(r.status), QString(read.empty() ? "NoRead" : r.status == "Complete" ? "Complete" : "Partial"));
        QCOMPARE(r.total - firstTotal, uint64_t(n + 1));
        QCOMPARE(r.noRead - firstNoRead, uint64_t(noReads));
    }
    QString report, rates;
    for (const auto& t : perType)
        rates += QStringLiteral(" %1 %2/%3").arg(QString::fromStdString(t.first)).arg(t.second.second).arg(t.second.first);
    int foreignReads = 0;
    for (const auto& f : foreign) {
        report += QStringLiteral("\n  foreign %1 x%2").arg(f.first).arg(f.second);
        foreignReads += f.second;
    }
    qInfo("%s on %s: %d triggers, %d codes read, %d foreign; %d of %d labels in view read (%.4f):%s%s",
          qPrintable(description), qPrintable(serial), triggers, reads, foreignReads, inViewRead, inView,
          inView ? double(inViewRead) / inView : 0.0, qPrintable(rates), qPrintable(report));
    QVERIFY2(foreign.empty(), qPrintable(report));
    QVERIFY(inView > 0);
    // The labels wholly in view are read (a label at the picture's edge or under
    // heavy tilt may be missed on a frame).
    QVERIFY2(inViewRead * 10 >= inView * 9, qPrintable(QStringLiteral("%1 of %2 labels in view read").arg(inViewRead).arg(inView)));
}

QTEST_GUILESS_MAIN(TestOstrakamLiveRead)
#include "tst_ostrakam_liveread.moc"
