// How many frames the renderer drew into the back buffer and how many it showed on the window.
#pragma once

namespace kit::detail {

struct FrameCounts {
    long drawn = 0;
    long shown = 0;
};

}  // namespace kit::detail
