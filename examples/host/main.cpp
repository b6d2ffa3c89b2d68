// A small browser that plays one medium. scripts/play builds and runs it.
//
//     browser/     what a browser's integration layer does, through the library's public headers
//     stand_ins/   what is missing off the set: a television, and a page's means of reading a medium
#include "browser/modes.h"
#include "console.h"
#include "stand_ins/television.h"

#include <getopt.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

namespace {

constexpr char kUsage[] =
    "Usage: play [--mode url|push|single] [--seek SECONDS] [--fast] [--verbose] URL|FILE";
constexpr int kBadUsage = 2;

struct Options {
    std::string medium;
    Mode play = PlayUrl;
    std::optional<double> seek;
    bool fast = false;
    bool verbose = false;
};

[[noreturn]] void Refuse(const std::string& why)
{
    console::PrintError(why.empty() ? kUsage : "play: " + why);
    exit(kBadUsage);
}

Mode ParseMode(const std::string& name)
{
    const std::map<std::string, Mode> modes {{"url", PlayUrl}, {"push", PlayPushed}, {"single", PlaySingle}};
    if (!modes.count(name))
        Refuse("--mode takes url, push or single, not '" + name + "'");
    return modes.at(name);
}

double ParseSeconds(const std::string& text)
{
    char* end = nullptr;
    const double seconds = strtod(text.c_str(), &end);
    if (text.empty() || *end || !std::isfinite(seconds) || seconds < 0)
        Refuse("--seek takes a number of seconds from 0 up, not '" + text + "'");
    return seconds;
}

Options ParseOptions(int argc, char** argv)
{
    constexpr option kOptions[] = {{"mode", required_argument, nullptr, 'm'},
        {"seek", required_argument, nullptr, 's'}, {"fast", no_argument, nullptr, 'f'},
        {"verbose", no_argument, nullptr, 'v'}, {"help", no_argument, nullptr, 'h'}, {}};
    Options options;
    for (int letter; (letter = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
        switch (letter) {
        case 'm': options.play = ParseMode(optarg); break;
        case 's': options.seek = ParseSeconds(optarg); break;
        case 'f': options.fast = true; break;
        case 'v': options.verbose = true; break;
        case 'h': console::Print("%s", kUsage); exit(EXIT_SUCCESS);
        default: Refuse({}); // getopt has said why
        }
    }
    if (optind != argc - 1 || !*argv[optind])
        Refuse("name one URL or file");
    options.medium = argv[optind];
    return options;
}

std::string UrlOf(const std::string& medium)
{
    const bool isUrl = medium.find("://") != std::string::npos;
    return isUrl ? medium : "file://" + std::filesystem::absolute(medium).string();
}

std::atomic<int> g_signal {0};

// Threads inherit the mask, so only this one hears of Ctrl-C. A second Ctrl-C ends the process at once.
void QuitOnSignal(MainLoop& loop)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([&loop, signals] {
        int number = 0;
        sigwait(&signals, &number);
        signal(number, SIG_DFL);
        g_signal = number;
        loop.Quit();
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        for (;;)
            pause();
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    if (!options.verbose)
        console::HideLogs();

    static MainLoop& loop = *new MainLoop; // detached threads may use it to the last
    QuitOnSignal(loop);
    const Request request {UrlOf(options.medium), options.seek};
    Television television(loop, request.url, options.fast);

    options.play(loop, request);

    if (const std::string error = loop.Error(); !error.empty()) {
        const std::string cause = television.Trouble();
        console::PrintError("play: cannot play " + options.medium + ": "
            + (cause.empty() ? error : cause + " (" + error + ")"));
        return EXIT_FAILURE;
    }
    television.PrintSummary();
    if (g_signal) {
        console::PrintError("play: interrupted");
        kill(getpid(), g_signal); // this is how a calling shell learns that it should stop too
        pause();
    }
    return EXIT_SUCCESS;
}
