// Gadgets the gallery shows in more than one place, built the same way wherever they appear.
#pragma once

#include <memory>

#include "orbel/orbel.h"

namespace gallery {

// An image button with the skin's up-arrow pictures (28 x 28).
std::shared_ptr<orbel::ImageButton> arrow_button(const orbel::GadgetRef& parent, int x, int y);
// A strip button playing the second pointer set's animations (32 x 32).
std::shared_ptr<orbel::StripButton> pointer_strip_button(const orbel::GadgetRef& parent, int x, int y);
// The normal pointer's animation at 1.5 times its size, in the given orbel::anim mode.
std::shared_ptr<orbel::PictureStrip> pointer_animation(const orbel::GadgetRef& parent, int x, int y, int mode);

}  // namespace gallery
