// The JSON reader used for camera and file input: it gives the documents Qt's
// own parser gives (and fails where that fails), keeps the last of repeated
// keys, and refuses nesting beyond its bound without exhausting the stack.
#include "JsonReader.h"

#include <QtTest>

class TestJsonReader : public QObject {
    Q_OBJECT
private slots:
    void sameAsQt_data();
    void sameAsQt();
    void repeatedKeysKeepTheLast();
    void nestingBound();
};

void TestJsonReader::sameAsQt_data()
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

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
