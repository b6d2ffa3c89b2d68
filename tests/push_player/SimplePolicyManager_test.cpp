/*
 * Checks how a policy manager hands out a limited number of places to targets that may be evicted.
 * Two tests set UVA_MAX_POLICY_TARGETS before they construct a manager of their own, while the
 * last asks the library's static instance. Targets count their evictions, so a test sees who lost
 * a place as well as what the request returned.
 */
#include <tvmedia/policy_manager.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

constexpr int kGranted = 1;
constexpr int kRefused = 3;

struct Target : PolicyTarget {
    void resourceEvicted() override
    {
        // Counted before the throw, so an unwilling target's eviction shows too.
        ++evictions;
        if (throws)
            throw std::runtime_error("unwilling");
    }

    int evictions = 0;
    bool throws = false;
};

void SetLimit(const char* text)
{
    if (text)
        setenv("UVA_MAX_POLICY_TARGETS", text, 1);
    else
        unsetenv("UVA_MAX_POLICY_TARGETS");
}

TEST(SimplePolicyManager, TheLimitComesFromTheEnvironment)
{
    // 4294967298 is 2^32 + 2: cut to 32 bits it would grant 2, whereas 10 is just where the loop
    // below stops asking.
    const std::pair<const char*, int> cases[] = {
        {"0", 1}, {"-2", 1}, {"abc", 1}, {"3x", 3}, {"4294967298", 10}, {nullptr, 1}};
    for (const auto& [text, granted] : cases) {
        SetLimit(text);
        SimplePolicyManager manager;
        Target target;
        int count = 0;
        while (count < 10 && manager.resourceRequest(&target, false) == kGranted)
            ++count;
        EXPECT_EQ(count, granted) << (text ? text : "unset");
    }
}

TEST(SimplePolicyManager, ForceEvictsTheOldestHolderAtTheLimitOnly)
{
    SetLimit("2");
    SimplePolicyManager manager;
    Target a, b, c;
    a.throws = true;
    EXPECT_EQ(manager.resourceRequest(nullptr, true), 0);
    EXPECT_EQ(manager.resourceRequest(&a, true), kGranted);
    EXPECT_EQ(manager.resourceRequest(&b, true), kGranted);
    EXPECT_EQ(manager.resourceRequest(&c, false), kRefused);
    EXPECT_EQ(a.evictions, 0);

    // The forced request evicts a although a throws, and b now holds both places, so releasing a
    // frees nothing for c.
    EXPECT_EQ(manager.resourceRequest(&b, true), kGranted);
    EXPECT_EQ(a.evictions, 1);
    manager.resourceReleased(&a);
    EXPECT_EQ(manager.resourceRequest(&c, false), kRefused);

    manager.resourceReleased(&b); // both of its places
    EXPECT_EQ(manager.resourceRequest(&c, false), kGranted);
    EXPECT_EQ(manager.resourceRequest(&c, false), kGranted);
    EXPECT_EQ(b.evictions, 0);
}

TEST(SimplePolicyManager, TheLibrarysInstanceIsReadyAtLoad)
{
    Target target;
    EXPECT_EQ(SimplePolicyManager::m_instance.resourceRequest(&target, false), kGranted);
    // The instance outlives this test, so the local target gives its place back first.
    SimplePolicyManager::m_instance.resourceReleased(&target);
}

} // namespace
