// Plays the television's part through the desktop platform, which knows no media format: reads the medium
// when the library opens it, and takes the reports that the library sends to the set. A real host has none of
// this.
#pragma once

#include "stand_ins/demuxer.h"

#include <tvplatform/browser_statistics.h>
#include <tvplatform/mse_player.h>

#include <map>
#include <memory>
#include <thread>

// For the main thread. It must outlive every stream.
class Television {
public:
    Television(MainLoop& loop, const std::string& url, bool fast);
    Television(const Television&) = delete;
    ~Television();

    // Why the medium could not be opened. The library's error notification carries only a code.
    std::string Trouble();

    // After the tear-down: the last states, the statistics record, and what a fed stream has delivered.
    void PrintSummary();

private:
    struct Received {
        int source = 0;
        size_t frames = 0;
        size_t bytes = 0;
    };

    enum class Fetcher { Stream, Engine, Page }; // the stream or playback-control middleware, or a page

    void PrintStates();

    // On the library's and the platform's threads.
    void Load(const std::string& url, Fetcher fetcher);
    void Download(std::unique_ptr<Demuxer> demuxer, Fetcher fetcher);
    void FailPlayback(const Demuxer& demuxer, Fetcher fetcher);
    void OnState(int state);
    void OnStatistics(const _ZEP_TRACK_ITEM_T& item);
    void Count(const Frame& frame);

    MainLoop& m_loop;
    std::mutex m_mutex;
    std::string m_trouble;
    bool m_lengthKnown = false; // to the library, which the page does not tell
    std::vector<int> m_states;  // not yet printed
    std::optional<_ZEP_TRACK_ITEM_T> m_statistics;
    std::map<FRAME_TYPE_T, Received> m_received;
    std::vector<std::thread> m_downloads; // by the television, of what it plays
    std::atomic<bool> m_fetched {false};  // all of it
};
