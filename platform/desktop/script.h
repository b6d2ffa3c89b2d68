// How the stand-in's functions meet what <tvplatform/desktop/control.h> has scripted.
#pragma once

#include <tvplatform/desktop/control.h>

#include <initializer_list>
#include <mutex>

namespace desktop {

// A call's argument: any number or enumerator.
struct Argument {
    template<typename Number>
    Argument(Number number)
        : value(static_cast<double>(number))
    {
    }

    double value;
};

struct Attachment {
    const char* text = nullptr;
    const void* record = nullptr;
    size_t size = 0;
};

template<typename Record>
Attachment Attach(const Record& record, const char* text = nullptr)
{
    return {text, &record, sizeof record};
}

// Every function starts with this, holding no lock. It records the call, runs its hook and answers its
// scripted result, if there is one. While nothing is recorded or scripted it takes no lock and allocates
// nothing, so that it hides no race and slows no benchmark.
std::optional<int> Intercept(const char* name, std::initializer_list<Argument> args = {}, Attachment = {});

// A static of this type has a module's state reset by Reset().
struct OnReset {
    explicit OnReset(void (*reset)());
};

// The one value of a type, with its lock. Never destroyed, as threads may use it while the process exits.
template<typename State>
class Locked {
public:
    State* operator->() { return &GetShared().state; }
    State& operator*() { return GetShared().state; }

private:
    struct Shared {
        std::mutex mutex;
        State state;
    };

    static Shared& GetShared()
    {
        static Shared& shared = *new Shared;
        return shared;
    }

    std::lock_guard<std::mutex> m_lock {GetShared().mutex};
};

} // namespace desktop
