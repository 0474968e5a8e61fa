// Game controllers through SDL: the first one connected is the pad the input state reports;
// pads plugged in or out while the program runs are picked up from their events.
#pragma once

#include <SDL.h>

namespace kit::detail {

struct InputState;

class GameControllers {
public:
    GameControllers();
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // Takes the controller events; false for any other event.
    bool handle(const SDL_Event& e, InputState& input);

private:
    void open(int device_index, InputState& input);

    bool ready_ = false;
    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID pad_id_ = -1;
};

}  // namespace kit::detail
