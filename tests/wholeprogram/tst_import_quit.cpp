// SIGTERM with a reader's Config Management page at each step of an import (its writes
// held until the signal, its result or failure box open, its save question open) and with
// the pages alone: the program ends with code 0, the box closed and the configuration
// saved, and from the quit's request on nothing asks or writes the closing reader.
#include "ProgramInstall.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace testprogram;

namespace {
// Every log file below `root` (the device layer logs in folders of its own).
QStringList logFiles(const QString& root)
{
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QString allLogs(const QString& root)
{
    QString all;
    for (const QString& path : logFiles(root)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromLocal8Bit(f.readAll());
    }
    return all;
}

// Lines from the quit's request on that ask a reader that is closing or closed.
QStringList asksAfterQuit(const QString& logs)
{
    static const QRegularExpression ask(QStringLiteral("get camera fail|get camera invalid|camera is disconnect|not connected|offline"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    bool quitting = false;
    for (const QString& line : logs.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("quit requested (signal 15)")))
            quitting = true;
        else if (quitting && ask.match(line).hasMatch())
            found << line.left(300);
    }
    return found;
}

// The last lines of the thread that wrote `line` (its "TID:n"), up to it: which part asked.
QStringList threadLines(const QString& logs, const QString& line)
{
    static const QRegularExpression tid(QStringLiteral("TID:\\s*(\\d+)\\]"));
    const QString id = tid.match(line).captured(1);
    QStringList found;
    if (id.isEmpty())
        return found;
    for (const QString& l : logs.split(QLatin1Char('\n'))) {
        if (tid.match(l).captured(1) == id)
            found << l.left(200);
        if (l.left(300) == line)
            break;
    }
    return found.mid(std::max(0, int(found.size()) - 12));
}

// A user configuration that lacks most values: the exit save writes every value.
QByteArray partialConfiguration(int fontSize)
{
    return QStringLiteral("<?xml version=\"1.0\"?><puregevpersistencefile version=\"1.0\"><AutoCalibration>"
                          "<DisplayCodeFontSize>%1</DisplayCodeFontSize><ControlLock>0</ControlLock>"
                          "</AutoCalibration></puregevpersistencefile>")
        .arg(fontSize)
        .toUtf8();
}
} // namespace

class TestImportQuit : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { m_install.reset(); }
    void sigtermEndsTheImportCleanly_data();
    void sigtermEndsTheImportCleanly();

private:
    std::unique_ptr<Install> m_install; // shared by the rounds
    int m_round = 0;
};

void TestImportQuit::sigtermEndsTheImportCleanly_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QByteArray>("ready");
    // What the child prints once the signal would find the step under way.
    const struct {
        const char* stage;
        const char* ready;
    } stages[] = {
        {"writes", "importing\n"},
        {"result", "box open "},
        {"failed", "box open "},
        {"question", "box open "},
        {"connecting", "box open "},
        {"page", "page open\n"},
        {"settings", "page open\n"},
    };
    const int runs = qEnvironmentVariableIsSet("TAVRIN_IMPORT_QUIT_RUNS")
                         ? qEnvironmentVariableIntValue("TAVRIN_IMPORT_QUIT_RUNS")
                         : 2;
    const QString only = qEnvironmentVariable("TAVRIN_IMPORT_QUIT_STAGE");
    for (const auto& s : stages)
        if (only.isEmpty() || only == QLatin1String(s.stage))
            for (int run = 1; run <= runs; ++run)
                QTest::addRow("%s %d", s.stage, run) << QString::fromLatin1(s.stage) << QByteArray(s.ready);
}

void TestImportQuit::sigtermEndsTheImportCleanly()
{
    QFETCH(QString, stage);
    QFETCH(QByteArray, ready);
    if (!m_install) {
        m_install.reset(new Install);
        QVERIFY(m_install->make(QStringLiteral(IMPORT_QUIT_CHILD), QStringLiteral(TAVRIN_PROGRAM_DIR)));
    }
    const Install& inst = *m_install;
    const int round = ++m_round;
    // Each round reads its own logs; an import a quit left partly written would be told
    // in a box at the next start.
    for (const QString& path : logFiles(inst.root.path()))
        QVERIFY(QFile::remove(path));
    for (const QString& folder : {inst.program(), inst.appData()})
        QFile::remove(folder + QStringLiteral("/Conf/PartialImports.json"));
    const QString config = inst.appData() + QStringLiteral("/Tavrin0.cacfg");
    QVERIFY(writeBytes(config, partialConfiguration(30 + round)));
    const QString file = inst.root.path() + QStringLiteral("/import.xml");
    qputenv("IMPORT_FILE", QFile::encodeName(file));
    qputenv("IMPORT_QUIT_STAGE", stage.toLatin1());
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 pid = inst.run(p, {}, stage == QLatin1String("connecting") ? 2 : 1);
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    QByteArray out;
    QDeadlineTimer limit(120000);
    while (!out.contains(ready) && p.state() != QProcess::NotRunning && !limit.hasExpired()) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains(ready), out.right(4000).constData());

    QElapsedTimer took;
    took.start();
    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    // A hang guard, not a speed measure.
    QVERIFY2(p.waitForFinished(30000), "the program did not end");
    std::fprintf(stderr, "%s: ended %lld ms after SIGTERM\n", qPrintable(stage),
                 static_cast<long long>(took.elapsed()));
    out += p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, (out + err).right(4000).constData());

    const QString logs = allLogs(inst.root.path());
    QVERIFY(logs.contains(QStringLiteral("quit requested (signal 15)")));
    const QStringList asks = asksAfterQuit(logs);
    std::fprintf(stderr, "%s: asks after the quit %d, late writes %d\n", qPrintable(stage), int(asks.size()),
                 int(out.count("late write ")));
    QVERIFY2(asks.isEmpty(), qPrintable(asks.mid(0, 5).join(QLatin1Char('\n')) + QStringLiteral("\nits thread:\n") +
                                        threadLines(logs, asks.value(0)).join(QLatin1Char('\n'))));
    // The reader got nothing from the quit on but its close.
    QVERIFY2(out.contains("writes checked ") && !out.contains("late write "), out.right(4000).constData());
    if (ready.startsWith("box open"))
        QVERIFY2(out.contains("box closed 0\n"), out.right(4000).constData());
    // An import leaves the reader out of its transfer, whoever ended it.
    if (stage != QLatin1String("page") && stage != QLatin1String("settings"))
        QVERIFY2(out.contains("transfer register reg 0xCCEDDD93=0x0\n"), out.right(4000).constData());
    if (stage == QLatin1String("writes")) {
        QVERIFY2(logs.contains(QStringLiteral("import.xml] abandoned")), qPrintable(logs.right(3000)));
        QVERIFY(QFile::exists(file)); // the file is left as it was
    }
    const QByteArray saved = readBytes(config);
    QVERIFY2(saved.contains(QStringLiteral("<DisplayCodeFontSize>%1</DisplayCodeFontSize>").arg(30 + round).toUtf8()) &&
                 saved.contains("<SaveImageBufListSize>200</SaveImageBufListSize>"),
             saved.constData());
}

QTEST_GUILESS_MAIN(TestImportQuit)
#include "tst_import_quit.moc"
