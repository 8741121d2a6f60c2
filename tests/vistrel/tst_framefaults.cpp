// Faults of the frame path are logged once per camera, kind and second with their
// count: a thousand damaged JPEG frames, truncated ones (the decoder's warning)
// and frames no converter takes write a few lines, each camera apart.
#include "FrameFaults.h"
#include "FrameInfo.h"
#include "QtHybridFrame.h"

#include <QtTest>

#include <QBuffer>
#include <QImage>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes greyJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar((x * 7 + y * 3) & 0xFF);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 90))
        return {};
    return Bytes(bytes.begin(), bytes.end());
}

// Converts `bytes` as a frame; true when the frame is valid.
bool convert(const Bytes& bytes, uint32_t payloadType = PayloadType::Jpeg, uint32_t pixelType = PixelFormat::Mono8)
{
    SFrameInfo f;
    f.pData = bytes.data();
    f.nDataSize = uint32_t(bytes.size());
    f.nWidth = 64;
    f.nHeight = 64;
    f.nPixelType = pixelType;
    f.nPayloadType = payloadType;
    CQtHybridFrame frame(f);
    return frame.isHybridFrameValid() == 0;
}

struct Lines {
    std::mutex mutex;
    QStringList lines;
    QStringList with(const QString& text)
    {
        std::lock_guard<std::mutex> l(mutex);
        return lines.filter(text);
    }
};

}  // namespace

class TestFrameFaults : public QObject {
    Q_OBJECT

    Lines m_lines;
    std::atomic<int64_t> m_now{0};

private slots:
    void init()
    {
        {
            std::lock_guard<std::mutex> l(m_lines.mutex);
            m_lines.lines.clear();
        }
        m_now = 0;
        vistrel::setFrameFaultOutput(
            [this](const std::string& line) {
                std::lock_guard<std::mutex> l(m_lines.mutex);
                m_lines.lines << QString::fromStdString(line);
            },
            [this] { return m_now.load(); });
    }
    void cleanupTestCase() { vistrel::setFrameFaultOutput({}, {}); }

    void thousandDamagedJpegFrames()
    {
        vistrel::setFaultSource("cam-A");
        Bytes damaged = greyJpeg(64, 64);
        QVERIFY(damaged.size() > 100);
        for (size_t i = 20; i < damaged.size(); ++i)  // header kept, the rest noise
            damaged[i] = uint8_t(i * 131);
        damaged[damaged.size() / 2] = 0xFF;
        damaged[damaged.size() / 2 + 1] = 0xC4;  // a bad marker segment
        int failed = 0;
        for (int i = 0; i < 1000; ++i)
            failed += convert(damaged) ? 0 : 1;
        QVERIFY(failed > 0);
        const int written = m_lines.lines.size();
        QVERIFY2(written >= 1 && written <= 4, qPrintable(m_lines.lines.join('\n')));
        for (const QString& line : m_lines.lines)
            QVERIFY2(line.startsWith("cam-A: "), qPrintable(line));
        QCOMPARE(vistrel::frameFaultCount("cam-A", "convert fail"), uint64_t(failed));
        // A second later the count since the last line is written once more.
        m_now = 1000000000;
        convert(damaged);
        const QStringList again = m_lines.with("convert fail");
        QCOMPARE(again.size(), 2);
        QVERIFY2(again[1].endsWith(QString("(%1 since the last report)").arg(failed)), qPrintable(again[1]));
    }

    void truncatedJpegWarnsOnceASecond()
    {
        vistrel::setFaultSource("cam-B");
        Bytes cut = greyJpeg(256, 256);
        QVERIFY(cut.size() > 1000);
        cut.resize(cut.size() / 2);
        for (int i = 0; i < 1000; ++i)
            QVERIFY(convert(cut));  // decoded, the missing part filled
        // One kind for the decoder's warnings; the line names the first one.
        const QStringList warned = m_lines.with("cam-B: RGBConverter::convertJpeg: jpeg: ");
        QCOMPARE(warned.size(), 1);
        QVERIFY2(warned[0].contains("JPEG"), qPrintable(warned[0]));
        QVERIFY(vistrel::frameFaultCount("cam-B", "jpeg warning") >= 1000);
    }

    void unknownFormat()
    {
        vistrel::setFaultSource("cam-C");
        const Bytes bytes(64 * 64, 0);
        for (int i = 0; i < 1000; ++i)
            QVERIFY(!convert(bytes, PayloadType::Image, 0x7777));
        QCOMPARE(m_lines.with("Converter not found").size(), 1);
        QCOMPARE(vistrel::frameFaultCount("cam-C", "no converter"), uint64_t(1000));
    }

    // Two cameras' frame threads: each camera's faults are logged and counted apart.
    void camerasApart()
    {
        Bytes bad(200, 0x55);
        bad[0] = 0xFF;
        bad[1] = 0xD8;
        std::vector<std::thread> threads;
        for (const char* name : {"cam-1", "cam-2"})
            threads.emplace_back([name, &bad] {
                vistrel::setFaultSource(name);
                for (int i = 0; i < 500; ++i)
                    convert(bad);
            });
        for (auto& t : threads)
            t.join();
        for (const char* name : {"cam-1", "cam-2"}) {
            QCOMPARE(vistrel::frameFaultCount(name, "convert fail"), uint64_t(500));
            QCOMPARE(m_lines.with(QString("%1: convert fail").arg(name)).size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestFrameFaults)
#include "tst_framefaults.moc"
