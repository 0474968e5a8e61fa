// A millisecond countdown on the kit's clock.
#pragma once

#include <memory>

namespace orbel {

class Countdown;
using CountdownRef = std::shared_ptr<Countdown>;

class Countdown {
public:
    explicit Countdown(int duration_ms);
    virtual ~Countdown() = default;

    static CountdownRef create(int duration_ms) { return std::make_shared<Countdown>(duration_ms); }

    // True on every query once the clock has passed end_ms (it does not latch or stop); each such
    // query calls on_expire. A fresh delay needs a new countdown.
    bool expired();
    virtual void on_expire() {}

    int start_ms = 0;
    int end_ms = 0;
};

}  // namespace orbel
