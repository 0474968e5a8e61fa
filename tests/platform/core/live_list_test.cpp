/*
 * Checks a list of shared objects that may be changed while it is being walked. Passes run through
 * `for_each`, whose visitors append, remove, clear or start another pass, and the tests compare
 * the ids seen with the ids left. Weak references show when a removed object is really released:
 * not during a pass, but once the outermost one is over.
 */
#include "kit/live_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit {
namespace {

struct Item {
    int id;
};
using List = LiveList<Item>;

// The list shares ownership with the returned reference; where a caller drops it, the list is the
// only owner.
std::shared_ptr<Item> add(List& list, int id) {
    auto item = std::make_shared<Item>(Item{id});
    list.append(item);
    return item;
}

// This is a pass of its own, so calling it inside a visitor nests it in the running one.
std::vector<int> ids(List& list) {
    std::vector<int> seen;
    list.for_each([&](Item& i) { seen.push_back(i.id); });
    return seen;
}

TEST(LiveList, PassVisitsInAppendOrderAndReachesWhatIsAppendedDuringIt) {
    List list;
    add(list, 1);
    add(list, 2);
    std::vector<int> seen;
    list.for_each([&](Item& i) {
        seen.push_back(i.id);
        // 1 adds 3, 2 adds 4 and 3 adds 5. From 4 on nothing is added, which lets the pass end.
        if (i.id < 4) add(list, i.id + 2);  // fragments made during the pass
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.size(), 5u);
}

TEST(LiveList, RemovalDuringAPassSkipsTheRemovedAndKeepsThemValid) {
    List list;
    auto a = add(list, 1);
    auto b = add(list, 2);
    auto c = add(list, 3);
    // Observes the object without keeping it alive, so it can tell when the list lets go.
    std::weak_ptr<Item> watched = a;
    a.reset();  // the list holds the only reference now
    std::vector<int> seen;
    list.for_each([&](Item& i) {
        seen.push_back(i.id);
        if (i.id == 1) {
            list.remove(&i);  // the visited object itself
            list.remove(c.get());  // one the pass has not reached
            list.remove(c.get());  // twice: nothing more happens
            EXPECT_FALSE(watched.expired());
            EXPECT_EQ(i.id, 1);  // still readable by the rest of the visit
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // The pass has ended, and with it the last hold on the removed object.
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(ids(list), (std::vector<int>{2}));
}

TEST(LiveList, RemovingAnAbsentObjectDoesNothing) {
    List list;
    add(list, 1);
    // Never appended and not owned by a shared pointer; removal takes a plain address and must
    // cope with one it doesn't find.
    Item stranger{9};
    list.remove(&stranger);
    EXPECT_EQ(ids(list), (std::vector<int>{1}));
}

TEST(LiveList, NestedPassesSeeEachOthersChanges) {
    List list;
    for (int id = 1; id <= 4; ++id) add(list, id);
    // Index 2 holds id 3. Only a weak reference is kept, so the test itself doesn't prolong the
    // object's life.
    std::weak_ptr<Item> third = list.snapshot()[2];
    std::vector<int> outer;
    list.for_each([&](Item& i) {
        outer.push_back(i.id);
        if (i.id == 1) {
            // An inner pass (as the game-over screen inside a gameplay pass) removes and appends.
            list.for_each([&](Item& j) {
                if (j.id == 3) list.remove(&j);
            });
            // Appended while the outer pass is still at 1, so that pass reaches 5 but skips 3,
            // which the inner one removed.
            add(list, 5);
            EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 4, 5}));
            EXPECT_FALSE(third.expired());  // kept until the outer pass is over too
        }
    });
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 4, 5}));
    EXPECT_TRUE(third.expired());
}

TEST(LiveList, VisitorReturningFalseEndsThePass) {
    List list;
    for (int id = 1; id <= 3; ++id) add(list, id);
    std::vector<int> seen;
    list.for_each([&](Item& i) {
        seen.push_back(i.id);
        // A visitor may return a bool, and false stops the pass after the current object: 3 is
        // never seen. Visitors that return nothing let it run on.
        return i.id != 2;
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(LiveList, ClearDuringAPassEndsItAndLeavesTheListEmpty) {
    List list;
    for (int id = 1; id <= 3; ++id) add(list, id);
    std::vector<int> seen;
    list.for_each([&](Item& i) {
        seen.push_back(i.id);
        // Objects 2 and 3 go before their turn, so only 1 is seen.
        list.clear();
    });
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_TRUE(list.empty());
}

TEST(LiveList, VisitorTakingTheSharedReferenceMayRemoveAndEndThePass) {
    List list;
    for (int id = 1; id <= 4; ++id) add(list, id);
    std::vector<int> seen;
    // Takes the shared reference instead of the object, and still reads the id after removing it.
    // The object 3 is removed before its false ends the pass, so only 4 remains.
    list.for_each([&](const List::Ref& item) {
        seen.push_back(item->id);
        list.remove(item.get());
        return item->id != 3;
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ids(list), (std::vector<int>{4}));
}

}  // namespace
}  // namespace kit
