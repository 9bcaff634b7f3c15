#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   engine::Routine Blink() {
//       co_await engine::WaitForSeconds(0.5f);
//       co_await engine::NextFrame();
//   }
//   StartCoroutine(Blink());
//
// Pass arguments by value: a routine outlives the call that started it.
// With GCC 12, a braced temporary awaitable holding a capturing lambda (co_await WaitUntil{[&]{..}})
// can be destroyed twice; write the wait into a named local first, then co_await it.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;
class RoutineScheduler;

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id == b.id; }
};

// What a suspended routine is waiting for.
enum class WaitKind { None, ScaledSeconds, RealSeconds, Frames, EndOfFrame, FixedUpdate, Until, While, Routine };

struct WaitForSeconds { float seconds; };         // scaled time; stands still at time scale 0
struct WaitForSecondsRealtime { float seconds; }; // unscaled time
struct NextFrame {};                              // resumes after the next frame's updates
struct WaitFrames { int frames; };                // resumes after that many frames' updates
struct WaitForEndOfFrame {};                      // resumes at the end of this frame
struct WaitForFixedUpdate {};                     // resumes after the next fixed step
struct WaitUntil { std::function<bool()> predicate; }; // checked once per frame, after updates
struct WaitWhile { std::function<bool()> predicate; };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitState {
        WaitKind kind = WaitKind::None;
        double until = 0;            // seconds kinds: the clock value to reach
        std::int64_t frame = 0;      // frame number the wait began in
        std::int64_t frames = 0;     // Frames: resume once frameCount >= frame + frames
        std::function<bool()> predicate;
        std::uint64_t waitingFor = 0; // Routine: the nested routine's id
    };

    struct promise_type {
        WaitState wait;
        RoutineScheduler* scheduler = nullptr;
        std::uint64_t id = 0;
        bool failed = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            promise_type* promise;
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitFrames w);
        Awaiter await_transform(WaitForEndOfFrame);
        Awaiter await_transform(WaitForFixedUpdate);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(WaitWhile w);
        Awaiter await_transform(RoutineHandle nested); // wait for a routine already running
        Awaiter await_transform(Routine&& nested);     // start one under the same owner and wait for it
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return bool(h_); }

private:
    Handle h_;
};

} // namespace engine
