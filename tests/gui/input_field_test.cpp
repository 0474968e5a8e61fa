// Input fields: focus, typing, the editing keys, scrolling, the clipboard keys and refused input.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

constexpr int key_frames = 5;  // keys are read once per 90 ms: one read in five 20 ms frames

class InputFields : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = orbel::Window::create("Fields", 50, 50, 500, 300, 0, 0, 0, 20);
        field = orbel::InputField::create(window, "", 10, 10, 5, 8);
        frame();
    }
    void focus_at(int column) {
        click_at(field->screen_x + 2 + column * field->char_width + 1, field->screen_y + 5);
    }
    static void type(std::string_view text) {
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t next = pos + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            hl::type_text(text.substr(pos, next - pos));
            frame(key_frames);
            pos = next;
        }
    }
    static void key(int vk) {
        hl::press_key(vk);
        frame(key_frames);
        hl::release_key(vk);
        frame();
    }
    static void ctrl(char letter) {
        hl::press_key(kit::vk::control);
        hl::press_key(letter);
        frame();
        hl::release_key(letter);
        hl::release_key(kit::vk::control);
        frame();
    }
    std::string shown() const {
        for (const auto& call : texts())
            if (call.font == orbel::fonts().mono_font.get()) return call.text;
        return "(none)";
    }
    orbel::WindowRef window;
    std::shared_ptr<orbel::InputField> field;
};

TEST_F(InputFields, SizeFollowsTheFixedWidthFont) {
    kit::set_font(orbel::fonts().mono_font);
    EXPECT_EQ(field->char_width, kit::text_width("0"));
    EXPECT_EQ(field->width, 5 * field->char_width + 5);
    EXPECT_EQ(field->height, orbel::fonts().line_height + 1);
    EXPECT_EQ(field->kind_code(), 100);
}

TEST_F(InputFields, ClickTypeAndLeave) {
    type("ab");  // not editing yet: nothing happens
    EXPECT_EQ(field->text, "");
    focus_at(3);
    EXPECT_EQ(field->state, 1);
    EXPECT_EQ(field->cursor, 0);  // no further than the end of the text
    type("Hé 1");
    EXPECT_EQ(field->text, "Hé 1");
    EXPECT_EQ(field->cursor, 4);
    EXPECT_TRUE(drawn(field->focused_picture));
    const auto caret = std::find_if(hl::current_frame_calls().begin(), hl::current_frame_calls().end(),
                                    [](const hl::DrawCall& c) { return c.op == hl::DrawOp::rect && c.state.r == 255 && c.state.g == 155; });
    ASSERT_NE(caret, hl::current_frame_calls().end());
    EXPECT_EQ(caret->x, field->screen_x + 2 + 4 * field->char_width);
    EXPECT_EQ(shown(), "Hé 1");

    focus_at(1);  // between H and é
    type("x");
    EXPECT_EQ(field->text, "Hxé 1");

    click_at(400, 250);  // elsewhere
    EXPECT_EQ(field->state, 0);
    EXPECT_TRUE(drawn(field->unfocused_picture));
    type("z");
    EXPECT_EQ(field->text, "Hxé 1");

    focus_at(0);
    hl::tap_key(kit::vk::enter);  // Enter ends editing even between key reads
    frame();
    EXPECT_EQ(field->state, 0);
    focus_at(0);
    key(kit::vk::escape);
    EXPECT_EQ(field->state, 0);
}

TEST_F(InputFields, OnlyTheAcceptedSetUpToTheMaximumLength) {
    focus_at(0);
    type("a€b\tç\"");
    EXPECT_EQ(field->text, "abç\"");
    hl::type_text("12345");  // quicker than keys are read: none is lost, but eight at most
    frame(key_frames);
    EXPECT_EQ(field->text, "abç\"1234");
    EXPECT_EQ(field->cursor, 8);
    EXPECT_EQ(field->scroll, 3);  // the caret stays at the right edge
    EXPECT_EQ(field->cursor_px, 5 * field->char_width);
    EXPECT_EQ(shown(), "\"1234");
}

TEST_F(InputFields, EditingKeys) {
    field->text = "abcdef";
    focus_at(2);
    const struct {
        int vk;
        const char* text;
        int cursor;
    } steps[] = {
        {kit::vk::backspace, "acdef", 1}, {kit::vk::del, "adef", 1},       {kit::vk::home, "adef", 0},
        {kit::vk::backspace, "adef", 0},  {kit::vk::left, "adef", 0},      {kit::vk::end, "adef", 4},
        {kit::vk::del, "adef", 4},        {kit::vk::right, "adef", 4},     {kit::vk::page_up, "adef", 4},
        {kit::vk::page_down, "adef", 4},  {kit::vk::left, "adef", 3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.vk);
        key(s.vk);
        EXPECT_EQ(field->text, s.text);
        EXPECT_EQ(field->cursor, s.cursor);
        EXPECT_EQ(field->cursor_px, s.cursor * field->char_width);
        EXPECT_EQ(field->state, 1);
    }
}

TEST_F(InputFields, AnEditingKeyTappedBetweenTwoReadsActsOnce) {
    field->text = "abc";
    focus_at(3);
    hl::press_key(kit::vk::backspace);
    hl::release_key(kit::vk::backspace);
    frame(key_frames * 2);
    EXPECT_EQ(field->text, "ab");
    hl::press_key(kit::vk::left);
    hl::release_key(kit::vk::left);
    frame(key_frames * 2);
    EXPECT_EQ(field->cursor, 1);
}

TEST_F(InputFields, AHeldKeyRepeatsEveryNinetyMilliseconds) {
    field->text = "abcdefgh";
    focus_at(0);
    key(kit::vk::end);
    hl::press_key(kit::vk::left);
    frame(key_frames * 4);  // 400 ms: four reads, one per 100 ms of frames
    hl::release_key(kit::vk::left);
    frame(key_frames);
    EXPECT_EQ(field->cursor, 4);
}

TEST_F(InputFields, ScrolledFieldKeepsItsCaretOnTheShownText) {
    field->max_length = 20;
    focus_at(0);
    type("abcdefghij");
    EXPECT_EQ(field->scroll, 5);
    EXPECT_EQ(shown(), "fghij");
    // A click on the second shown character puts the caret before it.
    focus_at(1);
    EXPECT_EQ(field->cursor, 6);
    EXPECT_EQ(field->cursor_px, field->char_width);
    type("X");
    EXPECT_EQ(field->text, "abcdefXghij");

    // Backspace at the left edge scrolls the text; the caret stays inside the field.
    key(kit::vk::left);
    key(kit::vk::left);
    EXPECT_EQ(field->cursor, 5);
    EXPECT_EQ(field->cursor_px, 0);
    key(kit::vk::backspace);
    EXPECT_EQ(field->text, "abcdfXghij");
    EXPECT_EQ(field->cursor, 4);
    EXPECT_EQ(field->cursor_px, 0);
    EXPECT_EQ(field->scroll, 4);
    EXPECT_EQ(shown(), "fXghi");
}

TEST_F(InputFields, CopyCutAndPasteThroughTheClipboard) {
    field->text = "abc";
    focus_at(3);
    ctrl('C');
    EXPECT_EQ(orbel::clipboard_text(), "abc");
    EXPECT_EQ(field->text, "abc");

    kit::set_clipboard_text("x€yé\nzzzzzz");
    ctrl('V');
    EXPECT_EQ(field->text, "abcxyézz");  // foreign characters dropped, eight at most
    EXPECT_EQ(field->cursor, 8);

    ctrl('X');
    EXPECT_EQ(field->text, "");
    EXPECT_EQ(field->cursor, 0);
    EXPECT_EQ(orbel::clipboard_text(), "abcxyézz");

    click_at(400, 250);  // not editing: the keys do nothing
    ctrl('V');
    EXPECT_EQ(field->text, "");
}

TEST_F(InputFields, AltGrLettersAreNotClipboardCommands) {
    field->text = "abc";
    focus_at(3);
    // AltGr is Ctrl and Alt held together on many layouts.
    hl::press_key(kit::vk::control);
    hl::press_key(kit::vk::alt);
    for (char letter : {'X', 'C', 'V'}) {
        kit::set_clipboard_text("zz");
        hl::press_key(letter);
        frame();
        hl::release_key(letter);
        frame();
        EXPECT_EQ(field->text, "abc") << letter;
        EXPECT_EQ(orbel::clipboard_text(), "zz") << letter;
    }
    hl::release_key(kit::vk::alt);
    hl::release_key(kit::vk::control);
}

TEST_F(InputFields, AStrayByteCountsAsOneCharacterForTheCaretAndTheEdits) {
    field->text = "a\x80" "bc";  // a continuation byte with no lead, as in an old file name
    focus_at(4);
    EXPECT_EQ(field->cursor, 4);
    key(kit::vk::backspace);
    EXPECT_EQ(field->text, "a\x80" "b");
    focus_at(1);
    type("x");
    EXPECT_EQ(field->text, "ax\x80" "b");
    key(kit::vk::del);
    EXPECT_EQ(field->text, "axb");
    EXPECT_EQ(field->cursor, 2);
}

TEST_F(InputFields, AHiddenFieldStopsEditingAndOnlyOneFieldEdits) {
    focus_at(0);
    field->hidden = 1;
    frame();
    hl::type_text("x");
    frame(key_frames);
    field->hidden = 0;
    frame(key_frames);
    EXPECT_EQ(field->state, 0);
    EXPECT_EQ(field->text, "");
    kit::flush_keys();

    // Editing here, then the window is hidden (its field is not updated at all) while another
    // field is clicked: shown again, only the other field edits.
    const auto second = orbel::Window::create("Second", 50, 400, 500, 100, 0, 0, 0, 20);
    const auto other = orbel::InputField::create(second, "", 10, 10, 5, 8);
    frame();
    click_at(window->x + 100, window->y + 5);
    focus_at(0);
    ASSERT_EQ(field->state, 1);
    window->hidden = 1;
    frame();
    click_at(other->screen_x + 3, other->screen_y + 5);  // activates its window
    click_at(other->screen_x + 3, other->screen_y + 5);
    ASSERT_EQ(other->state, 1);
    window->hidden = 0;
    frame();
    type("yz");
    EXPECT_EQ(other->text, "yz");
    EXPECT_EQ(field->text, "");
    EXPECT_EQ(field->state, 0);
}

TEST_F(InputFields, NoEditingWhileDisabledInactiveOrUnderAnOpenPopup) {
    for (const auto& [how, block] : input_blocks(*field, window)) {
        SCOPED_TRACE(how);
        block(true);
        frame();
        focus_at(0);
        type("a");
        EXPECT_EQ(field->text, "");
        EXPECT_FALSE(drawn(field->focused_picture));
        block(false);
        click_at(400, 250);
    }
    field->disabled = 1;
    frame();
    EXPECT_FLOAT_EQ(calls_of(field->unfocused_picture).at(0).state.alpha, 0.5f);
}

}  // namespace
}  // namespace orbel_test
