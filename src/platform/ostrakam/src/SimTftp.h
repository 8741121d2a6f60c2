// TFTP client of a simulated reader: fetches the files the PC names to it.
#pragma once

#include "Ostrakam/Defs.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Corvan {
namespace GenICam {
namespace Sim {

// Reads `file` (octet) from host:port over UDP, sending from `local` (any address when
// empty). Hosts outside 127.0.0.0/8 are refused before anything is sent. At most
// `maxBytes` are taken; a longer file fails.
OSTRAKAM_API bool tftpFetch(const CString& local, const CString& host, uint16_t port, const CString& file, std::size_t maxBytes,
               TVector<uint8_t>& out, CString& error, int timeoutMs = 500, int retries = 5,
               const std::atomic<bool>* cancel = nullptr);

// Port the readers fetch from (69 unless a test sets another).
uint16_t tftpPort();
void setTftpPortValue(uint16_t port);

// Fetches one after the other on a thread of its own; a few jobs wait, more are dropped.
// A job gets the stop flag, set when the fetcher ends.
class TftpFetcher {
public:
    using Job = std::function<void(const std::atomic<bool>& stop)>;
    TftpFetcher();
    ~TftpFetcher();
    bool post(Job job);

private:
    struct State {
        std::mutex lock;
        std::condition_variable cond;
        std::deque<Job> jobs;
        std::atomic<bool> stop{false};
    };
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
