// Decoding of the camera's multi-configuration document and the write document.
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"

#include "LogCapture.h"

#include <QtTest>

namespace {

// Puts the parts together as raw text. manage and params are the inside of an object without
// braces, so "" gives an empty object, while publicNodes is a complete array with its brackets.
QByteArray document(const QByteArray& manage, const QByteArray& params, const QByteArray& publicNodes = "[]")
{
    return "{\"SwitchCfgManage\":{" + manage + "},\"SwitchCfgParam\":{" + params + "},\"PublicParam\":{\"paramNode\":" +
           publicNodes + "}}";
}

// Builds one member of a parameter group. values is the JSON array with one value per
// configuration, and no comma is added, so callers put commas between members themselves.
QByteArray param(const char* name, const char* type, const QByteArray& values, int nodeId = 7)
{
    return QByteArray("\"") + name + "\":{\"nodeId\":" + QByteArray::number(nodeId) + ",\"type\":\"" + type +
           "\",\"value\":" + values + "}";
}

}  // namespace

class TestMultiCfgJson : public QObject {
    Q_OBJECT

private slots:
    void managementNodes_data()
    {
        // An empty "configured" means that the node is absent from the document, and -1 in
        // "current" that no configuration is marked as current.
        QTest::addColumn<QByteArray>("manage");
        QTest::addColumn<QVector<qint64>>("configured");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("current");

        QTest::newRow("short arrays pad with 0 and empty names")
            << QByteArray("\"cfgIsConfigured\":{\"nodeId\":2,\"type\":\"Integer\",\"value\":[1,1]},"
                          "\"cfgName\":{\"nodeId\":1,\"type\":\"String\",\"value\":[\"A\"]},\"currCfgId\":{\"value\":1}")
            << QVector<qint64>{1, 1, 0, 0, 0, 0, 0, 0} << QStringList{"A", "", "", "", "", "", "", ""} << 1;
        QTest::newRow("no currCfgId: none current")
            << QByteArray("\"cfgIsConfigured\":{\"type\":\"Integer\",\"value\":[1,1,1,0,0,0,0,0]}")
            << QVector<qint64>{1, 1, 1, 0, 0, 0, 0, 0} << QStringList{"", "", "", "", "", "", "", ""} << -1;
        // Only eight configurations exist, with indexes 0 to 7, so 9 selects none and does not
        // make the document invalid.
        QTest::newRow("currCfgId 9: none current")
            << QByteArray("\"cfgIsConfigured\":{\"type\":\"Integer\",\"value\":[1]},\"currCfgId\":{\"value\":9}")
            << QVector<qint64>{1, 0, 0, 0, 0, 0, 0, 0} << QStringList{"", "", "", "", "", "", "", ""} << -1;
        // Numbers keep their full size: cut to 16 bits, 70000 would become 4464 and 65536 would
        // become 0. The fraction, the string, null and true are not taken as integers and read as
        // 0.
        QTest::newRow("values beyond 16 bits and negatives stay")
            << QByteArray("\"cfgIsConfigured\":{\"type\":\"Integer\",\"value\":[70000,-1,65536,2.5,\"3\",null,true]},"
                          "\"currCfgId\":{\"value\":7}")
            << QVector<qint64>{70000, -1, 65536, 0, 0, 0, 0, 0} << QStringList{"", "", "", "", "", "", "", ""} << 7;
        // A name of the wrong type becomes empty but keeps its place, so "B" remains the name of
        // configuration 1.
        QTest::newRow("non-string names read empty")
            << QByteArray("\"cfgName\":{\"value\":[5,\"B\",null]}") << QVector<qint64>{}
            << QStringList{"", "B", "", "", "", "", "", ""} << -1;
    }
    void managementNodes()
    {
        QFETCH(QByteArray, manage);
        QFETCH(QVector<qint64>, configured);
        QFETCH(QStringList, names);
        QFETCH(int, current);

        SMultiCfgData out;
        QVERIFY(CMultiCfgJsonData().parseJsonData(document(manage, ""), out));
        // All eight slots are filled even for a short or empty management object, so callers can
        // index them directly.
        QCOMPARE(int(out.configs.size()), 8);
        QCOMPARE(int(out.paramLists.size()), 8);
        int currentFound = -1;
        for (int i = 0; i < 8; ++i) {
            const SMultiCfgInfo& info = out.configs[i];
            QCOMPARE(QString::fromStdString(info.nameNode.value), names[i]);
            if (info.isCurrent) {
                // Fails if a second configuration is also marked as current.
                QCOMPARE(currentFound, -1);
                currentFound = i;
            }
            const SMultiCfgParamNode* node = info.findParam("cfgIsConfigured");
            // The node is present in every configuration or in none, depending on whether the
            // document has it.
            QCOMPARE(node != nullptr, !configured.isEmpty());
            if (node)
                QCOMPARE(qint64(node->value.intValue), configured[i]);
            // These two are turned into isCurrent and nameNode and must not show up a second time
            // among the parameters.
            QVERIFY(!info.findParam("currCfgId") && !info.findParam("cfgName"));
        }
        QCOMPARE(currentFound, current);
    }

    void parameterGroups_data()
    {
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QStringList>("groupNames");  // in decoded order
        QTest::addColumn<QVector<int>>("groupIds");
        QTest::addColumn<QStringList>("config0");     // "group/param=value" of configuration 0
        QTest::addColumn<QVector<int>>("countPerConfig"); // parameters of the first group per configuration

        // The position in the array is the configuration index: [1,2,3] feeds configurations 0, 1
        // and 2, and the others get no node at all rather than a zero.
        QTest::newRow("three values: configurations 3..7 lack the parameter")
            << QByteArray("\"G\":{\"GroupId\":4," + param("Gain", "Integer", "[1,2,3]") + "}")
            << QStringList{"G"} << QVector<int>{4} << QStringList{"G/Gain=1"} << QVector<int>{1, 1, 1, 0, 0, 0, 0, 0};
        QTest::newRow("entries past the eighth are ignored")
            << QByteArray("\"G\":{\"GroupId\":1," + param("Gain", "Integer", "[1,2,3,4,5,6,7,8,9,10]") + "}")
            << QStringList{"G"} << QVector<int>{1} << QStringList{"G/Gain=1"} << QVector<int>(8, 1);
        // The type text is compared with its case. "Float" keeps 1.75, but "float" is read as an
        // integer, so 1.75 gives 0 and 3 gives 3.
        QTest::newRow("Float keeps decimals, lower-case float reads as integer")
            << QByteArray("\"G\":{\"GroupId\":1," + param("A", "Float", "[1.75]") + "," +
                          param("B", "float", "[1.75]") + "," + param("C", "float", "[3]") + "}")
            << QStringList{"G"} << QVector<int>{1} << QStringList{"G/A=1.75", "G/B=0", "G/C=3"}
            << QVector<int>{3, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("Integer 70000 and -1 unchanged")
            << QByteArray("\"G\":{\"GroupId\":1," + param("X", "Integer", "[70000]") + "," +
                          param("Y", "Integer", "[-1]") + "}")
            << QStringList{"G"} << QVector<int>{1} << QStringList{"G/X=70000", "G/Y=-1"}
            << QVector<int>{2, 0, 0, 0, 0, 0, 0, 0};
        // Without an id the group loses its name too, although its key is "Nameless"; its
        // parameter is still decoded.
        QTest::newRow("missing GroupId: id 0 and empty name")
            << QByteArray("\"Nameless\":{" + param("X", "Integer", "[5]") + "}") << QStringList{""}
            << QVector<int>{0} << QStringList{"/X=5"} << QVector<int>{1, 0, 0, 0, 0, 0, 0, 0};
        // Order follows the character codes, not the document: "B" comes before "a" and "b", and
        // "Z" before "z". The first group is then the empty "B", hence the zero counts.
        QTest::newRow("groups and parameters in ascending key order, upper case first")
            << QByteArray("\"b\":{\"GroupId\":3," + param("z", "Integer", "[1]") + "," + param("Z", "Integer", "[2]") +
                          "},\"a\":{\"GroupId\":2," + param("m", "Integer", "[3]") + "},\"B\":{\"GroupId\":1}")
            << QStringList{"B", "a", "b"} << QVector<int>{1, 2, 3} << QStringList{"a/m=3", "b/Z=2", "b/z=1"}
            << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0};
        // 257 is 256 + 1, so 1 remains.
        QTest::newRow("GroupId keeps its low 8 bits")
            << QByteArray("\"G\":{\"GroupId\":257}") << QStringList{"G"} << QVector<int>{1} << QStringList{}
            << QVector<int>(8, 0);
    }
    void parameterGroups()
    {
        QFETCH(QByteArray, params);
        QFETCH(QStringList, groupNames);
        QFETCH(QVector<int>, groupIds);
        QFETCH(QStringList, config0);
        QFETCH(QVector<int>, countPerConfig);

        SMultiCfgData out;
        QVERIFY(CMultiCfgJsonData().parseJsonData(document("", params), out));
        QCOMPARE(int(out.paramLists.size()), 8);
        for (int i = 0; i < 8; ++i) {
            const SMultiCfgParamList& list = out.paramLists[i];
            QCOMPARE(int(list.index), i);
            // Each configuration lists all groups, even those for which it has no parameters.
            QCOMPARE(int(list.groups.size()), groupNames.size());
            for (int g = 0; g < groupNames.size(); ++g) {
                QCOMPARE(QString::fromStdString(list.groups[g].groupName), groupNames[g]);
                QCOMPARE(int(list.groups[g].groupId), groupIds[g]);
            }
            // Reads group 0 without a check, so each row needs at least one group.
            QCOMPARE(int(list.groups[0].params.size()), countPerConfig[i]);
        }
        // Flattens configuration 0 in decoded order, which lets one list comparison check
        // grouping, order and values together.
        QStringList seen;
        for (const SMultiCfgGroup& g : out.paramLists[0].groups)
            for (const SMultiCfgParamNode& n : g.params)
                seen << QString::fromStdString(g.groupName + "/" + n.name) + "=" + QString::number(n.number());
        QCOMPARE(seen, config0);
    }

    void nodeFields()
    {
        SMultiCfgData out;
        QVERIFY(CMultiCfgJsonData().parseJsonData(
            document("", "\"G\":{\"GroupId\":1," + param("Exp", "Float", "[2.5,3]", 300) + "}", "[\"WorkMode\",7,\"Id\"]"),
            out));
        // Configuration 1 takes the second array element, so the value is 3.
        const SMultiCfgParamNode& n = out.paramLists[1].groups[0].params[0];
        // The id is kept in 8 bits: 300 becomes 44.
        QCOMPARE(int(n.nodeId), 300 & 0xFF);
        QCOMPARE(QString::fromStdString(n.type), QStringLiteral("Float"));
        QCOMPARE(n.value.floatValue, 3.0);
        // An entry that is not a string turns into an empty one and is not skipped, so later names
        // keep their positions.
        QCOMPARE(out.publicParams, (std::vector<std::string>{"WorkMode", "", "Id"}));
    }

    void refusedDocuments_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("logged");
        // The opening bracket after "fail." is where the parser's error code starts, so the row
        // does not depend on the code itself.
        QTest::newRow("parse error names its code") << QByteArray("{\"SwitchCfgManage\":") << QStringLiteral("fail.[");
        QTest::newRow("empty document") << QByteArray() << QStringLiteral("fail.[");
        QTest::newRow("top-level array") << QByteArray("[1,2]") << QStringLiteral("not an object");
        // A valid document one byte past the bound: refused before it is parsed.
        QByteArray large("{\"SwitchCfgManage\":{}}");
        // Spaces after the closing brace are valid JSON, so the length is the only reason to
        // refuse this text: 4194305 bytes against a limit of 4194304.
        large.append(QByteArray(kMultiCfgMaxDocumentBytes + 1 - large.size(), ' '));
        QTest::newRow("one byte past the size bound") << large << QStringLiteral("above the limit of 4194304");
    }
    // The same document at the bound itself is decoded.
    void documentAtTheSizeBound()
    {
        // Uses index 2, not 0, so the check shows that the padded text was really decoded and not
        // left at defaults.
        QByteArray text("{\"SwitchCfgManage\":{\"currCfgId\":{\"value\":2}}}");
        text.append(QByteArray(kMultiCfgMaxDocumentBytes - text.size(), ' '));
        SMultiCfgData out;
        QVERIFY(CMultiCfgJsonData().parseJsonData(text, out));
        QCOMPARE(int(out.configs.size()), kMultiCfgSlotCount);
        QVERIFY(out.configs[2].isCurrent && !out.configs[0].isCurrent);
    }
    void refusedDocuments()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, logged);
        LogCapture log;
        SMultiCfgData out;
        QVERIFY(!CMultiCfgJsonData().parseJsonData(text, out));
        // A refused document must leave the result empty, with no half-decoded parts for the
        // caller to use.
        QVERIFY(out.configs.empty() && out.paramLists.empty() && out.publicParams.empty());
        const QStringList lines = log.take();
        // Exactly one error line per refusal, and the same capture must name the reason once.
        QCOMPARE(LogCapture::countContaining(lines, QStringLiteral("[ERROR] Parse mtlti config json data fail")), 1);
        QCOMPARE(LogCapture::countContaining(lines, logged), 1);
    }

    void writeDocument_data()
    {
        // The expected bytes are compared in full, so indentation, key order and the final line
        // break belong to the format. Index and value are both written as strings.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("isFloat");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("integer 5") << 2 << "ExposureTime" << 5.0 << false
                                   << QByteArray("{\n    \"GroupID\": \"2\",\n    \"ParamName\": \"ExposureTime\",\n"
                                                 "    \"value\": \"5\"\n}\n");
        QTest::newRow("float 1.75") << 0 << "Gamma" << 1.75 << true
                                    << QByteArray("{\n    \"GroupID\": \"0\",\n    \"ParamName\": \"Gamma\",\n"
                                                  "    \"value\": \"1.75\"\n}\n");
        // A float is written in its shortest form, so 2.0 becomes "2" and not "2.0".
        QTest::newRow("whole float without decimals") << 7 << "Gamma" << 2.0 << true
                                                      << QByteArray("{\n    \"GroupID\": \"7\",\n    \"ParamName\": "
                                                                    "\"Gamma\",\n    \"value\": \"2\"\n}\n");
        // The quote in the name must be escaped, otherwise the string would end after A and the
        // document would be broken.
        QTest::newRow("integer beyond 16 bits, quote escaped")
            << 1 << "A\"B" << 70000.0 << false
            << QByteArray("{\n    \"GroupID\": \"1\",\n    \"ParamName\": \"A\\\"B\",\n    \"value\": \"70000\"\n}\n");
        QTest::newRow("negative integer") << 3 << "Offset" << -1.0 << false
                                          << QByteArray("{\n    \"GroupID\": \"3\",\n    \"ParamName\": \"Offset\",\n"
                                                        "    \"value\": \"-1\"\n}\n");
    }
    void writeDocument()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(bool, isFloat);
        QFETCH(QByteArray, bytes);
        // The number is held as a double for both kinds; isFloat tells toJson() which kind it is.
        SMultiCfgParamValue v;
        v.cfgIndex = index;
        v.paramName = name.toStdString();
        v.value = value;
        v.isFloat = isFloat;
        QCOMPARE(v.toJson(), bytes);
    }
};

// Decoding and writing need no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestMultiCfgJson)
#include "tst_json.moc"
