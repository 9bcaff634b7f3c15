/*
 * Runs coroutines as records in a scheduler. A co_await goes through an await_transform overload,
 * which writes what the routine waits for into its promise and suspends it. When a frame phase
 * comes round, RunPhase asks Ready about the live records and Resume runs each ready one to its
 * next wait. A routine that ends or is stopped goes through Finish, which drops the record,
 * destroys the coroutine and resumes those waiting on it. Resuming one routine can start or stop
 * others, so records are looked up again by id afterwards.
 */
#include "engine/Routine.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/FrameProfile.h"
#include "engine/Log.h"
#include "engine/RoutineScheduler.h"

#include <algorithm>
#include <exception>

namespace engine {

using Promise = Routine::promise_type;

// Swallowing the exception lets the coroutine reach its final suspend, so Resume sees it as done
// and finishes it like any other, and routines waiting on it go on.
void Promise::unhandled_exception() {
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(Str("routine stopped by an exception: ", e.what()));
    } catch (...) {
        Log::Error("routine stopped by an unknown exception");
    }
}

namespace {
const TimeState& Clock() { return Engine::Current()->time(); }

// Replaces the whole wait state so nothing of the previous wait is left over. The frame stamp lets
// Ready keep time, frame and condition waits from ending in the frame they began in.
Promise::Awaiter Suspend(Promise* p, WaitKind kind) {
    p->wait = Routine::WaitState{};
    p->wait.kind = kind;
    p->wait.frame = Clock().frameCount;
    return {p, false};
}
} // namespace

Promise::Awaiter Promise::await_transform(WaitForSeconds w) {
    auto a = Suspend(this, WaitKind::ScaledSeconds);
    wait.until = Clock().time + double(w.seconds);
    return a;
}

Promise::Awaiter Promise::await_transform(WaitForSecondsRealtime w) {
    auto a = Suspend(this, WaitKind::RealSeconds);
    wait.until = Clock().realtime + double(w.seconds);
    return a;
}

Promise::Awaiter Promise::await_transform(NextFrame) {
    auto a = Suspend(this, WaitKind::Frames);
    wait.frames = 1;
    return a;
}

Promise::Awaiter Promise::await_transform(WaitFrames w) {
    auto a = Suspend(this, WaitKind::Frames);
    // A count of 0 or less waits one frame, like NextFrame.
    wait.frames = std::max(1, w.frames);
    return a;
}

Promise::Awaiter Promise::await_transform(WaitForEndOfFrame) { return Suspend(this, WaitKind::EndOfFrame); }

Promise::Awaiter Promise::await_transform(WaitForFixedUpdate) { return Suspend(this, WaitKind::FixedUpdate); }

// A condition that already holds lets the routine go on without a frame's pause.
Promise::Awaiter Promise::await_transform(WaitUntil w) {
    if (!w.predicate || w.predicate()) return {this, true};
    auto a = Suspend(this, WaitKind::Until);
    wait.predicate = std::move(w.predicate);
    return a;
}

Promise::Awaiter Promise::await_transform(WaitWhile w) {
    if (!w.predicate || !w.predicate()) return {this, true};
    auto a = Suspend(this, WaitKind::While);
    wait.predicate = std::move(w.predicate);
    return a;
}

Promise::Awaiter Promise::await_transform(RoutineHandle nested) {
    // A finished routine has no record, so there is nothing to wait for, and a routine waiting on
    // itself would never be resumed.
    if (!scheduler || !nested || scheduler->IsFinished(nested.id) || nested.id == id) return {this, true};
    auto a = Suspend(this, WaitKind::Routine);
    wait.waitingFor = nested.id;
    return a;
}

Promise::Awaiter Promise::await_transform(Routine&& nested) {
    if (!scheduler || !nested.Valid()) return {this, true};
    // The nested routine runs here up to its first wait. If it ends within that run, ResumeWaiters
    // passes over the parent, which is still running, so the check below has to let the parent go
    // on. Passing the parent's id links the two, so that stopping the parent stops the nested one.
    RoutineHandle h = scheduler->Start(scheduler->OwnerOf(id), std::move(nested), id);
    if (!h || scheduler->IsFinished(h.id)) return {this, true};
    auto a = Suspend(this, WaitKind::Routine);
    wait.waitingFor = h.id;
    return a;
}

// ---------------------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    for (auto& [id, r] : records_)
        if (r.handle && !r.running) r.handle.destroy();
    records_.clear();
    order_.clear();
}

Component* RoutineScheduler::OwnerOf(std::uint64_t id) const {
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : it->second.owner.Get();
}

// Takes the coroutine over from the Routine object, which gives up its handle. The record is in
// place before the first Resume, because the routine's own awaits look up its owner by id. The
// returned handle may belong to a routine that has already finished.
RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::uint64_t inlineParent) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    std::uint64_t id = nextId_++;
    h.promise().scheduler = this;
    h.promise().id = id;
    Record rec;
    rec.id = id;
    rec.owner = owner;
    rec.handle = h;
    rec.inlineParent = inlineParent;
    records_.emplace(id, std::move(rec));
    order_.push_back(id);
    if (inlineParent) {
        auto it = records_.find(inlineParent);
        if (it != records_.end()) it->second.inlineChild = id;
    }
    Resume(id); // runs at once up to its first wait
    return {id};
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = records_.find(handle.id);
    return it != records_.end() && !it->second.stopped;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = records_.find(handle.id);
    if (it == records_.end() || it->second.stopped) return;
    Record& r = it->second;
    r.stopped = true;
    // Copied now because Finish erases the record that r refers to. A running routine is only
    // marked here, and Resume finishes it once it suspends.
    std::uint64_t child = r.inlineChild;
    if (!r.running) Finish(r.id);
    if (child) Stop({child}); // an inline nested routine is part of its parent
}

// Stop erases records, so the ids are collected before any is stopped. Sorting them gives start
// order, which the hash map does not keep.
void RoutineScheduler::StopAll(const Component* owner) {
    std::vector<std::uint64_t> ids;
    for (auto& [id, r] : records_)
        if (r.owner.Get() == owner) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (auto id : ids) Stop({id});
}

// Frame times are sums of float steps; without a little slack 0.1 s of 0.02 s frames would
// take six frames instead of five.
constexpr double kTimeSlack = 1e-5;

bool RoutineScheduler::Ready(const Record& r, Phase phase) const {
    const auto& w = r.handle.promise().wait;
    const TimeState& t = Clock();
    switch (w.kind) {
    case WaitKind::ScaledSeconds: return phase == Phase::Frame && t.frameCount > w.frame && t.time + kTimeSlack >= w.until;
    case WaitKind::RealSeconds: return phase == Phase::Frame && t.frameCount > w.frame && t.realtime + kTimeSlack >= w.until;
    // WaitFrames{3} begun in frame 10 is ready in frame 13.
    case WaitKind::Frames: return phase == Phase::Frame && t.frameCount >= w.frame + w.frames;
    case WaitKind::EndOfFrame: return phase == Phase::EndOfFrame;
    case WaitKind::FixedUpdate: return phase == Phase::Fixed;
    case WaitKind::Until: return phase == Phase::Frame && t.frameCount > w.frame && w.predicate();
    case WaitKind::While: return phase == Phase::Frame && t.frameCount > w.frame && !w.predicate();
    // Not polled: ResumeWaiters wakes these when the routine they wait for finishes.
    case WaitKind::Routine:
    case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::RunPhase(Phase phase) {
    // Snapshot: routines started or re-suspended during this pass wait for the next one.
    std::vector<std::uint64_t> ids;
    ids.reserve(order_.size());
    std::size_t keep = 0;
    // Squeezes finished ids out in place: with 4, 5, 6 stored and 5 gone, 6 moves to index 1 and
    // the list shrinks to two.
    for (auto id : order_) {
        if (records_.count(id)) {
            order_[keep++] = id;
            ids.push_back(id);
        }
    }
    order_.resize(keep);
    for (auto id : ids) {
        auto it = records_.find(id);
        // A routine resumed earlier in this pass may have stopped this one.
        if (it == records_.end()) continue;
        Record& r = it->second;
        if (r.stopped || r.running) continue;
        if (!r.owner) { // its component is gone
            Stop({id});
            continue;
        }
        if (Ready(r, phase)) Resume(id);
    }
}

void RoutineScheduler::RunFramePhase() { RunPhase(Phase::Frame); }
void RoutineScheduler::RunEndOfFramePhase() { RunPhase(Phase::EndOfFrame); }
void RoutineScheduler::RunFixedPhase() { RunPhase(Phase::Fixed); }

void RoutineScheduler::Resume(std::uint64_t id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    Routine::Handle h = it->second.handle;
    // While this is set, Stop only marks the routine, and RunPhase and ResumeWaiters pass it over,
    // so it is neither destroyed nor resumed from inside itself.
    it->second.running = true;
    h.promise().wait.kind = WaitKind::None;
    {
        Component* owner = FrameProfile::enabled() ? it->second.owner.Get() : nullptr;
        FrameProfile::Scope timer(owner ? FrameProfile::ComponentSection(owner->TypeName(), FrameProfile::kRoutine)
                                        : -1);
        h.resume();
    }
    it = records_.find(id); // the map may have grown while it ran
    if (it == records_.end()) return;
    it->second.running = false;
    if (h.done() || it->second.stopped) Finish(id);
}

void RoutineScheduler::Finish(std::uint64_t id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    Routine::Handle h = it->second.handle;
    std::uint64_t parent = it->second.inlineParent;
    // The record goes first, so the routine already counts as finished when its locals are
    // destroyed and its waiters resume.
    records_.erase(it);
    if (parent) {
        auto p = records_.find(parent);
        if (p != records_.end() && p->second.inlineChild == id) p->second.inlineChild = 0;
    }
    h.destroy();
    // A routine waiting on one that was stopped goes on rather than waiting forever.
    ResumeWaiters(id);
}

void RoutineScheduler::ResumeWaiters(std::uint64_t finishedId) {
    // Collected before resuming, since each Resume may change the map. In id order, the waiter
    // started first goes first.
    std::vector<std::uint64_t> waiters;
    for (auto& [id, r] : records_) {
        if (r.stopped || r.running) continue;
        const auto& w = r.handle.promise().wait;
        if (w.kind == WaitKind::Routine && w.waitingFor == finishedId) waiters.push_back(id);
    }
    std::sort(waiters.begin(), waiters.end());
    for (auto id : waiters) Resume(id);
}

} // namespace engine
