// Esc and the system's close request: every requester ends cancelled on either, nested ones too;
// an Esc that closes an open combo list or menu does only that, wherever the application reads
// the key; a press made before a list, menu or requester opened is not theirs.
#include "modal_script.h"
#include "orbel/color_requester.h"
#include "orbel/screen_mode_requester.h"
#include "requester_fixture.h"

namespace orbel_test {
namespace {

class EscapeAndClose : public RequesterTest {
protected:
    static std::string open_file() { return orbel::file_requester("Open", "", ".*|.PNG", ".*", 0); }
    static bool requester_open() { return orbel::toolkit().window_list.size() > 1; }
};

struct Ending {
    const char* name;
    std::function<void()> act;
};
const Ending endings[] = {
    {"Esc", [] { hl::tap_key(kit::vk::escape); }},
    {"close request", [] { hl::request_close(); }},
};

TEST_F(EscapeAndClose, EveryRequesterEndsCancelled) {
    struct Requester {
        const char* name;
        std::function<std::string()> run;
        std::string cancelled;
    };
    orbel::Rgb colour{10, 20, 30};
    const std::string cancel = std::to_string(orbel::answer::cancel);
    const Requester requesters[] = {
        {"message box Ok", [] { return std::to_string(orbel::message_box("M", "Text", orbel::buttons::ok, 0)); }, cancel},
        {"message box Yes / No",
         [] { return std::to_string(orbel::message_box("M", "Text", orbel::buttons::yes_no, 0)); }, cancel},
        {"message box Yes / No / Cancel",
         [] { return std::to_string(orbel::message_box("M", "Text", orbel::buttons::yes_no_cancel, 0)); }, cancel},
        {"file requester", [] { return open_file(); }, ""},
        {"save requester", [] { return orbel::file_requester("Save", "", ".*", ".*", 1); }, ""},
        {"path requester", [] { return orbel::path_requester("Folder", ""); }, ""},
        {"colour requester",
         [&] {
             const int result = orbel::color_requester("Colour", colour);
             return std::to_string(result) + " " + std::to_string(colour.r) + "," + std::to_string(colour.g) +
                    "," + std::to_string(colour.b);
         },
         "0 10,20,30"},
        {"screen-mode requester",
         [] { return std::to_string(orbel::screen_mode_requester("Mode", "", {0, 1, 0, 0, 0})); },
         std::to_string(orbel::mode_choice::cancel)},
    };
    for (const Requester& r : requesters) {
        for (const Ending& e : endings) {
            SCOPED_TRACE(std::string(r.name) + ", " + e.name);
            orbel::gui_stop();
            start(1, 1);  // a fresh input state: a close request stands until the program ends
            orbel::requester_memory() = {tree.path(), ".*"};
            ModalScript script;
            script.wait(2).then(e.act);
            EXPECT_EQ(r.run(), r.cancelled);
            EXPECT_EQ(orbel::toolkit().activation_enabled, 1);
            EXPECT_FALSE(requester_open());
            EXPECT_EQ(orbel::app_escape_hits(), 0) << "the requester's Esc reached the application";
        }
    }
}

TEST_F(EscapeAndClose, CancellingAFileRequesterMovesTheMemoryAsItsCancelButtonDoes) {
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        orbel::gui_stop();
        start(1, 1);
        orbel::requester_memory() = {tree.path(), ".*"};
        ModalScript script;
        script.click(list_row("alpha"));
        choose_in_combo(script, ".PNG", 1);
        script.then(e.act);
        EXPECT_EQ(open_file(), "");
        EXPECT_EQ(orbel::requester_memory().last_dir, tree.path("alpha/"));
        EXPECT_EQ(orbel::requester_memory().last_filter, ".PNG");
    }
}

// "Open" with nothing chosen shows an alert inside the file requester.
TEST_F(EscapeAndClose, NestedRequesters) {
    {  // Esc closes the alert only; the next one cancels the file requester
        ModalScript script;
        script.click(inside<orbel::Button>("Open")).then([] {
            EXPECT_NO_THROW(find_gadget<orbel::Label>("You must select a file before validate !")) << "the alert is up";
            hl::tap_key(kit::vk::escape);
        });
        script.wait(2).then([] {
            EXPECT_NO_THROW(find_gadget<orbel::Button>("Open")) << "the file requester is on top again";
            hl::tap_key(kit::vk::escape);
        });
        EXPECT_EQ(open_file(), "");
    }
    {  // a close request, twice in a row, ends both
        ModalScript script;
        script.click(inside<orbel::Button>("Open")).then([] {
            hl::request_close();
            hl::request_close();
        });
        EXPECT_EQ(open_file(), "");
        EXPECT_FALSE(requester_open());
        EXPECT_EQ(orbel::toolkit().activation_enabled, 1);
    }
}

TEST_F(EscapeAndClose, EscWithTheDriveListOpenClosesTheListOnly) {
    ModalScript script;
    script.click(inside<orbel::ComboBox>("", 5, 5, 0)).then([] {
        ASSERT_EQ(orbel::toolkit().popup_open, 1);
        hl::tap_key(kit::vk::escape);
    });
    script.wait(2).then([] {
        EXPECT_EQ(orbel::toolkit().popup_open, 0);
        EXPECT_TRUE(requester_open());
        hl::tap_key(kit::vk::escape);
    });
    EXPECT_EQ(open_file(), "");
}

TEST_F(EscapeAndClose, AnEscPressedBeforeARequesterOpenedIsNotItsOwn) {
    hl::tap_key(kit::vk::escape);  // left unread by the application
    ModalScript script;
    script.wait(2).click(inside<orbel::Button>("No"));
    EXPECT_EQ(orbel::message_box("M", "Text", orbel::buttons::yes_no, 0), orbel::answer::no);
}

// A combo list or a menu open, Esc pressed: the application's Esc rule, read before or after the
// toolkit's frame, sees nothing, and the next press is the application's again.
TEST_F(EscapeAndClose, AnEscThatClosesAListOrMenuIsNotTheApplications) {
    const auto window = orbel::Window::create("W", 100, 100, 300, 200, 0, 0, 0, orbel::window_style::framed);
    const auto combo = orbel::ComboBox::create(window, 10, 10, 150);
    combo->add_item("One");
    combo->add_item("Two");
    const auto menu = orbel::Menu::create("File");
    menu->add_item("Quit");
    frame();
    struct Popup {
        const char* name;
        std::function<void()> open;
    };
    const Popup popups[] = {
        {"combo list", [&] { click_at(combo->screen_x + 5, combo->screen_y + 5); }},
        {"menu", [&] { click_at(menu->x + 5, orbel::fonts().line_height / 2); }},
    };
    for (const Popup& p : popups) {
        for (const bool application_first : {true, false}) {
            SCOPED_TRACE(std::string(p.name) + (application_first ? ", application reads first" : ", frame first"));
            p.open();
            ASSERT_TRUE(orbel::toolkit().popup_open || orbel::toolkit().menu_open);
            hl::tap_key(kit::vk::escape);
            if (application_first) {
                EXPECT_EQ(orbel::app_escape_hits(), 0);
                frame();
            } else {
                frame();
                EXPECT_EQ(orbel::app_escape_hits(), 0);
            }
            EXPECT_EQ(orbel::toolkit().popup_open, 0);
            EXPECT_EQ(orbel::toolkit().menu_open, 0);
            EXPECT_EQ(menu->state, 0);
            EXPECT_EQ(combo->state, 0);
            hl::tap_key(kit::vk::escape);
            EXPECT_EQ(orbel::app_escape_hits(), 1);
        }
        // A press left unread before the list or menu opened does not close it.
        hl::tap_key(kit::vk::escape);
        p.open();
        frame();
        EXPECT_TRUE(orbel::toolkit().popup_open || orbel::toolkit().menu_open) << p.name;
        EXPECT_EQ(orbel::app_escape_hits(), 0) << p.name;
        orbel::close_all_popups();
        orbel::close_menus(1);
    }
}

}  // namespace
}  // namespace orbel_test
