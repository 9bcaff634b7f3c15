/*
 * Holds one process-wide surface size, 1920x1080 at first; SetSize replaces both numbers together,
 * or neither when one of them is below 1.
 */
#include "engine/Screen.h"

#include "engine/Log.h"

namespace engine {

namespace {
int screenWidth = 1920;
int screenHeight = 1080;
} // namespace

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Warning(Str("screen size ", width, "x", height, " refused; it stays ", screenWidth, "x", screenHeight));
        return;
    }
    screenWidth = width;
    screenHeight = height;
}

} // namespace engine
