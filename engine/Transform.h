#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class Space { World, Self };

// Every GameObject has exactly one, created with it. World values are derived from the
// parent chain when first read and kept until this transform or an ancestor changes: a change
// marks the transform and everything under it, so a read never sees a stale value.
class Transform final : public Component {
    ENGINE_COMPONENT(Transform)
    bool ReceivesCallbacks() const override { return false; }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Touch();
    }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = glm::normalize(q);
        Touch();
    }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        Touch();
    }
    Vector3 localEulerAngles() const { return Quat::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) {
        localRotation_ = Quat::Euler(e);
        Touch();
    }

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return Quat::ToEuler(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quat::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 forward() const { return rotation() * Vec3::forward; }
    Vector3 right() const { return rotation() * Vec3::right; }
    Vector3 up() const { return rotation() * Vec3::up; }
    void SetForward(const Vector3& f) { SetRotation(Quat::LookRotation(f)); }

    Matrix4 localToWorldMatrix() const { return WorldMatrix(); }
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vec3::up);
    void LookAt(const Transform* target, const Vector3& worldUp = Vec3::up);

    Transform* parent() const { return parent_; }
    Transform* root() const;
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const;
    // Direct or nested child by name or "A/B" path, inactive ones included.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const; // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    // Change stamps, so that caches of world poses (physics) redo only what moved. Every set of a
    // pose, scale or parent takes a fresh stamp from one clock; a change to an ancestor counts.
    static std::uint64_t changeClock() { return changeClock_; }
    // Bumped by every re-parenting anywhere.
    static std::uint64_t hierarchyClock() { return hierarchyClock_; }
    bool ChangedSince(std::uint64_t stamp) const { return LastChange() > stamp; }

private:
    friend class GameObject;
    friend class Engine;
    Transform* ChildByName(std::string_view name) const;
    void Touch() {
        changed_ = ++changeClock_;
        Invalidate();
    }
    // Marks the cached world values of this transform and of everything under it. Below it, a
    // transform whose values are all marked already has its whole subtree marked, which ends the
    // walk; not so at a root, whose own values are never cached (children read its locals).
    void Invalidate();
    void InvalidateBelow();
    const Matrix4& WorldMatrix() const;
    // The latest stamp of this transform or an ancestor, kept with the world values: after a
    // change it is derived again once, from the nearest ancestor still known.
    std::uint64_t LastChange() const;

    static inline std::uint64_t changeClock_ = 0;
    static inline std::uint64_t hierarchyClock_ = 0;

    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1.0f};
    Transform* parent_ = nullptr;            // engine-maintained hierarchy; Instantiate rebuilds it
    std::vector<Transform*> children_;
    std::uint64_t changed_ = 0;

    // World values as last derived; each is recomputed on its first read after a change. A copy
    // (Instantiate) starts with nothing cached, as its parent is not the original's.
    struct WorldCache {
        enum : std::uint8_t {
            kMatrix = 1,
            kInverse = 2,
            kPosition = 4,
            kRotation = 8,
            kScale = 16,
            kStamp = 32,
            kAll = 63
        };
        Matrix4 matrix{1.0f};
        Matrix4 inverse{1.0f};
        Vector3 position{0.0f};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1.0f};
        std::uint64_t lastChange = 0;
        std::uint8_t stale = kAll;

        WorldCache() = default;
        WorldCache(const WorldCache&) {}
        WorldCache& operator=(const WorldCache&) {
            stale = kAll;
            return *this;
        }
    };
    mutable WorldCache cache_;
};

} // namespace engine
