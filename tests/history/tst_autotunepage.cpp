// Auto-tune page and output result page of the read-result panel against the
// simulated readers: parameter labels by model, scores and output entries from
// the reader's message channel.
#include "HistoryFixture.h"
#include "PanelFeed.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UnitHistoryWidget/HistoryWidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Names of the parameter rows lying directly on the page, in child order. A name may occur twice,
// as on a generation-1 reader whose inner lights have rows of the same name.
QStringList rowNames(QWidget* page)
{
    QStringList out;
    // Direct children only, so that widgets nested inside a row are not taken for rows.
    for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->objectName().endsWith(QLatin1String("_wg")))
            out << w->objectName();
    return out;
}

// The text of one score event as the reader sends it, with the score as a string, not a number.
// The callers push it under 16, the same number as evtID.
QByteArray scoreEvent(const QString& time, const QString& score)
{
    QJsonObject content{{"score", score}};
    QJsonObject e{{"evtID", 16}, {"evtTime", time}, {"evtName", "AutoTuneScore"}, {"evtContent", content}};
    return QJsonDocument(e).toJson(QJsonDocument::Compact);
}

} // namespace

// Most functions follow one path: add a simulated reader, connect it, give the panel its device
// tag, then look up child widgets by object name. Renaming a widget or layout in the panel
// therefore breaks these tests.
class TestAutoTunePage : public QObject {
    Q_OBJECT

    template <typename T>
    static T* w(QWidget& panel, const char* name)
    {
        T* c = panel.findChild<T*>(QLatin1String(name));
        // qFatal ends the whole program, so callers may use the result without a null check.
        if (!c)
            qFatal("no %s", name);
        return c;
    }

private slots:
    void initTestCase() { historytest::applySkin(); }

    void noCurrentDeviceGivesAnEmptyPage()
    {
        testsupport::ScratchProgramFolder folder;
        CHistoryWidget panel;
        // No reader is added in this function, so this tag matches no device.
        panel.setCurrentDevice(QStringLiteral("SimReader-G3_nothing"));
        for (const char* name : {"ScanCode", "CodeReading", "page_lightV1_3", "page_lightV1_2"}) {
            QWidget* page = w<QWidget>(panel, name);
            QVERIFY2(rowNames(page).isEmpty(), name);
            QVERIFY(page->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size() <= 3);
        }
        for (const char* name : {"verticalLayout_13", "verticalLayout_15", "verticalLayout_17", "verticalLayout_10",
                                 "verticalLayout_12"}) {
            auto* l = panel.findChild<QVBoxLayout*>(QLatin1String(name));
            QVERIFY2(l, name);
            // count() includes spacer items, which are not QObjects and so can't be found by
            // findChildren.
            QCOMPARE(l->count(), 0); // no spacer either
        }
    }

    // lightPage is the index in stackedWidget: 0 shows page_lightV1_3, 1 shows page_lightV1_2. On
    // SimReader-G1 two inner lights with a mode and a brightness row each make four rows and two
    // captions.
    void labelsByModel_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("lightPage");
        QTest::addColumn<QStringList>("lightRows");
        QTest::addColumn<QStringList>("plainLabels");
        QTest::newRow("SimReader-G3: five plain light labels")
            << "SimReader-G3.json" << 0
            << QStringList{"InnerLight0_wg", "InnerLight1_wg", "InnerLight2_wg", "InnerLight3_wg", "InnerLightMode_wg"}
            << QStringList();
        QTest::newRow("SimReader-G1: per inner light a caption and its two rows")
            << "SimReader-G1.json" << 1
            << QStringList{"LightMode_wg", "LightBrightness_wg", "LightMode_wg", "LightBrightness_wg"}
            << QStringList{"InnerLight0", "InnerLight1"};
    }
    void labelsByModel()
    {
        QFETCH(QString, description);
        QFETCH(int, lightPage);
        QFETCH(QStringList, lightRows);
        QFETCH(QStringList, plainLabels);
        testsupport::SimReaders sims;
        // The description file decides which model the simulated reader plays. An empty key means
        // that the reader could not be added.
        const QString key = sims.addGigE("AT0001", "127.0.0.61", description.toLatin1().constData());
        QVERIFY(!key.isEmpty());
        CRvDevicePtr d = sims.connect(key);
        QVERIFY(d);
        CHistoryWidget panel;
        panel.resize(1200, 360);
        // The panel is addressed by the device tag, whereas SimReaders uses the key returned by
        // addGigE.
        panel.setCurrentDevice(d->getDeviceTag());
        QCOMPARE(w<QStackedWidget>(panel, "stackedWidget")->currentIndex(), lightPage);
        QWidget* light = lightPage == 0 ? w<QWidget>(panel, "page_lightV1_3") : w<QWidget>(panel, "page_lightV1_2");
        QCOMPARE(rowNames(light), lightRows);
        QStringList plain;
        for (QLabel* l : light->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            plain << l->objectName();
        QCOMPARE(plain, plainLabels);
        // One separator line per caption: none for SimReader-G3, two for SimReader-G1.
        QCOMPARE(light->findChildren<QFrame*>(QStringLiteral("lightLine")).size(), plainLabels.size());
        QVERIFY(!light->findChild<QWidget*>(QStringLiteral("ExternalLight")));
        QVERIFY(rowNames(w<QWidget>(panel, "ScanCode")).contains(QStringLiteral("ExposureTime_wg")));
        panel.onPushButtonClicked(BUTTON_AUTO_TUNE);
        // section() cuts at the first dot, so "SimReader-G3.json" is saved as
        // "autotunepage_SimReader-G3" and the two rows don't overwrite each other's picture.
        QVERIFY(!testsupport::saveScreen(&panel, QStringLiteral("autotunepage_") + description.section('.', 0, 0))
                     .isEmpty());
    }

    // A language change retitles the light captions of a generation-1 reader at once.
    void lightCaptionsFollowTheLanguage()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("AT0004", "127.0.0.64", "SimReader-G1.json");
        CRvDevicePtr d = sims.connect(key);
        QVERIFY(d);
        // The configuration is shared by the whole program, so the language found here is put back
        // below. Code 1 selects English and 0 Chinese.
        const int language = CConfiguration::instance()->languageCode;
        CConfiguration::instance()->languageCode = 1;
        CHistoryWidget panel;
        panel.setCurrentDevice(d->getDeviceTag());
        auto* caption = panel.findChild<QLabel*>(QStringLiteral("InnerLight0"));
        QVERIFY(caption);
        const QString english = caption->text();
        CConfiguration::instance()->languageCode = 0;
        // The caption pointer is used again after this call, so retranslateUi() must change the
        // text of the existing label and not build a new one.
        panel.retranslateUi();
        const QString chinese = caption->text();
        CConfiguration::instance()->languageCode = 1;
        panel.retranslateUi();
        const QString back = caption->text();
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the later functions in the wrong language.
        CConfiguration::instance()->languageCode = language;
        QCOMPARE(english, QStringLiteral("Inner Light0"));
        QCOMPARE(chinese, QStringLiteral("内置光源0"));
        QCOMPARE(back, english);
    }

    // In a low panel the page scrolls: every label keeps its height and no two overlap.
    // With the English package, as users see it, no label shows an identifier.
    void lowPanelKeepsRowsApart()
    {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/english/tavrin_en.qm")));
        qApp->installTranslator(&english);
        // Takes the translator out again on every return, including a failed check. Being declared
        // after the translator, it is destroyed first.
        struct Uninstall {
            QTranslator& t;
            ~Uninstall() { qApp->removeTranslator(&t); }
        } uninstall{english};
        // Matches two or more capitalised words run together: "ExposureTime" does, while "Exposure
        // Time" and "Exposure" do not. Such a text on screen means that a parameter name was shown
        // untranslated.
        static const QRegularExpression identifier(QStringLiteral("^[A-Z][a-z]+([A-Z][a-z]+)+$"));
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("AT0009", "127.0.0.69");
        CRvDevicePtr d = sims.connect(key);
        QVERIFY(d);
        CHistoryWidget panel;
        // At 150 pixels the rows can't all fit, so the page must scroll rather than squeeze them.
        panel.resize(900, 150);
        panel.setCurrentDevice(d->getDeviceTag());
        panel.onPushButtonClicked(BUTTON_AUTO_TUNE);
        panel.show();
        // Label positions and sizes are measured below, so the window must first be shown and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QWidget* page = w<QWidget>(panel, "AutoTune");
        QList<QRect> boxes;
        QStringList names;
        for (QLabel* l : page->findChildren<QLabel*>()) {
            // isVisibleTo() asks whether the label would show if the page did. Labels scrolled out
            // of sight are still checked; explicitly hidden ones are not.
            if (!l->isVisibleTo(page) || l->text().isEmpty())
                continue;
            QVERIFY2(l->height() >= l->minimumSizeHint().height(), qPrintable(l->objectName()));
            QVERIFY2(!identifier.match(l->text()).hasMatch(), qPrintable(l->objectName() + ": " + l->text()));
            // Converted to page coordinates, because labels in different rows have different
            // parents and their own positions could not be compared.
            boxes << QRect(l->mapTo(page, QPoint(0, 0)), l->size());
            names << l->objectName() + ":" + l->text();
        }
        // Keeps the overlap check from passing just because few or no labels were found.
        QVERIFY(boxes.size() > 10);
        // Starting j at i + 1 takes each pair once and never compares a label with itself. Boxes
        // that merely touch share no pixel and don't count as overlapping.
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!boxes[i].intersects(boxes[j]), qPrintable(names[i] + " / " + names[j]));
        QVERIFY(!testsupport::saveScreen(&panel, QStringLiteral("autotunepage_low")).isEmpty());
    }

    // An event goes from the simulated reader through the device manager to the feed, which queues
    // it for the GUI thread. The list therefore changes only while the event loop runs, hence the
    // QTRY checks after each push.
    void scores()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("AT0002", "127.0.0.62");
        const QString otherKey = sims.addGigE("AT0003", "127.0.0.63");
        CRvDevicePtr d = sims.connect(key);
        CRvDevicePtr other = sims.connect(otherKey);
        QVERIFY(d && other);
        CHistoryWidget panel;
        panel.setCurrentDevice(d->getDeviceTag());
        historytest::PanelFeed feed(&panel);
        panel.onPushButtonClicked(BUTTON_AUTO_TUNE);
        auto* list = w<QTreeWidget>(panel, "treeWidget_2");
        auto* best = w<QLabel>(panel, "BestScore");
        // Starts from a known state: with no scores the best one reads "0".
        panel.clearTuneList();
        QCOMPARE(best->text(), QStringLiteral("0"));

        sims.camera(key)->pushMessageChannelEvent(16, scoreEvent("10:00:01", "90").constData());
        QTRY_COMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(best->text(), QStringLiteral("90"));
        sims.camera(key)->pushMessageChannelEvent(16, scoreEvent("10:00:02", "85").constData());
        // 85 is listed on top as the newest entry, but the best score stays at 90. Column 0 holds
        // the event's time, column 1 its score.
        QTRY_COMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(best->text(), QStringLiteral("90"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("85"));
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("10:00:02"));

        // Another device's event, a text that is not JSON, another page: nothing changes.
        const int seen = feed.events();
        sims.camera(otherKey)->pushMessageChannelEvent(16, scoreEvent("10:00:03", "99").constData());
        sims.camera(key)->pushMessageChannelEvent(16, "{not json");
        // The feed counts an event after the panel has handled it. Waiting for the count proves
        // that the ignored events really arrived; an unchanged list alone could just mean that
        // they were still under way.
        QTRY_COMPARE(feed.events(), seen + 2);
        // With another page in front, the 95 is dropped, not kept for later.
        panel.onPushButtonClicked(BUTTON_TUNE_MODEL);
        sims.camera(key)->pushMessageChannelEvent(16, scoreEvent("10:00:04", "95").constData());
        QTRY_COMPARE(feed.events(), seen + 3);
        QCOMPARE(list->topLevelItemCount(), 2);
        panel.onPushButtonClicked(BUTTON_AUTO_TUNE);
        sims.camera(key)->pushMessageChannelEvent(16, scoreEvent("10:00:05", "10").constData());
        // The list grows from 2 to 3, by the new 10 only. The best score is still 90, which
        // confirms that neither 99 nor 95 was taken in.
        QTRY_COMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(best->text(), QStringLiteral("90"));
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("10:00:05"));
        QCOMPARE(w<QTreeWidget>(panel, "TuneModel_tree")->topLevelItemCount(), 0);
        QVERIFY(!testsupport::saveScreen(&panel, QStringLiteral("autotunepage_scores")).isEmpty());
    }

    // A real run: the reader's "AutoTune" update resets the page and brings it to the
    // front, then its scores fill it.
    void realAutoTuneRunResetsThenFillsThePage()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("AT0005", "127.0.0.65");
        CRvDevicePtr d = sims.connect(key);
        QVERIFY(d);
        auto cam = sims.camera(key);
        cam->setCommandDurationMs(600000); // still tuning when the test ends
        // The three scores come 100 ms apart, so the waits below see the list grow step by step.
        cam->setTuneScoreIntervalMs(100);
        CHistoryWidget panel;
        panel.resize(1200, 360);
        panel.setCurrentDevice(d->getDeviceTag());
        historytest::PanelFeed feed(&panel);
        panel.onPushButtonClicked(BUTTON_AUTO_TUNE);
        auto* list = w<QTreeWidget>(panel, "treeWidget_2");
        auto* best = w<QLabel>(panel, "BestScore");
        // Both are higher than any score of the coming run (64, 81, 93), so a best score that
        // survived the reset would show up as 99.
        cam->pushMessageChannelEvent(16, scoreEvent("09:59:58", "99").constData());
        cam->pushMessageChannelEvent(16, scoreEvent("09:59:59", "98").constData());
        QTRY_COMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(best->text(), QStringLiteral("99"));
        // Leaves the auto-tune page first; otherwise the switch to index 4 below would prove
        // nothing.
        panel.onPushButtonClicked(BUTTON_TUNE_MODEL);
        auto* pages = w<QStackedWidget>(panel, "stackedWidget_2");
        QVERIFY(pages->currentIndex() != 4);

        // Starts the run on the reader. The resulting parameter update reaches the panel through
        // the feed, as the scores do.
        QVERIFY(d->setParamCmdValue("AutoTune"));
        QTRY_COMPARE(pages->currentIndex(), 4); // the update brings the auto-tune page
        QTRY_COMPARE(list->topLevelItemCount(), 3);
        // 93 is the reader's last score: once it heads the list every score has arrived.
        QTRY_VERIFY(list->topLevelItemCount() > 0 && list->topLevelItem(0)->text(1) == QLatin1String("93"));
        // Checked again because 3 alone is ambiguous: two old entries plus the first new score
        // would also make 3. Without the reset the list would hold five by the time 93 is on top.
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(best->text(), QStringLiteral("93")); // 99 went with the reset
        QStringList scores;
        // Index 0 is the newest entry, so the run's 64, 81, 93 reads backwards here.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            scores << list->topLevelItem(i)->text(1);
            QVERIFY(!list->topLevelItem(i)->text(0).isEmpty()); // the reader's event time
        }
        QCOMPARE(scores, (QStringList{"93", "81", "64"})); // newest first
        QVERIFY(!testsupport::saveScreen(&panel, QStringLiteral("autotunepage_run")).isEmpty());
    }
};

QTEST_MAIN(TestAutoTunePage)
#include "tst_autotunepage.moc"
