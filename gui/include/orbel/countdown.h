/// @file
/// A millisecond countdown on the kit's clock.
#pragma once

#include <memory>

namespace orbel {

class Countdown;
/// A shared countdown, as gadgets hold them.
using CountdownRef = std::shared_ptr<Countdown>;

/// Counts down from its creation on kit::millisecs (the headless clock in tests).
class Countdown {
public:
    /// Runs out `duration_ms` milliseconds from now (0 or less: at the next millisecond).
    explicit Countdown(int duration_ms);
    virtual ~Countdown() = default;

    /// A shared countdown of `duration_ms` milliseconds.
    static CountdownRef create(int duration_ms) { return std::make_shared<Countdown>(duration_ms); }

    /// True on every query once the clock has passed end_ms (it does not latch or stop); each such
    /// query calls on_expire. A fresh delay needs a new countdown.
    bool expired();
    /// Called by each expired() that finds it run out; does nothing unless overridden.
    virtual void on_expire() {}

    int start_ms = 0;  ///< clock time of creation, in milliseconds
    int end_ms = 0;  ///< clock time it runs out after
};

}  // namespace orbel
