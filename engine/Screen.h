#pragma once

namespace engine {

// The size of the drawing surface in pixels. The window sets it; headless runs keep 1920x1080.
class Screen {
public:
    static int width();
    static int height();
    // Sizes below 1 pixel are refused with a warning (a minimised window reports 0).
    static void SetSize(int width, int height);
};

} // namespace engine
