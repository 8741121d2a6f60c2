// The PC image input worker: file preparation and the start/wait/stop exchange,
// against a recording subscriber of "ZldEventLoadImage".
#include "HistoryFixture.h"

#include "LogicProcessor/Core/EventCenter.h"
#include "LogicProcessor/Images/QImageParam.h"
#include "LogicProcessor/Images/InputImageFile.h"
#include "UIComponent/Services/LoadImageThread.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <QBuffer>

#include <functional>

using namespace historytest;

namespace {
const QString kKey = QStringLiteral("GigE:SimReader-G3:IN0001");

// Records the commands and answers each with the next scripted status (2 once the
// script is used up), under a camera key.
class Subscriber {
public:
    explicit Subscriber(QList<int> statuses, QString key = kKey) : m_statuses(std::move(statuses)), m_key(std::move(key))
    {
        CEventCenter::instance()->subscribeEvent(LoadImageThread::eventName(), callback());
    }
    // The callback holds a bare pointer to this object, so it must be taken out of the event
    // centre before the object goes.
    ~Subscriber() { CEventCenter::instance()->unsubscribeEvent(LoadImageThread::eventName(), callback()); }

    void onEvent(EventPayload& payload)
    {
        // The command is the first entry of the payload. One that is not a string is recorded as
        // "?", so a wrong payload shows up when the commands are compared.
        auto* text = dynamic_cast<Corvan::Logic::StringParam*>(payload.front().get());
        const QString command = QString::fromUtf8(text ? text->value.c_str() : "?");
        QMutexLocker l(&m_lock);
        auto* answer = new QImageParam;
        answer->name = m_key;
        // Arming comes before the file name is written and is answered at once.
        if (command.startsWith("arm;")) {
            // Returns before the script is touched, so the first scripted status belongs to
            // "start", and arms are kept in a list of their own.
            m_arms << command;
            payload.push_back(Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam>(answer));
            return;
        }
        m_commands << command;
        // Each "start", "wait" and "stop" takes one status: 0 stands for a picture, 1 for a
        // refusal and 2 for nothing yet. With {2, 0} the start gets 2, the first wait 0, and the
        // stop 2 because the script is then empty.
        answer->status = m_statuses.isEmpty() ? 2 : m_statuses.takeFirst();
        if (answer->status == 0 && command != "stop")
            answer->readNote = readNote;
        // The answer goes behind the command, so front() is still the command when a second
        // subscriber is called, and the sender finds the answers in the same payload.
        payload.push_back(Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam>(answer));
        // Called with m_lock held, so a handler must not call commands() or arms(): the mutex is
        // not recursive and would lock up. The number counts this command too, but no arms.
        if (onCall)
            onCall(m_commands.size());
    }
    QStringList commands()
    {
        QMutexLocker l(&m_lock);
        return m_commands;
    }
    QStringList arms()
    {
        QMutexLocker l(&m_lock);
        return m_arms;
    }
    std::function<void(int)> onCall;
    QString readNote; // given with each picture

private:
    EventCallback callback() { return EventCallback(&Subscriber::onEvent, this); }
    QMutex m_lock;
    QList<int> m_statuses;
    QString m_key;
    QStringList m_commands;
    QStringList m_arms;
};

// Runs the worker as the dialog does: load strings are acknowledged on the GUI thread.
struct Run {
    LoadImageThread worker;
    QStringList loads;
    QStringList logs;
    bool acknowledge = true;

    Run(const QString& folder, const QStringList& files, int waitCount = 3)
    {
        worker.folder = folder;
        worker.files = files;
        worker.waitCount = waitCount;
        worker.cameraKey = kKey;
        // The worker object lives in the thread that created it, so a queued slot with it as
        // context runs there and not in run(). It also means that nothing is delivered until
        // exec() processes events.
        QObject::connect(&worker, &LoadImageThread::updateImageNameAndLoad, &worker, [this](QString s) {
            loads << s;
            worker.acknowledgeImageName(acknowledge);
        }, Qt::QueuedConnection);
        QObject::connect(&worker, &LoadImageThread::showLog, &worker, [this](QString s) { logs << s; },
                         Qt::QueuedConnection);
    }
    // Runs the worker to its end and handles its queued signals meanwhile. A plain wait() here
    // would hold back the acknowledgement the worker waits for. Gives false if the worker still
    // runs after about 20 seconds and one more.
    bool exec()
    {
        worker.start();
        QElapsedTimer t;
        t.start();
        while (!worker.isFinished() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Takes in signals queued just before the thread ended; without it the last log text could
        // be missing.
        QCoreApplication::processEvents();
        return worker.wait(1000);
    }
};

QImage colours()
{
    QImage img(4, 2, QImage::Format_RGB32);
    const QRgb px[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255),
                       qRgb(0, 0, 0),   qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(128, 128, 128)};
    for (int i = 0; i < 8; ++i)
        img.setPixel(i % 4, i / 4, px[i]);
    return img;
}

// The grey bytes a converted picture should hold, row by row without padding. The weights 11, 16
// and 5 add up to 32, so white gives 8160 / 32 = 255 and fits a byte; qRgb(10, 20, 30) gives 580 /
// 32 = 18, the remainder dropped.
QByteArray greyOf(const QImage& img)
{
    QByteArray out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            out.append(char((11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32));
        }
    return out;
}

bool writeBytes(const QString& path, int n)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(n, '\x40')) == n;
}
// A PNG whose header announces width x height; its one data chunk holds a single
// row, so any decoder that believes the header would allocate the whole picture.
QByteArray pngAnnouncing(quint32 width, quint32 height)
{
    QByteArray bytes;
    {
        // The buffer works on bytes itself, so the block ends it before the header is patched.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage one(1, 1, QImage::Format_Grayscale8);
        one.fill(0);
        one.save(&buffer, "PNG");
    }
    // Signature (8), IHDR length and type (8), then width and height, big-endian.
    auto put = [&bytes](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    quint32 crc = 0xFFFFFFFFu;
    // The type and data of the IHDR chunk are 4 + 13 bytes, at 12 to 28, and their CRC-32 follows
    // at 29. It must be made anew once the size is changed, or a decoder could reject the file as
    // damaged before its size matters.
    for (int i = 12; i < 29; ++i) { // chunk type and data
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return bytes;
}
} // namespace

class TestImageInput : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dir() const { return m_dir->path() + "/"; }
    QString png(const QString& name) const
    {
        const QString path = dir() + name;
        return colours().save(path, "PNG") ? path : QString();
    }

private slots:
    void init() { m_dir.reset(new QTemporaryDir); }
    void cleanup() { m_dir.reset(); }

    void prepareFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rawBytes"); // -1: a 4 x 2 picture
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("loadString");
        QTest::addColumn<QString>("output"); // file expected in the folder
        // The load string is file name, byte count, width and height joined by colons, and the
        // output name carries the same numbers. For 4 x 2 pixels at one byte each that is 8:4:2.
        QTest::newRow("picture") << "a.png" << -1 << true << "a_8_4_2.bin:8:4:2" << "a_8_4_2.bin";
        QTest::newRow("dot in base name") << "shot.1.png" << -1 << true << "shot.1_8_4_2.bin:8:4:2"
                                          << "shot.1_8_4_2.bin";
        // A colon separates the parts of the load string, so one in the name has to go.
        QTest::newRow("colon made safe") << "c:d.png" << -1 << true << "c_d_8_4_2.bin:8:4:2" << "c_d_8_4_2.bin";
        // The two UTF-8 bytes are one character, so it becomes one underscore; the second
        // underscore is the one before the byte count.
        QTest::newRow("non-ASCII made safe") << QString::fromUtf8("bild\xc3\xa4.png") << -1 << true
                                             << "bild__8_4_2.bin:8:4:2" << "bild__8_4_2.bin";
        QTest::newRow("raw accepted") << "x_8_4_2.bin" << 8 << true << "x_8_4_2.bin:8:4:2" << "x_8_4_2.bin";
        // The numbers are taken from the end of the name, so the base may hold underscores itself:
        // y_a, then 6 = 3 x 2.
        QTest::newRow("raw, any suffix") << "y_a_6_3_2.raw" << 6 << true << "y_a_6_3_2.raw:6:3:2" << "y_a_6_3_2.raw";
        QTest::newRow("raw with colon copied") << "r:1_8_4_2.bin" << 8 << true << "r_1_8_4_2.bin:8:4:2"
                                               << "r_1_8_4_2.bin";
        QTest::newRow("raw, wrong product") << "x_8_4_3.bin" << 8 << false << "" << "";
        QTest::newRow("raw, wrong size") << "x_8_4_2.bin" << 7 << false << "" << "";
        QTest::newRow("raw, three parts") << "8_4_2.bin" << 8 << false << "" << "";
        // 0 x 2 = 0 agrees with both the name and the empty file, so a check of its own for zero
        // has to refuse it.
        QTest::newRow("raw, zero width") << "x_0_0_2.bin" << 0 << false << "" << "";
        QTest::newRow("raw, not a number") << "x_8_4_b.bin" << 8 << false << "" << "";
    }
    void prepareFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, rawBytes);
        QFETCH(bool, ok);
        QFETCH(QString, loadString);
        QFETCH(QString, output);
        const QString source = rawBytes < 0 ? png(name) : dir() + name;
        if (rawBytes >= 0)
            QVERIFY(writeBytes(source, rawBytes));
        QVERIFY(!source.isEmpty());
        CInputImageFile input(dir());
        QCOMPARE(input.prepareImageFile(source), ok);
        if (!ok) {
            QCOMPARE(input.errorText, QString("Error image file format."));
            return;
        }
        QCOMPARE(input.loadString, loadString);
        QCOMPARE(input.outputPath, dir() + output);
        QVERIFY(QFile::exists(dir() + output));
        if (rawBytes < 0)
            QCOMPARE(readFile(dir() + output), greyOf(colours()));
        else
            QCOMPARE(readFile(dir() + output).size(), rawBytes);
    }

    // Pictures beyond the pixel bound are refused from their header (never
    // decoded) or from a raw file's name, with a message naming the file.
    void hugePicturesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: a sparse raw file of the size its name says
        QTest::addColumn<QString>("message");
        // 46341 x 46341 is 2147488281, just above the largest signed 32-bit number 2147483647, so
        // a product taken in int would overflow and could slip under the bound.
        QTest::newRow("46341 x 46341 PNG") << "huge.png" << pngAnnouncing(46341, 46341)
                                           << "Image too large: huge.png (46341 x 46341 pixels, at most 67108864).";
        QTest::newRow("20000 x 20000 PNG") << "big.png" << pngAnnouncing(20000, 20000)
                                           << "Image too large: big.png (20000 x 20000 pixels, at most 67108864).";
        QTest::newRow("wide and low PNG") << "wide.png" << pngAnnouncing(1000000, 100)
                                          << "Image too large: wide.png (1000000 x 100 pixels, at most 67108864).";
        // The bound 67108864 is 8192 x 8192; 8193 x 8193 = 67125249 is the next square above it.
        QTest::newRow("raw 8193 x 8193") << "r_67125249_8193_8193.bin" << QByteArray()
                                         << "Image too large: r_67125249_8193_8193.bin (8193 x 8193 pixels, at most 67108864).";
    }
    void hugePicturesRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFile f(dir() + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize() gives the raw file the size its name states without writing the data. With a
        // matching size only the pixel bound is left to refuse it.
        if (content.isEmpty())
            QVERIFY(f.resize(qint64(8193) * 8193));
        else
            QCOMPARE(f.write(content), qint64(content.size()));
        f.close();
        CInputImageFile input(dir() + "out/");
        QVERIFY(!input.prepareImageFile(dir() + name));
        QVERIFY(input.tooLarge);
        QCOMPARE(input.errorText, message);
        QVERIFY(QDir(dir() + "out/").isEmpty());
    }

    // A stop asked at any step of a picture's preparation ends it with nothing written;
    // asked never, the picture is prepared.
    void stopEndsPreparationWithNothingWritten()
    {
        // 600 rows are enough for the conversion to ask twice while it runs, at rows 255 and 511.
        QImage picture(40, 600, QImage::Format_RGB32);
        picture.fill(QColor(90, 120, 200));
        const QString source = dir() + "tall.png";
        QVERIFY(picture.save(source));
        const QString out = dir() + "stopped/";
        int asks = 0;
        {
            CInputImageFile input(out);
            // This first run counts the asks and never stops. It fixes how many stop points the
            // loop below has to try.
            input.stopRequested = [&asks] { return ++asks, false; };
            QVERIFY(input.prepareImageFile(source));
            // The output has to go, or the check for an empty folder below would fail.
            QVERIFY(QFile::remove(input.outputPath));
        }
        QVERIFY(asks >= 4);  // decoded, converted, rows 255 and 511, before the write
        for (int at = 1; at <= asks; ++at) {
            int asked = 0;
            CInputImageFile input(out);
            input.stopRequested = [&asked, at] { return ++asked == at; };
            QVERIFY2(!input.prepareImageFile(source), qPrintable(QString::number(at)));
            QCOMPARE(asked, at);
            QVERIFY(input.outputPath.isEmpty());
            QVERIFY(QDir(out).isEmpty());
        }
    }

    void preparedFilesGoToTheFolder()
    {
        // Output folder created on demand; a long name keeps the load string within 128.
        const QString out = dir() + "served/deeper/";
        // With 200 letters the name must be shortened, yet the numbers at the end have to stay, so
        // the cut falls in the base part.
        const QString source = png(QString(200, 'n') + ".png");
        CInputImageFile input(out);
        QVERIFY(QDir(out).exists());
        QVERIFY(input.prepareImageFile(source));
        QVERIFY(input.loadString.size() <= CInputImageFile::maxLoadStringLength);
        QVERIFY(input.loadString.endsWith("_8_4_2.bin:8:4:2"));
        QCOMPARE(readFile(input.outputPath), greyOf(colours()));
        // An existing copy target of other content is kept and the file fails.
        QVERIFY(writeBytes(dir() + "k:1_8_4_2.bin", 8));
        // The colon in the source name becomes an underscore, so both files claim k_1_8_4_2.bin.
        // Both have 8 bytes, so the content and not the size must show that they differ.
        QFile other(out + "k_1_8_4_2.bin");
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("ABCDEFGH") == 8);
        other.close();
        CInputImageFile again(out);
        QVERIFY(!again.prepareImageFile(dir() + "k:1_8_4_2.bin"));
        QCOMPARE(again.errorText, QString("Failed to copy file."));
        QCOMPARE(readFile(out + "k_1_8_4_2.bin"), QByteArray("ABCDEFGH"));
    }

    void exchanges_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("waitCount");
        QTest::addColumn<QStringList>("commands"); // "start" stands for "start;" + the file
        QTest::addColumn<QStringList>("logs");
        const QString done = "Input Image Complete";
        QTest::newRow("frame at once") << QList<int>{0} << 3 << QStringList{"start", "stop"} << QStringList{done};
        QTest::newRow("frame during the first wait")
            << QList<int>{2, 0} << 3 << QStringList{"start", "wait", "stop"} << QStringList{done};
        // A picture the reader gave nothing back for was not fed: no "Complete".
        const QString none = "Input ended: 0 of 1 pictures fed, 1 not fed.\na.png: ";
        // waitCount counts the start as well: with 3 there are two waits after it. The stop is
        // sent after a time-out too.
        QTest::newRow("time-out 3") << QList<int>{2, 2, 2} << 3 << QStringList{"start", "wait", "wait", "stop"}
                                    << QStringList{"Input timeout: a_8_4_2.bin", none + "Input timeout: a_8_4_2.bin"};
        QTest::newRow("time-out 1") << QList<int>{} << 1 << QStringList{"start", "stop"}
                                    << QStringList{"Input timeout: a_8_4_2.bin", none + "Input timeout: a_8_4_2.bin"};
        // A status of 1 ends the exchange at once without waiting, but the stop is still sent.
        QTest::newRow("refused") << QList<int>{1} << 3 << QStringList{"start", "stop"}
                                 << QStringList{"Input Happen Error", none + "Input Happen Error"};
    }
    void exchanges()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(int, waitCount);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, logs);
        const QString file = png("a.png");
        Subscriber sub(statuses);
        Run run(dir(), {file}, waitCount);
        QVERIFY(run.exec());
        QStringList expected = commands;
        // The file's path is known only now, since each data row has a fresh folder. The anchors
        // keep the pattern to the whole word "start".
        expected.replaceInStrings(QRegularExpression("^start$"), "start;" + file);
        QCOMPARE(sub.commands(), expected);
        QCOMPARE(sub.arms(), QStringList{"arm;" + file});
        QCOMPARE(run.loads, QStringList{"a_8_4_2.bin:8:4:2"});
        QCOMPARE(run.logs, logs);
    }

    void skippedFilesSendNothing()
    {
        const QString good = dir() + "x_8_4_2.bin";
        QVERIFY(writeBytes(good, 8));
        QVERIFY(writeBytes(dir() + "x_8_4_3.bin", 8));
        QVERIFY(writeBytes(dir() + "z_8_4_2.bin", 9));
        Subscriber sub({0});
        Run run(dir(), {dir() + "x_8_4_3.bin", good, dir() + "z_8_4_2.bin", dir() + "missing.png"});
        QVERIFY(run.exec());
        QCOMPARE(run.loads, QStringList{"x_8_4_2.bin:8:4:2"});
        QCOMPARE(sub.commands(), (QStringList{"start;" + good, "stop"}));
        // Each named with its reason as it is skipped, and again at the end.
        const QStringList skipped{"x_8_4_3.bin: Error image file format.", "z_8_4_2.bin: Error image file format.",
                                  "missing.png: Error image file format."};
        QCOMPARE(run.logs, skipped + QStringList{"Input ended: 1 of 4 pictures fed, 3 not fed.\n" + skipped.join('\n')});
        // Accepted in place: no second file appeared.
        QCOMPARE(QDir(dir()).entryList(QDir::Files).size(), 3);
    }

    // Many pictures not fed: the end names a few and points to the record for the rest.
    void manyNotFedEndInABoundedText()
    {
        QStringList files;
        for (int i = 0; i < 50; ++i) {
            files << dir() + QStringLiteral("n%1.png").arg(i);
            QVERIFY(writeBytes(files.last(), 3));
        }
        Subscriber sub({});
        Run run(dir(), files);
        QVERIFY(run.exec());
        QVERIFY(run.loads.isEmpty());
        QCOMPARE(run.logs.size(), 51);
        // Four files are named and the other 46 counted, 50 together.
        QCOMPARE(run.logs.last(), QStringLiteral("Input ended: 0 of 50 pictures fed, 50 not fed.\n"
                                                 "n0.png: Error image file format.\nn1.png: Error image file format.\n"
                                                 "n2.png: Error image file format.\nn3.png: Error image file format.\n"
                                                 "46 more in the image-input record."));
    }

    // A file name holding a line end and a long one: each reason stays one line of its own.
    void reasonsStayOneLineEach()
    {
        const QString odd = dir() + "odd\nname.png";
        const QString longName = dir() + QString(100, 'x') + ".png";
        QVERIFY(writeBytes(odd, 3));
        QVERIFY(writeBytes(longName, 3));
        Subscriber sub({});
        Run run(dir(), {odd, longName});
        QVERIFY(run.exec());
        QCOMPARE(run.logs.value(0), QString("odd?name.png: Error image file format."));
        // The 104 characters are cut to 59: the first 28, three dots and the last 28, which keeps
        // the suffix readable.
        QCOMPARE(run.logs.value(1), QString(28, 'x') + "..." + QString(24, 'x') + ".png: Error image file format.");
        // One line end after the head line and one between the two reasons; a raw line end from
        // the odd name would make it more.
        QCOMPARE(run.logs.value(2).count('\n'), 2);
        // Here each line end character becomes a space, so CR LF leaves two, while the log text
        // above shows a question mark.
        QCOMPARE(InputFileLog::notInputLine(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), "odd\nname.png", "why\r\nnot"),
                 QByteArray("2026:01:02 03:04:05 Not input : odd name.png : why  not"));
    }

    // A read the reader cut short is told with its picture and stays in the end text.
    void cutReadIsTold()
    {
        const QString a = png("a.png");
        const QString b = png("b.png");
        Subscriber sub({0, 0, 0, 0});
        sub.readNote = "Read cut short by its time budget: 40 % of the picture read.";
        Run run(dir(), {a, b});
        QVERIFY(run.exec());
        const QString line = "a.png: " + sub.readNote;
        QCOMPARE(run.logs, (QStringList{line, "b.png: " + sub.readNote,
                                        "Input Image Complete\n" + line + "\nb.png: " + sub.readNote}));
    }

    void noAnswerGivesErrorPerFile()
    {
        // A disconnected reader has unsubscribed: nobody answers.
        const QString a = png("a.png");
        const QString b = png("b.png");
        Run run(dir(), {a, b});
        QVERIFY(run.exec());
        // One error does not end the run: the second picture is tried too, and each counts as not
        // fed.
        QCOMPARE(run.logs, (QStringList{"Input Happen Error", "Input Happen Error",
                                        "Input ended: 0 of 2 pictures fed, 2 not fed.\na.png: Input Happen Error\n"
                                        "b.png: Input Happen Error"}));
    }

    void answerOfAnotherCameraIsNotTaken()
    {
        const QString a = png("a.png");
        Subscriber other({0, 0}, "GigE:SimReader-G3:OTHER");
        Run run(dir(), {a});
        QVERIFY(run.exec());
        // The answer 0 under another key counts as no answer, so no wait follows; the stop is sent
        // all the same.
        QCOMPARE(other.commands(), (QStringList{"start;" + a, "stop"}));
        QCOMPARE(run.logs,
                 (QStringList{"Input Happen Error", "Input ended: 0 of 1 pictures fed, 1 not fed.\na.png: Input Happen Error"}));
    }

    void twoAnswersTakeTheOwnOne()
    {
        const QString a = png("a.png");
        // This one never has a picture: three scripted 2s, then the default 2. If its answers were
        // taken, the run would end in a time-out after three asks.
        Subscriber other({2, 2, 2}, "GigE:SimReader-G3:OTHER");
        Subscriber own({2, 0});
        Run run(dir(), {a});
        QVERIFY(run.exec());
        QCOMPARE(own.commands(), (QStringList{"start;" + a, "wait", "stop"}));
        QCOMPARE(run.logs, QStringList{"Input Image Complete"});
    }

    void interruptionDuringAWait()
    {
        const QString a = png("a.png");
        const QString b = png("b.png");
        Subscriber sub({});
        Run run(dir(), {a, b}, 5);
        // Call 1 is the start and call 2 the first wait, so the interruption comes in the middle
        // of an exchange with waits left. After it the stop is still sent, nothing is logged and
        // the second picture is not touched.
        sub.onCall = [&run](int call) {
            if (call == 2) // the first "wait"
                run.worker.requestInterruption();
        };
        QVERIFY(run.exec());
        QCOMPARE(sub.commands(), (QStringList{"start;" + a, "wait", "stop"}));
        QCOMPARE(run.logs, QStringList());
        QCOMPARE(run.loads.size(), 1);
    }

    void failedImageNameStopsBeforeStart()
    {
        const QString a = png("a.png");
        const QString b = png("b.png");
        Subscriber sub({0, 0});
        Run run(dir(), {a, b});
        run.acknowledge = false;
        QVERIFY(run.exec());
        QCOMPARE(run.loads.size(), 1);
        // The capture armed for the file is disarmed again; nothing is started.
        QCOMPARE(sub.arms(), QStringList{"arm;" + a});
        QCOMPARE(sub.commands(), QStringList{"stop"});
        QCOMPARE(run.logs, QStringList());
        // The test never sets this flag itself: the refused acknowledgement leads to it, and the
        // second picture is not loaded.
        QVERIFY(run.worker.stopFlag.load());
    }

    void stopFlagDuringAWaitEndsAfterStop()
    {
        const QString a = png("a.png");
        const QString b = png("b.png");
        Subscriber sub({});
        Run run(dir(), {a, b}, 5);
        // The flag is set during the start, so not even the first wait is sent. It ends the run as
        // quietly as an interruption does.
        sub.onCall = [&run](int call) {
            if (call == 1)
                run.worker.stopFlag.store(true);
        };
        QVERIFY(run.exec());
        QCOMPARE(sub.commands(), (QStringList{"start;" + a, "stop"}));
        QCOMPARE(run.logs, QStringList());
    }

    void missingAcknowledgementTimesOut()
    {
        // Nobody receives the load string: the worker goes on after its bounded wait.
        const QString a = png("a.png");
        Subscriber sub({0});
        LoadImageThread worker;
        worker.folder = dir();
        worker.files = QStringList{a};
        worker.cameraKey = kKey;
        // Thirty milliseconds keep the test short, as with no slot connected the worker uses up
        // the whole time. Unlike a refusal, a missing answer does not keep the start from being
        // sent.
        worker.setAcknowledgeTimeout(30);
        worker.start();
        QVERIFY(worker.wait(5000));
        QCOMPARE(sub.commands(), (QStringList{"start;" + a, "stop"}));
    }

    void recordLinesEndWithCrLf()
    {
        // The log path is relative to the current folder, so the test moves into its own folder
        // first.
        QDir::setCurrent(m_dir->path());
        QVERIFY(InputFileLog::append("Sim/Reader:1", {"first", InputFileLog::inputLine(
                                                                   QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), "a_8_4_2.bin")},
                                     "test"));
        QCOMPARE(InputFileLog::path("Sim/Reader:1"), QString("Log/InputFileLog_Sim_Reader_1.txt"));
        QCOMPARE(readFile("Log/InputFileLog_Sim_Reader_1.txt"),
                 QByteArray("first\r\n2026:01:02 03:04:05 Input : a_8_4_2.bin\r\n"));
        // Leaves the folder before cleanup() deletes it, or the process would be left in a folder
        // that is gone.
        QDir::setCurrent(QDir::tempPath());
    }
};

QTEST_MAIN(TestImageInput)
#include "tst_imageinput.moc"
