// The code-picture generators: the pictures they draw read back to the exact bytes.
#include "DecodeCode.h"

#include "Brisling/Brisling.h"
#include "Dornick/Dornick.h"

#include <QtTest>

#include <cstring>

namespace {

// A request the generator accepts, so that a test can spoil one field and know the cause of the
// failure. The text is held as a pointer only: its buffer must live until the generator has
// returned.
SBcGenParam barRequest(const char* text)
{
    SBcGenParam p{};
    p.codeType = BCGEN_PDF417;
    p.moduleWidth = 2;
    p.barHeight = 100;
    p.quietX = 10;
    p.quietY = 10;
    p.text = text;
    return p;
}

// The counterpart for the two square kinds, with the same rule for the text pointer. The symbol
// size of -1 serves short and long texts alike, so callers change it only to ask for one
// particular size.
SDcGenParam matrixRequest(int kind, const char* text)
{
    SDcGenParam p{};
    p.codeType = kind;
    p.moduleSize = 10;
    p.rotation = 0;
    p.quietZone = 10;
    p.symbolSize = -1;
    p.eccLevel = 1;
    p.text = text;
    return p;
}

// A page as the export writes it: STX, header lines, items, ETX.
QByteArray pageText(int items, int valueLength)
{
    // The hex escape ends at the "t" because that is not a hex digit. A header starting with a
    // letter from a to f would be swallowed into the escape.
    QByteArray t = "\x02total:1\nindex:1\n";
    for (int i = 0; i < items; ++i)
        t += "A" + QByteArray::number(i) + ":" + QByteArray(valueLength, char('a' + i % 26)) + "\n";
    return t + "\x03";
}

// Compares the whole record, so the data pointer, the sizes and the colour flag must all be
// cleared.
bool allZero(const SCodeGenImage& img)
{
    SCodeGenImage zero{};
    return std::memcmp(&img, &zero, sizeof(img)) == 0;
}

} // namespace

// Every test fills a request, lets a generator draw into an image record and checks the record.
// The generator allocates the pixels, so each successful call needs the release function of the
// same family, bcGen for PDF417 and dcGen for Data Matrix and QR. The same kind numbers select the
// generator here and the format in the decoder.
class TestCodePicture : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("dm short") << 0 << QByteArray("\x02total:1\nindex:1\nA01:5000\n\x03");
        QTest::newRow("dm 235 chars of items") << 0 << pageText(13, 14);
        QTest::newRow("dm 8-bit text") << 0 << QByteArray("\x02total:1\nindex:1\nN03:caf\xc3\xa9\n\x03");
        QTest::newRow("qr short") << 1 << QByteArray("\x02total:1\nindex:1\nA01:5000\n\x03");
        QTest::newRow("qr 235 chars of items") << 1 << pageText(13, 14);
        QTest::newRow("pdf417 short") << 2 << QByteArray("\x02total:1\nindex:1\nA01:5000\n\x03");
        QTest::newRow("pdf417 80 chars of items") << 2 << pageText(8, 6);
    }

    void roundTrip()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, text);
        SCodeGenImage img{};
        int rc;
        if (kind == 2) {
            SBcGenParam p = barRequest(text.constData());
            rc = bcGenProcess(&p, &img);
        } else {
            SDcGenParam p = matrixRequest(kind == 0 ? DCGEN_DATAMATRIX : DCGEN_QRCODE, text.constData());
            rc = dcGenProcess(&p, &img);
        }
        QCOMPARE(rc, 0);
        QVERIFY(img.data);
        QVERIFY(img.width > 0 && img.height > 0);
        QCOMPARE(img.colorFlag != 0, kind == 2);
        // Three bytes per pixel for the coloured PDF417 picture, one for the others, and no
        // padding at the end of a row. The decoder is given only width and height, so padded rows
        // would shift the picture.
        QCOMPARE(img.dataSize, img.width * img.height * (img.colorFlag ? 3 : 1));
        bool ok = false;
        // Decoding must come before the release, since the view reads the pixels in place.
        const QByteArray back = decodetest::decodeRaw(img.data, img.width, img.height, img.colorFlag != 0, kind, &ok);
        QVERIFY(ok);
        QCOMPARE(back, text);
        if (kind == 2) {
            // 100 pixels of bars plus a quiet zone of 10 modules of 2 pixels above and below, so
            // at least 140.
            QVERIFY(img.height >= 100 + 2 * 10 * 2);
            bcGenReleaseImg(&img);
        } else {
            // Square symbol of whole 10-pixel modules with a 10-module quiet zone.
            QCOMPARE(img.width, img.height);
            QCOMPARE(img.width % 10, 0);
            QCOMPARE(int(img.data[0]), 255);
            // The quiet zone is 10 modules of 10 pixels, so row 100, column 100 is the first pixel
            // of the symbol. Both Data Matrix and QR have a dark module in that corner, while the
            // very first pixel of the picture is still white.
            QCOMPARE(int(img.data[(10 * 10) * img.width + 10 * 10]), 0);
            dcGenReleaseImg(&img);
        }
        QVERIFY(allZero(img));
    }

    void rotationTurnsThePicture()
    {
        const char* text = "\x02total:1\nindex:1\nA01:1\n\x03";
        SDcGenParam p = matrixRequest(DCGEN_DATAMATRIX, text);
        p.symbolSize = 30; // 16x48 rectangle
        p.quietZone = 1;
        SCodeGenImage flat{}, turned{};
        QCOMPARE(dcGenProcess(&p, &flat), 0);
        p.rotation = 90;
        QCOMPARE(dcGenProcess(&p, &turned), 0);
        // The rotation is visible in the sizes only if the symbol is not square, so this is
        // checked before width and height are compared crosswise.
        QVERIFY(flat.width != flat.height);
        QCOMPARE(turned.width, flat.height);
        QCOMPARE(turned.height, flat.width);
        bool ok = false;
        QCOMPARE(decodetest::decodeRaw(turned.data, turned.width, turned.height, false, 0, &ok), QByteArray(text));
        dcGenReleaseImg(&flat);
        dcGenReleaseImg(&turned);
    }

    // The field number counts int32_t members from the start of the request struct, so a member
    // added or moved there changes what these rows spoil. For the bar request 1 is the module
    // width and 2 the bar height; for the other 2 is the rotation and 4 the symbol size. Values
    // that are not allowed give the option error, and allowed values with a text that cannot be
    // encoded give the encode error.
    void failures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("field");  // request field set to `value`, -100 none
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("pdf417 too long") << 2 << QByteArray(3000, '\x01') << -100 << 0 << int(CODEGEN_ERR_ENCODE);
        QTest::newRow("dm too long") << 0 << QByteArray(4000, 'x') << -100 << 0 << int(CODEGEN_ERR_ENCODE);
        QTest::newRow("qr too long") << 1 << QByteArray(4000, '\x01') << -100 << 0 << int(CODEGEN_ERR_ENCODE);
        // constData() of an empty QByteArray points to a zero byte and is not null, so this is an
        // empty text and gives the encode error. A null text gives the argument error, see
        // nullArguments.
        QTest::newRow("empty text") << 0 << QByteArray() << -100 << 0 << int(CODEGEN_ERR_ENCODE);
        QTest::newRow("unbounded text") << 1 << QByteArray(9000, 'x') << -100 << 0 << int(CODEGEN_ERR_ENCODE);
        QTest::newRow("bar kind") << 2 << QByteArray("x") << 0 << 7 << int(CODEGEN_ERR_OPTION);
        QTest::newRow("bar module 0") << 2 << QByteArray("x") << 1 << 0 << int(CODEGEN_ERR_OPTION);
        QTest::newRow("bar height huge") << 2 << QByteArray("x") << 2 << 100000 << int(CODEGEN_ERR_OPTION);
        QTest::newRow("bar quiet negative") << 2 << QByteArray("x") << 3 << -1 << int(CODEGEN_ERR_OPTION);
        QTest::newRow("2-D kind") << 0 << QByteArray("x") << 0 << 3 << int(CODEGEN_ERR_OPTION);
        QTest::newRow("2-D rotation") << 0 << QByteArray("x") << 2 << 45 << int(CODEGEN_ERR_OPTION);
        QTest::newRow("2-D module huge") << 0 << QByteArray("x") << 1 << 1000 << int(CODEGEN_ERR_OPTION);
        QTest::newRow("dm size") << 0 << QByteArray("x") << 4 << 31 << int(CODEGEN_ERR_OPTION);
        // Size 1 is a valid choice, unlike 31 in the row above, but 50 characters do not fit into
        // it. That makes it an encode error.
        QTest::newRow("dm size too small for text") << 0 << QByteArray(50, 'x') << 4 << 1 << int(CODEGEN_ERR_ENCODE);
        QTest::newRow("qr ecc") << 1 << QByteArray("x") << 5 << 0 << int(CODEGEN_ERR_OPTION);
    }

    void failures()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, text);
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(int, expected);
        SCodeGenImage img{};
        img.width = 77; // stale contents must not survive a failed call
        int rc;
        if (kind == 2) {
            SBcGenParam p = barRequest(text.constData());
            if (field >= 0)
                reinterpret_cast<int32_t*>(&p)[field] = value;
            rc = bcGenProcess(&p, &img);
        } else {
            SDcGenParam p = matrixRequest(kind == 0 ? DCGEN_DATAMATRIX : DCGEN_QRCODE, text.constData());
            if (field >= 0)
                reinterpret_cast<int32_t*>(&p)[field] = value;
            rc = dcGenProcess(&p, &img);
        }
        QCOMPARE(rc, expected);
        // On failure the whole record must be zero, so the caller has no pixels to release and
        // cannot mistake old sizes for a picture.
        QVERIFY(allZero(img));
    }

    void nullArguments()
    {
        SCodeGenImage img{};
        SBcGenParam b = barRequest(nullptr);
        SDcGenParam d = matrixRequest(DCGEN_QRCODE, nullptr);
        QCOMPARE(bcGenProcess(&b, &img), int(CODEGEN_ERR_ARGUMENT));
        QCOMPARE(dcGenProcess(&d, &img), int(CODEGEN_ERR_ARGUMENT));
        QCOMPARE(bcGenProcess(nullptr, &img), int(CODEGEN_ERR_ARGUMENT));
        // With a text in place the missing image record is the only thing wrong with the next
        // call.
        b.text = "x";
        QCOMPARE(bcGenProcess(&b, nullptr), int(CODEGEN_ERR_ARGUMENT));
        QCOMPARE(dcGenProcess(nullptr, nullptr), int(CODEGEN_ERR_ARGUMENT));
        bcGenReleaseImg(nullptr);
        dcGenReleaseImg(nullptr);
        dcGenReleaseImg(&img); // empty record: nothing to free
        QVERIFY(allZero(img));
    }
};

// No application object is created: the generators and the decoder work without an event loop.
QTEST_APPLESS_MAIN(TestCodePicture)
#include "tst_codepicture.moc"
