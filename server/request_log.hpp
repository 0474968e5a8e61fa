#pragma once
// One line per request on stderr: time, client address, method, target, status, reply size.
#include <httplib.h>

namespace scored {

void log_request(const httplib::Request& request, const httplib::Response& response);

// Operational messages (start, stop, failures) in the same format.
void log_message(const std::string& message);

}  // namespace scored
