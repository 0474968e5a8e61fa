#pragma once

#include "kit/graphics.h"

namespace quorvane {

// What every gameplay draw leaves behind: solid blend, no rotation, scale 1 and full alpha.
inline void restore_draw_state() {
    kit::set_blend(kit::blend_solid);
    kit::set_rotation(0);
    kit::set_scale(1, 1);
    kit::set_alpha(1);
}

}  // namespace quorvane

namespace quorvane {

// Fades step alpha by fixed amounts in floats; the last step may leave a residue of rounding
// error, which must count as gone so that a fade lasts its exact number of steps.
inline constexpr float alpha_residue = 1e-4f;
inline bool faded_out(float alpha) { return alpha <= alpha_residue; }
inline bool faded_in(float alpha) { return alpha >= 1.0f - alpha_residue; }

}  // namespace quorvane
