// A disabled button looks disabled in the skin the program ships: on every settings
// page of the window and in the pages' dialogs each push and tool button is grabbed
// enabled and disabled and the pictures must differ. The configuration page's "Save",
// disabled while a panel is expanded, looks it; collapsed, it saves the user set.
#include "EndToEnd.h"

#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Dialogs/CodeAngleFilterDlg.h"
#include "UnitCentralWidget/Dialogs/MoreConfig.h"
#include "UnitCentralWidget/Dialogs/UndisplayCharKeyDlg.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitMultiConfig/ConfigChangeForm.h"
#include "UnitMultiConfig/ConfigModifyForm.h"

#include <QPushButton>
#include <QToolButton>

using mwtest::Rig;

namespace {

// Pixels inside the button's frame whose colour differs clearly between the two
// pictures: a frame drawn a shade lighter alone does not tell the user anything.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    constexpr int kFrame = 2;
    int n = 0;
    for (int y = kFrame; y < a.height() - kFrame; ++y)
        for (int x = kFrame; x < a.width() - kFrame; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) >= 48)
                ++n;
        }
    return n;
}

// The button's pictures enabled and disabled, in the style sheet applied; its own
// state is put back.
QPair<QImage, QImage> looks(QAbstractButton* b)
{
    const bool own = !b->testAttribute(Qt::WA_ForceDisabled);
    b->setEnabled(true);
    const QImage on = b->grab().toImage();
    b->setEnabled(false);
    const QImage off = b->grab().toImage();
    b->setEnabled(own);
    return {on, off};
}

QString nameOf(QAbstractButton* w)
{
    QStringList path;
    for (QWidget* p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty() || !p->parentWidget())
            path.prepend(QString::fromLatin1(p->metaObject()->className()) + "#" + p->objectName());
    if (w->objectName().isEmpty())
        path << QString::fromLatin1(w->metaObject()->className()) + " \"" + static_cast<QAbstractButton*>(w)->text() + "\"";
    return path.mid(qMax(0, path.size() - 3)).join(" > ");
}

// Every shown push and tool button below `root` whose parent is enabled; the ones that
// look the same disabled are listed in `same`.
int sweep(QWidget* root, QStringList& same)
{
    int checked = 0;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            continue;
        if (!b->isVisible() || b->size().isEmpty() || (b->parentWidget() && !b->parentWidget()->isEnabled()))
            continue;
        const auto pictures = looks(b);
        ++checked;
        if (differingPixels(pictures.first, pictures.second) < 8) {
            const QString name = nameOf(b);
            if (!same.contains(name))
                same << name;
        }
    }
    return checked;
}

// The reader connected and chosen, the window in expert mode; null when it did not connect.
CRvDevicePtr inExpertMode(Rig& rig, const QString& key)
{
    if (!rig.readers.camera(key) || !rig.readers.camera(key)->setImageSize(320, 240))
        return nullptr;
    CRvDevicePtr d = rig.readers.connect(key);
    if (!d)
        return nullptr;
    rig.window->OnSelectDevice(d);
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    return d;
}

} // namespace

class TestDisabledButtons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mwtest::applySkin(); }

    void everyPageButtonLooksDisabled_data();
    void everyPageButtonLooksDisabled();
    void configurationSaveLooksDisabledWhileAPanelIsExpanded();
};

void TestDisabledButtons::everyPageButtonLooksDisabled_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("multi-configuration reader") << "SimReader-G3.json";
    QTest::newRow("user-set reader") << "SimReader-G1.json";
}

void TestDisabledButtons::everyPageButtonLooksDisabled()
{
    QFETCH(QString, description);
    Rig rig;
    const QString key = rig.readers.addGigE("DB-0001", "127.0.0.73", description.toLatin1().constData());
    MainWindow* w = rig.show();
    const CRvDevicePtr d = inExpertMode(rig, key);
    QVERIFY(d);
    const CCustomTitleWidget::Form* bar = rig.ui().customTitleWidget->form();
    QStringList same;
    int checked = 0;
    for (QToolButton* page : {bar->btnScanSetting, bar->btnCodeReadingSetting, bar->btnCommunicationSetting,
                              bar->btnTriggerSetting, bar->btnOutputSetting, bar->btnCfgManagement, bar->btnAutoTune,
                              bar->btnTuneModel}) {
        if (!page->isVisible() || !page->isEnabled())
            continue;
        page->click();
        QTest::qWait(50);
        checked += sweep(rig.ui().centralWidget, same);
    }
    // The configuration page with each panel expanded in turn.
    bar->btnCfgManagement->click();
    QTest::qWait(50);
    if (CConfigManagement* config = rig.ui().centralWidget->configPage(d); config && !config->isUserSetLayout()) {
        for (QWidget* panel : {static_cast<QWidget*>(config->modifyForm()), static_cast<QWidget*>(config->changeForm())}) {
            panel->findChild<QToolButton*>(QStringLiteral("btn_expand"))->click();
            QTest::qWait(30);
            checked += sweep(config, same);
        }
    }
    testsupport::saveScreen(w, QStringLiteral("disabled-buttons-window-%1").arg(description.section('.', 0, 0)));

    // The pages' dialogs.
    {
        CMoreConfig more;
        more.setDevice(d);
        more.show();
        QVERIFY(QTest::qWaitForWindowExposed(&more));
        checked += sweep(&more, same);
    }
    {
        CCodeAngleFilterDlg angles;
        angles.show();
        QVERIFY(QTest::qWaitForWindowExposed(&angles));
        checked += sweep(&angles, same);
    }
    for (int kind : {0, 1}) {
        CUndisplayCharKeyDlg keys(nullptr, kind);
        keys.show();
        QVERIFY(QTest::qWaitForWindowExposed(&keys));
        checked += sweep(&keys, same);
    }
    QVERIFY(checked > 20);
    QVERIFY2(same.isEmpty(), qPrintable(QStringLiteral("%1 of %2 buttons look the same disabled:\n").arg(same.size()).arg(checked)
                                        + same.join('\n')));
    bar->btnExitConfig->click();
    d->stopStream();
}

// "Save" and "Restore" are disabled while the management or switching panel is
// expanded: the user sees it. Collapsed, "Save" saves the reader's user set.
void TestDisabledButtons::configurationSaveLooksDisabledWhileAPanelIsExpanded()
{
    Rig rig;
    const QString key = rig.readers.addGigE("DB-0002", "127.0.0.74");
    auto cam = rig.readers.camera(key);
    rig.show();
    const CRvDevicePtr d = inExpertMode(rig, key);
    QVERIFY(d);
    const CCustomTitleWidget::Form* bar = rig.ui().customTitleWidget->form();
    bar->btnCfgManagement->click();
    CConfigManagement* page = nullptr;
    QTRY_VERIFY((page = rig.ui().centralWidget->configPage(d)) && page->isVisible());
    QVERIFY(!page->isUserSetLayout());
    auto* save = page->findChild<QToolButton*>(QStringLiteral("btnCfgSave"));
    auto* restore = page->findChild<QToolButton*>(QStringLiteral("btnRestore"));
    auto* exportButton = page->findChild<QToolButton*>(QStringLiteral("btn_Export"));
    QVERIFY(save && restore && exportButton);
    const QImage enabledSave = save->grab().toImage();
    testsupport::saveScreen(save, QStringLiteral("disabled-buttons-save-enabled"));

    for (QWidget* panel : {static_cast<QWidget*>(page->modifyForm()), static_cast<QWidget*>(page->changeForm())}) {
        panel->findChild<QToolButton*>(QStringLiteral("btn_expand"))->click();
        QVERIFY(!save->isEnabled() && !restore->isEnabled());
        const QImage disabledSave = save->grab().toImage();
        testsupport::saveScreen(save, QStringLiteral("disabled-buttons-save-disabled"));
        QVERIFY2(differingPixels(enabledSave, disabledSave) >= 8, "a disabled Save looks as an enabled one");
        testsupport::saveScreen(page, QStringLiteral("disabled-buttons-save-while-%1-expanded")
                                          .arg(panel == page->modifyForm() ? "management" : "switching"));
        // A click on it does nothing.
        cam->clearWriteLog();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(mwtest::writeLog(cam).filter(QStringLiteral("UserSetSave")), QStringList());
        panel->findChild<QToolButton*>(QStringLiteral("btn_collpase"))->click();
        QVERIFY(save->isEnabled() && restore->isEnabled());
        QCOMPARE(differingPixels(enabledSave, save->grab().toImage()), 0);
    }
    // Another button of the page the program disables (while the reader streams).
    const auto exportLooks = looks(exportButton);
    QVERIFY(differingPixels(exportLooks.first, exportLooks.second) >= 8);

    // Collapsed, Save stores the running values into the start-up user set.
    double exposure = 0;
    QVERIFY(d->getParamDoubleValue(QStringLiteral("ExposureTime"), exposure));
    QVERIFY(d->setParamDoubleValue("ExposureTime", exposure + 500));
    cam->clearWriteLog();
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY2(mwtest::writeLog(cam).contains(QStringLiteral("UserSetSave()")), qPrintable(mwtest::writeLog(cam).join(", ")));
    // The reader's start-up user set holds the new value: loaded after a change, it comes back.
    QString startup;
    QVERIFY(d->getParamEnumValue(QStringLiteral("UserSetDefault"), startup));
    QVERIFY(d->setParamDoubleValue("ExposureTime", exposure));
    QVERIFY(d->setParamEnumValue("UserSetSelector", startup) && d->setParamCmdValue("UserSetLoad"));
    double loaded = 0;
    QVERIFY(d->getParamDoubleValue(QStringLiteral("ExposureTime"), loaded));
    QCOMPARE(loaded, exposure + 500);
    testsupport::saveScreen(page, QStringLiteral("disabled-buttons-save-collapsed"));
    bar->btnExitConfig->click();
    d->stopStream();
}

QTEST_MAIN(TestDisabledButtons)
#include "tst_disabled_buttons.moc"
