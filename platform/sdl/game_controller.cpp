/*
 * Keeps at most one SDL controller open and turns its events into calls on the input state. An
 * added device is opened only while none is held; when the held one is removed, the remaining
 * devices are searched for a successor. Button and axis events count only if their instance id is
 * that of the held pad. Controller events from other pads are still reported as handled, so the
 * caller need not look at them again.
 */
#include "sdl/game_controller.h"

#include "core/input_state.h"
#include "kit/input.h"

namespace kit::detail {
namespace {

// Buttons without a kit number give -1, which handle() passes on as it is; kit_pad_axis does the
// same for axes.
int kit_pad_button(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return pad::a;
        case SDL_CONTROLLER_BUTTON_B: return pad::b;
        case SDL_CONTROLLER_BUTTON_X: return pad::x;
        case SDL_CONTROLLER_BUTTON_Y: return pad::y;
        case SDL_CONTROLLER_BUTTON_BACK: return pad::back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return pad::guide;
        case SDL_CONTROLLER_BUTTON_START: return pad::start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return pad::left_stick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return pad::right_stick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return pad::left_shoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return pad::right_shoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return pad::dpad_up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return pad::dpad_down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return pad::dpad_left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return pad::dpad_right;
        default: return -1;
    }
}

int kit_pad_axis(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return pad::left_x;
        case SDL_CONTROLLER_AXIS_LEFTY: return pad::left_y;
        case SDL_CONTROLLER_AXIS_RIGHTX: return pad::right_x;
        case SDL_CONTROLLER_AXIS_RIGHTY: return pad::right_y;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return pad::trigger_left;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return pad::trigger_right;
        default: return -1;
    }
}

}  // namespace

// Pads already connected at start arrive as added events too.
GameControllers::GameControllers() { ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

GameControllers::~GameControllers() {
    // The pad is closed while its subsystem is still up, and the subsystem is quit only if its
    // start succeeded, because SDL counts starts and quits.
    if (pad_) SDL_GameControllerClose(pad_);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GameControllers::open(int device_index, InputState& input) {
    if (pad_ || !SDL_IsGameController(device_index)) return;
    pad_ = SDL_GameControllerOpen(device_index);
    if (!pad_) return;
    // A device index is just a place in SDL's current list and shifts as pads come and go. The
    // instance id stays with the pad while it is connected, and later events carry it.
    pad_id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
    input.pad_connected = true;
}

bool GameControllers::handle(const SDL_Event& e, InputState& input) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which, input); return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ && e.cdevice.which == pad_id_) {
                SDL_GameControllerClose(pad_);
                pad_ = nullptr;
                // No pad has the id -1, so events still queued from the removed one match nothing.
                pad_id_ = -1;
                // Comes before the search, because open() sets pad_connected again when it finds
                // another pad.
                input.pad_removed();
                // Another pad still plugged in takes over.
                for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) open(i, input);
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.which == pad_id_) {
                input.pad_button_event(kit_pad_button(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            return true;
        case SDL_CONTROLLERAXISMOTION:
            // SDL's range is -32768 to 32767, so full right gives 1.0 and full left a hair below
            // -1.0.
            if (e.caxis.which == pad_id_) input.pad_axis_event(kit_pad_axis(e.caxis.axis), e.caxis.value / 32767.0f);
            return true;
        default: return false;
    }
}

}  // namespace kit::detail
