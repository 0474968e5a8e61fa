#include "request_log.hpp"

#include <cstdio>
#include <ctime>

namespace scored {
namespace {

constexpr size_t max_logged_target = 200;

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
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

void write_line(const std::string& line) {
  // One write per line keeps lines whole when threads log at once.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void log_request(const httplib::Request& request, const httplib::Response& response) {
  write_line(utc_now() + ' ' + printable(request.remote_addr) + ' ' + printable(request.method) +
             ' ' + printable(request.target) + ' ' + std::to_string(response.status) + ' ' +
             std::to_string(response.body.size()) + '\n');
}

void log_message(const std::string& message) { write_line(utc_now() + ' ' + message + '\n'); }

}  // namespace scored
