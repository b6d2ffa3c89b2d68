// Tests wait for a condition, with a deadline that only a failing test reaches.
#pragma once

#include <tvplatform/desktop/control.h>

#include <pthread.h>

#include <atomic>
#include <memory>
#include <thread>

inline constexpr std::chrono::seconds kDeadline {20};

// Over every repetition, the running test included.
size_t TestsBegunInThisProcess();

template<typename Condition>
[[nodiscard]] bool Eventually(Condition condition, std::chrono::milliseconds deadline = kDeadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

inline size_t CallCount(const std::string& name)
{
    return desktop::Calls(name).size();
}

// The call is recorded as it begins: its effect may still be to come.
[[nodiscard]] inline bool EventuallyCalled(const std::string& name, size_t times = 1)
{
    return Eventually([&] { return CallCount(name) >= times; });
}

// One argument of every call of that name so far.
inline std::vector<double> ArgumentsOf(const std::string& name, size_t position = 0)
{
    std::vector<double> values;
    for (const desktop::Call& call : desktop::Calls(name))
        values.push_back(call.args.at(position));
    return values;
}

// The name of the calling thread: in a platform call's hook, which thread makes the call.
inline std::string ThisThread()
{
    char name[16] {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Holds the first thread to reach the hook of a platform call of that name inside that call, until the gate
// is opened or destroyed. A call is recorded before its hook runs, so that thread need not be the one whose
// call was recorded first: a gate is sound only on a name that no other thread calls while it is armed.
class CallGate {
public:
    explicit CallGate(const std::string& name)
    {
        desktop::OnCall(name, [state = m_state](const desktop::Call&) {
            if (!state->reached.exchange(true))
                (void)Eventually([&] { return state->open.load(); }, 2 * kDeadline);
        });
    }

    ~CallGate() { Open(); }

    [[nodiscard]] bool EventuallyReached() const
    {
        return Eventually([this] { return m_state->reached.load(); });
    }

    void Open() { m_state->open = true; }

private:
    struct State {
        std::atomic<bool> reached {false};
        std::atomic<bool> open {false};
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
