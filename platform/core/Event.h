// A service's event that game objects register their handlers with, the way the mobile SDKs
// do: a handler is a method of an object, and registering the same method of the same object
// again adds a second registration, so the game removes before it adds to register exactly
// once. Handlers run on the main loop (the services deliver through the Mailbox).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
    template <auto Method, class T>
    void Add(T* object) {
        handlers_.push_back({object, &Call<Method, T>, {}});
    }
    // Removes one registration of this method of this object, if there is one.
    template <auto Method, class T>
    void Remove(T* object) {
        auto found = std::find_if(handlers_.begin(), handlers_.end(), [&](const Handler& h) {
            return h.object == object && h.call == &Call<Method, T>;
        });
        if (found != handlers_.end()) handlers_.erase(found);
    }
    // A free-standing handler (tests, the desktop stand-ins); it cannot be removed alone.
    void Add(std::function<void(Args...)> function) { handlers_.push_back({nullptr, nullptr, std::move(function)}); }
    void Clear() { handlers_.clear(); }
    std::size_t Count() const { return handlers_.size(); }

    // Calls every handler in the order they were added. A handler may add or remove others:
    // the ones registered when the event was raised are the ones called.
    void Raise(Args... args) const {
        auto copy = handlers_;
        for (const Handler& h : copy) {
            if (h.call)
                h.call(h.object, args...);
            else
                h.function(args...);
        }
    }

private:
    template <auto Method, class T>
    static void Call(void* object, Args... args) {
        (static_cast<T*>(object)->*Method)(args...);
    }
    struct Handler {
        void* object;
        void (*call)(void*, Args...);
        std::function<void(Args...)> function;
    };
    std::vector<Handler> handlers_;
};

}  // namespace platform
