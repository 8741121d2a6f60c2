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

struct TftpJob {
    CString local, host, file;
    uint16_t port = 69;
    std::size_t bytes = 0;
    int width = 0, height = 0;
};

// One fetch at a time on a thread of its own; a few jobs wait, more are dropped.
class TftpFetcher {
public:
    using Done = std::function<void(const TftpJob& job, bool ok, TVector<uint8_t>& bytes, const CString& error)>;
    explicit TftpFetcher(Done done);
    ~TftpFetcher();
    bool post(const TftpJob& job);

private:
    struct State {
        std::mutex lock;
        std::condition_variable cond;
        std::deque<TftpJob> jobs;
        std::atomic<bool> stop{false};
        Done done;
    };
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
