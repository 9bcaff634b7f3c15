#pragma once
// Turns the window's SDL events into the engine's: keys, mouse and touches into InputEvents and
// the UI event system, window state into pause and focus callbacks.
#include "engine/Input.h"

#include <set>

union SDL_Event;

namespace engine {

class Engine;
class RenderSystem;
class Window;

class WindowEvents {
public:
    struct Result {
        bool quit = false;
        bool screenshot = false; // F12
    };

    WindowEvents(Window& window, Engine& engine, RenderSystem* renderer);

    // Drains the SDL queue. Call once per frame, before Engine::Tick.
    Result Pump();
    bool minimized() const { return minimized_; }

    // The engine's key for an SDL key, KeyCode::None for keys the game does not know.
    static KeyCode MapKey(int sdlKeycode);

private:
    void Handle(const SDL_Event& e, Result& r);
    void SyncSize();
    // Window points to framebuffer pixels, y down (InputEvents' convention).
    Vector2 ToPixels(float x, float y) const;
    // Framebuffer pixels y down to the UI's screen points, y up.
    Vector2 ToScreen(Vector2 pixels) const;
    void LoseFocus();

    Window& window_;
    Engine& engine_;
    RenderSystem* renderer_;
    bool minimized_ = false;
    bool focused_ = true;
    bool leftDown_ = false;
    std::set<int> touches_;
    Vector2 mouse_{0.0f};
};

} // namespace engine
