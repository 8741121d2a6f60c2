// The device list as a user meets it at the window's default size, in English and
// Chinese: every row shows its model and address whole, the hover strip stands over its
// own row's end only and a double-click on the name still connects; "Connect all" names
// the readers as their rows do. The choosers start where the user can write, an export
// gets the suffix of its type (its import finds it), and a refused save says the previous
// file is kept only where there was one. Screens: devlist-*.
#include "DeviceRows.h"
#include "EndToEnd.h"
#include "Unprivileged.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitDeviceList/DeviceNameDelegate.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "Utils/DataFolders.h"

#include <QFileDialog>
#include <QListView>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

const QSize kDefaultWindow(1200, 750);

CDiscoveryDevicesForm* deviceListOf(MainWindow* w)
{
    auto* list = w->findChild<CDiscoveryDevicesForm*>();
    CDeviceManager::instance()->refreshDevices();
    return list;
}

// The rows of a test run in both languages: "language" 1 English, 0 Chinese.
void languageRows()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 1;
    QTest::newRow("Chinese") << 0;
}

using mwtest::nameIndex;
using mwtest::nameRect;
using mwtest::shownName;

QString home() { return QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)).absolutePath(); }

// The program as installed for everyone: run-time files in the user's folder.
class InstalledFolders {
public:
    explicit InstalledFolders(const QString& program) { tavrin::setDataFolders(program, m_data.path()); }
    ~InstalledFolders() { tavrin::setDataFolders(QString(), QString()); }
    QString data() const { return m_data.path(); }

private:
    QTemporaryDir m_data;
};

// One file chooser as the answerer met it.
struct Chooser {
    QString title;
    QString folder;     // where it opened
    QStringList filters; // its types' patterns
    QStringList listed; // the files its view lists under its chosen type
    QString filter;     // that type as shown
};

QStringList patternsOf(QFileDialog* d)
{
    static const QRegularExpression inBrackets(QStringLiteral("\\(([^()]*)\\)"));
    QStringList out;
    for (const QString& f : d->nameFilters()) {
        const QRegularExpressionMatch m = inBrackets.match(f);
        out << (m.hasMatch() ? m.captured(1) : f).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return out;
}

// The names the chooser's file view lists (what the user can pick), once its folder is
// read: waits up to 5 s for `awaited` to show.
QStringList listedFiles(QFileDialog* d, const QString& awaited)
{
    auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return {};
    QStringList out;
    QTest::qWaitFor(
        [&] {
            out.clear();
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                out << view->model()->index(r, 0, view->rootIndex()).data().toString();
            return out.contains(awaited);
        },
        5000);
    return out;
}

} // namespace

class TestDevlistWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        mwtest::applySkin();
        // The file dialogs keep their history in Qt's own settings, whose folder Qt takes from
        // the first rig's XDG_CONFIG_HOME and keeps: one folder for the whole program instead.
        QVERIFY(m_qtSettings.isValid());
        for (const QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(f, QSettings::UserScope, m_qtSettings.path());
    }

    void rowsShowModelAndAddress_data() { languageRows(); }
    void rowsShowModelAndAddress()
    {
        QFETCH(int, language);
        const QString lang = language ? QStringLiteral("en") : QStringLiteral("zh");
        mwtest::Rig rig;
        const QString g1 = rig.readers.addGigE("ROW-G1", "127.0.10.22", "SimReader-G1.json");
        const QString g3 = rig.readers.addGigE("ROW-G3", "127.0.10.23", "SimReader-G3.json");
        QVERIFY(!g1.isEmpty() && !g3.isEmpty());
        MainWindow* w = rig.make();
        w->resize(kDefaultWindow);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->applyLanguage(language);
        auto* list = deviceListOf(w);
        const CRvDevicePtr d1 = rig.readers.device(g1), d3 = rig.readers.device(g3);
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(d1) && list->findDeviceItem(d3), 10000);
        QTreeWidget* tree = list->deviceList();
        QTreeWidgetItem* row1 = list->findDeviceItem(d1);
        QTreeWidgetItem* row3 = list->findDeviceItem(d3);
        QCOMPARE(row1->text(1), QStringLiteral("SimReader-G1 [127.0.10.22]"));
        QCOMPARE(row3->text(1), QStringLiteral("SimReader-G3 [127.0.10.23]"));
        QTest::qWait(50);

        // Not hovered, every row shows its whole name.
        for (QTreeWidgetItem* row : {row1, row3})
            QCOMPARE(shownName(tree, row), row->text(1));
        testsupport::saveScreen(list, "devlist-rows-default-" + lang);

        // The pointer over the first row: its strip stands over that row's end only.
        const int nameWidth = tree->columnWidth(1);
        emit tree->itemEntered(row1, 1);
        QCoreApplication::processEvents();
        QWidget* strip = tree->itemWidget(row1, 2);
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(tree->columnWidth(1), nameWidth);
        QCOMPARE(strip->geometry().right(), tree->viewport()->width() - 1);
        QCOMPARE(strip->geometry().top(), tree->visualItemRect(row1).top());
        testsupport::saveScreen(list, "devlist-rows-hover-" + lang);
        QCOMPARE(shownName(tree, row3), row3->text(1));
        // The hovered name keeps its address and the model's end, which tells G1 from G3.
        const QString hovered = shownName(tree, row1);
        QVERIFY2(hovered.endsWith(QStringLiteral("1 [127.0.10.22]")), qPrintable(hovered));
        QVERIFY2(nameRect(tree, row1).right() < strip->geometry().left(), qPrintable(hovered));
        emit tree->itemEntered(row3, 1);
        QCoreApplication::processEvents();
        QCOMPARE(shownName(tree, row1), row1->text(1));
        QVERIFY2(shownName(tree, row3).endsWith(QStringLiteral("3 [127.0.10.23]")), qPrintable(shownName(tree, row3)));
        emit tree->itemEntered(row1, 1);
        QCoreApplication::processEvents();

        // A double-click on the name it shows connects; the strip takes none of it.
        const QRect name = nameRect(tree, row1);
        const QPoint at(name.left() + name.width() * 90 / 100, name.center().y());
        QVERIFY(!qobject_cast<QAbstractButton*>(tree->viewport()->childAt(at)));
        QVERIFY(tree->itemAt(at) == row1);
        tree->setCurrentItem(row1);
        emit tree->itemDoubleClicked(row1, 1);
        QTRY_VERIFY_WITH_TIMEOUT(d1->isConnected(), 10000);
        for (const mwtest::Modal& m : rig.answers.runs)
            QVERIFY2(m.kind != QLatin1String("CSetIPDlg"), "the double-click opened Set IP Address");
        // The connect's thread may still be ending (a close is refused until it has).
        QTRY_VERIFY_WITH_TIMEOUT(d1->closeDevice(true), 10000);
    }

    // Readers that "Connect all" leaves closed are named as their rows name them; two rows
    // that read alike are told apart by their keys.
    void connectAllNamesReadersAsRows_data() { languageRows(); }
    void connectAllNamesReadersAsRows()
    {
        QFETCH(int, language);
        const QString lang = language ? QStringLiteral("en") : QStringLiteral("zh");
        mwtest::Rig rig;
        const QString g1 = rig.readers.addGigE("HELD-G1", "127.0.10.32", "SimReader-G1.json");
        const QString g3 = rig.readers.addGigE("HELD-G3", "127.0.10.33", "SimReader-G3.json");
        for (const QString& key : {g1, g3})
            rig.readers.camera(key)->setForeignAccess(2);
        MainWindow* w = rig.make();
        w->resize(kDefaultWindow);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->applyLanguage(language);
        auto* list = deviceListOf(w);
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(rig.readers.device(g1)) && list->findDeviceItem(rig.readers.device(g3)),
                                 10000);
        QTRY_COMPARE(rig.readers.device(g1)->getAccessPermission(), 2);
        QTRY_COMPARE(rig.readers.device(g3)->getAccessPermission(), 2);
        rig.answers.screenNext = "devlist-connectall-box-" + lang;
        list->findChild<QPushButton*>(QStringLiteral("btnConnectAll"))->click();
        QTRY_COMPARE(rig.answers.count(QStringLiteral("box")), 1);
        const QString text = rig.answers.texts().first();
        for (const QString& key : {g1, g3}) {
            QVERIFY2(text.contains(list->findDeviceItem(rig.readers.device(key))->text(1)), qPrintable(text));
            QVERIFY2(!text.contains(key), qPrintable(text));
        }
    }

    // Installed for everyone, the device list's import and export and Config Management's
    // export open in the user's home; the exports get their type's suffix and the import's
    // filter finds the list just exported.
    void choosersStartWhereTheUserCanWrite_data() { languageRows(); }
    void choosersStartWhereTheUserCanWrite()
    {
        QFETCH(int, language);
        const QString lang = language ? QStringLiteral("en") : QStringLiteral("zh");
        mwtest::Rig rig;
        const QString key = rig.readers.addGigE("CHOOSE", "127.0.10.40");
        MainWindow* w = rig.show();
        w->applyLanguage(language);
        InstalledFolders installed(rig.readers.program().root());
        auto* list = deviceListOf(w);
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(rig.readers.device(key)), 60000);
        const QString listFile = QDir(home()).filePath(QStringLiteral("devlist-exported"));
        QFile::remove(listFile + QStringLiteral(".json"));
        QList<Chooser> seen;
        QString typed;
        const QString awaited = QStringLiteral("devlist-exported.json");
        tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            if (!files)
                return int(QDialog::Rejected);
            seen << Chooser{files->windowTitle(), files->directory().absolutePath(), patternsOf(files),
                            files->fileMode() == QFileDialog::ExistingFile ? listedFiles(files, awaited) : QStringList(),
                            files->selectedNameFilter()};
            testsupport::saveScreen(files, QStringLiteral("devlist-chooser-%1-%2").arg(seen.size()).arg(lang));
            if (typed.isEmpty())
                return int(QDialog::Rejected);
            files->selectFile(typed);
            return int(QDialog::Accepted);
        });

        typed = listFile;
        list->findChild<QPushButton*>(QStringLiteral("btn_ExportCollect"))->click();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].folder, home());
        QVERIFY2(QFile::exists(listFile + QStringLiteral(".json")), "the export has no .json");
        QVERIFY(!QFile::exists(listFile));

        typed.clear();
        list->findChild<QPushButton*>(QStringLiteral("btn_ImportCollect"))->click();
        QCOMPARE(seen.size(), 2);
        if (language)
            QCOMPARE(seen[1].title, QStringLiteral("Select a File"));
        QCOMPARE(seen[1].folder, home());
        QVERIFY2(!QDir(seen[1].folder).entryList(seen[1].filters, QDir::Files).filter("devlist-exported").isEmpty(),
                 qPrintable(seen[1].filters.join(' ')));
        // What the chooser itself lists: the file just exported, under the export's type.
        QVERIFY2(seen[1].listed.contains(QStringLiteral("devlist-exported.json")),
                 qPrintable(seen[1].filter + QStringLiteral(": ") + seen[1].listed.join(' ')));
        QCOMPARE(seen[1].filter, seen[0].filter);
        QCOMPARE(seen[1].filter, language ? QStringLiteral("JSON files (*.json)") : QStringLiteral("JSON 文件 (*.json)"));
        QFile::remove(listFile + QStringLiteral(".json"));

        // Config Management's "Export Config".
        const CRvDevicePtr device = rig.readers.device(key);
        e2e::connectFromDeviceList(rig, device);
        QTRY_VERIFY_WITH_TIMEOUT(device->isMultiConfigLoaded(), 60000);
        CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
        QTRY_VERIFY_WITH_TIMEOUT(w->currentDevice() == device && e2e::paneOf(grid, device), 60000);
        rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
        QTest::qWait(300);
        rig.ui().customTitleWidget->form()->btnCfgManagement->click();
        CConfigManagement* page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = rig.ui().centralWidget->configPage(device)) && page->isVisible(), 60000);
        const QString params = QDir(home()).filePath(QStringLiteral("devlist-params"));
        QFile::remove(params + QStringLiteral(".xml"));
        typed = params;
        // The transfer buttons wait for the pane's stop, which ends on a worker.
        auto* exportButton = page->findChild<QToolButton*>(QStringLiteral("btn_Export"));
        QVERIFY(exportButton);
        QTRY_VERIFY2_WITH_TIMEOUT(
            exportButton->isEnabled(),
            qPrintable(QStringLiteral("opened %1 grabbing %2 starting %3 stopping %4 toolbar's device %5")
                           .arg(device->isStreamOpened())
                           .arg(device->isGrabbing())
                           .arg(device->isStreamStarting())
                           .arg(device->isStreamStopping())
                           .arg(rig.ui().videoManagerForm->currentDevice() == device)),
            60000);
        exportButton->click();
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[2].folder, home());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(params + QStringLiteral(".xml")), 60000);
        QVERIFY(!QFile::exists(params));
        QFile::remove(params + QStringLiteral(".xml"));
        QVERIFY(device->closeDevice(true));
    }

    // A save the folder refuses says the previous file is kept only where there was one.
    void refusedSaveSaysWhatItKept_data()
    {
        QTest::addColumn<bool>("previous");
        QTest::addColumn<int>("language");
        QTest::newRow("no previous file, English") << false << 1;
        QTest::newRow("previous file, English") << true << 1;
        QTest::newRow("no previous file, Chinese") << false << 0;
        QTest::newRow("previous file, Chinese") << true << 0;
    }
    void refusedSaveSaysWhatItKept()
    {
        QFETCH(bool, previous);
        QFETCH(int, language);
        mwtest::Rig rig;
        MainWindow* w = rig.show();
        w->applyLanguage(language);
        auto* list = deviceListOf(w);
        // A folder the user may read but not write (root's, or without write bits).
        QTemporaryDir locked(QStringLiteral("/tmp/tavrin-devlist-XXXXXX")); // a place every user may enter
        const QString target = QDir(locked.path()).filePath(QStringLiteral("list.json"));
        if (previous) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("{}") == 2);
        }
        QVERIFY(::chmod(QFile::encodeName(locked.path()).constData(), 0555) == 0);
        const QString screen = QStringLiteral("devlist-export-refused-%1-%2").arg(previous ? "previous" : "new", language ? "en" : "zh");
        int boxes = 0;
        QString told;
        QImage look;
        {
            tavrin::ScopedDialogAnswerer flow([&](QDialog* d) {
                if (auto* files = qobject_cast<QFileDialog*>(d)) {
                    files->selectFile(target);
                    return int(QDialog::Accepted);
                }
                if (auto* msg = d->findChild<QLabel*>(QStringLiteral("lbMsg"))) {
                    ++boxes;
                    told = msg->text();
                    d->show();
                    QTest::qWait(50);
                    look = d->grab().toImage(); // kept once the program's user is back
                }
                return int(QDialog::Rejected);
            });
            testsupport::UnprivilegedScope user;
            QVERIFY(user.ok());
            list->findChild<QPushButton*>(QStringLiteral("btn_ExportCollect"))->click();
        }
        ::chmod(QFile::encodeName(locked.path()).constData(), 0755);
        QCOMPARE(boxes, 1);
        QDir().mkpath(testsupport::screensFolder());
        QVERIFY(look.save(QDir(testsupport::screensFolder()).filePath(screen + QStringLiteral(".png"))));
        const QString kept = language ? QStringLiteral("The previous file is kept.") : QStringLiteral("已保留原文件");
        const QString refused = language ? QStringLiteral("could not be saved") : QStringLiteral("无法保存");
        QVERIFY2(told.contains(refused) && told.contains(QStringLiteral("list.json")), qPrintable(told));
        QVERIFY2(told.contains(kept) == previous, qPrintable(told));
        QCOMPARE(QFile::exists(target), previous);
    }

private:
    QTemporaryDir m_qtSettings;
};

QTEST_MAIN(TestDevlistWindow)
#include "tst_devlist_window.moc"
