#pragma once
#include "engine/Object.h"
#include "engine/Routine.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

// Resumes routines at the points of the frame their waits name. Stopping a routine that is
// running right now (it deactivated its own object, say) is deferred until it suspends.
class RoutineScheduler {
public:
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine, std::uint64_t inlineParent = 0);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t Count() const { return records_.size(); }
    void Clear();

    void RunFramePhase();
    void RunEndOfFramePhase();
    void RunFixedPhase();

    // Used by the awaiters.
    bool IsFinished(std::uint64_t id) const { return records_.find(id) == records_.end(); }
    Component* OwnerOf(std::uint64_t id) const;

private:
    struct Record {
        std::uint64_t id = 0;
        Ref<Component> owner;
        Routine::Handle handle;
        bool running = false;
        bool stopped = false;
        std::uint64_t inlineParent = 0; // set when started by `co_await SomeRoutine()`
        std::uint64_t inlineChild = 0;
    };
    enum class Phase { Frame, EndOfFrame, Fixed };

    void RunPhase(Phase phase);
    bool Ready(const Record& r, Phase phase) const;
    void Resume(std::uint64_t id);
    void Finish(std::uint64_t id);
    void ResumeWaiters(std::uint64_t finishedId);

    std::unordered_map<std::uint64_t, Record> records_;
    std::vector<std::uint64_t> order_; // start order; ids of finished routines are pruned lazily
    std::uint64_t nextId_ = 1;
};

} // namespace engine
