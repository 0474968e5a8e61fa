/// @file
/// The container behind every list of live objects (the game's object lists, the toolkit's windows
/// and gadget children). A pass visits the objects in the order they were appended; an object
/// appended during a pass is reached later in that pass; an object removed during a pass (the one
/// being visited included) is skipped from then on and stays valid until the outermost pass ends.
/// Passes may nest. Removing an object that is not in the list does nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace kit {

template <typename T>
/// A list of shared objects that may change while it is walked (see the file's description).
/// Not thread-safe: one thread uses it.
class LiveList {
public:
    /// How the list holds an object.
    using Ref = std::shared_ptr<T>;

    /// Adds the object at the end (a pass running now reaches it).
    void append(Ref object) { slots_.push_back(std::move(object)); }

    /// Takes the object out; during a pass it stays alive until the outermost pass ends.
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

    /// Takes every object out, as remove does.
    void clear() {
        if (passes_ > 0) {
            for (auto& slot : slots_) {
                if (slot) retired_.push_back(std::move(slot));
            }
        } else {
            slots_.clear();
        }
    }

    /// Visits every object, as `T&` or as its shared `Ref`, whichever the visitor takes; a visitor
    /// returning bool ends the pass early by returning false.
    template <typename Visitor>
    void for_each(Visitor&& visit) {
        PassGuard guard(*this);
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i]) continue;
            const Ref object = slots_[i];  // appending may move the slots, never the object
            if (!visit_one(visit, object)) return;
        }
    }

    /// The object is in the list (not removed).
    bool contains(const T* object) const {
        return std::any_of(slots_.begin(), slots_.end(), [&](const Ref& r) { return r.get() == object; });
    }
    /// The objects in the list.
    std::size_t size() const {
        return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const Ref& r) { return r != nullptr; }));
    }
    /// No objects in the list.
    bool empty() const { return size() == 0; }
    /// The live objects in pass order (a copy: callers read it without holding a pass).
    std::vector<Ref> snapshot() const {
        std::vector<Ref> live;
        for (const auto& slot : slots_) {
            if (slot) live.push_back(slot);
        }
        return live;
    }

private:
    struct PassGuard {
        explicit PassGuard(LiveList& l) : list(l) { ++list.passes_; }
        ~PassGuard() {
            if (--list.passes_ > 0) return;
            std::erase(list.slots_, nullptr);
            list.retired_.clear();
        }
        LiveList& list;
    };

    /// True to go on with the pass.
    template <typename Visitor>
    static bool visit_one(Visitor& visit, const Ref& object) {
        if constexpr (std::is_invocable_v<Visitor&, const Ref&>) {
            if constexpr (std::is_same_v<std::invoke_result_t<Visitor&, const Ref&>, bool>) return visit(object);
            visit(object);
        } else if constexpr (std::is_same_v<std::invoke_result_t<Visitor&, T&>, bool>) {
            return visit(*object);
        } else {
            visit(*object);
        }
        return true;
    }

    std::vector<Ref> slots_;
    std::vector<Ref> retired_;  ///< removed during a pass
    int passes_ = 0;
};

}  // namespace kit
