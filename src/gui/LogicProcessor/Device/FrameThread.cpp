#include "LogicProcessor/Device/FrameThread.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/StreamListener.h"
#include "LogicProcessor/Core/ThreadFault.h"

#include "Utils/ThreadStart.h"
#include "Pellor.h"
#include "FrameFaults.h"

#include <cstdio>

using Corvan::GenICam::CFrame;

namespace {
void writeWarning(const std::string& line)
{
    LOG_WARN("%s", line.c_str());
}
}  // namespace

FrameThread::FrameThread(QObject* parent)
    : QThread(parent), m_faults(new tavrin::FaultLog(&writeWarning))
{
}

void FrameThread::setFaultWriter(tavrin::FaultLog::Writer writer, tavrin::FaultLog::Clock clock)
{
    m_faults.reset(new tavrin::FaultLog(std::move(writer), {}, std::move(clock)));
}

void FrameThread::setFaultSource(const std::string& camera)
{
    QMutexLocker lock(&m_mutex);
    m_source = camera;
}

FrameThread::~FrameThread()
{
    stopThread();
}

bool FrameThread::addFrame(CFrame* frame, SFrameInfo* info, CFrameChunkData* record)
{
    if (!frame || !info || !record)
        return false;
    Entry entry;
    entry.frame.reset(frame);
    entry.info.reset(info);
    entry.record.reset(record);
    entry.bytes = frame->getImageSize();
    std::list<Entry> dropped;
    std::string source;
    {
        QMutexLocker lock(&m_mutex);
        while (!m_queue.empty() && (m_queue.size() >= static_cast<size_t>(kMaxQueued) ||
                                    m_queuedBytes + entry.bytes > kMaxQueuedBytes)) {
            m_queuedBytes -= m_queue.front().bytes;
            dropped.splice(dropped.end(), m_queue, m_queue.begin());
            ++m_dropped;
        }
        m_queuedBytes += entry.bytes;
        m_queue.push_back(std::move(entry));
        m_cond.wakeAll();
        if (!dropped.empty())
            source = m_source;
    }
    // Logged once a second with the count (the block id of the latest drop);
    // the dropped frames are freed outside the lock.
    if (!dropped.empty()) {
        char text[160];
        std::snprintf(text, sizeof text, "FrameThread buffer frame list >= %d, buffer list to delete a frame.Block ID: %d.",
                      kMaxQueued, static_cast<int>(dropped.back().frame->getBlockId()));
        m_faults->report("dropped", source.empty() ? std::string(text) : source + ": " + text, dropped.size());
    }
    return true;
}

int FrameThread::queuedCount()
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_queue.size());
}

uint64_t FrameThread::queuedBytes()
{
    QMutexLocker lock(&m_mutex);
    return m_queuedBytes;
}

void FrameThread::stopThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_run = false;
        m_cond.wakeAll();
    }
    wait();
    std::list<Entry> rest;
    {
        QMutexLocker lock(&m_mutex);
        rest.swap(m_queue);
        m_queuedBytes = 0;
    }
    m_faults->flush();
}

bool FrameThread::startThread()
{
    // The flag is raised before the thread exists, so a stop that comes before
    // run() begins is never lost.
    {
        QMutexLocker lock(&m_mutex);
        if (isRunning())
            return true;
        m_run = true;
    }
    if (tavrin::startThread(*this))
        return true;
    QMutexLocker lock(&m_mutex);
    m_run = false;
    return false;
}

void FrameThread::run()
{
    // Faults of this camera's frames (conversion, JPEG) are logged under its name.
    {
        QMutexLocker lock(&m_mutex);
        std::string source = m_source;
        lock.unlock();
        if (source.empty())
            if (CCameraDevice* device = m_device)
                source = device->getCameraKey().toStdString();
        vistrel::setFaultSource(source);
    }
    while (m_run) {
        Entry entry;
        {
            QMutexLocker lock(&m_mutex);
            while (m_queue.empty() && m_run)
                m_cond.wait(&m_mutex);
            if (!m_run)
                break;
            entry = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= entry.bytes;
        }
        IStreamListener* listener = m_listener;
        if (listener && entry.info && entry.record) {
            // The thread's edge: a frame that cannot be converted or handed on is dropped.
            tavrin::guardedWork("frame thread (the frame is dropped)", [&] {
                listener->onFrameArrived(*entry.info, entry.record.release());
                listener->onGrabComplete();
            });
        }
        // The camera buffer goes with the SDK frame here; receivers hold the
        // converted image only.
    }
}
