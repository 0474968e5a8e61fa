#pragma once
// The request log on stderr: one line per request (time, client address, method, target,
// status, reply size) and operational messages in the same format. Request threads only append
// to a buffer; a background thread writes it out in large pieces every few milliseconds, so
// logging costs no system call per request.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace scored {

class RequestLog {
public:
    RequestLog();
    // Writes out everything logged so far.
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void request(const std::string& address, const std::string& method, const std::string& target,
                 int status, size_t reply_size);
    void message(const std::string& text);

private:
    void append(std::string line);
    void flush_periodically();

    std::mutex mutex_;
    std::condition_variable stopping_signal_;
    std::string pending_;
    bool stopping_ = false;
    std::thread flusher_;
};

// A message written at once, for the moments outside a running server (start-up, shutdown).
void log_message(const std::string& text);

}  // namespace scored
