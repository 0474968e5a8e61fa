#pragma once
// The request log, on stderr or in a file: one line per request (time, client address, method,
// target, status, reply size) and operational messages in the same format. Request threads only
// append to a buffer; a background thread writes it out in large pieces every few milliseconds,
// so logging costs no system call per request. A log file is opened again on request, so that
// log rotation can move the old one away.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace scored {

class RequestLog {
public:
    // An empty path logs on stderr. Throws when the file cannot be opened.
    explicit RequestLog(std::string path = {});
    // Writes out everything logged so far.
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void request(const std::string& address, const std::string& method, const std::string& target,
                 int status, size_t reply_size);
    void message(const std::string& text);
    // Safe from any thread (and from a signal-waiting thread): the file is opened again before
    // the next write.
    void reopen() { reopen_ = true; }
    // Writes out everything logged so far and stops; later lines are dropped.
    void close();

private:
    void append(std::string line);
    void flush_periodically();
    void write_out(const std::string& text);

    std::string path_;
    std::FILE* file_ = stderr;
    std::atomic<bool> reopen_ = false;

    std::mutex mutex_;
    std::condition_variable stopping_signal_;
    std::string pending_;
    bool stopping_ = false;
    std::thread flusher_;
};

// A message written at once, for the moments outside a running server (start-up, shutdown).
void log_message(const std::string& text);

}  // namespace scored
