// Hand-built frames, records, a device stand-in and a scratch configuration for
// the image capture and image saving tests.
#pragma once

#include "ScratchConfig.h"

#include "LogCapture.h"

#include "FrameChunkData.h"
#include "FrameInfo.h"
#include "LogicProcessor/Images/FrameDevice.h"
#include "LogicProcessor/Core/Preferences.h"
#include "Pellor.h"
#include "QtHybridFrame.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>
#include <vector>


namespace fixture {

// The frame hands its user data back as a void pointer, so this deleter must match the type that
// record() allocates; a record of another type attached with it would be destroyed wrongly.
inline void releaseRecord(void* data)
{
    delete static_cast<CFrameChunkData*>(data);
}

// A frame made from raw pixels of the given format; the record, if any, is owned by the frame.
inline CQtHybridFramePtr makeFrame(uint32_t width, uint32_t height, uint32_t pixelType, const QByteArray& pixels,
                                   CFrameChunkData* record = nullptr)
{
    SFrameInfo info;
    // Points into the caller's array, so that array must stay alive and unchanged while the frame
    // is constructed from info.
    info.pData = reinterpret_cast<const unsigned char*>(pixels.constData());
    info.nDataSize = uint32_t(pixels.size());
    info.nWidth = info.nWidthReg = width;
    info.nHeight = info.nHeightReg = height;
    info.nPixelType = pixelType;
    CQtHybridFramePtr frame(new CQtHybridFrame(info));
    if (record)
        frame->setUserData(record, &releaseRecord);
    return frame;
}

// Grey frame whose pixel (x, y) is (x + 3y + seed) mod 256.
inline CQtHybridFramePtr monoFrame(uint32_t width, uint32_t height, CFrameChunkData* record = nullptr, int seed = 0)
{
    // Rows are packed without padding, so pixel (x, y) sits at y * width + x. Values wrap at 256:
    // x = 250, y = 3, seed 0 gives 259, stored as 3.
    QByteArray pixels(int(width * height), '\0');
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[int(y * width + x)] = char((x + 3 * y + uint32_t(seed)) & 0xFF);
    return makeFrame(width, height, PixelFormat::Mono8, pixels, record);
}

// Colour frame with three bytes per pixel and byte i set to 7 * i mod 256, so byte 40 holds 280 -
// 256 = 24.
inline CQtHybridFramePtr bgrFrame(uint32_t width, uint32_t height, CFrameChunkData* record = nullptr)
{
    QByteArray pixels(int(width * height * 3), '\0');
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = char((i * 7) & 0xFF);
    return makeFrame(width, height, PixelFormat::BGR8Packed, pixels, record);
}

inline SCodeResult code(const std::string& text, uint64_t triggerMs = 0)
{
    SCodeResult c;
    c.codeData = text;
    c.codeType = "Code128";
    c.triggerTimestamp = triggerMs;
    c.ppm = 2.5;
    return c;
}

// Returns a bare heap pointer. Passing it to makeFrame, directly or through monoFrame or bgrFrame,
// hands it to the frame, so one record must not go to two frames.
inline CFrameChunkData* record(const std::string& status, uint64_t timeStampMs = 0, uint64_t group = 0,
                               uint64_t frameId = 0)
{
    auto* r = new CFrameChunkData;
    r->m_timeStamp = timeStampMs;
    r->m_pipeline.m_status = status;
    r->m_pipeline.m_resultGrpId = group;
    r->m_pipeline.m_resultFrmId = frameId;
    return r;
}

// The device as the capture and the savers see it.
class FakeDevice : public QObject, public IFrameDevice {
    Q_OBJECT
public:
    // Atomic, so a test can flip these switches while another thread reads them. key and tag are
    // plain strings: set them before frames flow from a second thread.
    std::atomic<bool> connected{true};
    std::atomic<bool> combine{false};
    std::atomic<bool> combineOrdered{false};
    QString key = QStringLiteral("sim-key-1");
    QString tag = QStringLiteral("SimReader_0001");

    bool isConnected() const override { return connected.load(); }
    QString getCameraKey() const override { return key; }
    QString getDeviceTag() const override { return tag; }
    bool isCombineImageResult() const override { return combine.load(); }
    bool isCombineImageOrderedResult() const override { return combineOrdered.load(); }
    QMetaObject::Connection connectNewFrame(QObject* context, FrameSlot slot) override
    {
        // A direct connection runs the slot in the emitting thread, so deliver() returns after the
        // receivers have handled the frame and no event loop is needed.
        return connect(this, &FakeDevice::newFrame, context, std::move(slot), Qt::DirectConnection);
    }

    void deliver(const CQtHybridFramePtr& frame) { emit newFrame(frame, true); }

signals:
    void newFrame(CQtHybridFramePtr frame, bool shown);
};

// Emits a frame every few milliseconds from its own thread, like a running stream.
class FrameStream : public QThread {
public:
    FrameStream(FakeDevice* device, std::function<CQtHybridFramePtr(int)> make) : m_device(device), m_make(std::move(make)) {}
    // Stops here because run() uses members of this class, which are gone by the time the QThread
    // destructor runs, and a QThread must not be destroyed while running.
    ~FrameStream() override { stopStream(); }
    void stopStream()
    {
        m_stop.store(true);
        wait();
    }
    int sent() const { return m_sent.load(); }

protected:
    void run() override
    {
        int i = 0;
        while (!m_stop.load()) {
            m_device->deliver(m_make(i++));
            m_sent.fetch_add(1);
            QThread::msleep(5);
        }
    }

private:
    FakeDevice* m_device;
    std::function<CQtHybridFramePtr(int)> m_make;
    // Stays set once stopStream() has run, so a second start() would leave run() at once; a new
    // stream needs a new object.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
};

// A configuration of its own in a scratch folder, saving images below it.
class ScratchConfig : public testsupport::ScratchConfig {
public:
    ScratchConfig()
    {
        config->editImageSave()->imageSavePath = path("images");
        config->editImageSave()->imageSavePrefix = QStringLiteral("Pic");
    }
    // Reads the setting anew, so the answer moves when a test changes imageSavePath.
    QString root() const { return config->imageSaveSettings()->imageSavePath; }
};

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// content or size.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fixture
