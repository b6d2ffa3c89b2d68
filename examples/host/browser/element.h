// A page's media element on the stream manager, from its open to its tear-down. For the main thread.
#pragma once

#include "main_loop.h"

#include <tvmedia/stream_manager.h>

#include <memory>
#include <vector>

// A browser has one, for as long as it runs.
struct StreamManager {
    StreamManager();
    StreamManager(const StreamManager&) = delete;
    ~StreamManager();
};

class Element {
public:
    // `stream` says what to play; what it points to must outlive the element. `onReady` runs once a URL
    // stream can be played.
    Element(MainLoop& loop, PLUGIN_NEW_STREAM_T stream, const char* mimeType, MainLoop::Task onReady = {});
    Element(const Element&) = delete;
    ~Element();

    void* Handle() { return this; }

    void Seek(double seconds);
    void Play();
    void SetDuration(double seconds);
    void PrintSeekDone() const;

private:
    static void Notify(CHUV_NFY_TYPE_T code, void* tag, _PLAYBACK_NTF_DATA_T* data);
    void OnNotification(CHUV_NFY_TYPE_T code, const _PLAYBACK_NTF_DATA_T& data);
    void OnResize(const VIDEO_SIZE_T& size);
    void PrintTracks() const;

    MainLoop& m_loop;
    const bool m_fed; // by the page, which decides where the medium ends
    MainLoop::Task m_onReady;
    std::vector<const UVABackend::AVComponent*> m_tracks;
    VIDEO_SIZE_T m_size {};
    double m_position = 0;
    double m_seekAsked = 0;

    // Only Notify() adds to it, and it is emptied after the tear-down, so it needs no lock.
    std::vector<std::unique_ptr<UVABackend::AVComponent>> m_ownedTracks;
};
