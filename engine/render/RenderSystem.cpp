#include "engine/render/RenderSystem.h"

#include "engine/Billboard.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/model/ModelInstance.h"
#include "engine/ui/Canvas.h"

#include <chrono>

namespace engine {
namespace {
double MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
} // namespace

RenderSystem::~RenderSystem() { ui_.Shutdown(); }

bool RenderSystem::Init(const GlInfo& gl) {
    ready_ = scene_.Init(gl, &textures_) && ui_.Init(gl, &textures_);
    if (!ready_) Log::Error("renderer: set-up failed; frames will run without drawing");
    return ready_;
}

void RenderSystem::SetFramebufferSize(int width, int height) {
    if (width < 1 || height < 1) return;
    width_ = width;
    height_ = height;
}

void RenderSystem::OnAfterLateUpdate() {
    if (!ready_ || !drawing_) return;
    last_ = RenderFrameStats{};
    // Figures take their animated pose only here, so a run without a window never samples a clip.
    ModelInstance::PoseAll();
    Billboard::FaceAll();
    Camera* camera = Camera::main();
    if (camera)
        for (Canvas* c : Canvas::RootCanvasesInDrawOrder())
            if (c->renderMode() == RenderMode::WorldSpace) c->SetViewProjection(camera->viewProjection());

    ui_.Build(width_, height_, Time::unscaledDeltaTime(), camera);
    auto t = std::chrono::steady_clock::now();
    scene_.Render(camera, width_, height_, ui_.worldBatches(), last_.scene);
    last_.sceneMs = MsSince(t);
    if (frames_ == 0) CheckGl("the first scene pass");
    t = std::chrono::steady_clock::now();
    ui_.RenderOverlay(width_, height_);
    last_.overlayMs = MsSince(t);
    last_.ui = ui_.stats();
    // The UI backend is built for desktop GL and touches state ES does not have; its errors
    // are expected there and are not ours.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Sprites replaced at run time leave textures behind; a sweep now and then frees them.
    if (++frames_ % 600 == 0) textures_.Sweep();
}

} // namespace engine
