// Run-log map table: item kinds and display names in both languages.
#include "SimFixture.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Results/RunLogJsonData.h"
#include "LogCapture.h"

#include <QtTest>

using namespace simtest;

namespace {
// Each item covers one case: plain text, an enumeration, an empty enumeration, an object without
// texts, and two values that are not objects. Busy and Alpha share the value 1 on purpose. No
// enumeration member has an "Eng" text, so the English lookup shows the member's own name.
const QByteArray kTable = R"({
  "Uptime": {"Chn": "运行时间", "Eng": "Running time"},
  "Mode": {"Chn": "模式", "Eng": "Mode", "EnumList": {
      "Idle": {"Value": 0, "Chn": "空闲"},
      "Busy": {"Value": 1, "Chn": "忙"},
      "Alpha": {"Value": 1, "Chn": "甲"},
      "Broken": {"Value": -1, "Chn": "故障"}}},
  "Empty": {"Chn": "空", "Eng": "Empty", "EnumList": {}},
  "Bare": {},
  "Number": 5,
  "Text": "ignored"
})";
} // namespace

// Item kinds are plain numbers here: 1 for an item with a text, 2 for one with an EnumList, 0 for
// anything else. getItemName serves kind 1 and getEnumText kind 2; each refuses the other.
class TestRunLog : public QObject {
    Q_OBJECT
private slots:
    void lookups()
    {
        CRunLogJsonData table;
        QVERIFY(table.setData(kTable));
        QCOMPARE(table.getItemType("Uptime"), 1);
        QCOMPARE(table.getItemType("Mode"), 2);
        // The presence of EnumList decides the kind, even when it holds no members.
        QCOMPARE(table.getItemType("Empty"), 2);
        QCOMPARE(table.getItemType("Bare"), 1);
        // A value that is not an object is treated like a key that does not exist.
        QCOMPARE(table.getItemType("Number"), 0);
        QCOMPARE(table.getItemType("Nope"), 0);

        QString text = "untouched";
        QVERIFY(table.getItemName("Uptime", text));
        QCOMPARE(text, QStringLiteral("Running time"));
        // Bare exists but has no "Eng", so the call succeeds with an empty text. Only a refused
        // call leaves the caller's text alone, as checked next.
        QVERIFY(table.getItemName("Bare", text));
        QCOMPARE(text, QString());
        text = "untouched";
        QVERIFY(!table.getItemName("Mode", text));
        QVERIFY(!table.getItemName("Nope", text));
        QCOMPARE(text, QStringLiteral("untouched"));

        QString item, value;
        QVERIFY(table.getEnumText("Mode", 0, item, value));
        QCOMPARE(item, QStringLiteral("Mode"));
        QCOMPARE(value, QStringLiteral("Idle"));
        // Same value twice: the member name that sorts later wins.
        QVERIFY(table.getEnumText("Mode", 1, item, value));
        // Alpha stands after Busy in the table text, so getting "Busy" shows that name order
        // decides and not file order.
        QCOMPARE(value, QStringLiteral("Busy"));
        QVERIFY(table.getEnumText("Mode", -1, item, value));
        QCOMPARE(value, QStringLiteral("Broken"));
        // An unknown number still succeeds and gives the item name, but the value text is cleared.
        // Callers must check for an empty text themselves.
        QVERIFY(table.getEnumText("Mode", 7, item, value));
        QCOMPARE(value, QString());
        QVERIFY(table.getEnumText("Empty", 0, item, value));
        QCOMPARE(value, QString());
        item = value = "untouched";
        QVERIFY(!table.getEnumText("Uptime", 0, item, value));
        QCOMPARE(item, QStringLiteral("untouched"));
        QCOMPARE(value, QStringLiteral("untouched"));

        // The language is looked up at each call, so the switch works on a table that is already
        // loaded.
        table.m_bChinese = true;
        QVERIFY(table.getItemName("Uptime", text));
        QCOMPARE(text, QString::fromUtf8("运行时间"));
        QVERIFY(table.getEnumText("Mode", 1, item, value));
        QCOMPARE(item, QString::fromUtf8("模式"));
        QCOMPARE(value, QString::fromUtf8("忙"));
    }

    void badDocuments()
    {
        CRunLogJsonData table;
        // An array is valid JSON and is accepted, but it adds no items.
        QVERIFY(table.setData("[1, 2]"));
        QCOMPARE(table.getItemType("1"), 0);
        // The first 40 bytes end inside the document, so parsing fails and nothing is added.
        QVERIFY(!table.setData(kTable.left(40)));
        QCOMPARE(table.getItemType("Uptime"), 0);
        // A second table adds to the first.
        QVERIFY(table.setData(R"({"A": {"Eng": "a"}})"));
        QVERIFY(table.setData(R"({"A": {"Eng": "a2"}, "B": {"Eng": "b"}})"));
        QString text;
        QVERIFY(table.getItemName("A", text));
        QCOMPARE(text, QStringLiteral("a2"));
        QCOMPARE(table.getItemType("B"), 1);
    }

    // A table past the size bound is refused whole and leaves the earlier one; one at
    // the bound is read.
    void sizeBound()
    {
        CRunLogJsonData table;
        QByteArray atBound(R"({"A": {"Eng": "a"}})");
        // Trailing spaces are valid JSON whitespace, so the padding changes only the size: text
        // length plus (limit minus text length) is exactly the limit.
        atBound.append(QByteArray(kRunLogMaxTableBytes - atBound.size(), ' '));
        QVERIFY(table.setData(atBound));
        QByteArray past(R"({"A": {"Eng": "a2"}, "B": {"Eng": "b"}})");
        // One byte more than the limit, in a document that would otherwise parse and change A.
        past.append(QByteArray(kRunLogMaxTableBytes + 1 - past.size(), ' '));
        LogCapture log;
        QVERIFY(!table.setData(past));
        QCOMPARE(LogCapture::countContaining(log.take(), QStringLiteral("above the limit of 4194304")), 1);
        QString text;
        // A still reads "a" and not "a2", and B is unknown, so no part of the refused table was
        // merged.
        QVERIFY(table.getItemName("A", text));
        QCOMPARE(text, QStringLiteral("a"));
        QCOMPARE(table.getItemType("B"), 0);
    }

    void tableFromReader()
    {
        initSimulator();
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        std::vector<uint8_t> bytes;
        QCOMPARE(device.readGeneralData(0x80001, bytes), 0);
        QVERIFY(!bytes.empty());
        CRunLogJsonData table;
        // The length is passed explicitly because the bytes from the reader need not end in a
        // zero.
        QVERIFY(table.setData(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()))));
        QCOMPARE(table.getItemType("Temp"), 1);
        QString text;
        // m_bChinese is not set here, so the English text is the default.
        QVERIFY(table.getItemName("Temp", text));
        QCOMPARE(text, QStringLiteral("Device temperature"));
    }
};

QTEST_GUILESS_MAIN(TestRunLog)
#include "tst_runlog.moc"
