// A browser's side of the exported interface, for tests.
#pragma once

#include "common/waiting.h"

#include <tvmedia/stream_manager.h>
#include <tvplatform/browser_statistics.h>

#include <gtest/gtest.h>

#include <mutex>

inline ZEP_STRM_MGR_INIT_T DefaultInit()
{
    ZEP_STRM_MGR_INIT_T init {};
    init.i4ShrinkPercent = 100;
    init.ui4Width = 1280;
    init.ui4Height = 720;
    return init;
}

// An initialised manager, which must leave the platform as it found it.
class ManagerTest : public testing::Test {
protected:
    ManagerTest();
    ~ManagerTest() override;

    static void Restart(const ZEP_STRM_MGR_INIT_T& init = DefaultInit());
};

// One media element, whose address is its handle. Change the two requests before Open(). It keeps what it is
// told, fails the test if that is after its destroy, and deletes its components at the end.
class Element {
public:
    static constexpr uint32_t kWindow = 7;

    explicit Element(_PLAYBACK_TYPE_E type = PLAYBACK_TYPE_COMMON);
    Element(const Element&) = delete;
    ~Element();

    void Open();
    void OpenAndPlay(); // returns when the stream plays
    void Seek(double seconds);
    void Destroy();

    // Sends a write for no source, and answers whether the library has deleted its event by now.
    std::function<bool()> WriteNothing();

    // Returns when the worker has run every request made so far.
    void AwaitWorker();

    std::vector<CHUV_NFY_TYPE_T> Codes() const;
    std::vector<_PLAYBACK_NTF_DATA_T> Received(CHUV_NFY_TYPE_T code) const;
    [[nodiscard]] bool EventuallyReceived(CHUV_NFY_TYPE_T code, size_t times = 1) const;
    void ForgetNotifications();

    PLUGIN_NEW_PLUGIN_T plugin {};
    PLUGIN_NEW_STREAM_T stream {};
    PLAYBACK_PARAM_T param {};
    std::function<void(CHUV_NFY_TYPE_T)> onNotify; // runs inside the callback; set it before Open()

private:
    static void Notify(CHUV_NFY_TYPE_T code, void* tag, _PLAYBACK_NTF_DATA_T* data);

    mutable std::mutex m_mutex;
    std::vector<std::pair<CHUV_NFY_TYPE_T, _PLAYBACK_NTF_DATA_T>> m_notifications;
    std::vector<std::unique_ptr<UVABackend::AVComponent>> m_components;
    std::atomic<bool> m_destroyed {false};
};
