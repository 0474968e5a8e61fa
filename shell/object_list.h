// The container behind every list of live objects. A pass visits the objects in the order they
// were appended; an object appended during a pass is reached later in that pass; an object removed
// during a pass (the one being visited included) is skipped from then on, and stays valid until the
// outermost pass ends. Passes may nest: the game-over screen runs inside a gameplay pass.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace quorvane {

template <typename T>
class ObjectList {
public:
    using Ref = std::shared_ptr<T>;

    void append(Ref object) { slots_.push_back(std::move(object)); }

    // Removing an object that is not in the list does nothing.
    void remove(const T* object) {
        auto slot = std::find_if(slots_.begin(), slots_.end(), [&](const Ref& r) { return r.get() == object; });
        if (slot == slots_.end()) return;
        if (passes_ > 0) {
            // A running pass still indexes this vector and may hold the object: leave a gap and
            // keep the object alive until the passes are over.
            retired_.push_back(std::move(*slot));
        } else {
            slots_.erase(slot);
        }
    }

    void clear() {
        if (passes_ > 0) {
            for (auto& slot : slots_) {
                if (slot) retired_.push_back(std::move(slot));
            }
        } else {
            slots_.clear();
        }
    }

    // Visits every object; a visitor returning bool ends the pass early by returning false.
    template <typename Visitor>
    void for_each(Visitor&& visit) {
        PassGuard guard(*this);
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            T* object = slots_[i].get();  // appending may move the slots, never the object
            if (!object) continue;
            if constexpr (std::is_same_v<std::invoke_result_t<Visitor&, T&>, bool>) {
                if (!visit(*object)) return;
            } else {
                visit(*object);
            }
        }
    }

    bool contains(const T* object) const {
        return std::any_of(slots_.begin(), slots_.end(), [&](const Ref& r) { return r.get() == object; });
    }
    std::size_t size() const {
        return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const Ref& r) { return r != nullptr; }));
    }
    bool empty() const { return size() == 0; }
    // The live objects in pass order (a copy: tests and tools read it without holding a pass).
    std::vector<Ref> snapshot() const {
        std::vector<Ref> live;
        for (const auto& slot : slots_) {
            if (slot) live.push_back(slot);
        }
        return live;
    }

private:
    struct PassGuard {
        explicit PassGuard(ObjectList& l) : list(l) { ++list.passes_; }
        ~PassGuard() {
            if (--list.passes_ > 0) return;
            std::erase(list.slots_, nullptr);
            list.retired_.clear();
        }
        ObjectList& list;
    };

    std::vector<Ref> slots_;
    std::vector<Ref> retired_;  // removed during a pass
    int passes_ = 0;
};

}  // namespace quorvane
