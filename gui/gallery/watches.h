// Values the gallery reports when they change: each watch reads one gadget value, and `poll`
// passes every value that differs from the last one seen to the report function.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace gallery {

using Report = std::function<void(const std::string& kind, const std::string& what)>;

class Watches {
public:
    // Watches a value from now on: its present value is not reported.
    void add(std::string kind, std::function<std::string()> read);
    void poll(const Report& report);

private:
    struct Watch {
        std::string kind;
        std::function<std::string()> read;
        std::string last;
    };
    std::vector<Watch> watches_;
};

}  // namespace gallery
