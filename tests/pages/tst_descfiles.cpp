// Check of the installed page description files: every file parses, every group
// of every generation section builds on the simulated model of that generation,
// every entry names a feature of that model (or is "config"), and every name of
// "GroupOrder" is defined. Saves each file's page per generation.
#include "PagesFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using pagetest::Generations;

namespace {
// The feature names an entry refers to: the parameter and, when bound, its selector.
QStringList namesOf(QString entry, bool grid)
{
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        entry = entry.left(colon);
    if (!grid)
        return {entry};
    const int dbl = entry.indexOf(QLatin1String("&&"));
    if (dbl < 0)
        return {entry};
    const int amp = entry.indexOf(QLatin1Char('&'));
    return {entry.left(amp), entry.mid(amp + 1, dbl - amp - 1)};
}
} // namespace

class TestDescFiles : public QObject {
    Q_OBJECT
private slots:
    void files_data();
    void files();
};

void TestDescFiles::files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("channelKind");
    QTest::addColumn<int>("generation");
    for (const pagetest::SPageFile& f : pagetest::pageFiles())
        for (int g = 1; g <= 3; ++g)
            QTest::addRow("%s gen %d", f.file, g) << QString::fromLatin1(f.file) << f.grid << f.channelKind << g;
}

void TestDescFiles::files()
{
    QFETCH(QString, file);
    QFETCH(bool, grid);
    QFETCH(int, channelKind);
    QFETCH(int, generation);
    Generations gens;
    const CRvDevicePtr device = gens.devices[generation];
    QVERIFY(device);
    QCOMPARE(device->getDeviceVersionCode(), generation);

    QFile f("Conf/" + file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject section = doc.object().value(CBaseSetting::sectionForVersion(generation)).toObject();
    QVERIFY(!section.isEmpty());

    QSet<QString> features;
    for (const auto& n : gens.cams[generation]->featureNames())
        features << QString::fromStdString(n);
    // Entries of "General" and of every model section (list form: one level deeper).
    QSet<QString> defined;
    for (auto it = section.begin(); it != section.end(); ++it) {
        if (it.key() == QLatin1String("GroupOrder"))
            continue;
        QJsonObject groups = it.value().toObject();
        if (!grid && it.key() != QLatin1String("General")) {
            QJsonObject inner;
            for (auto o = groups.begin(); o != groups.end(); ++o) {
                const QJsonObject modelGroups = o.value().toObject();
                for (auto g = modelGroups.begin(); g != modelGroups.end(); ++g)
                    inner.insert(g.key(), g.value());
            }
            groups = inner;
        }
        for (auto g = groups.begin(); g != groups.end(); ++g) {
            defined << g.key();
            const QStringList entries = grid ? g.value().toObject().keys() : [&] {
                QStringList l;
                for (const QJsonValue& v : g.value().toArray())
                    l << v.toString();
                return l;
            }();
            for (const QString& entry : entries)
                for (const QString& name : namesOf(entry, grid))
                    QVERIFY2(name == QLatin1String("config") || features.contains(name),
                             qPrintable(QStringLiteral("%1: %2 in %3").arg(file, name, g.key())));
        }
    }
    const QJsonArray order = section.value("GroupOrder").toArray();
    QVERIFY(!order.isEmpty());
    for (const QJsonValue& v : order)
        QVERIFY2(defined.contains(v.toString()), qPrintable(v.toString()));

    LogCapture log;
    std::unique_ptr<CBaseSetting> page;
    int built = 0;
    if (grid) {
        auto* p = new pagetest::GridPage(device, channelKind, "Conf/" + file);
        built = static_cast<int>(p->gridGroups().size());
        page.reset(p);
    } else {
        auto* p = new pagetest::ListPage(device, "Conf/" + file);
        built = p->groupCount();
        page.reset(p);
    }
    QCOMPARE(built, order.size()); // every group of the section builds on this model
    page->show();
    QCoreApplication::processEvents();
    const QString name = QStringLiteral("descfile_%1_g%2").arg(QFileInfo(file).baseName()).arg(generation);
    QVERIFY(!testsupport::saveScreen(page.get(), name).isEmpty());
    QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] Parse"), 0);
}

QTEST_MAIN(TestDescFiles)
#include "tst_descfiles.moc"
