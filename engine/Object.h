#pragma once
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Object;

namespace detail {
// Shared between an object and every Ref to it; cleared when the object is really deleted,
// so a Ref can tell "destroyed" without ever touching freed memory.
struct LifeToken {
    Object* object = nullptr;
};

// While Instantiate copies a template's components, every Ref copied is recorded here so it
// can be pointed at the clone's own objects afterwards (references inside a template stay
// inside the copy, references outside stay as they are).
class CloneContext {
public:
    using Remap = void (*)(void* ref, const std::unordered_map<const Object*, Object*>& map);
    static CloneContext* Current();
    static void SetCurrent(CloneContext* ctx);
    void Record(void* ref, Remap fn) { refs_[ref] = fn; }
    void Forget(void* ref) { refs_.erase(ref); }
    void Apply(const std::unordered_map<const Object*, Object*>& map);

private:
    std::unordered_map<void*, Remap> refs_;
};
} // namespace detail

// Base of everything the scene owns. Copying an object (for Instantiate) gives the copy a fresh identity.
class Object {
public:
    Object();
    Object(const Object&);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    std::uint64_t GetInstanceID() const { return instanceId_; }
    const std::shared_ptr<detail::LifeToken>& LifeToken() const { return life_; }

private:
    std::shared_ptr<detail::LifeToken> life_;
    std::uint64_t instanceId_;
};

// A non-owning reference that reads as null once its object has been destroyed. T may be an
// incomplete type where a Ref is only held and copied (a component can refer to a class that is
// only forward-declared).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
        Track();
    }
    Ref(const Ref& other) : life_(other.life_), ptr_(other.ptr_), obj_(other.obj_) { Track(); }
    Ref(Ref&& other) noexcept
        : life_(std::move(other.life_)), ptr_(std::exchange(other.ptr_, nullptr)),
          obj_(std::exchange(other.obj_, nullptr)) {
        Track();
    }
    Ref& operator=(const Ref& other) {
        life_ = other.life_;
        ptr_ = other.ptr_;
        obj_ = other.obj_;
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        life_ = std::move(other.life_);
        ptr_ = std::exchange(other.ptr_, nullptr);
        obj_ = std::exchange(other.obj_, nullptr);
        return *this;
    }
    Ref& operator=(T* p) {
        Reset(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Clear();
        return *this;
    }
    ~Ref() {
        if (auto* ctx = detail::CloneContext::Current()) ctx->Forget(this);
    }

    T* Get() const { return (life_ && life_->object) ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferencing a destroyed or empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    operator T*() const { return Get(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    void Reset(T* p) {
        ptr_ = p;
        obj_ = p ? static_cast<const Object*>(p) : nullptr;
        life_ = obj_ ? obj_->LifeToken() : nullptr;
    }
    void Clear() {
        life_.reset();
        ptr_ = nullptr;
        obj_ = nullptr;
    }
    void Track() {
        if (auto* ctx = detail::CloneContext::Current()) ctx->Record(this, &Ref::Remap);
    }
    // The copy of an object has the same most-derived type, so the T part sits at the same
    // offset from its Object part; that lets the remap work without T being complete here.
    static void Remap(void* self, const std::unordered_map<const Object*, Object*>& map) {
        auto* r = static_cast<Ref*>(self);
        if (!r->Get()) return;
        auto it = map.find(r->obj_);
        if (it == map.end()) return;
        Object* copy = it->second;
        if (typeid(*copy) != typeid(*r->obj_)) {
            r->Clear();
            return;
        }
        auto offset = reinterpret_cast<const char*>(r->ptr_) - reinterpret_cast<const char*>(r->obj_);
        r->ptr_ = reinterpret_cast<T*>(reinterpret_cast<char*>(copy) + offset);
        r->obj_ = copy;
        r->life_ = copy->LifeToken();
    }

    std::shared_ptr<detail::LifeToken> life_;
    T* ptr_ = nullptr;
    const Object* obj_ = nullptr;
};

template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.Get()));
}

} // namespace engine
