/// @file
/// A one-line text entry in the fixed-width font. A click into it starts editing (`state` 1);
/// characters of the accepted set are inserted at the cursor; arrows, Home, End, Backspace and
/// Delete edit; Enter, Escape or a click elsewhere ends editing. Ctrl+C copies the text to the
/// clipboard, Ctrl+X cuts it, Ctrl+V pastes at the cursor. The text (UTF-8) scrolls sideways when
/// it is longer than the field shows. The application reads and may assign `text`.
///
/// Every shown field with an enabled container reads pending Enter presses each frame, editing or
/// not (that ends editing too); code that wants Enter itself must read it before gui_frame.
#pragma once

#include <string>

#include "kit/graphics.h"
#include "orbel/countdown.h"
#include "orbel/gadget.h"

namespace orbel {

/// A one-line text field; `state` is 1 while it is being edited. Read `text` after gui_frame.
class InputField : public Gadget {
public:
    int cursor_px = 0;      ///< caret offset in pixels from the first visible character
    int cursor = 0;         ///< caret position in characters (0: before the first)
    int visible_chars = 0;  ///< characters the field shows
    int max_length = 0;     ///< most characters typing and pasting may produce
    int char_width = 0;     ///< width of "0" in the fixed-width font
    int scroll = 0;         ///< first visible character
    CountdownRef key_timer;  ///< keys are read at most once per 90 ms; a held key repeats at that rate
    /// @{
    /// The field's looks while not edited and while edited.
    kit::ImageRef unfocused_picture, focused_picture;
    /// @}

    /// A field at (x, y) showing `visible_chars` characters and holding at most `max_length`;
    /// `text` is its start (UTF-8, not cut to max_length).
    static std::shared_ptr<InputField> create(const GadgetRef& parent, std::string text, int x, int y,
                                              int visible_chars, int max_length);
    int kind_code() const override { return kind::input_field; }
    void free() override;

    /// The key held now, checked in a fixed order ("KEY_ESCAPE", "KEY_PAGEUP", "KEY_PAGEDOWN",
    /// "KEY_RIGHT", "KEY_LEFT", "KEY_HOME", "KEY_END", "KEY_ENTER", "KEY_DELETE",
    /// "KEY_BACKSPACE"); else the accepted characters typed since the last read, in order
    /// (possibly ""). Named keys repeat while held; typed characters arrive as typed.
    static std::string read_key();
    /// Whether typing or pasting may put the character into a field.
    static bool accepts(char32_t character);

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
    /// A hidden field stops editing, so it neither takes keys nor edits beside another field.
    void while_hidden() override;

private:
    void take_focus(int sx);
    void stop_editing();
    void scroll_to_cursor();
    void act_on(const std::string& key);
    void use_clipboard();
    /// Inserts the accepted characters of `piece` at the cursor, as many as max_length allows.
    void insert_at_cursor(const std::u32string& piece);
    int length() const;
};

}  // namespace orbel
