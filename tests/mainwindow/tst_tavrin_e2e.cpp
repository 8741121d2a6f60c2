// The whole program's window, offscreen, against two simulated readers.
#include "EndToEnd.h"

class TestTavrinEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mwtest::applySkin(); }

    void connectWatchExpertFourPanesClose()
    {
        mwtest::Rig rig;
        e2e::run(rig, QStringLiteral("tavrin-e2e"), true, QStringLiteral("tavrin-e2e-live"));
    }
};

QTEST_MAIN(TestTavrinEndToEnd)
#include "tst_tavrin_e2e.moc"
