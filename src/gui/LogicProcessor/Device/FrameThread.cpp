#include "LogicProcessor/Device/FrameThread.h"

#include "LogicProcessor/Device/StreamListener.h"
#include "LogicProcessor/Core/ThreadFault.h"

#include "Pellor.h"

using Corvan::GenICam::CFrame;

FrameThread::FrameThread(QObject* parent) : QThread(parent) {}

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
    Entry dropped;
    {
        QMutexLocker lock(&m_mutex);
        if (m_queue.size() >= static_cast<size_t>(kMaxQueued)) {
            dropped = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_dropped;
            LOG_WARN("FrameThread buffer frame list >= %d, buffer list to delete a frame.Block ID: %d.", kMaxQueued,
                     static_cast<int>(dropped.frame->getBlockId()));
        }
        m_queue.push_back(std::move(entry));
        m_cond.wakeAll();
    }
    return true;  // `dropped` is freed outside the lock
}

int FrameThread::queuedCount()
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_queue.size());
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
    }
}

void FrameThread::startThread()
{
    // The flag is raised before the thread exists, so a stop that comes before
    // run() begins is never lost.
    {
        QMutexLocker lock(&m_mutex);
        if (isRunning())
            return;
        m_run = true;
    }
    start(QThread::InheritPriority);
}

void FrameThread::run()
{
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
