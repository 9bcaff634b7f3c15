#pragma once
// A bar made of two sprites: a background and, on a child, a fill scaled along x.
#include "engine/Object.h"
#include "engine/Renderer.h"

#include <glm/vec4.hpp>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace Utilities::Common {

class CustomProgressBar {
public:
    engine::Ref<engine::Renderer> sprProgressBar; // the background; the bar object is its object

    // 0..1 (clamped; NaN reads 0) as the fill's local x scale; y and z are kept.
    void SetFillAmount(float value);
    float fillAmount();
    glm::vec4 bgColor() const;
    void SetBgColor(const glm::vec4& c);
    glm::vec4 valueColor();
    void SetValueColor(const glm::vec4& c);

    void SetActive(bool pValue);
    engine::Transform* transform() const;
    engine::GameObject* gameObject() const;

private:
    // The first child (in child order) with a renderer on itself or below it; found on first use.
    engine::Renderer* Fill();
    engine::Ref<engine::Renderer> sprProgressBarValue_;
};

} // namespace Utilities::Common
