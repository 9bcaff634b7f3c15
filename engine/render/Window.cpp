/*
 * Opens an SDL window with an OpenGL context and tears both down again. Open starts SDL's video
 * and events, then tries ES and desktop GL in turn: SetAttributes states the wish, the window is
 * created under it, and CreateContext checks what the driver really gave. Close undoes whatever
 * part of this was reached, so the failure paths and the destructor share it. The other methods
 * tolerate a window that is not open.
 */
#include "engine/render/Window.h"

#include "engine/Log.h"

#include <SDL.h>
#include <malloc.h>

#include <cstdlib>

namespace engine {

Window::~Window() { Close(); }

namespace {
// Must run before SDL_CreateWindow. The reset keeps values of an earlier attempt from leaking into
// this one.
void SetAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}
} // namespace

// On failure context_ is null again, but window_ stays for Open to destroy.
bool Window::CreateContext(bool gles) {
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Log::Info(Str("window: no ", gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core", " context (", SDL_GetError(), ")"));
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    gl_ = GlInfo::Query();
    // A driver may return another version than requested. Desktop 4.0 passes on its major number
    // alone, 3.2 fails on its minor; ES needs only major 3.
    bool ok = gles ? gl_.gles && gl_.major >= 3 : !gl_.gles && (gl_.major > 3 || (gl_.major == 3 && gl_.minor >= 3));
    if (!ok) {
        Log::Info(Str("window: the context is ", gl_.Describe(), ", not what was asked for"));
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    return ok;
}

bool Window::FindDisplay(std::string& why) {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as missing.
        return v && *v;
    };
    if (set("SDL_VIDEODRIVER") || set("WAYLAND_DISPLAY")) return true;
    if (set("DISPLAY")) {
        // Only X is there: keep SDL from probing for a Wayland compositor, which complains on stderr.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        return true;
    }
    why = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless without one";
    return false;
}

bool Window::Open(const WindowOptions& options) {
    // A software GL driver allocates and frees vertex buffers of megabytes with every large draw;
    // left to itself the allocator returns each to the system at once, and every frame then pays
    // the page faults again. Blocks this big stay in the heap instead.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(Str("window: no video (", SDL_GetError(), "); run with --headless where there is no display"));
        return false;
    }
    // Set only after a successful start, so Close never quits subsystems that this window did not
    // start.
    sdlStarted_ = true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The GL attributes pick the window's pixel format, so each attempt gets a fresh window.
    for (bool gles : {true, false}) {
        SetAttributes(gles);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                   options.height, flags);
        if (!window_) {
            Log::Error(Str("window: cannot open a window (", SDL_GetError(), ")"));
            Close();
            return false;
        }
        // Leaving here keeps both window_ and context_; a null window_ after the loop therefore
        // means both attempts failed.
        if (CreateContext(gles)) break;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_) {
        Log::Error("window: neither OpenGL ES 3.0 nor OpenGL 3.3 core is available");
        Close();
        return false;
    }
    // The swap interval belongs to the current context, which CreateContext has just made current.
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0) Log::Info("window: no vsync; the frame limiter paces alone");
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    int w = 0, h = 0;
    DrawableSize(&w, &h);
    Log::Info(Str("window: ", w, "x", h, " pixels, ", gl_.Describe()));
    return true;
}

// The context goes before its window, and the window before the video subsystem. Each handle is
// cleared, so a second call, such as the destructor's after an explicit Close, does nothing.
void Window::Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlStarted_ = false;
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

bool Window::fullscreen() const {
    // The desktop flag contains SDL's plain fullscreen bit, so either kind of fullscreen gives
    // true.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::ToggleFullscreen() {
    if (!window_) return;
    if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning(Str("window: fullscreen toggle failed (", SDL_GetError(), ")"));
}

void Window::DrawableSize(int* width, int* height) const {
    *width = *height = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, width, height);
}

float Window::PixelsPerPoint() const {
    if (!window_) return 1.0f;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    // 2560 pixels across 1280 points give 2.0; a zero width falls back to 1.
    return w > 0 && pw > 0 ? float(pw) / float(w) : 1.0f;
}

} // namespace engine
