#pragma once
// Tweens: animate one value of an object over time, eased, with delays, loops and sequences.
//
//     Tweens::Scale(icon->transform(), 1.2f, 0.4f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
//
// Every tween is tied to a target object. When the target (for a component, its object) is
// destroyed the tween dies silently: no callback of it runs again. Deactivating the target does
// NOT stop its tweens; kill them (Tweens::KillTweensOf) if a hidden panel should stand still.
//
// Tweens run after the scripts' Update, on scaled time unless SetUpdate(true). A tween made
// before a frame's update moves in that frame; one made inside a tween callback waits for the
// next. The start value is read when the tween really starts, after its delay.
#include "engine/Ease.h"
#include "engine/Math.h"

#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

class Component;
class Object;
class Transform;

enum class LoopType {
    Restart,     // every loop replays from the start value
    Yoyo,        // forward, then backward; each direction counts as one loop
    Incremental, // every loop carries on from where the previous one ended
};

// Anything whose opacity a tween can drive (the UI's text, image and canvas group).
class Fadeable {
public:
    virtual ~Fadeable() = default;
    virtual float alpha() const = 0;
    virtual void SetAlpha(float) = 0;
};

// A light, copyable reference to a tween. Once the tween has finished or was killed every call
// is a no-op and IsActive() reads false, so keeping an old handle around is harmless.
// Settings (ease, delay, loops, relative, from) are fixed from the tween's first update on (its
// delay included); changing them later is refused with a warning. Callbacks may be set any time.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle SetEase(Ease ease) const;
    TweenHandle SetDelay(float seconds) const;
    // loops < 0 plays forever (and then never completes); 0 counts as 1.
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
    TweenHandle OnStart(std::function<void()> fn) const;    // once, when the delay is over
    TweenHandle OnUpdate(std::function<void()> fn) const;   // each frame the value was set
    TweenHandle OnComplete(std::function<void()> fn) const; // once, after the last loop
    TweenHandle SetUpdate(bool unscaledTime) const;
    // The end value is taken as an offset from the start value. For rotations the offset is in
    // Euler degrees and is turned through as such, so {0, 360, 0} makes a full turn.
    TweenHandle SetRelative(bool relative = true) const;
    // Plays from the given value to the current one: the target jumps to the given value now.
    TweenHandle From() const;

    // With complete, the tween first jumps to its end as Complete() does.
    void Kill(bool complete = false) const;
    // Jumps to the end value and fires OnComplete. An endless tween stops at the end of its
    // current loop without OnComplete.
    void Complete() const;
    void Pause() const;
    void Play() const;

    bool IsActive() const;
    bool IsPlaying() const;
    // Seconds played since the delay was over, all loops counted.
    float Elapsed() const;

    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return IsActive(); }

protected:
    friend class Tweens;
    explicit TweenHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

// Tweens and callbacks laid out on one timeline. A tween added here is driven by the sequence
// only: its own pause and time mode no longer apply, its delay counts as part of its length, and
// its callbacks fire each time the sequence plays it. Add everything before the sequence's first
// update. Sequences play linearly (SetEase is refused) and loop by restarting, which puts their
// tweens back to their start values; a tween inside cannot loop forever.
class Sequence : public TweenHandle {
public:
    Sequence() = default;

    Sequence Append(TweenHandle tween) const; // after everything so far
    Sequence Join(TweenHandle tween) const;   // at the same time as the previous entry
    Sequence AppendInterval(float seconds) const;
    Sequence AppendCallback(std::function<void()> fn) const;

private:
    friend class Tweens;
    explicit Sequence(std::uint64_t id) : TweenHandle(id) {}
};

namespace detail {
template <class T>
inline constexpr bool kTweenable = std::is_same_v<T, float> || std::is_same_v<T, Vector2> ||
                                   std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>;
// Every tweenable type travels as a Vector4 so one record type serves them all.
template <class T>
Vector4 Pack(const T& v) {
    if constexpr (std::is_same_v<T, float>) return Vector4(v, 0, 0, 0);
    else if constexpr (std::is_same_v<T, Vector2>) return Vector4(v, 0, 0);
    else if constexpr (std::is_same_v<T, Vector3>) return Vector4(v, 0);
    else return v;
}
template <class T>
T Unpack(const Vector4& v) {
    if constexpr (std::is_same_v<T, float>) return v.x;
    else if constexpr (std::is_same_v<T, Vector2>) return Vector2(v);
    else if constexpr (std::is_same_v<T, Vector3>) return Vector3(v);
    else return v;
}
} // namespace detail

// Makes tweens. Every builder needs a live target; without one it logs a warning and hands
// back an inactive handle. NaN or infinite durations count as 0, and a tween of length 0 (or
// less) jumps to its end value on the next update, whatever its loops.
class Tweens {
public:
    Tweens() = delete;

    // World position.
    static TweenHandle Move(Transform* t, Vector3 end, float duration);
    static TweenHandle MoveX(Transform* t, float end, float duration);
    static TweenHandle MoveY(Transform* t, float end, float duration);
    static TweenHandle MoveZ(Transform* t, float end, float duration);
    static TweenHandle LocalMove(Transform* t, Vector3 end, float duration);
    // Hops of `jumpPower` height on top of the eased move, evenly spread over the duration
    // whatever the ease; lands exactly on `end`.
    static TweenHandle Jump(Transform* t, Vector3 end, float jumpPower, int numJumps, float duration);

    // Euler degrees. The way there is the shortest one (a slerp between the two rotations), so
    // a turn of 360 or more only happens with SetRelative().
    static TweenHandle Rotate(Transform* t, Vector3 eulerEnd, float duration);
    static TweenHandle LocalRotate(Transform* t, Vector3 eulerEnd, float duration);

    // Local scale.
    static TweenHandle Scale(Transform* t, Vector3 end, float duration);
    static TweenHandle Scale(Transform* t, float uniformEnd, float duration);
    static TweenHandle ScaleX(Transform* t, float end, float duration);

    // Alpha, kept within [0, 1] even where a Back ease overshoots.
    template <class T>
    static TweenHandle Fade(T* target, float endAlpha, float duration) {
        static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<Fadeable, T>,
                      "Fade needs an engine object that is Fadeable");
        Fadeable* f = target;
        return To<float>(
            target, [f] { return f->alpha(); }, [f](float a) { f->SetAlpha(Mathf::Clamp01(a)); }, endAlpha,
            duration);
    }

    // A UI element's anchored position (anything with anchoredPosition and SetAnchoredPosition).
    template <class T>
    static TweenHandle AnchorPos(T* rect, Vector2 end, float duration) {
        return To<Vector2>(
            rect, [rect] { return rect->anchoredPosition(); }, [rect](Vector2 v) { rect->SetAnchoredPosition(v); },
            end, duration);
    }

    // Any float, Vector2, Vector3 or Vector4 (colours) reached through a getter and a setter.
    // They are only called while `target` is alive.
    template <class T>
    static TweenHandle To(Object* target, std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
        static_assert(detail::kTweenable<T>, "To works on float, Vector2, Vector3 and Vector4");
        if (!getter || !setter) return Make(target, nullptr, nullptr, {}, duration);
        return Make(
            target, [g = std::move(getter)] { return detail::Pack<T>(g()); },
            [s = std::move(setter)](const Vector4& v) { s(detail::Unpack<T>(v)); }, detail::Pack<T>(end),
            duration);
    }
    // Calls onValue with a value eased from `from` to `to`.
    static TweenHandle Value(Object* target, float from, float to, float duration,
                             std::function<void(float)> onValue);

    // An empty sequence tied to `owner` (it dies with it).
    static Sequence NewSequence(Object* owner);

    // Kills every tween and sequence whose target is `target`, including tweens inside
    // sequences (the sequence plays on without them), so afterwards nothing animates it.
    // With complete, each first jumps to its end. Returns how many were killed.
    static int KillTweensOf(Object* target, bool complete = false);
    static int KillAll();
    // Live tweens and sequences, those inside sequences included.
    static int ActiveCount();

private:
    static TweenHandle Make(Object* target, std::function<Vector4()> get, std::function<void(const Vector4&)> set,
                            Vector4 end, float duration);
};

} // namespace engine
