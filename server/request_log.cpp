/*
 * Collects log lines in memory and writes them from one background thread. `append` adds a
 * finished line to `pending_` under `mutex_`; `flush_periodically` swaps that buffer out and
 * writes it with the lock released. `file_` belongs to the flusher thread until `close` has joined
 * it, so it needs no lock. `log_message` goes round all this and writes to stderr directly.
 */
#include "request_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace scored {
namespace {

constexpr size_t max_logged_target = 200;
constexpr auto flush_interval = std::chrono::milliseconds(20);

// Formatted once a second per thread: every request's log line starts with it.
std::string utc_now() {
    thread_local std::time_t formatted_second = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != formatted_second) {
        std::tm parts{};
        gmtime_r(&now, &parts);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
        text = buffer;
        formatted_second = now;
    }
    return text;
}

// Targets come from clients: escape anything that could forge or break a log line.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, max_logged_target)) {
        const auto byte = static_cast<unsigned char>(c);
        // Spaces are escaped too, since they separate the fields, and so is the backslash, so that
        // an escape cannot be imitated. The cut at 200 counts bytes before escaping.
        if (byte >= 0x21 && byte <= 0x7E && byte != '\\') {
            out += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
    }
    if (text.size() > max_logged_target) out += "...";
    return out;
}

void write_to(std::FILE* file, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

std::FILE* open_log(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) throw std::runtime_error("cannot open the log file " + path);
    return file;
}

}  // namespace

// The thread starts using the other members at once, so `flusher_` must stay the last one
// declared.
RequestLog::RequestLog(std::string path)
    : path_(std::move(path)),
      file_(path_.empty() ? stderr : open_log(path_)),
      flusher_([this] { flush_periodically(); }) {}

RequestLog::~RequestLog() {
    close();
}

void RequestLog::close() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    stopping_signal_.notify_one();
    // Waits for the flusher's last write; only then may the file be closed.
    flusher_.join();
    if (file_ != stderr) std::fclose(file_);
    file_ = nullptr;
}

// On the flusher thread only. Lines logged before the reopen go to the old file.
void RequestLog::write_out(const std::string& text) {
    if (!text.empty()) write_to(file_, text);
    // The request is cleared before the attempt, so a failed reopen is not repeated until asked
    // again.
    if (reopen_.exchange(false) && file_ != stderr) {
        try {
            std::FILE* fresh = open_log(path_);
            std::fclose(file_);
            file_ = fresh;
        } catch (const std::exception&) {
            // Keep writing to the old file rather than lose lines.
        }
    }
}

void RequestLog::request(const std::string& address, const std::string& method,
                         const std::string& target, int status, size_t reply_size) {
    append(utc_now() + ' ' + printable(address) + ' ' + printable(method) + ' ' +
           printable(target) + ' ' + std::to_string(status) + ' ' + std::to_string(reply_size) +
           '\n');
}

void RequestLog::message(const std::string& text) {
    append(utc_now() + ' ' + text + '\n');
}

void RequestLog::append(std::string line) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    pending_ += line;
}

void RequestLog::flush_periodically() {
    std::string batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool stop =
            stopping_signal_.wait_for(lock, flush_interval, [this] { return stopping_; });
        // Swapped under the lock, written without it, so request threads wait for the swap and not
        // for the disk. On the last round `stopping_` already keeps new lines out, so this batch
        // holds all that remain.
        batch.swap(pending_);
        lock.unlock();
        if (!batch.empty() || reopen_) write_out(batch);
        batch.clear();
        lock.lock();
        if (stop) return;
    }
}

void log_message(const std::string& text) {
    write_to(stderr, utc_now() + ' ' + text + '\n');
}

}  // namespace scored
