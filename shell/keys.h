#pragma once

namespace quorvane {

// Forgets the key presses and typed characters not read yet. Keys held down stay held: a trigger
// or arrow held across a level start or a respawn keeps working, only its old press is gone.
// (The kit's flush_keys also forgets which keys are held, until they are pressed again.)
void flush_pending_keys();

}  // namespace quorvane
