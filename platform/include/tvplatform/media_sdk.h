// The browser's media SDK: the client of a media element, its events, sources and tracks.
#pragma once

#include <tvplatform/abi.h>

#include <atomic>

class UVADecoderBuffer;
class UVADRMBackend;

// Created with `new` by the sender; whoever receives an event deletes it.
class TVPLATFORM_API UVAEvent {
public:
    enum Type : int32_t {
        EndOfStream = 4,
        PlaybackError = 6,
        SeekCompleted = 7,
        NeedMSEData = 0x14,
        CancelDataRequests = 0x15,
        BufferingStreamUnderrun = 0x16,
        BufferingStreamBuffered = 0x17,
        WriteData = 0x18,
    };

    explicit UVAEvent(Type type);
    virtual ~UVAEvent();

    const Type type;
};

// Asks for `count` more buffers of a source. One UVAWriteDataEvent answers it.
class TVPLATFORM_API NeedMSEDataEvent : public UVAEvent {
public:
    NeedMSEDataEvent(uint32_t sourceId, unsigned count);

    const uint32_t source_id;
    const unsigned count;
};

// Withdraws a source's open request. The next one wants the data from `position` (seconds) on.
class TVPLATFORM_API CancelDataRequestsEvent : public UVAEvent {
public:
    CancelDataRequestsEvent(double position, uint32_t sourceId);

    const double position;
    const uint32_t source_id;
};

class TVPLATFORM_API BufferingStreamUnderrunEvent : public UVAEvent {
public:
    explicit BufferingStreamUnderrunEvent(uint32_t sourceId);

    const uint32_t source_id;
};

// The browser's answer to a NeedMSEDataEvent. It derives from this class to own the array and the buffers,
// which must live as long as the event.
class TVPLATFORM_API UVAWriteDataEvent : public UVAEvent {
public:
    static constexpr uint32_t NO_ID = 0xFFFFFFFF;

    explicit UVAWriteDataEvent(uint32_t sourceId);

    uint32_t source_id;
    uint32_t reserved = 0;
    UVADecoderBuffer** buffers = nullptr; // ended by a NULL entry; NULL for none
};
TV_PIN_FIELD(UVAWriteDataEvent, source_id, 8);
TV_PIN_FIELD(UVAWriteDataEvent, buffers, 16);

// The browser's side of one media element. Called from any thread.
class TVPLATFORM_API UVAClient {
public:
    static constexpr int kAccepted = 1;

    // Takes the event over, whatever it answers.
    virtual int handleEvent(UVAEvent* event) = 0;

    // The browser keeps the backend, which outlives the element's stream. NULL when it has none.
    virtual UVADRMBackend* getDrmBackend(const char* keySystem) = 0;

    virtual ~UVAClient();
};

namespace UVABackend {

struct TimeRange {
    double start; // seconds
    double end;
};

struct ByteRange {
    int64_t start;
    int64_t end;
};

// One source buffer of a page.
class TVPLATFORM_API SourceDescription {
public:
    // The MIME type is borrowed and must live as long as the description; it may be NULL.
    SourceDescription(uint32_t sourceId, const char* mimeType, uint64_t durationMs = 0);
    virtual ~SourceDescription();

    uint64_t duration_ms; // 0 and all bits set mean unknown
    uint64_t reserved = 0;
    uint32_t source_id;
    const char* mime_type;
};
TV_PIN_FIELD(SourceDescription, duration_ms, 8);
TV_PIN_FIELD(SourceDescription, source_id, 24);
TV_PIN_FIELD(SourceDescription, mime_type, 28);

enum AVComponentType : int32_t {
    AV_COMPONENT_VIDEO = 0,
    AV_COMPONENT_AUDIO = 1,
    AV_COMPONENT_SUBTITLE = 2,
};

// One track. Each text is NULL or a `malloc` copy that the destructor frees. Once the browser has been told
// of a component only its active mark changes, and any thread may read it.
class TVPLATFORM_API AVComponent {
public:
    enum Kind : int32_t { KIND_NONE = 0, KIND_DESCRIPTION = 3, KIND_LAST = 9 };

    AVComponent(AVComponentType type, const char* encoding, bool encrypted, double aspectRatio,
        const char* languageBcp47, const char* languageIso639, bool audioDescription, int audioChannels,
        bool hearingImpaired, Kind kind, const char* label, const char* id, int bandwidth,
        const char* reservedText, unsigned reservedWord, bool hasPid, int pid, bool hasComponentTag,
        int componentTag);
    AVComponent(const AVComponent&) = delete;
    AVComponent& operator=(const AVComponent&) = delete;
    virtual ~AVComponent();

    void setActive(bool active);
    bool isActive() const;

    AVComponentType type;
    char* encoding;
    bool encrypted;
    double aspect_ratio;
    char* language_bcp47;
    char* language_iso639;
    bool audio_description;
    int audio_channels;
    bool hearing_impaired;
    Kind kind;
    char* label;
    char* id;
    int bandwidth;
    char* reserved_text;
    unsigned reserved_word;
    bool has_pid;
    int pid;
    bool has_component_tag;
    int component_tag;

private:
    std::atomic<bool> m_active {false};
};

} // namespace UVABackend
