#include "request_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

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

void write_out(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

RequestLog::RequestLog() : flusher_([this] { flush_periodically(); }) {}

RequestLog::~RequestLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopping_signal_.notify_one();
    flusher_.join();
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
    pending_ += line;
}

void RequestLog::flush_periodically() {
    std::string batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool stop =
            stopping_signal_.wait_for(lock, flush_interval, [this] { return stopping_; });
        batch.swap(pending_);
        lock.unlock();
        if (!batch.empty()) write_out(batch);
        batch.clear();
        lock.lock();
        if (stop) return;
    }
}

void log_message(const std::string& text) {
    write_out(utc_now() + ' ' + text + '\n');
}

}  // namespace scored
