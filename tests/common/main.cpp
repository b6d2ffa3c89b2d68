#include "common/waiting.h"

#include <tvplatform/desktop/control.h>

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<size_t> g_testsBegun {0};

// Every test starts with a platform that has just been switched on, and records its calls.
class FreshPlatform : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        ++g_testsBegun;
        desktop::Reset();
        desktop::SetRecording(true);
    }
};

} // namespace

size_t TestsBegunInThisProcess()
{
    return g_testsBegun;
}

int main(int argc, char** argv)
{
    // libcurl would send loopback requests to the machine's proxy.
    for (const char* name :
        {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        unsetenv(name);

    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshPlatform);
    return RUN_ALL_TESTS();
}
