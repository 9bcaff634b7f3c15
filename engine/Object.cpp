/*
 * Gives each object a process-unique number and a life token that its Refs share and that is
 * nulled on destruction; a per-thread clone context repoints copied Refs.
 */
#include "engine/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> nextInstanceId{1};
thread_local detail::CloneContext* currentClone = nullptr;
} // namespace

Object::Object() : life_(std::make_shared<detail::LifeToken>()), instanceId_(nextInstanceId++) {
    life_->object = this;
}

Object::Object(const Object&) : Object() {}

Object::~Object() { life_->object = nullptr; }

namespace detail {
CloneContext* CloneContext::Current() { return currentClone; }
void CloneContext::SetCurrent(CloneContext* ctx) { currentClone = ctx; }

void CloneContext::Apply(const std::unordered_map<const Object*, Object*>& map) {
    // Remapping assigns Refs, which must not be recorded again.
    auto refs = std::move(refs_);
    // A moved-from map has unspecified contents, so it is emptied explicitly.
    refs_.clear();
    for (auto& [ref, fn] : refs) fn(ref, map);
}
} // namespace detail
} // namespace engine
