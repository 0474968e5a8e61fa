/*
 * Boils the state of a running game down to one 64-bit number by feeding values, one after
 * another, into a single running hash. The play state and the generator's draw count go in first,
 * then six object lists in a fixed order. Each value counts by its position, so adding, dropping
 * or reordering one gives other hashes for the same game, and hashes stored earlier stop matching.
 */
#include "replay/state_hash.h"

#include <bit>

#include "game/play_state.h"
#include "game/world.h"
#include "kit/random.h"

namespace quorvane {
namespace {

// FNV-1a over the values' bytes, floats by their bits.
class Fingerprint {
public:
    // Takes the value low byte first by shifting, so the hash does not depend on the machine's
    // byte order.
    void add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (value >> (8 * i)) & 0xFF;
            hash_ *= 0x100000001b3ull;
        }
    }
    void add(std::int64_t value) { add(static_cast<std::uint64_t>(value)); }
    // Sign-extends first, so -1 hashes the same as an int and as a 64-bit integer.
    void add(int value) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); }
    void add(float value) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value))); }
    void add(const Timer& timer) { add(timer.due_ms); }
    template <typename... T>
    void add_all(const T&... values) {
        (add(values), ...);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

template <typename T, typename Fields>
void add_list(Fingerprint& f, const kit::LiveList<T>& list, Fields fields) {
    // The count marks where each list begins; without it, equal values could shift between
    // neighbouring lists unnoticed.
    f.add(static_cast<std::uint64_t>(list.size()));
    for (const auto& object : list.snapshot()) fields(*object);
}

}  // namespace

std::uint64_t gameplay_state_hash() {
    Fingerprint f;
    const PlayState& p = play();
    // The three score fields enter as one sum, so states that split the same total differently
    // hash alike.
    f.add_all(game_clock().slot, p.score + p.score_pending - p.score_counted, p.lives, p.level, p.ship_active,
              p.rock_count, p.score_tick_timer);
    f.add(static_cast<std::uint64_t>(kit::main_random().draws()));
    const World& w = world();
    add_list(f, w.ship_list, [&](const Ship& s) {
        f.add_all(s.x, s.y, s.vx, s.vy, s.heading, s.turn_speed, s.weapon_class, s.fire_interval_ms, s.fire_timer);
    });
    add_list(f, w.rock_list, [&](const Rock& r) { f.add_all(r.x, r.y, r.vx, r.vy, r.size, r.heading); });
    add_list(f, w.shot_list, [&](const Shot& s) { f.add_all(s.x, s.y, s.vx, s.vy, s.angle, s.side); });
    add_list(f, w.alien_list, [&](const Alien& a) { f.add_all(a.x, a.y, a.fire_timer); });
    add_list(f, w.bonus_list, [&](const Bonus& b) { f.add_all(b.x, b.y, b.kind, b.alpha, b.life_timer); });
    add_list(f, w.burst_list, [&](const MissileBurst& b) { f.add_all(b.x, b.y, b.alpha, b.ring_timer, b.fade_timer); });
    return f.value();
}

}  // namespace quorvane
