#include "support/smart_tag_ptr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct Object {
    std::function<void()> onDestroy = [] {};
    virtual ~Object() { onDestroy(); }
};

struct Special : Object { };

auto& g_registry = KEL::SmartTagPtr<Object>::RequireInst();

TEST(SmartTagPtr, EachTypeCountsFromOneAndReusesNoTag)
{
    struct Fresh { };
    // Only this test hands out tags of its type, so the process's first tag of it is 1.
    static unsigned last = 0;
    auto& registry = KEL::SmartTagPtr<Fresh>::RequireInst();
    g_registry.release(g_registry.insert(new Object));

    const unsigned first = last + 1;
    EXPECT_EQ(registry.insert(new Fresh), first);
    EXPECT_EQ(registry.release(first), 0u);
    last = registry.insert(nullptr);
    EXPECT_EQ(last, first + 1);
    EXPECT_EQ(registry.get(first), nullptr);
    EXPECT_EQ(registry.release(first), 0u);
}

TEST(SmartTagPtr, APinKeepsTheObjectAfterItsOwnerHasLetGo)
{
    bool destroyed = false;
    auto* object = new Object;
    object->onDestroy = [&] { destroyed = true; };
    const unsigned tag = g_registry.insert(object);
    {
        const KEL::Pinned<Object> pinned(tag);
        EXPECT_FALSE((KEL::Pinned<Object, Special>(tag)));
        EXPECT_EQ(g_registry.release(tag), 1u);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(KEL::Pinned<Object>(tag));
}

TEST(SmartTagPtr, APinOfAnEntryThatHoldsNullIsEmptyAndGivesItsReferenceBack)
{
    const unsigned tag = g_registry.insert(nullptr);
    EXPECT_FALSE(KEL::Pinned<Object>(tag));
    EXPECT_EQ(g_registry.release(tag), 0u);
}

// Callbacks pin the object on several threads while its owner lets go: the last one out deletes it, once.
TEST(SmartTagPtr, AnObjectIsNotDeletedWhileACallbackUsesIt)
{
    struct Used : Object {
        int value = 1;
    };
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> users {0};
        std::atomic<int> deletions {0};
        std::atomic<bool> deletedInUse {false};
        auto* object = new Used;
        object->onDestroy = [&] {
            deletedInUse = deletedInUse || users > 0;
            ++deletions;
        };
        const unsigned tag = g_registry.insert(object);
        std::atomic<bool> go {false};
        std::atomic<int> sum {0};
        std::vector<std::thread> callbacks;
        for (int i = 0; i < 4; ++i) {
            callbacks.emplace_back([&] {
                while (!go) { }
                for (int use = 0; use < 20; ++use) {
                    const KEL::Pinned<Object, Used> pinned(tag);
                    if (!pinned)
                        return;
                    ++users;
                    std::this_thread::yield();
                    sum += pinned->value;
                    --users;
                }
            });
        }
        go = true;
        std::this_thread::yield();
        g_registry.release(tag);
        for (std::thread& callback : callbacks)
            callback.join();
        EXPECT_EQ(deletions, 1);
        EXPECT_FALSE(deletedInUse);
        EXPECT_FALSE(KEL::Pinned<Object>(tag));
    }
}

TEST(SmartTagPtr, TheDeleterRunsOnceAndOutsideTheLock)
{
    static int deleted;
    deleted = 0;
    const unsigned tag = g_registry.insert(new Object);
    const auto deleter = [](Object* object) {
        std::thread([] { g_registry.get(0); }).join();
        delete object;
        ++deleted;
    };
    g_registry.release(tag, deleter);
    g_registry.release(tag, deleter);
    EXPECT_EQ(deleted, 1);
}

TEST(SmartTagPtr, ACallbackMayStillUseTheRegistryWhileTheProcessExits)
{
    const auto exitWhileInUse = [] {
        struct Late {
            virtual ~Late() = default;
        };
        // Registered first, so it runs after the destructor of every static made from here on.
        atexit([] { _exit(KEL::Pinned<Late>(1) ? 0 : 1); });
        KEL::SmartTagPtr<Late>::RequireInst().insert(new Late);
        exit(2);
    };
    EXPECT_EXIT(exitWhileInUse(), testing::ExitedWithCode(0), "");
}

} // namespace
