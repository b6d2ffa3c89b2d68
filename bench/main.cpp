// Usage: tvmedia_bench [NAME...]
// What the library costs, beside the least that the same job can cost on this machine.
#include "benchmarks.h"
#include "measure.h"

#include <tvmedia/stream_manager.h>
#include <tvplatform/browser_log.h>
#include <tvplatform/desktop/control.h>

#include <algorithm>

namespace {

struct Benchmark {
    std::string_view name;
    void (*run)();
};

// Without arguments they run in this order. Each frame entry passes its own name on, as that heads
// its rows.
constexpr Benchmark kBenchmarks[] = {
    {"request", BenchmarkRequest},
    {"frame1k", [] { BenchmarkFrames("frame1k", 1024); }},
    {"frame64k", [] { BenchmarkFrames("frame64k", 64 * 1024); }},
    {"cycle", BenchmarkCycle},
    {"soak", BenchmarkSoak},
};

void Run(std::string_view name)
{
    const Benchmark* benchmark = std::find_if(std::begin(kBenchmarks), std::end(kBenchmarks),
        [&](const Benchmark& known) { return known.name == name; });
    // An unknown name ends the program only when its turn comes: with `cycle foo`, the rows of
    // cycle are printed first.
    if (benchmark == std::end(kBenchmarks))
        GiveUp("the names are request, frame1k, frame64k, cycle and soak");
    benchmark->run();
}

void StartManager()
{
    gbLogLevel = 0;
    for (const char* call : {"IKelStream_Open", "IKelStream_Play"})
        desktop::SetCompletion(call, desktop::Completion::AtOnce);
    ZEP_STRM_MGR_INIT_T init {};
    init.i4ShrinkPercent = 100;
    init.ui4Width = 1280;
    init.ui4Height = 720;
    vStrmMgr_Init(&init);
}

} // namespace

int main(int argc, char** argv)
{
    // This comes first, so that whatever the manager prints while it starts goes to /dev/null too.
    SilenceLibrary();
    StartManager();
    if (argc > 1) {
        std::for_each(argv + 1, argv + argc, Run);
    } else {
        for (const Benchmark& benchmark : kBenchmarks)
            benchmark.run();
    }
    // The exit status is what the tear-down returns, unless GiveUp() has ended the program earlier
    // with EXIT_FAILURE.
    return vStrmMgr_Uninit();
}
