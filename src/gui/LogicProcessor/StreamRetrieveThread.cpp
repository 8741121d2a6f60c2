#include "LogicProcessor/StreamRetrieveThread.h"

#include "Pellor.h"

StreamRetrieveThread::StreamRetrieveThread(QObject* parent) : QThread(parent) {}

StreamRetrieveThread::~StreamRetrieveThread()
{
    stop();
}

bool StreamRetrieveThread::setStreamSource(const Corvan::GenICam::CInternalStreamSourcePtr& source)
{
    if (isRunning() || m_run)
        return false;
    std::lock_guard<std::mutex> lock(m_sourceMutex);
    m_source = source;
    return true;
}

Corvan::GenICam::CInternalStreamSourcePtr StreamRetrieveThread::streamSource() const
{
    std::lock_guard<std::mutex> lock(m_sourceMutex);
    return m_source;
}

void StreamRetrieveThread::setCameraDevice(CCameraDevice* device)
{
    m_device = device;
}

void StreamRetrieveThread::setStreamListener(IStreamListener* listener)
{
    m_listener = listener;
}

void StreamRetrieveThread::stop()
{
    // run() sets the run flag when it begins; a stop that comes before that
    // must still end the thread, so it is also asked to stop through QThread.
    m_run = false;
    requestInterruption();
    wait();
}

void StreamRetrieveThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] StreamRetrieveThread run begin id = %d", static_cast<int>(thread_id()));
    m_run = true;
    const Corvan::GenICam::CInternalStreamSourcePtr source = streamSource();
    while (m_run && !isInterruptionRequested()) {
        if (!source || !source->isGrabbing()) {
            LOG_ERROR("m_pStream is null. StreamRetrieveThread will stop");
            break;
        }
        // Frames are taken and released here; the frame path hands them on.
        Corvan::GenICam::CFrame frame;
        if (!source->getFrame(frame, 100))
            continue;
        ++m_framesReceived;
    }
    m_run = false;
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] StreamRetrieveThread run end id = %d", static_cast<int>(thread_id()));
}
