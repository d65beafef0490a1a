// A handle to a scene object or component that notices when its target has been destroyed:
// Get() then answers nullptr instead of a dangling pointer.
#pragma once

#include <memory>

namespace engine {

// Owned by objects and components; a handle shares only the flag, never the target.
class LifeToken {
public:
    LifeToken() = default;
    LifeToken(const LifeToken&) {}  // a copy is a new life
    LifeToken& operator=(const LifeToken&) = delete;
    ~LifeToken() {
        if (alive_) *alive_ = false;
    }
    std::shared_ptr<const bool> Share() const {
        if (!alive_) alive_ = std::make_shared<bool>(true);
        return alive_;
    }

private:
    mutable std::shared_ptr<bool> alive_;
};

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* target) : target_(target), alive_(target ? target->Life().Share() : nullptr) {}  // NOLINT
    Weak(T& target) : Weak(&target) {}                                                       // NOLINT

    T* Get() const { return (alive_ && *alive_) ? target_ : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Weak(); }

private:
    T* target_ = nullptr;
    std::shared_ptr<const bool> alive_;
};

}  // namespace engine
