#include "support/smart_tag_ptr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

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
    auto& registry = KEL::SmartTagPtr<Fresh>::RequireInst();
    g_registry.release(g_registry.insert(new Object));

    EXPECT_EQ(registry.insert(new Fresh), 1u);
    EXPECT_EQ(registry.release(1), 0u);
    EXPECT_EQ(registry.insert(nullptr), 2u);
    EXPECT_EQ(registry.get(1), nullptr);
    EXPECT_EQ(registry.release(1), 0u);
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

TEST(SmartTagPtr, TheDeleterRunsOnceAndOutsideTheLock)
{
    static int deleted;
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
