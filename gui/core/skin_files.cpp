// Registration of the skin's embedded files under the names its urls use.
#include <array>
#include <string_view>

#include "kit/assets.h"
#include "orbel/skin.h"
#include "core/skin_files.h"

namespace orbel {
namespace {

constexpr std::string_view skin_folder = "./ORB_Graphics/Default_Skin/";

// Every skin picture, in registration order (message-box and item icons last).
constexpr std::array<std::string_view, 80> skin_pictures = {
    "Window_title_left_se", "Window_title_middle_se", "Window_title_right_se", "Window_title_left_un",
    "Window_title_middle_un", "Window_title_right_un", "Window_Body", "Window_Lock_hi", "Window_Lock_se",
    "Window_Lock_un", "Window_Minimize_hi", "Window_Minimize_se", "Window_Minimize_un", "Window_Close_hi",
    "Window_Close_se", "Window_Close_un", "Button_left_hi", "Button_middle_hi", "Button_right_hi",
    "Button_left_un", "Button_middle_un", "Button_right_un", "Button_left_se", "Button_middle_se",
    "Button_right_se", "Checkbox_un", "Checkbox_se", "Arrow_Left_hi", "Arrow_Left_un", "Arrow_Left_se",
    "Arrow_Right_hi", "Arrow_Right_un", "Arrow_Right_se", "Arrow_Up_hi", "Arrow_Up_un", "Arrow_Up_se",
    "Arrow_Down_hi", "Arrow_Down_un", "Arrow_Down_se", "Input_Unselect", "Input_Select", "Progress_Body",
    "Progress_Bar", "Combo_Symbol_un", "Combo_Symbol_se", "Combo_Body_un", "Combo_Body_se", "Combo_Bar_un",
    "Combo_Bar_se", "Scrollbar_Horizontal_Body", "Scrollbar_Vertical_Body", "Listbox_Body", "Tab_Body",
    "Tab_Horizontal_Border", "Tab_left_un", "Tab_middle_un", "Tab_right_un", "Tab_left_se", "Tab_middle_se",
    "Tab_right_se", "Menu_Bar", "Menu_Checkmark", "Messagebox_Ask", "Messagebox_Warning", "Messagebox_Alert",
    "Icon_Default", "Icon_Item", "Icon_Folder", "Icon_Screen", "Icon_Picture", "Icon_Sound", "Icon_Archive",
    "Icon_Document", "Icon_Program", "Icon_Web", "Icon_Cdrom", "Icon_Floppy", "Icon_Drive", "Icon_Network",
    "Icon_Ramdrive",
};

constexpr std::string_view incbin = "incbin::";

}  // namespace

std::string skin_picture(std::string_view stem) {
    std::string url(incbin);
    url.append(skin_folder).append(stem).append(".png");
    return url;
}

const std::string& default_item_icon_url() {
    static const std::string url = skin_picture("Icon_Item");
    return url;
}

// Makes "incbin::" + the url's name open the embedded file of that name (the build embeds it
// without the leading "./"). A file the executable does not carry stays unregistered: whatever
// loads it gets the kit's empty object.
void register_skin_file(std::string_view url) {
    const std::string_view name = url.substr(incbin.size());
    const std::string_view embedded_name = name.starts_with("./") ? name.substr(2) : name;
    for (const kit::EmbeddedFile& file : kit::embedded_files()) {
        if (file.name == embedded_name) {
            kit::register_asset(std::string(name), file.bytes.data(), file.bytes.size());
            return;
        }
    }
}

void load_skin(int pointer_set) {
    register_skin_file(mono_font_url);
    register_skin_file(text_font_url);
    for (const std::string_view stem : skin_pictures) register_skin_file(skin_picture(stem));
    register_skin_file(logo_url);
    init_color_scheme();
    register_gui_sounds();
    load_pointers(pointer_set);
}

void register_gui_sounds() {
    register_skin_file(click_sound_url);
    register_skin_file(alert_sound_url);
}

}  // namespace orbel
