// Export and import of the parameter file from the configuration management page:
// the transfer guard in the write log, result texts, the save question.
#include "MgmtFixture.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/QuitSignals.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"

#include <QTemporaryDir>

using namespace mgmttest;

namespace {
// Picks the guard's lines from the write log. Entering a transfer sets the register to 1 and the
// main switch off; leaving sets the register to 0 and may turn the switch on again.
const QStringList kGuard = {"reg 0xCCEDDD93", "MainSwitchEnable="};

// Every feature's value as the reader serves it.
QMap<QString, QString> values(const Reader& reader)
{
    QMap<QString, QString> out;
    // A feature whose text cannot be read is left out of the map, so it takes no part in the
    // comparison from that side.
    for (const auto& name : reader.sim->featureNames()) {
        Corvan::Infra::CString text;
        if (reader.sim->valueText(name, text))
            out.insert(QString::fromStdString(name), QString::fromStdString(text));
    }
    return out;
}

// Goes by the names in a. A name missing from b reads as an empty string and counts as different
// unless its value in a is empty too; names found only in b are not reported.
QStringList differing(const QMap<QString, QString>& a, const QMap<QString, QString>& b)
{
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (b.value(it.key()) != it.value())
            out << it.key();
    return out;
}
} // namespace

// The tests call the page's slots directly. Answers replies to the dialogs and records them, so
// each result is judged by the box texts, the write log and the values the reader serves.
class TestConfigMgmtTransfer : public QObject {
    Q_OBJECT
private slots:
    void cancelledFileDialog_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("export") << false;
        QTest::newRow("import") << true;
    }
    void cancelledFileDialog()
    {
        QFETCH(bool, import);
        Reader reader;
        QVERIFY(reader.open("CM0201", "127.0.38.21"));
        // The switch must be on beforehand, or the guard's way back to "true" could not be seen.
        QVERIFY(reader.device->setParamBoolValue("MainSwitchEnable", true));
        CConfigManagement page(reader.device);
        reader.sim->clearWriteLog();
        Answers answers; // no file: cancel
        if (import)
            page.on_btn_Import_clicked();
        else
            page.on_btn_Export_clicked();
        QCOMPARE(answers.answerer.count(), 1); // the file dialog only
        // The guard closes around the file dialog as well: even a cancelled transfer writes all
        // four lines, in this order.
        QCOMPARE(linesOf(reader, kGuard), QStringList({"reg 0xCCEDDD93=0x1", "MainSwitchEnable=false",
                                                       "reg 0xCCEDDD93=0x0", "MainSwitchEnable=true"}));
    }

    void exportedFileImportsBackEveryValue()
    {
        Reader reader;
        QVERIFY(reader.open("CM0202", "127.0.38.22"));
        reader.device->setLoadRetryDelayMs(1);
        CConfigManagement page(reader.device);
        QTemporaryDir dir;
        Answers answers;
        answers.file = dir.filePath("params.xml");
        QVERIFY(reader.device->setParamIntValue("ConfigExposureTime", 1234));
        QVERIFY(reader.device->setParamDoubleValue("ExposureTime", 2500.0));
        // Taken just before the export, with 1234 and 2500 in place, as the state the import has
        // to bring back.
        const QMap<QString, QString> exported = values(reader);
        // Values that move by themselves (clocks, counters) are not the transfer's business.
        QTest::qWait(20);
        // Names that differ after 20 ms without any write change on their own and are taken out of
        // the final comparison.
        const QStringList moving = differing(exported, values(reader));
        page.on_btn_Export_clicked();
        // value(0) gives an empty string when no box came up, so the check fails instead of
        // reading past the end of the list.
        QCOMPARE(answers.boxes.value(0).contains("Export config succeed."), true);
        QVERIFY(QFileInfo::exists(answers.file));

        // Both values move away from the exported ones, so 1234 and 2500 can only come back from
        // the file.
        QVERIFY(reader.device->setParamIntValue("ConfigExposureTime", 4321));
        QVERIFY(reader.device->setParamDoubleValue("ExposureTime", 800.0));
        reader.sim->clearWriteLog();
        answers.clear();
        answers.ok = false; // no save afterwards
        page.on_btn_Import_clicked();
        QVERIFY2(answers.boxes.value(0).contains("Configuration file has been successfully imported."),
                 qPrintable(answers.boxes.join(" / ")));
        QVERIFY(answers.boxes.value(1).contains("Do you need to save the current properties?"));
        QCOMPARE(reader.value("ConfigExposureTime"), QStringLiteral("1234"));
        QCOMPARE(reader.value("ExposureTime").toDouble(), 2500.0);
        QStringList changed = differing(exported, values(reader));
        for (const QString& name : moving)
            changed.removeAll(name);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(", "))); // every value came back
        // Declining the question leaves no save in the log. The log is not cleared again, so this
        // check also shows that the UserSetSave found further down belongs to the second import.
        QVERIFY(reader.writes().filter("UserSetSave").isEmpty());

        // OK on the question saves the user set.
        answers.clear();
        // clear() keeps the file path, so the second import reads the same file; only the answer
        // changes.
        answers.ok = true;
        page.on_btn_Import_clicked();
        QVERIFY(!reader.writes().filter("UserSetSave").isEmpty());
        QVERIFY(answers.boxes.last().contains("Save data successfully."));
    }

    void fileOfAnotherModel()
    {
        Reader g3;
        QVERIFY(g3.open("CM0203", "127.0.38.23", "SimReader-G3.json"));
        QTemporaryDir dir;
        const QString file = dir.filePath("g3.xml");
        // Return value 0 means that the file was saved.
        QCOMPARE(g3.device->saveParamsToFile(file.toStdString(), false), 0);

        Reader reader;
        QVERIFY(reader.open("CM0204", "127.0.38.24"));
        QVERIFY(reader.device->setParamBoolValue("MainSwitchEnable", true));
        CConfigManagement page(reader.device);
        reader.sim->clearWriteLog();
        Answers answers;
        answers.file = file;
        page.on_btn_Import_clicked();
        QCOMPARE(answers.boxes.size(), 1); // the result only: no save question
        QVERIFY2(answers.boxes.last().contains(
                     "Configuration file import failed: unsupported configuration file, camera model does not match."),
                 qPrintable(answers.boxes.last()));
        // A model mismatch has no list of failed properties, so the detail text stays empty.
        QCOMPARE(answers.details.last(), QString());
        // Nothing was imported: the main switch is back on.
        QCOMPARE(linesOf(reader, kGuard).mid(linesOf(reader, kGuard).size() - 2),
                 QStringList({"reg 0xCCEDDD93=0x0", "MainSwitchEnable=true"}));
        QCOMPARE(reader.value("MainSwitchEnable"), QStringLiteral("true"));
    }

    // The program quits while the import's result box is open: the page writes nothing
    // more; the reader's close ends the transfer (the register back to 0 and, after a
    // failed import, the main switch on again) before its message channel.
    void quitWithTheResultBoxOpen_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QStringList>("closeWrites");
        // The rows differ in one line. After a successful import the close leaves the main switch
        // alone, and it ends off; after a failed one the close turns it on again.
        QTest::newRow("imported") << true << QStringList({"reg 0xCCEDDD93=0x0", "reg 0xB00=0x0"});
        QTest::newRow("failed") << false
                                << QStringList({"reg 0xCCEDDD93=0x0", "MainSwitchEnable=true", "reg 0xB00=0x0"});
    }
    void quitWithTheResultBoxOpen()
    {
        QFETCH(bool, imported);
        QFETCH(QStringList, closeWrites);
        Reader reader;
        QVERIFY(reader.open("CM0207", "127.0.38.27"));
        QTemporaryDir dir;
        const QString file = exportedFile(reader, dir);
        QVERIFY(!file.isEmpty());
        if (!imported) {
            // The file object lives only in this block. Leaving it closes the file and flushes the
            // text before the import reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("<?xml version=\"1.0\"?><Root><Manifest><DeviceModel>SimReader-Other</DeviceModel></Manifest>"
                    "<CameraConfig/></Root>");
        }
        QVERIFY(reader.device->setParamBoolValue("MainSwitchEnable", true));
        CConfigManagement page(reader.device);
        reader.sim->clearWriteLog();
        // Stays -1 until the first box, then holds the length of the write log at the quit.
        // mid(atQuit) is then everything written afterwards.
        int atQuit = -1;
        QStringList boxes;
        // Sees each dialog in turn: the file dialog gets the file and is accepted, any other one
        // is recorded and rejected.
        const tavrin::ScopedDialogAnswerer answers([&](QDialog* d) {
            if (auto* files = qobject_cast<QFileDialog*>(d)) {
                files->selectFile(file);
                return int(QDialog::Accepted);
            }
            boxes << d->findChildren<QLabel*>().value(0)->text();
            if (atQuit < 0) {
                // What the quit does: no dialog runs from now on, the readers' closing
                // begins, the box is rejected.
                atQuit = reader.writes().size();
                // The log length is taken before the quit is requested, so a write caused by the
                // request itself would be caught too.
                tavrin::requestQuit(QStringLiteral("test"));
                CDeviceManager::setQuitting(true);
            }
            return int(QDialog::Rejected);
        });
        // An empty handler keeps requestQuit() from ending the test program.
        const tavrin::QuitHandler previous = tavrin::setQuitHandler([](bool) {});
        page.on_btn_Import_clicked();
        // Request and handler are global to the process. They are put back before the first check,
        // because a failing QVERIFY returns at once and would leave them to the next test.
        tavrin::resetQuitRequest();
        tavrin::setQuitHandler(previous);
        QVERIFY(atQuit >= 0);
        QCOMPARE(boxes.size(), 1); // the result; no save question
        // From the quit until the slot returns nothing may be written, not even the end of the
        // guard; that is left to closeDevice().
        QCOMPARE(reader.writes().mid(atQuit), QStringList());
        // The close on the closing thread, after the window is done.
        QVERIFY(reader.device->closeDevice(true));
        // Reset only after the close, which has to run in the quitting state.
        CDeviceManager::setQuitting(false);
        QCOMPARE(reader.writes().mid(atQuit), closeWrites);
        QCOMPARE(reader.value("MainSwitchEnable"), imported ? QStringLiteral("false") : QStringLiteral("true"));
    }

    // Nested 100,000 levels behind an XML declaration whose quoted value holds a '>':
    // refused with its reason, nothing written but the transfer guard's own lines.
    void deeplyNestedFileIsRefused()
    {
        Reader reader;
        QVERIFY(reader.open("CM0206", "127.0.38.26"));
        QTemporaryDir dir;
        const QString file = dir.filePath("nested.xml");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The quoted value is x><E ', so a search that stops at the first '>' would end the
        // declaration too early and take <E for an element. The 100,000 opening and closing tags
        // balance, about 700 kB in all, which leaves the depth as the thing to refuse.
        f.write("<?xml version=\"x><E '\" ?>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000));
        // Without the close, part of the text could still sit in the buffer when the import opens
        // the file.
        f.close();
        const QMap<QString, QString> before = values(reader);
        CConfigManagement page(reader.device);
        reader.sim->clearWriteLog();
        Answers answers;
        answers.file = file;
        page.on_btn_Import_clicked();
        QCOMPARE(answers.boxes.size(), 1);
        QVERIFY2(answers.boxes.last().contains(
                     "Configuration file import failed: configuration file exceeds a limit of the import."),
                 qPrintable(answers.boxes.last()));
        // Takes each guard line out of the log once; whatever is left was written by the import.
        QStringList others = reader.writes();
        for (const QString& line : linesOf(reader, kGuard))
            others.removeOne(line);
        QCOMPARE(others, QStringList());
        QCOMPARE(differing(before, values(reader)), QStringList());
    }

    void partialImportListsTheFailedNames()
    {
        Reader reader;
        QVERIFY(reader.open("CM0205", "127.0.38.25"));
        QTemporaryDir dir;
        const QString file = exportedFile(reader, dir);
        QVERIFY(!file.isEmpty());
        // Refused only after the export, so the file holds values for both features and the import
        // has to try them.
        reader.sim->setFeatureWriteRefused("ExposureTime", true);
        reader.sim->setFeatureWriteRefused("Gamma", true);
        CConfigManagement page(reader.device);
        Answers answers;
        answers.file = file;
        page.on_btn_Import_clicked();
        QVERIFY2(answers.boxes.last().contains("Configuration file import failed: write device value failed."),
                 qPrintable(answers.boxes.join(" / ")));
        const QString detail = answers.details.last();
        QVERIFY2(detail.startsWith("Failed properties:\n"), qPrintable(detail));
        QVERIFY(detail.endsWith("."));
        // Each name with the reader's reason.
        QStringList names;
        // Drops the heading and the final full stop, splits at ", " and cuts each item at " (":
        // "Gamma (camera refused the write of Gamma)" becomes "Gamma".
        for (const QString& item : detail.mid(QStringLiteral("Failed properties:\n").size()).chopped(1).split(", "))
            names << item.section(QStringLiteral(" ("), 0, 0);
        QVERIFY2(names.contains("ExposureTime") && names.contains("Gamma"), qPrintable(detail));
        QVERIFY2(detail.contains("Gamma (camera refused the write of Gamma)"), qPrintable(detail));
        // A detail ending in "Gamma, ." would split into "Gamma" and an empty name.
        QVERIFY2(!names.contains(QString()), qPrintable(detail)); // no separator after the last name
    }

    void disconnectedDeviceDoesNothing()
    {
        Reader reader;
        QVERIFY(reader.open("CM0206", "127.0.38.26"));
        CConfigManagement page(reader.device);
        // The page is built while the reader is still open, so the slots meet a device that was
        // lost afterwards.
        QVERIFY(reader.device->closeDevice(true));
        Answers answers;
        page.on_btn_Export_clicked();
        page.on_btn_Import_clicked();
        // Both slots return before the file dialog, so nobody picks a file for a transfer that
        // cannot run.
        QCOMPARE(answers.answerer.count(), 0);
    }
};

QTEST_MAIN(TestConfigMgmtTransfer)
#include "tst_configmgmt_transfer.moc"
