#include "url_player/KelAVComponent.h"

#include "support/c_string.h"
#include "support/log_components.h"

namespace {

constexpr const LogComponent& kLog = kTrackLog;

constexpr char kUndetermined[] = "und";
constexpr int kDefaultBandwidth = 128000;

// The copy is made before the old text goes, so a setter may be given what its getter answered.
void Replace(char*& member, MallocString copy)
{
    free(member);
    member = copy.release();
}

// NULL for a form that does not exist.
char* KelAVComponent::*LanguageMember(KelAVComponent::LANGUAGE_TYPE form, const char* caller)
{
    if (form == KelAVComponent::LANGUAGE_TYPE_ISO_639_2)
        return &KelAVComponent::language_iso639;
    if (form == KelAVComponent::LANGUAGE_TYPE_BCP_47)
        return &KelAVComponent::language_bcp47;
    LOG_ERROR(kLog, "[%s][%d] wrong type", caller, __LINE__);
    return nullptr;
}

} // namespace

KelAVComponent::KelAVComponent()
    : AVComponent(UVABackend::AV_COMPONENT_VIDEO, "UNKNOWN_ENCODING", false, 1.0, kUndetermined,
        kUndetermined, false, 0, false, KIND_NONE, nullptr, nullptr, kDefaultBandwidth, nullptr, 0, false, 0,
        false, 0)
{
    TRACE_CALL(kLog);
    setActive(false);
}

KelAVComponent::~KelAVComponent()
{
    TRACE_CALL(kLog);
}

void KelAVComponent::setId(const char* value)
{
    LOG_CALL(kLog, "Enter");
    if (!value) {
        LOG_COMMON(kLog, "%s the id value is NULL", __func__);
        Replace(id, nullptr);
        return;
    }
    Replace(id, MallocCopy(value));
    if (!id)
        LOG_ERROR(kLog, "[%s][%d]id malloc failed", __func__, __LINE__);
    LOG_CALL(kLog, "Leave, id = %s", Printable(id));
}

char* KelAVComponent::getId() const
{
    TRACE_CALL(kLog);
    return id;
}

void KelAVComponent::setLabel(const char* value)
{
    LOG_CALL(kLog, "Enter");
    if (!value) {
        LOG_COMMON(kLog, "%s the label value is NULL", __func__);
        return;
    }
    Replace(label, MallocCopy(value));
    if (!label)
        LOG_ERROR(kLog, "[%s][%d]label malloc failed", __func__, __LINE__);
    LOG_CALL(kLog, "Leave, label = %s", Printable(label));
}

char* KelAVComponent::getLabel() const
{
    TRACE_CALL(kLog);
    return label;
}

void KelAVComponent::setEncoding(const char* value)
{
    LOG_CALL(kLog, "Enter");
    if (value)
        Replace(encoding, MallocCopy(value));
    LOG_CALL(kLog, "Leave, encoding = %s", Printable(encoding));
}

void KelAVComponent::setLanguage(const char* value, LANGUAGE_TYPE form)
{
    LOG_CALL(kLog, "Enter");
    if (!value) {
        LOG_COMMON(kLog, "%s the language value is NULL", __func__);
        return;
    }
    const auto member = LanguageMember(form, __func__);
    if (!member)
        return;
    if (MallocString copy = MallocCopy(value))
        Replace(this->*member, std::move(copy));
    LOG_CALL(kLog, "Leave, language = %s", Printable(this->*member));
}

char* KelAVComponent::getLanguage(LANGUAGE_TYPE form) const
{
    TRACE_CALL(kLog);
    const auto member = LanguageMember(form, __func__);
    return member ? this->*member : nullptr;
}

void KelAVComponent::setType(UVABackend::AVComponentType value)
{
    LOG_CALL(kLog, "%s Enter, tracktype = %d(0:video,1:audio,2:subtitle)", __func__, value);
    type = value;
}

void KelAVComponent::setKind(Kind value)
{
    TRACE_CALL(kLog);
    kind = value;
}

void KelAVComponent::setAudioDescription(bool value)
{
    TRACE_CALL(kLog);
    audio_description = value;
}

bool KelAVComponent::getAudioDescription() const
{
    TRACE_CALL(kLog);
    return audio_description;
}

void KelAVComponent::setBandWidth(int value)
{
    TRACE_CALL(kLog);
    bandwidth = value;
}

int KelAVComponent::getBandWidth() const
{
    TRACE_CALL(kLog);
    return bandwidth;
}

void KelAVComponent::setSubtitleType(IKEL_STREAM_SUBTITLE_TYPE_T value)
{
    m_subtitleType = value;
    LOG_CALL(kLog, "subTitle = %d", static_cast<int>(m_subtitleType));
}

void KelAVComponent::setPID(bool hasPid, int value)
{
    LOG_CALL(kLog, "hasPid = %d, value = %d", hasPid, value);
    has_pid = hasPid;
    if (hasPid)
        pid = value;
}

void KelAVComponent::setComponentTag(bool hasTag, int value)
{
    LOG_CALL(kLog, "hasTag = %d, value = %d", hasTag, value);
    has_component_tag = hasTag;
    if (hasTag)
        component_tag = value;
}

void KelAVComponent::markForDeletion()
{
    LOG_CALL(kLog, "%s Enter, do nothing", __func__);
}
