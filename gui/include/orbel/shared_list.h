// The list behind the toolkit's trees and lists: passes visit in insertion order, an element
// appended during a pass is reached later in that pass, and removal during a pass (of the current
// element too) is safe and skips the removed element. Removed elements stay valid for whoever
// still holds them; removing an absent element does nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace orbel {

template <class T>
class SharedList {
public:
    using Ref = std::shared_ptr<T>;

    void append(Ref item) { items_.push_back(std::move(item)); }

    void remove(const T* item) {
        const auto found = std::find_if(items_.begin(), items_.end(), [&](const Ref& r) { return r.get() == item; });
        if (found == items_.end()) return;
        if (passes_ > 0) {
            found->reset();  // keep the indices of running passes; compacted when the last pass ends
        } else {
            items_.erase(found);
        }
    }

    void clear() {
        if (passes_ == 0) {
            items_.clear();
            return;
        }
        for (Ref& item : items_) item.reset();
    }

    bool contains(const T* item) const {
        return std::any_of(items_.begin(), items_.end(), [&](const Ref& r) { return r.get() == item; });
    }

    // Visits every element; the visitor may append, remove and start nested passes.
    template <class Visit>
    void for_each(Visit&& visit) {
        ++passes_;
        struct EndPass {
            SharedList& list;
            ~EndPass() {
                if (--list.passes_ == 0) std::erase(list.items_, nullptr);
            }
        } end_pass{*this};
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Ref item = items_[i];  // a local reference keeps it alive while it is being visited
            if (item) visit(item);
        }
    }

    // The live elements, in order.
    std::vector<Ref> snapshot() const {
        std::vector<Ref> live;
        for (const Ref& item : items_)
            if (item) live.push_back(item);
        return live;
    }

    std::size_t size() const {
        return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(), [](const Ref& r) { return r != nullptr; }));
    }
    bool empty() const { return size() == 0; }

private:
    std::vector<Ref> items_;
    int passes_ = 0;
};

}  // namespace orbel
