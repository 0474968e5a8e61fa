/*
 * Fills three pages of a tab panel with sample gadgets and turns their clicks and value changes
 * into reports. The constructor builds the pages once, and each `on` call ties a gadget to the
 * page whose title it is given. After that `poll` does the work; it belongs after gui_frame in
 * every frame, since a click left unread is lost in the next one.
 */
#include "gallery/tab_pages.h"

#include <string>

#include "gallery/samples.h"

namespace gallery {

TabPages::TabPages(const orbel::WindowRef& window, const std::shared_ptr<orbel::TabPanel>& tabs) : tabs_(tabs) {
    build_buttons(window);
    build_inputs(window);
    build_pictures(window);
}

void TabPages::build_buttons(const orbel::WindowRef& window) {
    const auto& s = orbel::scheme();
    // Made before the list below, which copies this pointer; a null entry would crash in `poll`.
    colour_ = on("Buttons", orbel::ColorButton::create(window, 250, 12, 60, 28, orbel::Rgb::create(239, 136, 14)));
    buttons_ = {
        {on("Buttons", orbel::Button::create(window, "Button", 10, 12, 110)), "Button"},
        {on("Buttons", arrow_button(window, 150, 12)), "Arrow"},
        {on("Buttons", pointer_strip_button(window, 200, 10)), "Strip"},
        {colour_, "Colour"},
    };
    on("Buttons", orbel::Label::create(window, "Buttons on a page react only while it shows;|each click shows in "
                                       "the value line.", 10, 70, orbel::align::left, s.white));
}

void TabPages::build_inputs(const orbel::WindowRef& window) {
    const auto sound = on("Inputs", orbel::CheckBox::create(window, "Sound", 10, 12, 1));
    const auto name = on("Inputs", orbel::InputField::create(window, "Pilot", 110, 10, 14, 16));
    const auto lives = on("Inputs", orbel::Spinner::create(window, "Lives", 400, 10, 3, 3, 1, 0, 9, 1));
    level_ = on("Inputs", orbel::Slider::create(window, "Level", 10, 60, 300, 20, 40, 0, 100, 5, 0, 1));
    progress_ = on("Inputs", orbel::ProgressBar::create(window, "Done", 10, 100, 300, 21, 40, 100));
    watches_.add("check", [sound] { return std::string(sound->state ? "Sound on" : "Sound off"); });
    watches_.add("field", [name] { return name->text; });
    watches_.add("spinner", [lives] { return lives->field->text; });
    // Captures `this`, so the object must stay at one address once built: a copied or moved
    // TabPages would still read the old one's slider.
    watches_.add("slider", [this] { return orbel::format_number(level_->value, 1); });
}

void TabPages::build_pictures(const orbel::WindowRef& window) {
    const auto& s = orbel::scheme();
    on("Pictures", orbel::Picture::create(window, orbel::logo_url, 10, 10, 110, 58, 1, kit::blend_alpha));
    on("Pictures", pointer_animation(window, 160, 20, orbel::anim::loop));
    on("Pictures", orbel::Label::create(window, "A picture, a strip|and a label,|all on one page", 380, 12,
                                        orbel::align::centre, s.yellow));
}

void TabPages::poll(const Report& report) {
    for (const NamedButton& named : buttons_)
        if (named.button->clicked()) report("button", named.name);
    // A slider moved from 40 to 45 sets the bar to 45, which shows in the next frame.
    progress_->value = level_->value;
    watches_.poll(report);
}

}  // namespace gallery
