/*
 * Animates values over time: a tween reads a start value through its getter and writes eased
 * values through its setter until its play time is used up. Handles and sequences look their
 * record up by id in the current runner, so one that outlives its tween does nothing. On each
 * update the runner steps the top-level records through Goto, and a sequence passes its position
 * on to its entries through DriveTo. Settings such as delay and loops must be made before the
 * first move. Kill only marks a record; the end of a runner update frees it.
 */
#include "engine/Tween.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();
// Float frame steps add up a hair short of round durations; that close counts as there.
constexpr double kSlack = 1e-6;

enum class Mode : std::uint8_t {
    Lerp,      // floats, vectors, colours
    Slerp,     // absolute rotations, stored as quaternions
    EulerLerp, // relative rotations, stored as Euler degrees
    Jump,      // a Lerp with hops added to y
};

// Process-wide, so a handle kept from an earlier engine never matches a newer tween.
std::uint64_t nextId = 1;

Vector4 PackQ(const Quaternion& q) { return Vector4(q.x, q.y, q.z, q.w); }
Quaternion UnpackQ(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }

// `delta` applied `times` times (Incremental rotation loops).
Quaternion Power(Quaternion delta, double times) {
    if (delta.w < 0) delta = -delta; // the short way, like the slerp itself
    float angle = glm::angle(delta);
    // The axis of a turn this small is not well defined, so nothing is applied.
    if (angle < 1e-6f) return Quat::Identity();
    // Reduced in double before the cast, so that many loops keep their precision: a 90 degree
    // delta applied 5 times is 450 degrees, which becomes 90.
    double turned = std::fmod(double(angle) * times, 2.0 * double(Mathf::PI));
    return glm::angleAxis(float(turned), glm::axis(delta));
}

// Height of the hops at progress x: one parabola of peak 1 per jump, 0 at every landing.
float Hop(float x, int jumps) {
    // With 2 jumps, x = 0.25 gives p = 0.5, the top of the first hop, and x = 0.5 gives p = 1,
    // whose phase is 0: a landing.
    float p = x * float(jumps);
    float phase = p - std::floor(p);
    return 4.0f * phase * (1.0f - phase);
}

// Makes a duration, delay or interval usable: NaN and infinities become 0 with a warning,
// negatives become 0 silently. Infinity has to go because PlayTime uses it to mean an endless
// loop.
float Seconds(float value, const char* what) {
    if (!std::isfinite(value)) {
        Log::Warning(Str("tween ", what, " ", value, " is not a usable number of seconds; 0 is used"));
        return 0.0f;
    }
    return std::max(value, 0.0f);
}

// Runs a callback that may replace itself (through its handle) while it runs.
void Fire(std::function<void()>& slot) {
    if (!slot) return;
    std::function<void()> fn;
    // Moved out of the slot first, so that a callback assigning a new one does not destroy the
    // function that is running.
    fn.swap(slot);
    fn();
    // Still empty means nothing new was set, so the old callback goes back for its next call. If
    // fn throws, this is skipped and Guarded kills the record it was running.
    if (!slot) slot.swap(fn);
}

} // namespace

struct TweenRecord;

// One entry of a sequence. Which fields count depends on kind: tween and join for a tween,
// interval for a pause, callback for a call. LayOut fills in start and length.
struct SequenceItem {
    enum class Kind : std::uint8_t { Tween, Interval, Callback };
    Kind kind = Kind::Tween;
    bool join = false;
    TweenRecord* tween = nullptr; // cleared if the tween is killed on its own
    float interval = 0;
    std::function<void()> callback;
    double start = 0, length = 0; // laid out when the sequence first moves
};

// One tween or sequence. A killed record stays allocated until the end of the runner's update,
// so callbacks may kill anything, themselves included, while the runner still holds it.
struct TweenRecord {
    std::uint64_t id = 0;
    // Kept beside target because Kill still needs the byTarget_ key after the object is gone.
    std::uint64_t targetId = 0;
    Ref<Object> target;
    bool isSequence = false;
    Mode mode = Mode::Lerp;

    float duration = 0, delay = 0;
    int loops = 1; // below 0: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Default;
    bool unscaled = false, relative = false, from = false, playing = true;

    // Every value travels as a Vector4 (a rotation as quaternion x, y, z, w).
    std::function<Vector4()> get;
    std::function<void(const Vector4&)> set;
    Vector4 endArg{0}, start{0}, end{0};
    float jumpPower = 0;
    int jumps = 1;

    std::function<void()> onStart, onUpdate, onComplete;

    double elapsed = 0;   // since creation, delay included
    bool visited = false; // has moved at least once: settings are fixed
    bool started = false; // start value read (a sequence: laid out)
    // startFired survives a rewind, so OnStart runs once; completeFired is cleared by it, so an
    // entry of a looping sequence can complete again in the next loop.
    bool startFired = false, completeFired = false, dead = false;

    TweenRecord* parent = nullptr; // the sequence driving it
    std::vector<SequenceItem> items;
    double length = 0; // a sequence's single loop
    double loop = 0;   // the loop a sequence is in
    // Starting at -1 and not at 0 lets a callback placed at 0 fire on the first move, as DriveTo
    // asks for previous < start.
    double local = -1; // its position in that loop; below 0 is before anything
};

namespace {

double OneLoop(const TweenRecord& r) { return r.isSequence ? r.length : double(r.duration); }

// Play time after the delay. Something of no length plays once, whatever its loops.
double PlayTime(const TweenRecord& r) {
    double one = OneLoop(r);
    if (one <= 0) return 0;
    // 2 seconds with 3 loops give 6. The endless case gives infinity, which callers test with
    // isfinite.
    return r.loops < 0 ? kForever : one * r.loops;
}

} // namespace

// Owns the records and moves them. records_ holds a record until it is swept, byId_ and byTarget_
// only the live ones, so Create and Kill must keep the three in step. The records sit behind
// unique_ptr, so bare pointers to them stay good while records_ grows.
class TweenRunner final : public EngineSystem {
public:
    TweenRunner() { current_ = this; }
    ~TweenRunner() override {
        // A newer runner may have taken over already, and its entry must not be cleared.
        if (current_ == this) current_ = nullptr;
    }
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // The current engine's runner, or null (handles must work even with no engine left).
    static TweenRunner* Current() { return current_; }
    static TweenRunner& Get() { return Engine::Current()->GetOrCreateSystem<TweenRunner>(); }

    TweenRecord* Find(std::uint64_t id) const {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }

    // The target must not be null, which NewTween and NewSequence see to.
    TweenRecord& Create(Object* target) {
        auto owned = std::make_unique<TweenRecord>();
        TweenRecord& r = *owned;
        r.id = nextId++;
        r.target = target;
        r.targetId = target->GetInstanceID();
        records_.push_back(std::move(owned));
        byId_[r.id] = &r;
        byTarget_[r.targetId].push_back(&r);
        return r;
    }

    // Takes a record out of both indexes at once, so handles stop finding it, and leaves the
    // memory for the sweep in OnAfterUpdate. Killing a sequence kills its entries too. Killing one
    // entry of a sequence already laid out leaves its time slot empty; the later entries do not
    // move up.
    void Kill(TweenRecord& r) {
        if (r.dead) return;
        // Set before the loops below, so that an entry killed from here sees a dead parent and
        // does not edit the items being walked. It also ends repeated calls.
        r.dead = true;
        anyDead_ = true;
        byId_.erase(r.id);
        auto it = byTarget_.find(r.targetId);
        if (it != byTarget_.end()) {
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), &r), list.end());
            if (list.empty()) byTarget_.erase(it);
        }
        if (r.parent && !r.parent->dead)
            for (auto& item : r.parent->items)
                if (item.tween == &r) item.tween = nullptr;
        for (auto& item : r.items)
            if (item.tween) Kill(*item.tween);
    }

    int KillTarget(std::uint64_t targetId, bool complete) {
        auto it = byTarget_.find(targetId);
        if (it == byTarget_.end()) return 0;
        // Taken out first: completing may start new tweens of the same target, which stay.
        std::vector<TweenRecord*> list = std::move(it->second);
        byTarget_.erase(it);
        int count = 0;
        // Counted before the loop, since killing a sequence can take down others in this list
        // before their turn.
        for (auto* r : list) count += r->dead ? 0 : 1;
        for (auto* r : list) {
            if (r->dead) continue;
            // Complete does nothing for an entry of a sequence, so such a tween is just killed
            // where it stands.
            if (complete) Guarded(*r, [&] { Complete(*r); });
            Kill(*r);
        }
        return count;
    }

    int KillAll() {
        int count = int(byId_.size());
        // Works on a copy of the pointers. Killing a sequence may kill entries further down the
        // copy, which Kill then ignores.
        for (auto* r : RecordsAlive()) Kill(*r);
        return count;
    }

    int ActiveCount() const { return int(byId_.size()); }

    // Jumps to the end. For delay 1, duration 2 and 3 loops that is Goto(7), which sets the last
    // value and fires the callbacks still due. An endless tween stops at the end of its present
    // loop instead.
    void Complete(TweenRecord& r) {
        if (r.dead || r.parent) return; // inside a sequence, the sequence decides
        if (!Usable(r)) return;
        // PlayTime needs the length, which is 0 until the sequence is laid out.
        if (r.isSequence) LayOut(r);
        double play = PlayTime(r);
        if (std::isfinite(play)) {
            Goto(r, r.delay + play); // fires OnComplete and retires it
            return;
        }
        // Endless: finish the loop it is in, without OnComplete.
        double t = std::max(r.elapsed, double(r.delay));
        // A tween still in its delay is brought to its beginning, so that its start value is read
        // and OnStart fires before the end is applied.
        Goto(r, t);
        if (r.dead) return;
        if (r.isSequence) {
            DriveTo(r, r.length);
        } else {
            // Play time 5 with duration 2 is loop 2, applied whole. With Yoyo an odd loop ends
            // back at the start value.
            Apply(r, std::floor((t - r.delay) / OneLoop(r)), 1.0f);
        }
        Kill(r);
    }

    // Swaps the two ends: the object is set to the given value at once, and its present value
    // becomes the goal. With x at 10, a goal of 4 makes it jump to 4 and move back to 10; a
    // relative 4 makes it jump to 14.
    void From(TweenRecord& r) {
        if (!Usable(r)) return;
        Vector4 current = r.get();
        if (r.mode == Mode::Slerp) {
            // For rotations endArg holds Euler degrees while get returns a quaternion, so the
            // present value is converted before the two are added or swapped.
            Vector4 now(Quat::ToEuler(UnpackQ(current)), 0);
            Vector4 fromEuler = r.relative ? now + r.endArg : r.endArg;
            r.set(PackQ(Quat::Euler(Vector3(fromEuler))));
            r.endArg = now;
        } else {
            r.set(r.relative ? current + r.endArg : r.endArg);
            r.endArg = current;
        }
        // endArg is an absolute value now, and Capture would add the start to it once more if this
        // stayed set.
        r.relative = false;
        r.from = true;
    }

    // Runs user code on behalf of one record. An exception ends that tween, or the whole sequence
    // when r is one, and the rest of the update goes on.
    template <class F>
    void Guarded(TweenRecord& r, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(Str("tween stopped by an exception: ", e.what()));
            Kill(r);
        } catch (...) {
            Log::Error("tween stopped by an unknown exception");
            Kill(r);
        }
    }

    void OnAfterUpdate() override {
        const float dt = Time::deltaTime();
        const float unscaledDt = Time::unscaledDeltaTime();
        // Tweens made by the callbacks below are appended and wait for the next frame.
        const std::size_t count = records_.size();
        // An index, and a reference to the record itself, stay valid when a callback makes
        // records_ grow; an iterator would not.
        for (std::size_t i = 0; i < count; ++i) {
            TweenRecord& r = *records_[i];
            // Entries of a sequence are skipped because their parent moves them, on its own clock.
            // Usable comes before playing, so a paused tween whose target is gone is retired as
            // well.
            if (r.dead || r.parent || !Usable(r) || !r.playing) continue;
            Guarded(r, [&] { Goto(r, r.elapsed + double(r.unscaled ? unscaledDt : dt)); });
        }
        if (anyDead_) {
            // Must come after the loop, which may still hold a record that one of its callbacks
            // has killed.
            std::erase_if(records_, [](const auto& r) { return r->dead; });
            anyDead_ = false;
        }
    }

    void OnObjectDestroyed(GameObject* go) override {
        KillTarget(go->GetInstanceID(), false);
        // Tweens are filed under the very object they were made for, such as a Transform, so the
        // components are asked one by one.
        for (auto& c : go->components()) KillTarget(c->GetInstanceID(), false);
    }

private:
    std::vector<TweenRecord*> RecordsAlive() const {
        std::vector<TweenRecord*> out;
        for (auto& r : records_)
            if (!r->dead) out.push_back(r.get());
        return out;
    }

    // A record whose target is gone dies here, silently.
    bool Usable(TweenRecord& r) {
        if (r.dead) return false;
        if (!r.target) {
            Kill(r);
            return false;
        }
        return true;
    }

    // Moves a record to time t, counted from its beginning with the delay included. The order is
    // fixed: start value, OnStart, new value, OnUpdate, and OnComplete at the end. User code may
    // kill the record at several of these points, hence the repeated checks of dead.
    void Goto(TweenRecord& r, double t) {
        if (r.isSequence) LayOut(r);
        double total = r.delay + PlayTime(r);
        // With a total of 1, a time of 0.9999995 is taken as 1 and finishes now instead of a frame
        // later.
        if (t > total - kSlack) t = total;
        // An entry that has reached its end is sent the same t on each later step of its sequence.
        // Returning here keeps it from overwriting a later entry that animates the same value.
        if (r.visited && t == r.elapsed) return;
        r.visited = true;
        r.elapsed = t;
        // visited is set by now, so the settings are frozen during the delay, but the start value
        // is not read until the delay is over.
        if (t + kSlack < r.delay) return; // still waiting
        if (!r.isSequence && !r.started) {
            r.started = true;
            Capture(r);
        }
        if (!r.startFired) {
            r.startFired = true;
            Fire(r.onStart);
            if (r.dead) return;
        }

        double play = PlayTime(r);
        double active = std::clamp(t - r.delay, 0.0, play);
        double one = OneLoop(r);
        double loop = 0, pos = one; // no length: straight to the end
        bool finished = std::isfinite(play) && active >= play;
        if (finished) {
            // At 6 seconds of 3 loops of 2, the division below would give loop 3 at position 0,
            // which shows the start value. The true end is loop 2 at position 2.
            loop = play > 0 ? r.loops - 1 : 0;
        } else if (one > 0) {
            loop = std::floor(active / one);
            pos = active - loop * one;
        }

        if (r.isSequence) {
            // With length 2, a step from 1.9 to 2.1 drives the entries to 2, rewinds them and then
            // drives them to 0.1.
            if (loop != r.loop) {
                // Close the loop being left so every entry ends and its callbacks fire, then
                // put everything back for the next one. (Loops skipped whole within one step,
                // possible only when a loop is shorter than a frame, fire nothing.)
                DriveTo(r, r.length);
                if (r.dead) return;
                RewindEntries(r);
                if (r.dead) return;
                r.loop = loop;
            }
            DriveTo(r, pos);
        } else {
            Apply(r, loop, one > 0 ? float(pos / one) : 1.0f);
        }
        if (r.dead) return;
        Fire(r.onUpdate);
        if (r.dead || !finished || r.completeFired) return;
        // An entry of a sequence is marked complete but not killed, since the sequence may rewind
        // it and play it again.
        r.completeFired = true;
        if (!r.parent) Kill(r); // done: its handle reads inactive inside OnComplete already
        Fire(r.onComplete);
    }

    // Fixes start and end at the moment the tween begins, so changes made during its delay or by
    // earlier entries of a sequence are taken into account.
    void Capture(TweenRecord& r) {
        Vector4 current = r.get();
        if (r.mode == Mode::Slerp && r.relative) {
            // A relative turn stays in Euler degrees because a slerp between two rotations loses
            // full turns: 360 degrees would be no movement at all.
            r.mode = Mode::EulerLerp;
            r.start = Vector4(Quat::ToEuler(UnpackQ(current)), 0);
            r.end = r.start + r.endArg;
        } else if (r.mode == Mode::Slerp) {
            r.start = current;
            r.end = PackQ(Quat::Euler(Vector3(r.endArg)));
        } else {
            r.start = current;
            r.end = r.relative ? current + r.endArg : r.endArg;
        }
    }

    void Apply(TweenRecord& r, double loop, float fraction) {
        // Yoyo plays odd loops backward by mirroring the fraction before easing, so the way back
        // follows the same curve in reverse.
        bool backward = r.loopType == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0;
        float x = backward ? 1.0f - fraction : fraction;
        float k = Evaluate(r.ease, x);
        double steps = r.loopType == LoopType::Incremental ? loop : 0.0;
        if (r.mode == Mode::Slerp) {
            Quaternion a = UnpackQ(r.start), b = UnpackQ(r.end);
            Quaternion q = k == 0.0f ? a : (k == 1.0f ? b : glm::slerp(a, b, k));
            // In Incremental loops each loop already played adds the whole turn from a to b once
            // more.
            if (steps > 0) q = Power(b * glm::inverse(a), steps) * q;
            r.set(PackQ(q));
            return;
        }
        // From 0 to 10 in Incremental loop 2, the ends become 20 and 30, so an eased value of 0.5
        // gives 25.
        Vector4 shift = (r.end - r.start) * float(steps);
        Vector4 a = r.start + shift, b = r.end + shift;
        Vector4 v = a * (1.0f - k) + b * k; // exact at both ends
        // Uses x and not the eased k, so the hops are evenly spaced in time whatever the ease.
        if (r.mode == Mode::Jump) v.y += r.jumpPower * Hop(x, r.jumps);
        r.set(r.mode == Mode::EulerLerp ? PackQ(Quat::Euler(Vector3(v))) : v);
    }

    // Fixes where every entry of a sequence sits, once, when it first moves.
    void LayOut(TweenRecord& s) {
        if (s.started) return;
        s.started = true;
        // cursor is the latest end so far, where the next entry is appended; last is the start of
        // the previous entry, where a joined one goes. Take A for 1 second, B joined for 2, an
        // interval of 0.5, then C: A and B start at 0, the interval at 2 and C at 2.5.
        double cursor = 0, last = 0;
        for (auto& item : s.items) {
            switch (item.kind) {
            case SequenceItem::Kind::Tween: {
                TweenRecord* c = item.tween;
                // An endless entry would push everything appended after it to infinity.
                if (c && c->loops < 0) {
                    Log::Warning("a tween inside a sequence cannot loop forever; it plays once");
                    c->loops = 1;
                }
                // A nested sequence has no length until it is laid out itself, so this must come
                // before PlayTime.
                if (c && c->isSequence) LayOut(*c);
                item.length = c ? c->delay + PlayTime(*c) : 0.0;
                item.start = item.join ? last : cursor;
                break;
            }
            case SequenceItem::Kind::Interval:
                item.start = cursor;
                item.length = item.interval;
                break;
            case SequenceItem::Kind::Callback:
                // The length stays 0, so a callback takes no time, and a tween joined after it
                // starts at the same moment.
                item.start = cursor;
                break;
            }
            last = item.start;
            cursor = std::max(cursor, item.start + item.length);
        }
        s.length = cursor;
    }

    // Moves the entries to a position within one loop, in the order they were added. The previous
    // position is kept to tell which callbacks were passed by this step.
    void DriveTo(TweenRecord& s, double pos) {
        double previous = s.local;
        s.local = pos;
        for (auto& item : s.items) {
            if (item.kind == SequenceItem::Kind::Callback) {
                // A callback at 1 fires on the step from 0.98 to 1 and not on the one from 1 to
                // 1.02, so it runs once in a loop.
                if (previous < item.start && item.start <= pos) Fire(item.callback);
            } else if (item.kind == SequenceItem::Kind::Tween && item.tween) {
                TweenRecord& c = *item.tween;
                if (!Usable(c)) continue;
                // Moving it now would read its start value too early, while entries before it may
                // still change the same property.
                if (pos < item.start && !c.visited) continue; // not reached yet
                // Clamped, so an entry passed over in one large step still lands exactly on its
                // end.
                Goto(c, std::clamp(pos - item.start, 0.0, item.length));
            }
            // A callback or setter may have killed the sequence, and then its remaining entries
            // must not move.
            if (s.dead) return;
        }
    }

    // Puts a sequence's entries back to before their start, last first so that where two
    // animate the same value the earliest start value wins.
    void RewindEntries(TweenRecord& s) {
        for (auto it = s.items.rbegin(); it != s.items.rend(); ++it)
            if (it->tween && Usable(*it->tween)) Rewind(*it->tween);
        // Before position 0 again, so that the callbacks can fire in the new loop too.
        s.local = -1;
    }

    // A tween inside a sequence goes back to before its start (its start value is kept).
    void Rewind(TweenRecord& r) {
        if (r.isSequence) {
            RewindEntries(r);
            // Must go back together with local, or Goto would take the next first loop for a loop
            // change and close it at once.
            r.loop = 0;
        } else if (r.started) {
            // Only a tween that has begun has a start value to put back.
            Apply(r, 0, 0.0f);
        }
        // started stays set, so the next round replays from the value first captured. Clearing
        // visited makes DriveTo leave the entry alone until its start is reached again.
        r.elapsed = 0;
        r.visited = false;
        r.completeFired = false;
    }

    static inline TweenRunner* current_ = nullptr;
    std::vector<std::unique_ptr<TweenRecord>> records_; // creation order
    std::unordered_map<std::uint64_t, TweenRecord*> byId_;
    std::unordered_map<std::uint64_t, std::vector<TweenRecord*>> byTarget_; // by target instance id
    // Saves scanning records_ on updates in which nothing died.
    bool anyDead_ = false;
};

// ---------------------------------------------------------------------------------------------
// Handles

namespace {

// Gives null alike for a tween that has finished, one that was killed and a runner that no longer
// exists, so handle methods need just one test.
TweenRecord* Live(std::uint64_t id) {
    TweenRunner* runner = TweenRunner::Current();
    return runner ? runner->Find(id) : nullptr;
}

// Settings are frozen once the tween, or the sequence driving it, has moved.
TweenRecord* Settable(std::uint64_t id, const char* what) {
    TweenRecord* r = Live(id);
    if (!r) return nullptr;
    // The parents count too: once a sequence is laid out, a new delay or loop count would no
    // longer fit the slot its entry was given.
    for (TweenRecord* p = r; p; p = p->parent) {
        if (p->visited) {
            Log::Warning(Str("tween ", what, " ignored: the tween has already started"));
            return nullptr;
        }
    }
    return r;
}

TweenRecord* SettableTween(std::uint64_t id, const char* what) {
    TweenRecord* r = Settable(id, what);
    if (r && r->isSequence) {
        Log::Warning(Str("tween ", what, " does not apply to a sequence; ignored"));
        return nullptr;
    }
    return r;
}

} // namespace

TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (auto* r = SettableTween(id_, "SetEase")) r->ease = ease;
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (auto* r = Settable(id_, "SetDelay")) r->delay = Seconds(seconds, "delay");
    return *this;
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const {
    if (auto* r = Settable(id_, "SetLoops")) {
        if (r->isSequence && type != LoopType::Restart) {
            Log::Warning("a sequence only loops by restarting");
            type = LoopType::Restart;
        }
        // 0 loops count as 1, and negative counts are stored as -1.
        r->loops = loops < 0 ? -1 : std::max(loops, 1);
        r->loopType = type;
    }
    return *this;
}

TweenHandle TweenHandle::OnStart(std::function<void()> fn) const {
    // The callbacks go through Live and not Settable, so they can be set or replaced while the
    // tween runs.
    if (auto* r = Live(id_)) r->onStart = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::OnUpdate(std::function<void()> fn) const {
    if (auto* r = Live(id_)) r->onUpdate = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> fn) const {
    if (auto* r = Live(id_)) r->onComplete = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::SetUpdate(bool unscaledTime) const {
    if (auto* r = Live(id_)) r->unscaled = unscaledTime;
    return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
    if (auto* r = SettableTween(id_, "SetRelative")) {
        if (r->from)
            Log::Warning("SetRelative after From() is ignored; call it before");
        else
            r->relative = relative;
    }
    return *this;
}

TweenHandle TweenHandle::From() const {
    if (auto* r = SettableTween(id_, "From")) {
        // The getter and setter run right here, outside the update, so they need the guard. A
        // second From is ignored, as it would swap the ends back.
        if (!r->from) TweenRunner::Current()->Guarded(*r, [&] { TweenRunner::Current()->From(*r); });
    }
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    TweenRecord* r = Live(id_);
    if (!r) return;
    TweenRunner* runner = TweenRunner::Current();
    if (complete) runner->Guarded(*r, [&] { runner->Complete(*r); });
    // Has no effect if Complete has retired the tween already. It is needed for an entry of a
    // sequence, which Complete leaves alone.
    runner->Kill(*r);
}

void TweenHandle::Complete() const {
    if (TweenRecord* r = Live(id_)) TweenRunner::Current()->Guarded(*r, [&] { TweenRunner::Current()->Complete(*r); });
}

void TweenHandle::Pause() const {
    if (auto* r = Live(id_)) r->playing = false;
}

void TweenHandle::Play() const {
    if (auto* r = Live(id_)) r->playing = true;
}

bool TweenHandle::IsActive() const {
    TweenRecord* r = Live(id_);
    // The target can be gone before the runner has noticed, so it is checked here too.
    return r && r->target;
}

bool TweenHandle::IsPlaying() const {
    if (!IsActive()) return false;
    // An entry counts as paused when a sequence above it is.
    for (TweenRecord* p = Live(id_); p; p = p->parent)
        if (!p->playing) return false;
    return true;
}

float TweenHandle::Elapsed() const {
    TweenRecord* r = Live(id_);
    if (!r) return 0.0f;
    // Counts across loops but leaves the delay out: duration 2 with 3 loops runs up to 6, and the
    // result is 0 while the tween waits.
    return float(std::clamp(r->elapsed - r->delay, 0.0, PlayTime(*r)));
}

// ---------------------------------------------------------------------------------------------
// Sequences

namespace {

// Checks an entry and hands it over to the sequence. A tween that is refused gets no new parent,
// so the runner goes on playing it by itself.
void AddToSequence(std::uint64_t sequenceId, SequenceItem item, const char* what) {
    TweenRecord* s = Settable(sequenceId, what);
    if (!s) return;
    if (!s->isSequence) {
        Log::Warning(Str(what, " needs a sequence"));
        return;
    }
    if (item.kind == SequenceItem::Kind::Tween) {
        TweenRecord* c = item.tween;
        if (!c) {
            Log::Warning(Str(what, ": the tween has finished or was killed; not added"));
            return;
        }
        // Covers the sequence itself and the ones around it; a cycle of parents would make the
        // walks up and down the tree endless.
        for (TweenRecord* p = s; p; p = p->parent) {
            if (p == c) {
                Log::Warning(Str(what, ": a sequence cannot contain itself"));
                return;
            }
        }
        if (c->parent || c->visited) {
            Log::Warning(Str(what, ": the tween is already in a sequence or has started; not added"));
            return;
        }
        // From here on the runner no longer steps this tween directly; the sequence does.
        c->parent = s;
    }
    s->items.push_back(std::move(item));
}

} // namespace

Sequence Sequence::Append(TweenHandle tween) const {
    SequenceItem item;
    // Live gives null for a tween that has ended, which AddToSequence reports and refuses.
    item.tween = Live(tween.id());
    AddToSequence(id_, std::move(item), "Append");
    return *this;
}

Sequence Sequence::Join(TweenHandle tween) const {
    SequenceItem item;
    item.tween = Live(tween.id());
    // Starts together with the entry before it instead of after everything so far.
    item.join = true;
    AddToSequence(id_, std::move(item), "Join");
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    SequenceItem item;
    item.kind = SequenceItem::Kind::Interval;
    item.interval = Seconds(seconds, "interval");
    AddToSequence(id_, std::move(item), "AppendInterval");
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> fn) const {
    SequenceItem item;
    item.kind = SequenceItem::Kind::Callback;
    item.callback = std::move(fn);
    AddToSequence(id_, std::move(item), "AppendCallback");
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Builders

namespace {

// Shared by the builders below. Returns null with a warning when a part is missing, and the
// builders turn that into an empty handle. The runner is created here if the engine has none yet.
TweenRecord* NewTween(Object* target, std::function<Vector4()> get, std::function<void(const Vector4&)> set,
                      Vector4 end, float duration, Mode mode = Mode::Lerp) {
    if (!target) {
        Log::Warning("a tween needs a target object; none was made");
        return nullptr;
    }
    if (!get || !set) {
        Log::Warning("a tween needs a getter and a setter; none was made");
        return nullptr;
    }
    TweenRecord& r = TweenRunner::Get().Create(target);
    r.get = std::move(get);
    r.set = std::move(set);
    r.endArg = end;
    r.duration = Seconds(duration, "duration");
    r.mode = mode;
    return &r;
}

Vector4 V4(const Vector3& v) { return Vector4(v, 0); }

} // namespace

TweenHandle Tweens::Make(Object* target, std::function<Vector4()> get, std::function<void(const Vector4&)> set,
                         Vector4 end, float duration) {
    TweenRecord* r = NewTween(target, std::move(get), std::move(set), end, duration);
    return r ? TweenHandle(r->id) : TweenHandle();
}

TweenHandle Tweens::Move(Transform* t, Vector3 end, float duration) {
    // The lambdas keep a bare pointer. The runner checks the target through Usable before it moves
    // a tween, so they are not run for a Transform found to be gone.
    return Make(
        t, [t] { return V4(t->position()); }, [t](const Vector4& v) { t->SetPosition(Vector3(v)); }, V4(end),
        duration);
}

TweenHandle Tweens::LocalMove(Transform* t, Vector3 end, float duration) {
    return Make(
        t, [t] { return V4(t->localPosition()); }, [t](const Vector4& v) { t->SetLocalPosition(Vector3(v)); },
        V4(end), duration);
}

namespace {
// One axis of the world position; the other two are left to whatever else moves them.
TweenRecord* MoveAxis(Transform* t, int axis, float end, float duration) {
    return NewTween(
        t, [t, axis] { return Vector4(t->position()[axis], 0, 0, 0); },
        [t, axis](const Vector4& v) {
            // Read again on each write, so a MoveX and a MoveY on the same transform can run
            // together.
            Vector3 p = t->position();
            p[axis] = v.x;
            t->SetPosition(p);
        },
        Vector4(end, 0, 0, 0), duration);
}
} // namespace

TweenHandle Tweens::MoveX(Transform* t, float end, float duration) {
    TweenRecord* r = MoveAxis(t, 0, end, duration);
    return r ? TweenHandle(r->id) : TweenHandle();
}

TweenHandle Tweens::MoveY(Transform* t, float end, float duration) {
    TweenRecord* r = MoveAxis(t, 1, end, duration);
    return r ? TweenHandle(r->id) : TweenHandle();
}

TweenHandle Tweens::MoveZ(Transform* t, float end, float duration) {
    TweenRecord* r = MoveAxis(t, 2, end, duration);
    return r ? TweenHandle(r->id) : TweenHandle();
}

TweenHandle Tweens::Jump(Transform* t, Vector3 end, float jumpPower, int numJumps, float duration) {
    // The getter and setter follow the straight path to the end; Apply adds the hops to y.
    TweenRecord* r = NewTween(
        t, [t] { return V4(t->position()); }, [t](const Vector4& v) { t->SetPosition(Vector3(v)); }, V4(end),
        duration, Mode::Jump);
    if (!r) return {};
    if (!std::isfinite(jumpPower)) {
        Log::Warning(Str("jump power ", jumpPower, " is not a number; 0 is used"));
        jumpPower = 0;
    }
    if (numJumps < 1) {
        Log::Warning(Str("a jump needs at least one hop, not ", numJumps, "; 1 is used"));
        numJumps = 1;
    }
    r->jumpPower = jumpPower;
    r->jumps = numJumps;
    return TweenHandle(r->id);
}

TweenHandle Tweens::Rotate(Transform* t, Vector3 eulerEnd, float duration) {
    // The end stays in Euler degrees until Capture, which needs them in that form for a relative
    // turn.
    TweenRecord* r = NewTween(
        t, [t] { return PackQ(t->rotation()); }, [t](const Vector4& v) { t->SetRotation(UnpackQ(v)); },
        V4(eulerEnd), duration, Mode::Slerp);
    return r ? TweenHandle(r->id) : TweenHandle();
}

TweenHandle Tweens::LocalRotate(Transform* t, Vector3 eulerEnd, float duration) {
    TweenRecord* r = NewTween(
        t, [t] { return PackQ(t->localRotation()); }, [t](const Vector4& v) { t->SetLocalRotation(UnpackQ(v)); },
        V4(eulerEnd), duration, Mode::Slerp);
    return r ? TweenHandle(r->id) : TweenHandle();
}

TweenHandle Tweens::Scale(Transform* t, Vector3 end, float duration) {
    return Make(
        t, [t] { return V4(t->localScale()); }, [t](const Vector4& v) { t->SetLocalScale(Vector3(v)); }, V4(end),
        duration);
}

TweenHandle Tweens::Scale(Transform* t, float uniformEnd, float duration) {
    return Scale(t, Vector3(uniformEnd), duration);
}

TweenHandle Tweens::ScaleX(Transform* t, float end, float duration) {
    return Make(
        t, [t] { return Vector4(t->localScale().x, 0, 0, 0); },
        [t](const Vector4& v) {
            Vector3 s = t->localScale();
            s.x = v.x;
            t->SetLocalScale(s);
        },
        Vector4(end, 0, 0, 0), duration);
}

TweenHandle Tweens::Value(Object* target, float from, float to, float duration, std::function<void(float)> onValue) {
    if (!onValue) {
        Log::Warning("a value tween needs a callback; none was made");
        return {};
    }
    // No property is read: the getter returns the fixed start, and the setter hands each new value
    // to the callback.
    return Make(
        target, [from] { return Vector4(from, 0, 0, 0); }, [fn = std::move(onValue)](const Vector4& v) { fn(v.x); },
        Vector4(to, 0, 0, 0), duration);
}

Sequence Tweens::NewSequence(Object* owner) {
    if (!owner) {
        Log::Warning("a sequence needs an owner object; none was made");
        return {};
    }
    // A sequence has no getter or setter of its own. The owner decides how long it lives and under
    // which object KillTweensOf finds it.
    TweenRecord& r = TweenRunner::Get().Create(owner);
    r.isSequence = true;
    return Sequence(r.id);
}

int Tweens::KillTweensOf(Object* target, bool complete) {
    TweenRunner* runner = TweenRunner::Current();
    // Matches this object alone, so tweens made for a GameObject's Transform are not found through
    // the GameObject. Current is used rather than Get, so asking does not create a runner.
    return target && runner ? runner->KillTarget(target->GetInstanceID(), complete) : 0;
}

int Tweens::KillAll() {
    TweenRunner* runner = TweenRunner::Current();
    return runner ? runner->KillAll() : 0;
}

int Tweens::ActiveCount() {
    TweenRunner* runner = TweenRunner::Current();
    // Entries inside sequences are counted along with the sequences that hold them.
    return runner ? runner->ActiveCount() : 0;
}

} // namespace engine
