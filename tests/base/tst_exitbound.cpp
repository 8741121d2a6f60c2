// The bound of a process's end: a teardown that hangs (a static object's end joining a
// thread that never ends) ends at the bound with the code given and one line; one that
// ends in time ends as it would; a bound set again is counted from then. The caller's
// last words come before the end.
#include "ExitBound.h"

#include <QProcess>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// A static object whose end never comes (a join of a thread that does not end).
struct Hang {
    ~Hang()
    {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
};

int child(const char* mode)
{
    if (std::strcmp(mode, "hang") == 0) {
        static Hang hang;
        tavrin::boundExit(300, 7, "tst_exitbound", [] { std::fputs("last words\n", stderr); });
        return 0;
    }
    if (std::strcmp(mode, "quick") == 0) {
        tavrin::boundExit(30000, 7, "tst_exitbound");
        return 4;
    }
    if (std::strcmp(mode, "moved") == 0) {
        tavrin::boundExit(1000, 7, "tst_exitbound");
        tavrin::boundExit(60000, 7, "tst_exitbound");
        // A teardown longer than the first bound.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return 5;
    }
    return 2;
}

} // namespace

class TestExitBound : public QObject {
    Q_OBJECT
private slots:
    void endsAtTheBound_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("told");
        QTest::newRow("teardown hangs") << "hang" << 7 << true;
        QTest::newRow("teardown in time") << "quick" << 4 << false;
        QTest::newRow("bound set again") << "moved" << 5 << false;
    }
    void endsAtTheBound()
    {
        QFETCH(QString, mode);
        QFETCH(int, code);
        QFETCH(bool, told);
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child"), mode});
        // A hang guard, not a speed measure.
        QVERIFY2(p.waitForFinished(150000), "the child did not end"); // 60 s under a sanitizer
        const QByteArray err = p.readAllStandardError();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), code);
        // The caller's last words (its log written out) come before the line.
        QCOMPARE(err == "last words\ntst_exitbound: the teardown after the exit did not end in time; the process ends "
                        "here with code 7\n",
                 told);
        if (!told)
            QCOMPARE(err, QByteArray());
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "child") == 0)
        return child(argv[2]);
    QCoreApplication app(argc, argv);
    TestExitBound test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exitbound.moc"
