// Simulated-reader descriptions and settings beyond what they may hold: a clear
// error (also in the log file) instead of a hang, a wrap-around or a silent stream.
#include "LogCapture.h"
#include "StreamFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace simtest;

namespace {
// Replaces whatever an earlier slot or data row left at the path. The QVERIFY returns from this
// helper only, so after a failed open the calling slot runs on with the failure already recorded.
void writeJson(const QString& path, const QJsonObject& o)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(o).toJson());
}

// Only the description differs between calls: serial number and addresses are the same for all.
// The slots that use it therefore clear the simulator first, which also makes keys().front() the
// camera just added.
Sim::SCameraSpec specOf(const CString& description)
{
    Sim::SCameraSpec spec;
    spec.description = description;
    spec.interfaceType = eInterfaceGigE;
    spec.serialNumber = "LIMIT01";
    spec.ipAddress = "127.0.10.90";
    spec.macAddress = "02:00:00:00:10:90";
    return spec;
}
} // namespace

// Feeds the simulator descriptions and settings at and beyond their bounds and checks what comes
// back: a refusal with its text, a log line or a working camera. The slots share one temporary
// folder and the process-wide simulator, whose cameras outlive a slot, so each slot sets the
// folder up again and those that add a camera clear the simulator first. QtTest runs slots in the
// order they are declared, so a new slot belongs after settingsErrorReachesTheLog.
class TestOstrakamLimits : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Makes m_dir the folder descriptions are looked up in, with a fresh copy of the base that
    // most of them extend. Called before a slot adds or loads cameras.
    void useFolder()
    {
        QVERIFY(m_dir.isValid());
        // QFile::copy never overwrites, so without this the second slot to come here would fail on
        // the copy left by the first.
        QFile::remove(m_dir.filePath("SimReader-G3.json"));
        QVERIFY(QFile::copy(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam/SimReader-G3.json", m_dir.filePath("SimReader-G3.json")));
        Sim::CSimulator::instance().setDescriptionFolder(m_dir.path().toStdString());
    }

private slots:
    // First in the process: the simulator loads its settings file on first use.
    void settingsErrorReachesTheLog()
    {
        // The folder and the settings file in it have to be in place before ensureInitialised(),
        // which reads them.
        useFolder();
        QJsonArray cameras;
        // 300 entries are 44 over the bound of 256, each with a serial number of its own, S0 to
        // S299.
        for (int i = 0; i < 300; ++i)
            cameras.append(QJsonObject{{"description", "SimReader-G3.json"}, {"interface", "GigE"},
                                       {"ip", "127.0.11.1"}, {"serial", QString("S%1").arg(i)}});
        writeJson(m_dir.filePath("ostrakam-sim.json"), QJsonObject{{"cameras", cameras}});
        // Capturing starts before the load, as the lines it looks for are written during it.
        LogCapture log;
        Sim::CSimulator::instance().ensureInitialised();
        // The list is refused whole: no camera is kept, not even the first 256.
        QVERIFY(Sim::CSimulator::instance().keys().empty());
        const QStringList lines = log.take();
        QCOMPARE(LogCapture::countContaining(lines, "simulated cameras not loaded"), 1);
        QCOMPARE(LogCapture::countContaining(lines, "lists 300 cameras, at most 256"), 1);
    }

    // A description (extending the model) that asks for more than a description may
    // hold: refused with an error that names what is wrong, nothing cast or allocated.
    // NUL bytes split parts ("Bad.d/<n>.json") off the text.
    void descriptionBeyondItsBounds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        // Builds a description that is valid but for the given properties of one feature, so that
        // a row's error can come from these alone.
        const auto overriding = [](const QString& feature, const QJsonObject& props) {
            return QJsonDocument(QJsonObject{{"extends", "SimReader-G3.json"},
                                             {"override", QJsonObject{{feature, props}}}})
                .toJson();
        };
        // 2e9 still fits a signed 32-bit integer (at most 2147483647), so a check for overflow
        // would let it pass; it takes the bound of 4096 to refuse it.
        QTest::newRow("entry range of 2e9")
            << overriding("TriggerType", {{"entryRange", QJsonObject{{"prefix", "T"}, {"count", 2e9}}}})
            << "entryRange count 2000000000 outside 0..4096";
        // The count of 2 is fine here, so the start is what gets refused: 1e19 is above the
        // largest signed 64-bit value, about 9.22e18, and has no defined conversion to it.
        QTest::newRow("entry range from 1e19")
            << overriding("TriggerType", {{"entryRange", QJsonObject{{"prefix", "T"}, {"count", 2}, {"from", 1e19}}}})
            << "entryRange from 1e+19 is outside the 64-bit integer range";
        QTest::newRow("entry range values from -1e300")
            << overriding("TriggerType",
                          {{"entryRange", QJsonObject{{"prefix", "T"}, {"count", 2}, {"valueFrom", -1e300}}}})
            << "entryRange valueFrom -1e+300 is outside the 64-bit integer range";
        // One list of 5000 names serves two rows, as entries and as selected features; both have
        // the bound 4096.
        QJsonArray many;
        for (int i = 0; i < 5000; ++i)
            many.append(QString("E%1").arg(i));
        QTest::newRow("5000 entries") << overriding("TriggerType", {{"entries", many}}) << "more than 4096 entries";
        QTest::newRow("5000 selected features")
            << overriding("TriggerType", {{"selects", many}}) << "TriggerType: more than 4096 selected features";
        QTest::newRow("max 1e30") << overriding("Width", {{"min", 16}, {"max", 1e30}})
                                  << "max 1e+30 is outside the 64-bit integer range";
        QTest::newRow("value 1e20") << overriding("Width", {{"value", 1e20}})
                                    << "Width: value 1e+20 is outside the 64-bit integer range";
        // 1048576 is 1024 * 1024, the most bytes a register may have. The next row tries the other
        // end, just below 0.
        QTest::newRow("register length 1e300") << overriding("Width", {{"length", 1e300}})
                                               << "Width: length 1e+300 outside 0..1048576";
        QTest::newRow("register length -1") << overriding("Width", {{"length", -1}})
                                            << "Width: length -1 outside 0..1048576";
        QTest::newRow("visibility 1e300") << overriding("Width", {{"vis", 1e300}}) << "Width: vis 1e+300 outside 0..3";
        // 4294967295 is 2^32 - 1: forced into 32 bits it would turn into -1 or the largest
        // unsigned value, so the range has to be checked on the number as written.
        QTest::newRow("representation 4294967295")
            << overriding("Width", {{"rep", 4294967295.0}}) << "Width: rep 4294967295 outside 0..7";
        QTest::newRow("string length 1e300") << overriding("DeviceUserID", {{"maxLen", 1e300}})
                                             << "DeviceUserID: maxLen 1e+300 outside 0..1048576";
        QTest::newRow("completion register -1") << overriding("TriggerSoftware", {{"completion", -1}})
                                                << "completion register -1 is not an address of 32 bits";
        // This address needs 33 bits. Cut to its low 32 it would be 0xFFFFFFFF, which looks like a
        // proper address, hence the check before any narrowing. It is given as text, the row
        // before as a number.
        QTest::newRow("completion register beyond 32 bits")
            << overriding("TriggerSoftware", {{"completion", "0x1FFFFFFFF"}})
            << "completion register 0x1FFFFFFFF is not an address of 32 bits";
        // Register presets stand under "blocks" and not under a feature, so this row builds its
        // text without the helper.
        QTest::newRow("register preset -1")
            << QJsonDocument(QJsonObject{{"extends", "SimReader-G3.json"},
                                         {"blocks", QJsonObject{{"registers", QJsonObject{{"0x1000", -1}}}}}})
                   .toJson()
            << "register 0x1000 value -1 outside 0..4294967295";

        // Counts: features added, features in the tree, the file itself.
        QJsonArray adds;
        // The <= is meant: i runs from 0 to 10000, which makes 10001 additions, one more than
        // allowed.
        for (int i = 0; i <= 10000; ++i)
            adds.append(QJsonObject{{"parent", "Root"}, {"feature", QJsonObject{{"name", QString("F%1").arg(i)}, {"type", "int"}}}});
        QTest::newRow("10001 features added")
            << QJsonDocument(QJsonObject{{"extends", "SimReader-G3.json"}, {"add", adds}}).toJson()
            << "adds more than 10000 features";
        // A tree of its own, with no base: 10000 children and Root itself make 10001 features.
        // descriptionAtItsBoundsLoads has the tree with one fewer, which loads.
        QJsonArray children;
        for (int i = 0; i < 10000; ++i)
            children.append(QJsonObject{{"name", QString("F%1").arg(i)}, {"type", "int"}});
        QTest::newRow("Root and 10000 children")
            << QJsonDocument(QJsonObject{{"tree", QJsonObject{{"name", "Root"}, {"type", "category"}, {"children", children}}}})
                   .toJson()
            << "has more than 10000 features";
        // Spaces after the opening brace leave the JSON valid and its content small. The 4194304
        // spaces alone fill 4 MB and the text around them goes over it, so size is the one thing
        // wrong.
        QByteArray large = overriding("Width", {{"value", 100}});
        large.insert(large.indexOf('{') + 1, QByteArray(4 * 1024 * 1024, ' '));
        QTest::newRow("a file over 4 MB") << large << "is larger than 4 MB";

        // Totals across the description, its base and its parts: each count within
        // its own bound, the sum not.
        const auto addingRanges = [](int features, int count, const QString& prefix) {
            // Adds the given number of enum features under Root, each with a range of count
            // entries. The prefix goes into the feature names and the entry names, so its length
            // also sets how much text the entries expand to.
            QJsonArray adds;
            for (int i = 0; i < features; ++i)
                adds.append(QJsonObject{{"parent", "Root"},
                                        {"feature", QJsonObject{{"name", QString("R%1_%2").arg(prefix).arg(i)},
                                                                {"type", "enum"},
                                                                {"entryRange", QJsonObject{{"prefix", prefix},
                                                                                           {"count", count}}}}}});
            return QJsonObject{{"add", adds}};
        };
        // 50 * 4096 = 204800 entries, over the total of 200000, while each range is just at its
        // own bound of 4096.
        QJsonObject ranges = addingRanges(50, 4096, "E");
        ranges.insert("extends", "SimReader-G3.json");
        QTest::newRow("entries in all") << QJsonDocument(ranges).toJson()
                                        << "more than 200000 features, entries and names in all";
        // Each part brings 15 * 4096 = 61440 entries. Three parts would make 184320 and stay below
        // 200000; the fourth brings 245760. The parts are the same text, so the total must count
        // what each one adds, repeated names included.
        const QByteArray someRanges = QJsonDocument(addingRanges(15, 4096, "P")).toJson();
        const QByteArray base = QJsonDocument(QJsonObject{{"extends", "SimReader-G3.json"}}).toJson();
        const QByteArray nul(1, '\0');
        QTest::newRow("entries in all parts")
            << QByteArrayList{base, someRanges, someRanges, someRanges, someRanges}.join(nul)
            << "more than 200000 features, entries and names in all";
        // A small file that expands: 4096 entries with a prefix of 4096 characters are 16777216
        // characters, 16 MB already, and the numbers after the prefix take it over. One feature
        // and 4096 entries stay far below the bound on counts.
        QTest::newRow("names and texts in all")
            << base + nul + QJsonDocument(addingRanges(1, 4096, QString(4096, 'x'))).toJson()
            << "more than 16 MB of names and texts in all";
        // Each part is a little over 3 MB, within the 4 MB for one file. Two make 6 MB, three make
        // 9 MB and pass the 8 MB for all files together.
        QByteArray bulky = QJsonDocument(QJsonObject{{"override", QJsonObject{{"Width", QJsonObject{{"value", 64}}}}}}).toJson();
        bulky.insert(1, QByteArray(3 * 1024 * 1024, ' '));
        QTest::newRow("files in all") << QByteArrayList{base, bulky, bulky, bulky}.join(nul)
                                      << "with its bases and parts is larger than 8 MB in all";
        // 600 names in the description and the same 600 in its part: 1200 removals against a bound
        // of 1000, though neither file exceeds it alone.
        QJsonArray removals;
        for (int i = 0; i < 600; ++i)
            removals.append(QString("Gone%1").arg(i));
        const QByteArray removing = QJsonDocument(QJsonObject{{"remove", removals}}).toJson();
        QTest::newRow("removals in all") << removing + nul + removing << "removes or renames more than 1000 features";
    }
    // Writes the row's text as Bad.json and its parts as Bad.d/0.json, 1.json and so on, then
    // expects addCamera to refuse it with the row's error.
    void descriptionBeyondItsBounds()
    {
        QFETCH(QString, error);
        QFETCH(QByteArray, text);
        // NUL can serve as the separator because QJsonDocument escapes control characters, so none
        // stands in the JSON itself. A text without NUL gives a list of one, so takeFirst() always
        // has an element.
        QByteArrayList parts = text.split('\0');
        text = parts.takeFirst();
        useFolder();
        Sim::CSimulator::instance().clear();
        QDir partsDir(m_dir.filePath("Bad.d"));
        // Parts of an earlier row would be read along with this row's description. A row that
        // stopped at a failed check may have left some.
        partsDir.removeRecursively();
        if (!parts.isEmpty())
            QVERIFY(QDir().mkpath(partsDir.path()));
        for (int i = 0; i < parts.size(); ++i) {
            QFile f(partsDir.filePath(QString("%1.json").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The rows on size depend on every byte being there; a short write could bring the
            // file back under its bound.
            QCOMPARE(f.write(parts.at(i)), qint64(parts.at(i).size()));
        }
        {
            // The block closes the file, and so flushes it, before addCamera reads it.
            QFile f(m_dir.filePath("Bad.json"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(text), qint64(text.size()));
        }
        CString why;
        QVERIFY(!Sim::CSimulator::instance().addCamera(specOf("Bad.json"), &why));
        // Removed before the text is compared, so that a mismatch, which returns at once, leaves
        // no parts behind.
        partsDir.removeRecursively();
        QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
    }

    // 10000 features, the bound, with every feature linked under one category by the
    // description and again by its part: loaded, each link listed once, in order.
    void descriptionAtItsBoundsLoads()
    {
        useFolder();
        Sim::CSimulator::instance().clear();
        // Root, Linked and the 9998 features below make exactly 10000, the most a tree may have.
        QJsonArray children{QJsonObject{{"name", "Linked"}, {"type", "category"}}};
        QJsonArray links;
        for (int i = 0; i < 9998; ++i) {
            const QString name = QString("F%1").arg(i);
            children.append(QJsonObject{{"name", name}, {"type", "int"}});
            links.append(QJsonObject{{"parent", "Linked"}, {"link", name}});
        }
        writeJson(m_dir.filePath("Full.json"),
                  QJsonObject{{"tree", QJsonObject{{"name", "Root"}, {"type", "category"}, {"children", children}}},
                              {"add", links}});
        QDir parts(m_dir.filePath("Full.d"));
        QVERIFY(parts.mkpath(QStringLiteral(".")));
        // The part repeats all 9998 links of the description. Listing them twice would give Linked
        // 19996 children.
        writeJson(parts.filePath("0.json"), QJsonObject{{"add", links}});
        CString why;
        // The result is kept and checked only after the parts are removed, so a refusal still
        // cleans up.
        const bool added = Sim::CSimulator::instance().addCamera(specOf("Full.json"), &why) != nullptr;
        parts.removeRecursively();
        QVERIFY2(added, why.c_str());
        ICameraPtr camera = discoverByKey(Sim::CSimulator::instance().keys().front());
        QVERIFY(camera && camera->connect(eAccessControl));
        TVector<CString> kids;
        QVERIFY(CInternalParameterNode(camera->getInternalCamera(), "Linked").getChildren(kids));
        QCOMPARE(int(kids.size()), 9998);
        for (int i = 0; i < 9998; ++i)
            QCOMPARE(QString::fromStdString(kids[std::size_t(i)]), QString("F%1").arg(i));
        camera->disConnect();
    }

    // Renamings of a description apply all at once, by the names before any of them:
    // the features keep their values, and the links (children, selectors, "requires")
    // follow. A renaming that would overwrite a feature is refused.
    // Group holds A=1, B=2, C=3, the selector Sel (selects A) and Req (writable while
    // A is 1); Other links B.
    void renamings_data()
    {
        QTest::addColumn<QJsonObject>("renames");
        // Either the state renamings() puts together, its pieces joined by " | ", or "error: " and
        // a piece of the expected refusal.
        QTest::addColumn<QString>("after"); // or the error
        QTest::newRow("none") << QJsonObject{}
                              << "Group: A B C Sel Req | Other: B | A=1 B=2 C=3 | Sel selects A | Req writable";
        QTest::newRow("one, linked") << QJsonObject{{"A", "Alpha"}, {"B", "Beta"}}
                                     << "Group: Alpha Beta C Sel Req | Other: Beta | Alpha=1 Beta=2 C=3 | "
                                        "Sel selects Alpha | Req writable";
        // Applied one after another these would carry A through B and C to D. Applied at once each
        // feature moves one name on, and the values show it: B=1, C=2, D=3.
        QTest::newRow("chain") << QJsonObject{{"A", "B"}, {"B", "C"}, {"C", "D"}}
                               << "Group: B C D Sel Req | Other: C | B=1 C=2 D=3 | Sel selects B | Req writable";
        // No order of single renamings gives this without a spare name, as the first would land on
        // a feature still there.
        QTest::newRow("swap") << QJsonObject{{"A", "B"}, {"B", "A"}}
                              << "Group: B A C Sel Req | Other: A | B=1 A=2 C=3 | Sel selects B | Req writable";
        QTest::newRow("a category") << QJsonObject{{"Group", "Set"}, {"Sel", "Choice"}}
                                    << "Set: A B C Choice Req | Other: B | A=1 B=2 C=3 | Choice selects A | "
                                       "Req writable";
        QTest::newRow("a feature not there") << QJsonObject{{"Gone", "Here"}}
                                             << "Group: A B C Sel Req | Other: B | A=1 B=2 C=3 | Sel selects A | "
                                                "Req writable";
        // C keeps its name here, so A has nowhere to go. Two rows below the same target is
        // allowed, because C itself moves to Gamma.
        QTest::newRow("onto an existing name") << QJsonObject{{"A", "C"}}
                                               << "error: renames a feature to C, which exists";
        QTest::newRow("onto a name renamed away") << QJsonObject{{"A", "C"}, {"C", "Gamma"}}
                                                  << "Group: C B Gamma Sel Req | Other: B | C=1 B=2 Gamma=3 | "
                                                     "Sel selects C | Req writable";
        QTest::newRow("two onto one") << QJsonObject{{"A", "X"}, {"B", "X"}} << "error: renames two features to X";
        QTest::newRow("to an empty name") << QJsonObject{{"A", ""}} << "error: renames A to an empty name";
    }
    // Builds the small tree described above, loads it with the row's renamings and writes what the
    // camera then shows as one line of text, so that names, order, links, values and access are
    // compared together.
    void renamings()
    {
        QFETCH(QJsonObject, renames);
        QFETCH(QString, after);
        useFolder();
        Sim::CSimulator::instance().clear();
        const auto intFeature = [](const char* name, int value) {
            return QJsonObject{{"name", name}, {"type", "int"}, {"min", 0}, {"max", 9}, {"value", value}};
        };
        const QJsonArray group{
            intFeature("A", 1), intFeature("B", 2), intFeature("C", 3),
            QJsonObject{{"name", "Sel"}, {"type", "enum"}, {"entries", QJsonArray{QJsonArray{"E0", 0, "E0"}}},
                        {"selects", QJsonArray{"A"}}},
            QJsonObject{{"name", "Req"}, {"type", "int"}, {"requires", QJsonArray{"A", "1"}}}};
        // Other has no children in the tree; it gets B through the link in "add". That link is
        // written with the old name, so it shows whether links follow a renaming.
        const QJsonObject tree{{"name", "Root"},
                               {"type", "category"},
                               {"children", QJsonArray{QJsonObject{{"name", "Group"}, {"type", "category"}, {"children", group}},
                                                       QJsonObject{{"name", "Other"}, {"type", "category"}}}}};
        writeJson(m_dir.filePath("Renamed.json"),
                  QJsonObject{{"tree", tree},
                              {"add", QJsonArray{QJsonObject{{"parent", "Other"}, {"link", "B"}}}},
                              {"rename", renames}});
        CString why;
        const Sim::CSimulatedCameraPtr sim = Sim::CSimulator::instance().addCamera(specOf("Renamed.json"), &why);
        // mid(7) drops the 7 characters of "error: ". An expected refusal ends here, as there is
        // no camera to look at.
        if (after.startsWith(QLatin1String("error: "))) {
            QVERIFY(!sim);
            QVERIFY2(QString::fromStdString(why).contains(after.mid(7)), why.c_str());
            return;
        }
        QVERIFY2(sim, why.c_str());
        QVERIFY(sim->connect(eAccessControl));
        QStringList parts;
        QStringList values;
        QString selected;
        Backend::SNodeInfo root;
        QVERIFY(sim->nodeInfo("Root", root));
        // Goes by the children each node reports, not by fixed names, since the categories are
        // renamed too.
        for (const CString& category : root.children) {
            Backend::SNodeInfo info;
            QVERIFY(sim->nodeInfo(category, info));
            QStringList names;
            for (const CString& child : info.children) {
                names << QString::fromStdString(child);
                Backend::SNodeInfo node;
                QVERIFY2(sim->nodeInfo(child, node), child.c_str());
                QCOMPARE(node.name, child);
                CString value;
                // B is a child of both categories. Values are taken under the first one only, so
                // B=2 appears once, and Req is left out because the description gives it no value
                // to expect.
                if (node.type == eFeatureInt && child != "Req" && sim->valueText(child, value) &&
                    category == root.children.front())
                    values << QString::fromStdString(child + "=" + value);
                // The link is read from its far end: the selected feature names its selectors.
                // With A renamed to B this gives "Sel selects B".
                for (const CString& selector : node.selectors)
                    selected = QString::fromStdString(selector + " selects " + child);
            }
            parts << QString::fromStdString(category) + ": " + names.join(' ');
        }
        // No row renames Req, so it can be asked for by name. It is writable while the feature it
        // requires is 1, so it shows that the condition followed A to its new name.
        Backend::SNodeInfo req;
        QVERIFY(sim->nodeInfo("Req", req));
        parts << values.join(' ') << selected << (req.writable ? "Req writable" : "Req read-only");
        // Before the comparison, which returns from the slot when it fails.
        sim->disconnect();
        QCOMPARE(parts.join(" | "), after);
    }

    // The code decoder throws on every frame (as one did with std::out_of_range on a
    // quit): frames keep coming, each read as nothing; one line is logged; once the
    // decoder works again the same stream reads codes.
    void decoderExceptionLeavesFramesUnread()
    {
        useFolder();
        Sim::CSimulator::instance().clear();
        StreamRig rig;
        QVERIFY(rig.open("DECODER1", "SimReader-G3.json"));
        // Set before grabbing starts, so that the first frame already meets the failing decoder.
        // The log is captured from before the start for the same reason.
        rig.sim->setFault(Sim::EFault::DecoderThrows, true);
        LogCapture log;
        QVERIFY(rig.stream->startGrabbing());
        // Labels pass through the picture: over these frames the decoder runs many times.
        for (int i = 0; i < 60; ++i) {
            CFrame frame;
            QVERIFY(rig.next(frame));
            Sim::SReadResult r;
            // A result has to exist for the frame's block id even though its decoding threw; an
            // absent one would fail here, not count as "NoRead".
            QVERIFY(rig.sim->readResult(frame.getBlockId(), r));
            QCOMPARE(r.status, CString("NoRead"));
            QVERIFY(r.bar.empty() && r.matrix.empty());
        }
        // One line for 60 frames or more: a failure that repeats with each frame must not flood
        // the log.
        QCOMPARE(LogCapture::countContaining(log.take(), "code decoder (the frame reads nothing) failed"), 1);
        rig.sim->setFault(Sim::EFault::DecoderThrows, false);
        CFrame frame;
        // Waits for a frame with at least one code instead of judging the next one, which may show
        // no label or have been read before the fault was cleared. The stream is not restarted in
        // between.
        QVERIFY(rig.next(frame, [&rig](const CFrame& f) {
            Sim::SReadResult r;
            return rig.sim->readResult(f.getBlockId(), r) && (!r.bar.empty() || !r.matrix.empty());
        }));
    }

    // A width that is valid as a number but far too large as a picture: the description loads and
    // the camera connects, and the refusal comes when streaming starts, with an error that gives
    // the allowed range.
    void oversizedImageRefusesToStream()
    {
        useFolder();
        Sim::CSimulator::instance().clear();
        // 1e12 fits 64 bits, so the checks on descriptions let it through. Cut to signed 32 bits
        // it would be -727379968. The maximum is raised together with the value, which keeps the
        // value inside the feature's own range.
        writeJson(m_dir.filePath("Wide.json"),
                  QJsonObject{{"extends", "SimReader-G3.json"},
                              {"override", QJsonObject{{"Width", QJsonObject{{"max", 1e12}, {"value", 1e12}}}}}});
        QVERIFY(Sim::CSimulator::instance().addCamera(specOf("Wide.json")));
        ICameraPtr camera = discoverByKey(Sim::CSimulator::instance().keys().front());
        QVERIFY(camera && camera->connect(eAccessControl));
        CInternalStreamSource stream(camera->getInternalCamera(), 0);
        QVERIFY(!stream.startGrabbing());
        // Read straight after the failed start, before another call can set a different last
        // error.
        QVERIFY2(QString(Corvan::Infra::getLastError().getErrMsg()).contains("image size outside 16..16384"),
                 Corvan::Infra::getLastError().getErrMsg());
        camera->disConnect();
    }
};

QTEST_GUILESS_MAIN(TestOstrakamLimits)
#include "tst_ostrakam_limits.moc"
