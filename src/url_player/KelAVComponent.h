#pragma once

#include <tvplatform/media_sdk.h>
#include <tvplatform/stream_info.h>

#include <utility>

// One audio, video or subtitle track as the browser sees it. It has no lock: the player fills it before it
// announces it. A setter copies its text; a getter's text is valid until that member is set again.
class KelAVComponent : public UVABackend::AVComponent {
public:
    enum LANGUAGE_TYPE : int32_t {
        LANGUAGE_TYPE_ISO_639_2 = 0,
        LANGUAGE_TYPE_BCP_47 = 1,
    };

    using AVComponent::AVComponent;
    // An inactive video track of unknown encoding and language.
    KelAVComponent();
    ~KelAVComponent() override;

    // NULL removes the id. The other text setters ignore NULL.
    void setId(const char* value);
    char* getId() const;
    void setLabel(const char* value);
    char* getLabel() const;
    void setEncoding(const char* value);
    void setLanguage(const char* value, LANGUAGE_TYPE form);
    char* getLanguage(LANGUAGE_TYPE form) const;

    void setType(UVABackend::AVComponentType value);
    void setKind(Kind value);
    void setAudioDescription(bool value);
    bool getAudioDescription() const;
    void setBandWidth(int value);
    int getBandWidth() const;
    void setSubtitleType(IKEL_STREAM_SUBTITLE_TYPE_T value);

    // Answers the count that it replaces.
    int setAudioChannels(int value) { return std::exchange(audio_channels, value); }
    int getAudioChannels() const { return audio_channels; }

    // With a false flag the number stays as it was.
    void setPID(bool hasPid, int value);
    void setComponentTag(bool hasTag, int value);

    // Does nothing: the browser may still hold an announced component, so the player never deletes one.
    void markForDeletion();

private:
    IKEL_STREAM_SUBTITLE_TYPE_T m_subtitleType = IKEL_STREAM_SUBTITLE_TYPE_UNKNOWN;
};
