// The pages of the lists window's tab panel that hold the gallery's other gadget kinds: buttons,
// input gadgets and pictures, each reporting its clicks and changes like the lists do.
#pragma once

#include <memory>
#include <vector>

#include "gallery/watches.h"
#include "orbel/orbel.h"

namespace gallery {

// The tab titles these pages use, after the lists' own pages.
inline constexpr const char* gadget_tab_titles = "Buttons|Inputs|Pictures";

class TabPages {
public:
    TabPages(const orbel::WindowRef& window, const std::shared_ptr<orbel::TabPanel>& tabs);
    void poll(const Report& report);

private:
    struct NamedButton {
        std::shared_ptr<orbel::ButtonBase> button;
        const char* name;
    };

    void build_buttons(const orbel::WindowRef& window);
    void build_inputs(const orbel::WindowRef& window);
    void build_pictures(const orbel::WindowRef& window);
    // Puts the gadget on the named page; returns it for chaining into members.
    template <class G>
    std::shared_ptr<G> on(const char* page, std::shared_ptr<G> gadget) {
        orbel::place_on_tab(*gadget, tabs_, page);
        return gadget;
    }

    std::shared_ptr<orbel::TabPanel> tabs_;
    std::vector<NamedButton> buttons_;
    std::shared_ptr<orbel::ColorButton> colour_;
    std::shared_ptr<orbel::Slider> level_;
    std::shared_ptr<orbel::ProgressBar> progress_;
    Watches watches_;
};

}  // namespace gallery
