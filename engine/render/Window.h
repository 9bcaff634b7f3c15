#pragma once
// The desktop window and its GL context: OpenGL ES 3.0 first, desktop GL 3.3 core when ES is
// not to be had.
#include "engine/render/GlUtil.h"

#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Pet Shop";
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a display can be reached, from the environment alone (no connection is made);
    // `why` says what is missing. Also steers the video driver to the display that is there.
    static bool FindDisplay(std::string& why);
    // False (logged) when there is no display or no usable GL context.
    bool Open(const WindowOptions& options);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    SDL_Window* handle() const { return window_; }
    const GlInfo& gl() const { return gl_; }

    void Swap();
    void ToggleFullscreen();
    bool fullscreen() const;
    // The framebuffer in pixels, and pixels per window point (above 1 on dense screens).
    void DrawableSize(int* width, int* height) const;
    float PixelsPerPoint() const;

private:
    bool CreateContext(bool gles);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    GlInfo gl_;
};

} // namespace engine
