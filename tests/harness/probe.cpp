// A Qt Test program whose functions pass, skip or fail as its environment says:
// PROBE_INIT=skip; PROBE_A, PROBE_B (two rows) = pass|skip|noreason|xfail|fail;
// PROBE_FAILS=<n> failing rows more in B; PROBE_CRASH=1 aborts.
#include <QtTest>

#include <cstdlib>

namespace {
void act(const char* variable, const char* reason)
{
    const QByteArray how = qgetenv(variable);
    if (how == "skip")
        QSKIP(reason);
    if (how == "noreason")
        QSKIP("");
    if (how == "xfail")
        QEXPECT_FAIL("", "known", Continue);
    QVERIFY(how != "fail" && how != "xfail");
}
}  // namespace

class Probe : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qgetenv("PROBE_INIT") == "skip")
            QSKIP("reason-init");
        if (qEnvironmentVariableIsSet("PROBE_CRASH"))
            std::abort();
    }
    void a() { act("PROBE_A", "reason-a"); }
    void b_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("r1") << 1;
        QTest::newRow("r2") << 2;
        for (int i = 0; i < qEnvironmentVariableIntValue("PROBE_FAILS"); ++i)
            QTest::newRow(("f" + QByteArray::number(i)).constData()) << -1;
    }
    void b()
    {
        QFETCH(int, row);
        if (row < 0)
            QFAIL("told to");
        act("PROBE_B", "reason-b");
    }
};

QTEST_GUILESS_MAIN(Probe)
#include "probe.moc"
