/// @file
/// The mouse as every gadget sees it during one frame: refreshed once per frame by gui_frame,
/// before any gadget is updated. Gadgets never query the kit's button counters themselves.
#pragma once

namespace orbel {

/// The mouse of the current frame; read it after gui_frame (gadgets read it during it).
struct MouseState {
    MouseState() = delete;

    /// @{
    /// The pointer in back-buffer pixels.
    static inline int x = 0, y = 0;
    /// @}
    static inline int z = 0;  ///< the wheel position
    static inline int last_z = 0;  ///< wheel position at its last change
    static inline int wheel = 0;   ///< -1 grew this frame, +1 shrank, 0 unchanged
    static inline bool left_hit = false;  ///< the left button went down since the last frame
    static inline bool left_down = false;  ///< the left button is held
    static inline bool left_down_before = false;  ///< it was held in the frame before
    static inline bool left_released = false;  ///< it was let go since the last frame
    /// @{
    static inline int press_x = 0, press_y = 0;  ///< where the left button last went down; -1 after release
    /// @}
    static inline bool right_hit = false;  ///< the right button went down since the last frame

    /// Takes the frame's snapshot from the kit; gui_frame calls it.
    static void update();
    /// This frame's wheel notch (-1 grew, +1 shrank, 0 none), consumed: the first gadget that
    /// reacts to a notch takes it from the others.
    static int take_wheel();
    /// Pointer inside x..x+w, y..y+h (both ends included); with require_press, the last press must
    /// also lie inside the w by h pixels from (x, y).
    static bool over(int x, int y, int w, int h, bool require_press);
    /// Back to the state at program start (a fresh toolkit in tests).
    static void reset();
};

}  // namespace orbel
