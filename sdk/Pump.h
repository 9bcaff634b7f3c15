#pragma once
// How the stand-ins answer: never inside the call that caused the answer, always from this pump,
// which the engine drives at the start of each frame (an engine system installed on first use).
//
// An answer posted during frame F is delivered at the start of frame F + frames (at least F + 1).
// It runs on the main thread, or on the pump's worker thread when posted with Delivery::Worker,
// the way a real SDK calls back from its own thread. The frame start waits for the worker's batch
// to finish, so runs stay deterministic while the callbacks really arrive off the main thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace sdk {

enum class Delivery { MainThread, Worker };

// A stand-in's Reset bumps its generation, so answers scheduled before it are dropped.
class Generation {
public:
    std::uint64_t Current() const { return value_.load(); }
    void Bump() { ++value_; }

private:
    std::atomic<std::uint64_t> value_{1};
};

class Pump {
public:
    // Safe from any thread.
    static void Post(std::function<void()> callback, Delivery delivery = Delivery::MainThread, int frames = 1);

    // Posts `callback` for the first frame at or after `dueRealSeconds` of real time, unless
    // `generation` moves on before then. The generation must outlive the pump (a static).
    static void PostWhenDue(const Generation& generation, double dueRealSeconds, std::function<void()> callback,
                            Delivery delivery = Delivery::MainThread);

    // Makes sure the current engine drives the pump. Main thread only; every stand-in entry point
    // that can lead to an answer calls it. Without an engine, tests call RunDue themselves.
    static void Install();

    // Delivers what is due, in posting order. The engine calls it at each frame start.
    static void RunDue();

    // Answers not yet delivered.
    static std::size_t Pending();
    // Drops every pending answer (the engine that would have received them is gone).
    static void Clear();

    // The worker thread's id once it has started (tests check where a callback ran).
    static std::thread::id WorkerThreadId();
};

} // namespace sdk
