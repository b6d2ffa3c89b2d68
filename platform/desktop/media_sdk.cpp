/*
 * Builds and destroys the plain value types of the media interface: events, stream descriptions
 * and audio or video components. Each event constructor passes its own type tag to UVAEvent, so
 * code that holds just the base can tell from the tag which fields it may read. AVComponent keeps
 * private copies of its texts and frees them itself, so the caller's strings need not outlive the
 * constructor.
 */
#include <tvplatform/media_sdk.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

UVAEvent::UVAEvent(Type type)
    : type(type)
{
}

UVAEvent::~UVAEvent() = default;

NeedMSEDataEvent::NeedMSEDataEvent(uint32_t sourceId, unsigned count)
    : UVAEvent(NeedMSEData)
    , source_id(sourceId)
    , count(count)
{
}

CancelDataRequestsEvent::CancelDataRequestsEvent(double position, uint32_t sourceId)
    : UVAEvent(CancelDataRequests)
    , position(position)
    , source_id(sourceId)
{
}

BufferingStreamUnderrunEvent::BufferingStreamUnderrunEvent(uint32_t sourceId)
    : UVAEvent(BufferingStreamUnderrun)
    , source_id(sourceId)
{
}

UVAWriteDataEvent::UVAWriteDataEvent(uint32_t sourceId)
    : UVAEvent(WriteData)
    , source_id(sourceId)
{
}

UVAClient::~UVAClient() = default;

namespace UVABackend {
namespace {

// The copy comes from strdup, so it must be released with free, not delete. Null stays null, which
// keeps an absent text distinct from an empty one.
char* Copy(const char* text)
{
    return text ? strdup(text) : nullptr;
}

} // namespace

SourceDescription::SourceDescription(uint32_t sourceId, const char* mimeType, uint64_t durationMs)
    : duration_ms(durationMs)
    , source_id(sourceId)
    , mime_type(mimeType)
{
}

SourceDescription::~SourceDescription() = default;

AVComponent::AVComponent(AVComponentType type, const char* encoding, bool encrypted, double aspectRatio,
    const char* languageBcp47, const char* languageIso639, bool audioDescription, int audioChannels,
    bool hearingImpaired, Kind kind, const char* label, const char* id, int bandwidth,
    const char* reservedText, unsigned reservedWord, bool hasPid, int pid, bool hasComponentTag,
    int componentTag)
    : type(type)
    , encoding(Copy(encoding))
    , encrypted(encrypted)
    , aspect_ratio(aspectRatio)
    , language_bcp47(Copy(languageBcp47))
    , language_iso639(Copy(languageIso639))
    , audio_description(audioDescription)
    , audio_channels(audioChannels)
    , hearing_impaired(hearingImpaired)
    , kind(kind)
    , label(Copy(label))
    , id(Copy(id))
    , bandwidth(bandwidth)
    , reserved_text(Copy(reservedText))
    , reserved_word(reservedWord)
    , has_pid(hasPid)
    , pid(pid)
    , has_component_tag(hasComponentTag)
    , component_tag(componentTag)
{
}

AVComponent::~AVComponent()
{
    // This list has to match the fields that the constructor fills through Copy: one left out
    // would leak. Fields that are null need no test, as free ignores null.
    for (char* text : {encoding, language_bcp47, language_iso639, label, id, reserved_text})
        free(text);
}

void AVComponent::setActive(bool active)
{
    m_active = active;
}

bool AVComponent::isActive() const
{
    return m_active;
}

} // namespace UVABackend
