// Editing the player's name with the on-screen keys and the keyboard.
#include "front_end_fixture.h"

namespace front_end_test {
namespace {

namespace q = quorvane;

// The tests queue keys with tap_key and let one edit() take them. The name is the shell's own,
// which the fixture sets to a default, so each test assigns its starting text through the
// reference.
class NameEntry : public FrontEnd {
protected:
    std::string& name() { return q::shell().player_name; }
    void edit() { q::edit_player_name(); }
};

TEST_F(NameEntry, KeysAppendTheirCharacters) {
    name() = "";
    struct Case {
        int key;
        const char* appends;
    };
    // Space appends an underscore, while the numpad digit and the main minus key append nothing,
    // so the name ends as "Q7[]-+_".
    const Case cases[] = {{'Q', "Q"}, {'7', "7"}, {kit::vk::left_bracket, "["}, {kit::vk::right_bracket, "]"},
                          {kit::vk::numpad_subtract, "-"}, {kit::vk::numpad_add, "+"}, {kit::vk::space, "_"},
                          {kit::vk::numpad0 + 3, ""}, {kit::vk::minus, ""}};
    std::string expected;
    for (const auto& c : cases) {
        hl::tap_key(c.key);
        edit();
        expected += c.appends;
        EXPECT_EQ(name(), expected) << c.key;
    }
    EXPECT_EQ(q::name_window().name->text, expected);
}

TEST_F(NameEntry, TheLengthIsTestedOnceBeforeTheFirstKey) {
    name() = "ABCDEFGHIJKLMN";  // 14 characters
    hl::tap_key('X');
    hl::tap_key('Y');
    edit();
    EXPECT_EQ(name(), "ABCDEFGHIJKLMNXY");  // both appended: 16
    hl::tap_key('Z');
    edit();
    EXPECT_EQ(name(), "ABCDEFGHIJKLMNXY");
    // Each Backspace gets its own edit because it flushes the keys behind it. Two of them bring 16
    // characters down to 14, and Z is taken again.
    hl::tap_key(kit::vk::backspace);
    edit();
    hl::tap_key(kit::vk::backspace);
    edit();
    hl::tap_key('Z');
    edit();
    EXPECT_EQ(name(), "ABCDEFGHIJKLMNZ");
}

TEST_F(NameEntry, BackspaceDeleteAndTheirFlushes) {
    name() = "";
    hl::tap_key(kit::vk::backspace);
    edit();
    EXPECT_EQ(name(), "");
    name() = "ACE";
    hl::tap_key(kit::vk::backspace);
    hl::tap_key('B');  // lost: Backspace flushes the keyboard
    edit();
    EXPECT_EQ(name(), "AC");
    // Delete empties the whole name, where Backspace takes one character.
    hl::tap_key(kit::vk::del);
    edit();
    EXPECT_EQ(name(), "");
}

TEST_F(NameEntry, OkHidesTheWindowWhileTypingGoesOn) {
    auto& w = q::name_window();
    w.window->hidden = 0;
    w.window->activate();
    frame();
    hl::tap_key(kit::vk::enter);
    name() = "AB";
    edit();
    EXPECT_EQ(w.window->hidden, 1);
    hl::tap_key('C');
    edit();
    EXPECT_EQ(name(), "ABC");
}

TEST_F(NameEntry, OnScreenButtonsEditLikeTheirKeys) {
    auto& w = q::name_window();
    w.window->hidden = 0;
    w.window->activate();
    name() = "";
    // The first frame settles the button's screen position before the pointer uses it. Press and
    // release fall in separate frames, and edit() runs after the toolkit has handled the release
    // but before the flip, which is why the last frame is spelled out instead of calling frame().
    const auto click_button = [&](const std::shared_ptr<orbel::Button>& b) {
        frame();
        hl::move_pointer(b->screen_x + 5, b->screen_y + 5);
        frame();
        hl::press_button(1);
        frame();
        hl::release_button(1);
        orbel::gui_frame();
        edit();
        kit::flip_frame();
    };
    click_button(w.keys[0].button);  // "A"
    click_button(w.keys.back().button);  // "SPACE"
    EXPECT_EQ(name(), "A_");
    click_button(w.back);
    EXPECT_EQ(name(), "A");
    click_button(w.clear);
    EXPECT_EQ(name(), "");
}

}  // namespace
}  // namespace front_end_test
