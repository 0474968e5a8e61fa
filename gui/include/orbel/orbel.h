// The Orbel toolkit: everything an application uses.
#pragma once

#include "orbel/button.h"
#include "orbel/clipboard.h"
#include "orbel/countdown.h"
#include "orbel/draw_helpers.h"
#include "orbel/gadget.h"
#include "orbel/label.h"
#include "orbel/message_box.h"
#include "orbel/mouse_state.h"
#include "orbel/picture.h"
#include "orbel/rgb.h"
#include "orbel/skin.h"
#include "orbel/slider.h"
#include "orbel/text_helpers.h"
#include "orbel/toolkit.h"
#include "orbel/window.h"
