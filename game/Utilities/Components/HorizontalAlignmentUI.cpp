/*
 * Keeps a cache of the active children's RectTransforms, works out one target position per cached
 * child, and either sets those positions directly or moves the children there over several frames.
 * TargetPositions refreshes the cache and then applies the width limit, so Align and the sliding
 * routine start from the current hierarchy. A slide works on its own copies of children and
 * positions, while mCoroutine_ remembers the newest slide so that the next one can stop it.
 */
#include "game/Utilities/Components/HorizontalAlignmentUI.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/Utilities/Common/MiscExtension.h"

#include <cmath>

namespace Utilities::Components {

// Three parallel vectors hold the reference, the changed flag and the instance ID of each slot.
// With cached IDs 7, 8, 9 and active children 7, 9, slot 1 takes ID 9 and is looked up again, and
// slot 2 is erased. Unchanged slots skip the component lookup.
void HorizontalAlignmentUI::Init() {
    std::vector<engine::GameObject*> active;
    engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (engine::GameObject* child = t->GetChild(i)->gameObject(); child->activeSelf()) active.push_back(child);

    for (std::size_t i = 0; i < active.size(); ++i) {
        if (i >= mChildrenId_.size()) {
            mChildren_.emplace_back();
            mIndexesChanged_.push_back(true);
            mChildrenId_.push_back(0);
        }
        const std::uint64_t id = active[i]->GetInstanceID();
        mIndexesChanged_[i] = mChildrenId_[i] != id;
        mChildrenId_[i] = id;
    }
    // Walks from the back so that an erase does not shift slots still to be visited. An active
    // child without a RectTransform keeps an empty slot: it still takes up a step in the row, and
    // the lookup is tried again on the next call.
    for (std::size_t i = mChildrenId_.size(); i-- > 0;) {
        if (i >= active.size()) {
            mChildren_.erase(mChildren_.begin() + std::ptrdiff_t(i));
            mIndexesChanged_.erase(mIndexesChanged_.begin() + std::ptrdiff_t(i));
            mChildrenId_.erase(mChildrenId_.begin() + std::ptrdiff_t(i));
        } else if (mIndexesChanged_[i] || !mChildren_[i]) {
            mChildren_[i] = active[i]->GetComponent<engine::RectTransform>();
            mIndexesChanged_[i] = false;
        }
    }
}

// The width counts one step per child, not one per gap. Five children at a step of 100 make 500;
// with a limit of 400 the step becomes 80. The absolute value lets a negative step be limited too
// and keep its sign.
void HorizontalAlignmentUI::ApplyWidthLimit() {
    // The shrunk step is kept in the field for later calls.
    const float width = std::fabs(cellDistance * float(mChildren_.size()));
    if (maxContainerWidth > 0.0f && width > maxContainerWidth) cellDistance *= maxContainerWidth / width;
}

std::vector<engine::Vector2> HorizontalAlignmentUI::TargetPositions() {
    Init();
    ApplyWidthLimit();
    const std::size_t n = mChildren_.size();
    std::vector<engine::Vector2> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float fi = float(i);
        switch (alignmentType) {
        case Alignment::Right: {
            // Right counts back from the last child, which stays at the origin: three children at
            // a step of 10 get x values of -20, -10 and 0, where Left gives 0, 10 and 20.
            const float k = float(n - 1 - i);
            out[i] = {-cellDistance * k, -yOffset * k};
            break;
        }
        case Alignment::Left:
        case Alignment::Center: out[i] = {cellDistance * fi, yOffset * fi}; break;
        }
    }
    // Moves the Left row back by half its span, so x values of 0, 10 and 20 become -10, 0 and 10.
    // An empty row must be kept out, because n - 1 would wrap around.
    if (alignmentType == Alignment::Center && n > 0) {
        const float shift = out[n - 1].x * 0.5f;
        for (auto& p : out) p += engine::Vector2(-shift, yOffset);
    }
    return out;
}

void HorizontalAlignmentUI::Align() {
    const std::vector<engine::Vector2> targets = TargetPositions();
    // TargetPositions has just rebuilt mChildren_, so both vectors have the same length here.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (mChildren_[i]) mChildren_[i]->SetAnchoredPosition(targets[i]);
}

void HorizontalAlignmentUI::AlignByTweener(std::function<void()> onFinish) {
    if (!gameObject()->activeInHierarchy()) {
        // No routine runs on an inactive object: place the children at once instead.
        Align();
        Common::MiscExtension::Raise(onFinish);
        return;
    }
    StartCoroutine(IEAlignByTweener(std::move(onFinish)));
}

void HorizontalAlignmentUI::Start() {
    if (autoWhenStart) Align();
}

engine::Routine HorizontalAlignmentUI::IEAlignByTweener(std::function<void()> onFinish) {
    std::vector<engine::Vector2> targets = TargetPositions();
    std::vector<engine::Vector2> starts(targets.size());
    // A slide begins wherever the children stand now, even partway through an earlier one. An
    // empty slot takes its target as its start, only to keep the vectors aligned.
    for (std::size_t i = 0; i < targets.size(); ++i) starts[i] = mChildren_[i] ? mChildren_[i]->anchoredPosition() : targets[i];

    // The older slide must stop before the new one is stored, or both would write to the same
    // children and the old handle would be lost.
    if (mCoroutine_) StopCoroutine(mCoroutine_);
    // With an infinite duration t would stay at 0 and the slide would never end, so a non-finite
    // time counts as zero.
    const float duration = std::isfinite(tweenTime) ? tweenTime : 0.0f;
    // The handle is also kept in a local, because a later call overwrites mCoroutine_ while this
    // routine must go on waiting for its own slide.
    const engine::RoutineHandle slide =
        StartCoroutine(IEArrangeChildren(mChildren_, std::move(starts), std::move(targets), duration));
    mCoroutine_ = slide;

    co_await engine::WaitForSeconds{duration > 0.0f ? duration : 0.0f};
    // The slide's last step may fall in this same frame after us: finish only once it has ended
    // (or was cut short by a newer slide), so the children stand at their targets.
    co_await slide;
    Common::MiscExtension::Raise(onFinish);
}

engine::Routine HorizontalAlignmentUI::IEArrangeChildren(std::vector<engine::Ref<engine::RectTransform>> children,
                                                         std::vector<engine::Vector2> starts,
                                                         std::vector<engine::Vector2> targets, float duration) {
    float elapsed = 0.0f;
    co_await engine::NextFrame(); // the first frame moves nothing
    while (true) {
        // Capping elapsed at the duration makes the last t exactly 1, which ends the loop. With a
        // duration of 0.25 and frames of 0.1 seconds, t runs 0.4, 0.8, 1.
        elapsed = std::min(elapsed + engine::Time::deltaTime(), duration);
        // A slide of no length ends at once instead of dividing by zero.
        const float t = duration > 0.0f ? engine::Mathf::Clamp01(elapsed / duration) : 1.0f;
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i]) children[i]->SetAnchoredPosition(starts[i] + t * (targets[i] - starts[i]));
        if (t >= 1.0f) co_return;
        co_await engine::NextFrame();
    }
}

} // namespace Utilities::Components
