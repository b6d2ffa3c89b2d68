/*
 * Records calls by name and answers them with results set beforehand. Setters change the one
 * locked Script through ChangeScript, which also refreshes g_inUse; Intercept looks at that flag
 * first and goes to the lock only when it is set. Reset empties the script and then runs the
 * functions that OnReset objects have registered.
 */
#include "script.h"

#include <atomic>
#include <map>
#include <utility>

namespace desktop {
namespace {

struct Rule {
    std::function<void(const Call&)> hook;
    std::optional<int> result;
    std::optional<int> nextResult;
    int skip = 0;

    // With skip at 2, two calls answer result, the third answers nextResult and clears it. The
    // count goes down only while a nextResult is waiting.
    std::optional<int> TakeResult()
    {
        if (nextResult && skip-- == 0)
            return std::exchange(nextResult, std::nullopt);
        return result;
    }
};

struct Script {
    bool recording = false;
    std::vector<Call> calls;
    std::map<std::string, Rule, std::less<>> rules;
};

struct Resets {
    std::vector<void (*)()> functions;
};

std::atomic<bool> g_inUse {false};

// The flag is stored while the lock is held, so it cannot end up older than the script. A used-up
// rule stays in the map and keeps the flag set until Reset().
template<typename Change>
void ChangeScript(Change change)
{
    Locked<Script> script;
    change(*script);
    g_inUse.store(script->recording || !script->rules.empty(), std::memory_order_relaxed);
}

Call Describe(const char* name, std::initializer_list<Argument> args, const Attachment& attachment)
{
    const auto* record = static_cast<const char*>(attachment.record);
    Call call {name, {}, attachment.text ? attachment.text : "", {record, record + attachment.size}};
    for (const Argument& argument : args)
        call.args.push_back(argument.value);
    return call;
}

} // namespace

std::optional<int> Intercept(const char* name, std::initializer_list<Argument> args, Attachment attachment)
{
    if (!g_inUse.load(std::memory_order_relaxed))
        return std::nullopt;

    std::function<void(const Call&)> hook;
    std::optional<int> result;
    {
        Locked<Script> script;
        if (script->recording)
            script->calls.push_back(Describe(name, args, attachment));
        if (const auto rule = script->rules.find(name); rule != script->rules.end()) {
            hook = rule->second.hook;
            result = rule->second.TakeResult();
        }
    }
    // The hook runs on a copy after the lock is gone, so it may itself script or read calls. The
    // result was taken before, so what the hook sets counts from the next call.
    if (hook)
        hook(Describe(name, args, attachment));
    return result;
}

OnReset::OnReset(void (*reset)())
{
    Locked<Resets>()->functions.push_back(reset);
}

void Reset()
{
    ChangeScript([](Script& script) { script = {}; });
    // Works on a copy, so this lock is not held while a module resets itself.
    const Resets resets = *Locked<Resets>();
    for (const auto reset : resets.functions)
        reset();
}

void SetRecording(bool on)
{
    ChangeScript([&](Script& script) { script.recording = on; });
}

std::vector<Call> Calls()
{
    return Locked<Script>()->calls;
}

std::vector<Call> Calls(const std::string& name)
{
    std::vector<Call> calls;
    Locked<Script> script;
    for (const Call& call : script->calls) {
        if (call.name == name)
            calls.push_back(call);
    }
    return calls;
}

void ForgetCalls()
{
    Locked<Script>()->calls.clear();
}

void OnCall(const std::string& name, std::function<void(const Call&)> hook)
{
    ChangeScript([&](Script& script) { script.rules[name].hook = std::move(hook); });
}

void SetNextResult(const std::string& name, int result, int skip)
{
    ChangeScript([&](Script& script) {
        Rule& rule = script.rules[name];
        rule.nextResult = result;
        rule.skip = skip;
    });
}

void SetResult(const std::string& name, std::optional<int> result)
{
    ChangeScript([&](Script& script) { script.rules[name].result = result; });
}

} // namespace desktop
