// The camera's language package is cleared by the disconnect worker while the GUI reads
// feature texts; built with ThreadSanitizer, any unguarded access is reported.
#include "LogicProcessor/Device/CameraTranslator.h"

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
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            for (int i = 0; i < 2000 && !stop.load(); ++i) {
                if (i % 2)
                    translator.clear();
                else
                    translator.setData(json);
            }
        });
        int seen = 0;
        for (int i = 0; i < 4000; ++i) {
            const QString feature = translator.getFeatureText(QStringLiteral("ExposureTime"), true);
            QVERIFY(feature == QLatin1String("Exposure Time") || feature == QLatin1String("ExposureTime"));
            const QString entry = translator.getEnumEntryText(QStringLiteral("GainAuto"), QStringLiteral("Off"), false);
            QVERIFY(entry == QLatin1String("Aus") || entry == QLatin1String("Off"));
            seen += translator.hasData() ? 1 : 0;
        }
        stop.store(true);
        writer.join();
        Q_UNUSED(seen);
    }
};

QTEST_GUILESS_MAIN(TranslatorRace)
#include "tst_translator_race.moc"
