// The camera's language package is cleared by the disconnect worker while the GUI reads
// feature texts; built with ThreadSanitizer, any unguarded access is reported.
#include "LogicProcessor/Device/CameraTranslator.h"
#include "StartGate.h"

#include <QtTest>

#include <atomic>
#include <thread>

class TranslatorRace : public QObject {
    Q_OBJECT
private slots:
    void readsWhileAnotherThreadReloadsAndClears()
    {
        const QByteArray json = QByteArrayLiteral(
            R"({"Feature:ExposureTime":{"Name":"Belichtung","Eng":"Exposure Time"},)"
            R"("EnumEntry:GainAuto/Off":{"Name":"Aus","Eng":"Off"}})");
        CameraTranslator translator;
        translator.setData(json);
        testsupport::StartGate gate(2);
        std::atomic<bool> stop{false};
        // The writer reloads and clears until the reader has seen both states.
        std::thread writer([&] {
            gate.arriveAndWait();
            for (int i = 0; !stop.load(); ++i) {
                if (i % 2)
                    translator.clear();
                else
                    translator.setData(json);
            }
        });
        gate.arriveAndWait();
        int loaded = 0, cleared = 0, changes = 0;
        bool last = true;
        QString wrong;
        const QDeadlineTimer hang(60000); // only a guard against a writer that never runs
        while (wrong.isEmpty() && changes < 20 && !hang.hasExpired()) {
            const QString feature = translator.getFeatureText(QStringLiteral("ExposureTime"), true);
            const QString entry = translator.getEnumEntryText(QStringLiteral("GainAuto"), QStringLiteral("Off"), false);
            if (feature != QLatin1String("Exposure Time") && feature != QLatin1String("ExposureTime"))
                wrong = feature;
            else if (entry != QLatin1String("Aus") && entry != QLatin1String("Off"))
                wrong = entry;
            const bool has = translator.hasData();
            (has ? loaded : cleared) += 1;
            changes += has != last ? 1 : 0;
            last = has;
        }
        stop.store(true);
        writer.join();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // The reads really ran while the writer changed the package, again and again.
        QVERIFY2(changes >= 20, qPrintable(QString("%1 changes seen in %2 reads").arg(changes).arg(loaded + cleared)));
    }
};

QTEST_GUILESS_MAIN(TranslatorRace)
#include "tst_translator_race.moc"
