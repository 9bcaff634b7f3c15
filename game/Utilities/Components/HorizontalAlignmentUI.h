#pragma once
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/RectTransform.h"
#include "game/Utilities/Components/MyAlignment.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Utilities::Components {

enum class Alignment { Left = 0, Right = 1, Center = 2 };

// Lays the active children of a UI object out in a row at a fixed step, left, right or
// centred, at once or with a short linear slide of their anchored positions.
class HorizontalAlignmentUI final : public MyAlignment {
    ENGINE_COMPONENT(HorizontalAlignmentUI)

    float maxContainerWidth = 0.0f; // 0 or less: no limit
    Alignment alignmentType = Alignment::Left;
    float cellDistance = 0.0f; // may be negative
    float tweenTime = 0.25f;   // 0 or less: the slide jumps to its end
    bool autoWhenStart = false;
    float yOffset = 0.0f;

    void Align() override;
    void AlignByTweener(std::function<void()> onFinish) override;
    // Refreshes the cache of active children.
    void Init();

    // The positions the children would take now (after the width limit), in cache order.
    std::vector<engine::Vector2> TargetPositions();
    const std::vector<engine::Ref<engine::RectTransform>>& children() const { return mChildren_; }

    void Start() override;

private:
    void ApplyWidthLimit();
    engine::Routine IEAlignByTweener(std::function<void()> onFinish);
    static engine::Routine IEArrangeChildren(std::vector<engine::Ref<engine::RectTransform>> children,
                                             std::vector<engine::Vector2> starts,
                                             std::vector<engine::Vector2> targets, float duration);

    std::vector<engine::Ref<engine::RectTransform>> mChildren_;
    std::vector<bool> mIndexesChanged_;
    std::vector<std::uint64_t> mChildrenId_;
    engine::RoutineHandle mCoroutine_;
};

} // namespace Utilities::Components
