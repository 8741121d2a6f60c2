/*
 * Checks parseMsgChannelText against a table of texts, comparing the return value and the event's
 * ID, name and content. parse_data() fills the table and Qt Test runs parse() once per row, with a
 * fresh event each time, so rows cannot affect each other. Rejected texts have their fields
 * compared too, because a false result can still come with an ID and name filled in.
 */
#include "LogicProcessor/Results/MsgChannelEvent.h"

#include <QtTest>

class TestMsgChannel : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestMsgChannel::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content"); // "k=v;..." in key order

    // Fractions are cut toward zero, not rounded down: 3.7 gives 3 and -4.5 gives -4.
    QTest::newRow("numbers cut, text kept, boolean skipped")
        << R"({"evtID":3.7,"evtTime":"12:00:01","evtName":"Trigger","evtContent":{"a":2.9,"b":"x y","c":true,"d":-4.5}})"
        << true << 3 << "Trigger" << "a=2;b=x y;d=-4";
    QTest::newRow("empty content") << R"({"evtID":5,"evtName":"N","evtContent":{}})" << false << 5 << "N" << "";
    QTest::newRow("content missing") << R"({"evtID":6,"evtName":"M"})" << false << 6 << "M" << "";
    QTest::newRow("content not an object") << R"({"evtID":7,"evtContent":[1,2]})" << false << 7 << "" << "";
    // Success does not need a kept member: null and the array are both skipped, yet the result is
    // true, unlike the empty object above.
    QTest::newRow("only skipped members") << R"({"evtID":1,"evtContent":{"x":null,"y":[1]}})" << true << 1 << "" << "";
    QTest::newRow("not JSON") << "evtID=3" << false << 0 << "" << "";
    QTest::newRow("root an array") << R"([{"evtID":3}])" << false << 0 << "" << "";
    QTest::newRow("empty text") << "" << false << 0 << "" << "";
    // Numbers beyond the range stop at the int limits, so 1e30 gives 2147483647.
    QTest::newRow("huge numbers held in int")
        << R"({"evtID":1e30,"evtContent":{"n":-1e30}})" << true << 2147483647 << "" << "n=-2147483648";
    QTest::newRow("UTF-8 text") << QString::fromUtf8(R"({"evtID":2,"evtName":"条码","evtContent":{"名":"值"}})")
                                << true << 2 << QString::fromUtf8("条码") << QString::fromUtf8("名=值");
}

void TestMsgChannel::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, content);

    SMsgChannelEvent event;
    QCOMPARE(parseMsgChannelText(text, event), ok);
    QCOMPARE(event.evtID, id);
    QCOMPARE(event.evtName, name);
    QStringList pairs;
    // An event without content joins to an empty string, which is what the rejected rows expect.
    for (auto it = event.evtContent.constBegin(); it != event.evtContent.constEnd(); ++it)
        pairs << it.key() + "=" + it.value();
    QCOMPARE(pairs.join(';'), content);
}

QTEST_GUILESS_MAIN(TestMsgChannel)
#include "tst_msgchannel.moc"
