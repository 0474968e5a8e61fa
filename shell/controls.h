// The game's controls over the keyboard, the mouse and, while the player has it switched on, the
// game pad.
#pragma once

namespace quorvane {

// The pad is switched on in the settings and connected.
bool pad_in_use();
// Presses of Esc, and of Start on the pad, since the last query.
int escape_hits();
// Presses of the pad button since the last query; 0 while the pad is not in use (the presses
// are still taken, so none is left over for when it is).
int pad_hits(int button);
// Held now, while the pad is in use.
bool pad_held(int button);
// In menus and windows the pad drives the pointer; in play it steers the ship.
void let_pad_drive_pointer(bool menus_shown);

}  // namespace quorvane
