/*
 * Keeps the parent and child links of the scene tree and converts between local and world values.
 * The local values are what is stored; world matrix, position, rotation and scale are derived
 * through the parents on demand, each guarded by its own bit in cache_.stale. World setters
 * convert their argument to local space and end in Touch, which takes a new change stamp and marks
 * the subtree. A link has two sides, parent_ and the parent's children_, which must be changed
 * together as SetParent does.
 */
#include "engine/Transform.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Transform::Invalidate() {
    cache_.stale = WorldCache::kAll;
    for (Transform* c : children_) c->InvalidateBelow();
}

void Transform::InvalidateBelow() {
    if (cache_.stale == WorldCache::kAll) return;
    cache_.stale = WorldCache::kAll;
    for (Transform* c : children_) c->InvalidateBelow();
}

std::uint64_t Transform::LastChange() const {
    if (cache_.stale & WorldCache::kStamp) {
        // With an own stamp of 5 and a parent last changed at 9 this gives 9.
        cache_.lastChange = parent_ ? std::max(changed_, parent_->LastChange()) : changed_;
        cache_.stale &= std::uint8_t(~WorldCache::kStamp);
    }
    return cache_.lastChange;
}

const Matrix4& Transform::WorldMatrix() const {
    if (cache_.stale & WorldCache::kMatrix) {
        // Scale is applied first, then rotation, then translation; the parent's matrix goes on the
        // left because it acts on the result.
        Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.0f), localScale_);
        cache_.matrix = parent_ ? parent_->WorldMatrix() * local : local;
        cache_.stale &= std::uint8_t(~WorldCache::kMatrix);
    }
    return cache_.matrix;
}

Matrix4 Transform::worldToLocalMatrix() const {
    if (cache_.stale & WorldCache::kInverse) {
        // Has its own bit because an inverse is costly and only conversions into local space need
        // it.
        cache_.inverse = glm::inverse(WorldMatrix());
        cache_.stale &= std::uint8_t(~WorldCache::kInverse);
    }
    return cache_.inverse;
}

Vector3 Transform::position() const {
    // A root's local position is its world position. Below a parent only the parent's matrix is
    // needed, as a transform's own rotation and scale do not move its origin.
    if (!parent_) return localPosition_;
    if (cache_.stale & WorldCache::kPosition) {
        cache_.position = Vector3(parent_->WorldMatrix() * Vector4(localPosition_, 1.0f));
        cache_.stale &= std::uint8_t(~WorldCache::kPosition);
    }
    return cache_.position;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.0f)) : p;
    Touch();
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    if (cache_.stale & WorldCache::kRotation) {
        cache_.rotation = glm::normalize(parent_->rotation() * localRotation_);
        cache_.stale &= std::uint8_t(~WorldCache::kRotation);
    }
    return cache_.rotation;
}

void Transform::SetRotation(const Quaternion& q) {
    // Normalized so that rounding errors do not build up over many sets.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    Touch();
}

Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    if (cache_.stale & WorldCache::kScale) {
        // Multiplied axis by axis, so the skew from a rotated, unevenly scaled parent does not
        // show in it.
        cache_.scale = parent_->lossyScale() * localScale_;
        cache_.stale &= std::uint8_t(~WorldCache::kScale);
    }
    return cache_.scale;
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}

void Transform::Translate(const Vector3& delta, Space space) {
    // A Self delta is turned but not scaled: 1 unit forward is 1 world unit however large the
    // object is.
    SetPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    Quaternion r = Quat::Euler(eulerDegrees);
    if (space == Space::Self) {
        // On the right side the turn is about the object's own axes; on the left, as in the other
        // branch, it is about the world's.
        localRotation_ = glm::normalize(localRotation_ * r);
        Touch();
    } else {
        SetRotation(r * rotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion r = Quat::AngleAxis(degrees, axis);
    // The offset from the point is turned and added back, then the object itself turns by the same
    // amount.
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // Closer than about a millionth of a unit there is no direction to look in, so the rotation
    // stays as it is.
    if (glm::length2(dir) < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size())) {
        Log::Error(Str("child index ", index, " out of range on '", name(), "' (", children_.size(), " children)"));
        return nullptr;
    }
    return children_[std::size_t(index)];
}

Transform* Transform::ChildByName(std::string_view n) const {
    for (Transform* c : children_)
        if (c->gameObject()->name() == n) return c;
    return nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    std::size_t start = 0;
    while (t && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        // For "A/B" this steps to child A, then to child B of that. Empty parts are skipped, so
        // "A//B" means the same; a missing name makes t null and ends the loop.
        if (slash > start) t = t->ChildByName(path.substr(start, slash - start));
        start = slash + 1;
    }
    // A path without a single name, such as "/", never leaves this transform and counts as not
    // found.
    return t == this ? nullptr : const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // Roots are ordered by creation.
        auto roots = gameObject()->scene() ? gameObject()->scene()->GetRootGameObjects() : std::vector<GameObject*>{};
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == gameObject()) return int(i);
        return 0;
    }
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // Clamped after the removal, so the highest place is the size of the shortened list. Moving A
    // to 1 in A, B, C gives B, A, C.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(int(parent_->children_.size()));
}

void Transform::DetachChildren() {
    // A copy, because SetParent removes each child from children_ during the loop.
    auto kids = children_;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    GameObject* go = gameObject();
    // This refuses self-parenting as well. A cycle would make root() and the other walks along
    // parent_ endless.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error(Str("cannot parent '", go->name(), "' under its own child '", newParent->name(), "'"));
        return;
    }
    if (newParent && newParent->gameObject()->isTemplate() != go->isTemplate()) {
        Log::Error(Str("cannot mix templates and scene objects: '", go->name(), "' under '", newParent->name(), "'"));
        return;
    }
    // Read while the old parent is still linked; later these would give values under the new one.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasActive = go->activeInHierarchy();

    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    // Needed even when the local values are kept, since the same locals give another world pose
    // under another parent.
    Touch();
    ++hierarchyClock_;

    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.0f);
        // A world scale of 6 under a parent of 2 needs a local 3. Where the parent's scale is 0 no
        // local value can restore it, so the world value is taken over unchanged.
        localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                              ps.z != 0 ? ws.z / ps.z : ws.z);
        // Marking is enough here, as the two setters above already took fresh stamps.
        Invalidate();
    }
    Engine::Current()->ParentChanged(go, wasActive);
}

} // namespace engine
