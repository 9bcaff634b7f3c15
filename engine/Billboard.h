#pragma once
// Keeps its object turned to the main camera: speech bubbles, labels over heads, sprites
// standing in the world. It turns after every LateUpdate (once the camera has moved) and
// again just before a frame is drawn, headless runs included, so hit tests on a world canvas
// see what the player sees.
#include "engine/Component.h"

namespace engine {

class Camera;

class Billboard final : public Component {
    ENGINE_COMPONENT(Billboard)

    enum class Mode {
        ViewAligned,  // parallel to the screen: reads like a sticker on the glass
        FaceCamera,   // its forward points from the camera to it
        Upright,      // as FaceCamera, turning about the world's up axis only
    };

    Mode mode() const { return mode_; }
    void SetMode(Mode m) { mode_ = m; }

    // Turns this object (a quad's or a canvas's front then faces the camera).
    void Face(const Camera& camera);
    // Every enabled billboard towards Camera::main(); nothing without one.
    static void FaceAll();

    void OnEnable() override;
    void OnDisable() override;

private:
    Mode mode_ = Mode::ViewAligned;
};

} // namespace engine
