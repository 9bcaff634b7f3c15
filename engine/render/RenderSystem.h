#pragma once
// The frame's drawing, hooked in after LateUpdate: cameras and world canvases are where the
// scripts left them, animated figures take their pose, the scene pass draws the world, the UI
// pass draws the canvases over it.
#include "engine/Engine.h"
#include "engine/render/GlUtil.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"

namespace engine {

struct RenderFrameStats {
    SceneStats scene;
    UiStats ui;
    double sceneMs = 0;   // CPU time issuing the scene pass
    double overlayMs = 0; // CPU time submitting the overlay UI
};

class RenderSystem final : public EngineSystem {
public:
    RenderSystem() = default;
    ~RenderSystem() override;

    // Needs the window's context current; false (logged) when a shader or the UI backend fails.
    bool Init(const GlInfo& gl);
    bool ready() const { return ready_; }

    void SetFramebufferSize(int width, int height);
    // Off while the window is minimised: the frame runs, nothing is drawn.
    void SetDrawing(bool drawing) { drawing_ = drawing; }
    bool drawing() const { return drawing_; }

    void OnAfterLateUpdate() override;

    const RenderFrameStats& lastFrame() const { return last_; }
    SceneRenderer& scene() { return scene_; }
    UiRenderer& ui() { return ui_; }
    TextureCache& textures() { return textures_; }

private:
    TextureCache textures_; // first in, last out: the passes hold its textures
    SceneRenderer scene_;
    UiRenderer ui_;
    bool ready_ = false;
    bool drawing_ = true;
    int width_ = 1280, height_ = 720;
    std::int64_t frames_ = 0;
    RenderFrameStats last_;
};

} // namespace engine
