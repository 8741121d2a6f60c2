// The JSON reader used for camera and file input: it gives the documents Qt's
// own parser gives (and fails where that fails), keeps the last of repeated
// keys, and refuses nesting beyond its bound without exhausting the stack. Its
// light tree reads the same documents (and fails alike) with the values Qt's hold.
#include "JsonReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

class TestJsonReader : public QObject {
    Q_OBJECT
private slots:
    void sameAsQt_data();
    void sameAsQt();
    void repeatedKeysKeepTheLast();
    void nestingBound();
    void treeSameAsQtValues_data();
    void treeSameAsQtValues();
    void treeReadsAsQtValues();
    void treeKeysInQtOrder();
};

namespace {

// Documents good and bad, each with what Qt's parser makes of it.
void documentCases()
{
    QTest::addColumn<QByteArray>("text");
    const char* cases[] = {
        "{}", "[]", " \r\n\t{ } ", "\xEF\xBB\xBF{\"a\":1}",
        "{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}",
        "[0,-0,1,-1,9007199254740992,-9007199254740992,-9223372036854775808,9223372036854775808]",
        "[1.5,-2.25e3,1E-2,0.1,1e308]", "[1.]", "[.5]", "[01]", "[-]", "[1e400]", "[1e]", "[+1]",
        "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", "[\"\\u0041\\u00e9\\u4e2d\"]", "[\"\\ud83d\\ude00\"]", "[\"\\ud800\"]",
        "[\"\\x\"]", "[\"\\u12\"]", "[\"a\tb\"]", "[\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"]", "[\"\xC3\"]",
        "[\"\xED\xA0\x80\"]", "[\"\xC0\xAF\"]", "[\"\xF5\x80\x80\x80\"]",
        "", " ", "1", "\"a\"", "null", "{", "[", "[1", "[1,", "[1,]", "{\"a\"}", "{\"a\":}", "{\"a\":1,}",
        "{a:1}", "{\"a\" 1}", "[1 2]", "{}x", "[]]", "[tru]", "[nul]", "[\"unterminated]", "{\"a\":[1,{\"b\":2}]}",
    };
    for (const char* c : cases)
        QTest::newRow(c) << QByteArray(c);
}

} // namespace

void TestJsonReader::sameAsQt_data()
{
    documentCases();
}

void TestJsonReader::sameAsQt()
{
    QFETCH(QByteArray, text);
    QJsonParseError qtError;
    const QJsonDocument qt = QJsonDocument::fromJson(text, &qtError);
    QJsonParseError ourError;
    const QJsonDocument ours = tavrin::parseJson(text, &ourError);
    QCOMPARE(ourError.error == QJsonParseError::NoError, qtError.error == QJsonParseError::NoError);
    QCOMPARE(ours, qt);
    QCOMPARE(ours.toJson(QJsonDocument::Compact), qt.toJson(QJsonDocument::Compact));
}

// Qt 5.15's parser loses the containers of repeated keys (a leak on every such
// frame); the reader keeps the last value and frees the rest.
void TestJsonReader::repeatedKeysKeepTheLast()
{
    QJsonParseError error;
    const QJsonDocument doc =
        tavrin::parseJson("{\"a\":{\"x\":1},\"b\":2,\"a\":[3],\"a\":{\"y\":[4]}, \"b\":{}}", &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.object().keys(), QStringList({"a", "b"}));
    QCOMPARE(doc.object().value("a").toObject().value("y").toArray().at(0).toInt(), 4);
    QVERIFY(doc.object().value("b").isObject());
    // A malformed document with repeated keys fails without leaving anything behind.
    for (int i = 0; i < 1000; ++i) {
        tavrin::parseJson("{\"a\":{\"b\":{}},\"a\":{\"b\":{}},\"a\":[{\"c\":1}", &error);
        QCOMPARE(error.error, QJsonParseError::UnterminatedArray);
    }
}

void TestJsonReader::nestingBound()
{
    QJsonParseError error;
    const QByteArray within = QByteArray("[").repeated(tavrin::kJsonMaxDepth) + QByteArray("]").repeated(tavrin::kJsonMaxDepth);
    QVERIFY(!tavrin::parseJson(within, &error).isNull());
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QByteArray beyond = "{\"a\":" + QByteArray("[").repeated(tavrin::kJsonMaxDepth) + "1" +
                              QByteArray("]").repeated(tavrin::kJsonMaxDepth) + "}";
    QVERIFY(tavrin::parseJson(beyond, &error).isNull());
    QCOMPARE(error.error, QJsonParseError::DeepNesting);
    // A million levels: refused at the bound, not by a crash.
    QVERIFY(tavrin::parseJson(QByteArray(1000000, '['), &error).isNull());
    QCOMPARE(error.error, QJsonParseError::DeepNesting);
    QVERIFY(tavrin::parseJson(QByteArray("{\"a\":").repeated(300000), &error).isNull());
    QCOMPARE(error.error, QJsonParseError::DeepNesting);
}

void TestJsonReader::treeSameAsQtValues_data()
{
    documentCases();
    QTest::newRow("repeated keys") << QByteArray("{\"a\":{\"x\":1},\"b\":2,\"a\":[3],\"a\":{\"y\":[4]}, \"b\":{}}");
    // More members than are sorted in place, a key repeated across them.
    QByteArray many = "{";
    for (int i = 40; i > 0; --i)
        many += "\"k" + QByteArray::number(i % 25) + "\":" + QByteArray::number(i) + ",";
    QTest::newRow("40 members, 15 repeated") << many + "\"\\u006b3\":[{}],\"\":null}";
    QTest::newRow("escaped and plain keys alike") << QByteArray("{\"\\u0061\":1,\"a\":2,\"b\\n\":3,\"b\\u000a\":4}");
    QTest::newRow("deep") << QByteArray("[").repeated(tavrin::kJsonMaxDepth) + QByteArray("]").repeated(tavrin::kJsonMaxDepth);
    QTest::newRow("too deep") << QByteArray("[").repeated(tavrin::kJsonMaxDepth + 1) + QByteArray("]").repeated(tavrin::kJsonMaxDepth + 1);
    QTest::newRow("a million levels") << QByteArray(1000000, '[');
}

// The tree reads what parseJson reads, fails where it fails at the same offset, and
// holds the same values; of an unpaired surrogate escape it keeps '?', as QString::toUtf8.
void TestJsonReader::treeSameAsQtValues()
{
    QFETCH(QByteArray, text);
    QJsonParseError qtError;
    const QJsonDocument qt = tavrin::parseJson(text, &qtError);
    QJsonParseError treeError;
    tavrin::JsonTree tree;
    const bool read = tree.parse(text, &treeError);
    QCOMPARE(read, qtError.error == QJsonParseError::NoError);
    QCOMPARE(treeError.error, qtError.error);
    QCOMPARE(treeError.offset, qtError.offset);
    if (!read) {
        QVERIFY(tree.root().isUndefined());
        return;
    }
    const QJsonValue top = qt.isObject() ? QJsonValue(qt.object()) : QJsonValue(qt.array());
    if (text.contains("\\ud800")) {
        QCOMPARE(tree.root().toQt(), QJsonValue(QJsonArray{QStringLiteral("?")}));
        return;
    }
    QCOMPARE(tree.root().toQt(), top);
    QCOMPARE(tree.root().isObject(), qt.isObject());
}

void TestJsonReader::treeReadsAsQtValues()
{
    tavrin::JsonTree tree;
    QVERIFY(tree.parse("{\"n\":-7,\"x\":2.5,\"big\":9223372036854775807,\"s\":\"\xC3\xA9t\\u00e9\",\"t\":true,"
                       "\"z\":null,\"a\":[1,\"two\",[3]],\"o\":{\"k\":\"v\"},\"e\":{},\"l\":[]}"));
    const tavrin::JsonRef root = tree.root();
    const QJsonObject qt = root.toQt().toObject();
    QCOMPARE(root.size(), qt.size());
    // Every key and a missing one, each read both ways.
    for (const char* key : {"n", "x", "big", "s", "t", "z", "a", "o", "e", "l", "missing", ""}) {
        const tavrin::JsonRef v = root.value(key);
        const QJsonValue q = qt.value(QLatin1String(key));
        QCOMPARE(root.contains(key), qt.contains(QLatin1String(key)));
        QCOMPARE(v.isUndefined(), q.isUndefined());
        QCOMPARE(v.isNull(), q.isNull());
        QCOMPARE(v.isBool(), q.isBool());
        QCOMPARE(v.isDouble(), q.isDouble());
        QCOMPARE(v.isString(), q.isString());
        QCOMPARE(v.isArray(), q.isArray());
        QCOMPARE(v.isObject(), q.isObject());
        QCOMPARE(v.toBool(), q.toBool());
        QCOMPARE(v.toBool(true), q.toBool(true));
        QCOMPARE(v.toDouble(), q.toDouble());
        QCOMPARE(v.toDouble(-1), q.toDouble(-1));
        QCOMPARE(QString::fromStdString(v.toStdString()), q.toString());
        QCOMPARE(v.toArray().size(), q.toArray().size());
        QCOMPARE(v.toObject().size(), q.toObject().size());
        QCOMPARE(v.toArray().at(0).toQt(), q.toArray().at(0));
        QCOMPARE(v.toArray().at(5).isUndefined(), true);
        QCOMPARE(v.value("k").toQt(), q.toObject().value("k"));
        QCOMPARE(QJsonArray{v.toQt()}, QJsonArray{q}); // as a container holds them
    }
    QVERIFY(root.value("s").textEquals("\xC3\xA9t\xC3\xA9"));
    QVERIFY(!root.value("s").textEquals("\xC3\xA9t"));
    QVERIFY(root.value("o").value("k").textEquals("v"));
    QVERIFY(root.value("n").textEquals("")); // as toString() reads a number
    QCOMPARE(root.value("a").at(-1).isUndefined(), true);
    QCOMPARE(root.value("a").at(2).at(0).toDouble(), 3.0);
    QCOMPARE(root.keyAt(99).isUndefined(), true);
    QCOMPARE(root.memberAt(-1).isUndefined(), true);
    QCOMPARE(tavrin::JsonRef().value("a").isUndefined(), true);
}

// Members in the order a QJsonObject iterates (UTF-16 order: U+E000..U+FFFF after the
// characters beyond U+FFFF, though UTF-8 orders them before) and found by key, in
// objects small (read one by one) and large (searched).
void TestJsonReader::treeKeysInQtOrder()
{
    const QStringList special = {QString::fromUtf8("\xEF\xBC\xA1"), QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("z"),
                                 QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xE4\xB8\xAD"), QStringLiteral("A")};
    for (const int count : {6, 60}) {
        QJsonObject built;
        QByteArray text = "{";
        for (int i = 0; i < count; ++i) {
            const QString key = special.at(i % special.size()) + QString::number(i / special.size());
            built.insert(key, i);
            text += (i ? ",\"" : "\"") + key.toUtf8() + "\":" + QByteArray::number(i);
        }
        text += "}";
        tavrin::JsonTree tree;
        QVERIFY(tree.parse(text));
        const tavrin::JsonRef root = tree.root();
        QCOMPARE(root.size(), built.size());
        const QStringList keys = built.keys();
        for (int i = 0; i < root.size(); ++i) {
            QCOMPARE(QString::fromStdString(root.keyAt(i).toStdString()), keys.at(i));
            QCOMPARE(root.memberAt(i).toDouble(), built.value(keys.at(i)).toDouble());
            const QByteArray key = keys.at(i).toUtf8();
            QCOMPARE(root.value(key.constData()).toDouble(), built.value(keys.at(i)).toDouble());
        }
        QVERIFY(!root.contains("y"));
    }
}

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
