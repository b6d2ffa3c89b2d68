#pragma once

#include <tvmedia/mse_playback_param.h>
#include <tvmedia/stream_manager.h>

#include <memory>
#include <vector>

// A media element that plays from the end of its construction until its destruction.
class PlayingElement {
public:
    PlayingElement(); // a URL stream
    PlayingElement(UVAClient& page, MSE_PLAYBACK_PARAM_T& param);
    ~PlayingElement();

    void* Handle() const { return m_handle; }

private:
    static void* NewHandle();
    static void Notify(CHUV_NFY_TYPE_T code, void* tag, _PLAYBACK_NTF_DATA_T* data);
    void OpenAndPlay(PLUGIN_NEW_STREAM_T stream);

    void* const m_handle = NewHandle();
    PLAYBACK_PARAM_T m_param {};
    std::vector<std::unique_ptr<UVABackend::AVComponent>> m_components; // the host's to delete
};
