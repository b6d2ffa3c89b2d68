// The set around the middleware: its HbbTV glue, its service context and its application services.
#include "script.h"

#include <tvplatform/service_context.h>

#include <algorithm>

using desktop::Attach;
using desktop::Intercept;
using desktop::Locked;
using desktop::Television;

namespace {

using ConfigCallback = std::pair<BROWSER_HBBTV_CONFIG_CALLBACK_T, void*>;

// Reset() leaves this alone, as g_reset puts back only the Television. Registrations stay until
// they are taken back or, for the resource, replaced.
struct Glue {
    std::vector<ConfigCallback> configCallbacks;
    BROWSER_HBBTV_RES_CALLBACK_T onRelease = nullptr;
    void* windowId = nullptr;
};

constexpr SVCTX_HANDLE_T kMainContext = 1;

const desktop::OnReset g_reset([] { *Locked<Television>() = {}; });

// Puts exactly four bytes at out: at most three letters, the rest zero. "en" gives e, n, 0, 0 and
// "deutsch" gives deu and a 0.
void WriteLanguage(const std::string& language, void* out)
{
    char code[4] {};
    language.copy(code, sizeof code - 1);
    memcpy(out, code, sizeof code);
}

void QosSink(int event, void* data)
{
    // The pointer is recorded as 1 or 0, for present or null.
    Intercept("QosSink", {event, data != nullptr});
}

} // namespace

namespace desktop {

Television GetTelevision()
{
    return *Locked<Television>();
}

// change runs under the lock, which is not recursive. It must not call GetTelevision() or another
// function that locks the Television, or the thread would wait for itself.
void ChangeTelevision(const std::function<void(Television&)>& change)
{
    change(*Locked<Television>());
}

size_t SendTelevisionRequest(int code, void* data, int group)
{
    // Calls go through a copy made under the lock, so a callback may register or unregister
    // without blocking itself. One that is removed during the round is still called in it. The
    // answer is the number called, 0 with none registered.
    const std::vector<ConfigCallback> callbacks = Locked<Glue>()->configCallbacks;
    for (const auto& [callback, tag] : callbacks)
        callback(group, code, data, 0, tag);
    return callbacks.size();
}

bool TakeVideoResourceBack()
{
    // The copy lets onRelease give the resource back through c_browser_hbbtv_res_put. The return
    // value tells whether there was a function to call, even if that call has cleared the
    // registration. Without such a put the registration stays.
    const Glue glue = *Locked<Glue>();
    if (glue.onRelease)
        glue.onRelease(glue.windowId);
    return glue.onRelease;
}

size_t RegisteredTelevisionCallbacks()
{
    return Locked<Glue>()->configCallbacks.size();
}

} // namespace desktop

// ---- HbbTV glue ------------------------------------------------------------------------------------------

int c_browser_hbbtv_res_get(
    int resource, int index, int priority, BROWSER_HBBTV_RES_CALLBACK_T onRelease, void* windowId)
{
    // Argument holds a number, so the pointer goes in through uintptr_t.
    if (const auto scripted =
            Intercept(__func__, {resource, index, priority, reinterpret_cast<uintptr_t>(windowId)}))
        return *scripted;
    // One lock covers both writes, so TakeVideoResourceBack cannot pair a callback with another
    // caller's window. A second get replaces the first.
    Locked<Glue> glue;
    glue->onRelease = onRelease;
    glue->windowId = windowId;
    return 0;
}

int c_browser_hbbtv_res_put(int resource, int index)
{
    if (const auto scripted = Intercept(__func__, {resource, index}))
        return *scripted;
    Locked<Glue>()->onRelease = nullptr;
    return 0;
}

int c_browser_hbbtv_3rd_status(BROWSER_HBBTV_MSG_T status, int data1, int data2)
{
    return Intercept(__func__, {status, data1, data2}).value_or(0);
}

int c_browser_hbbtv_reg_dtv_nfy(int group, BROWSER_HBBTV_CONFIG_CALLBACK_T callback, void* tag)
{
    if (const auto scripted = Intercept(__func__, {group}))
        return *scripted;
    // The same pair may be in the list twice and is then called twice per request; unregistering
    // it once removes both.
    Locked<Glue>()->configCallbacks.emplace_back(callback, tag);
    return 0;
}

int c_browser_hbbtv_unreg_dtv_nfy(BROWSER_HBBTV_CONFIG_CALLBACK_T callback, void* tag)
{
    if (const auto scripted = Intercept(__func__))
        return *scripted;
    Locked<Glue> glue;
    auto& callbacks = glue->configCallbacks;
    callbacks.erase(
        std::remove(callbacks.begin(), callbacks.end(), ConfigCallback(callback, tag)), callbacks.end());
    return 0;
}

int c_browser_hbbtv_get_sys_cfg(int code, void* out)
{
    if (const auto scripted = Intercept(__func__, {code}))
        return *scripted;
    Locked<Television> television;
    // The code decides how much is written to out: four bytes for a language, one for a switch,
    // nothing for an unknown code, which answers -1.
    switch (code) {
    case BROWSER_HBBTV_SYS_CFG_AUDIO_LANG: WriteLanguage(television->audioLanguage, out); return 0;
    case BROWSER_HBBTV_SYS_CFG_SUBTITLE_LANG: WriteLanguage(television->subtitleLanguage, out); return 0;
    case BROWSER_HBBTV_SYS_CFG_SUBTITLE_ON: *static_cast<uint8_t*>(out) = television->subtitlesOn; return 0;
    case BROWSER_HBBTV_SYS_CFG_AUDIO_DESCRIPTION:
        *static_cast<uint8_t*>(out) = television->audioDescriptionOn;
        return 0;
    default: return -1;
    }
}

int c_browser_hbbtv_stm_set_visibility(bool visible)
{
    if (const auto scripted = Intercept(__func__, {visible}))
        return *scripted;
    Locked<Television>()->videoVisible = visible;
    return 0;
}

// ---- Service context -------------------------------------------------------------------------------------

int c_svctx_open(const char* name, SVCTX_HANDLE_T* context)
{
    if (const auto scripted = Intercept(__func__, {}, {name}))
        return *scripted;
    *context = kMainContext;
    return 0;
}

int c_svctx_get_stream_attr(
    SVCTX_HANDLE_T context, uint32_t streamType, uint32_t attribute, void* value, size_t* size)
{
    if (const auto scripted = Intercept(__func__, {streamType, attribute, *size}))
        return *scripted;
    // The size must be exactly that of the rectangle, and it is left as it is. A refused call
    // writes nothing.
    if (context != kMainContext || attribute != SVCTX_GET_DISPLAY_REGION
        || *size != sizeof(IKEL_STREAM_RECT_T))
        return -1;
    memcpy(value, &Locked<Television>()->displayRegion, *size);
    return 0;
}

int c_svctx_set_stream_attr(
    SVCTX_HANDLE_T context, uint32_t streamType, uint32_t attribute, const void* value, size_t size)
{
    // value goes along as a record of size bytes before the checks below, so a recorded call shows
    // it even if it is then refused.
    if (const auto scripted = Intercept(__func__, {streamType, attribute}, {nullptr, value, size}))
        return *scripted;
    if (context != kMainContext || attribute != SVCTX_SET_DISPLAY_REGION
        || size != sizeof(IKEL_STREAM_RECT_T))
        return -1;
    memcpy(&Locked<Television>()->displayRegion, value, size);
    return 0;
}

// ---- Application services --------------------------------------------------------------------------------

uint16_t tvap_volctrl_getVolume()
{
    // A scripted result is ignored here. The hook runs first and without the lock, so a volume it
    // sets through ChangeTelevision is the one returned.
    Intercept(__func__);
    return Locked<Television>()->volume;
}

uint16_t tvap_volctrl_setVolume(uint16_t volume, int showOnScreen)
{
    if (const auto scripted = Intercept(__func__, {volume, showOnScreen}))
        return static_cast<uint16_t>(*scripted);
    Locked<Television>()->volume = volume;
    return 0;
}

void iKel_Set_Stream_Playstate(int state)
{
    Intercept(__func__, {state});
}

void iKel_Set_Buffertime(uint32_t milliseconds)
{
    Intercept(__func__, {milliseconds});
    Locked<Television>()->bufferTime = milliseconds;
}

int iKel_Get_Buffertime(uint32_t* milliseconds)
{
    if (const auto scripted = Intercept(__func__))
        return *scripted;
    *milliseconds = Locked<Television>()->bufferTime;
    return 0;
}

void iKel_Jsp_Notify(int event)
{
    Intercept(__func__, {event});
}

int QosSetInfoFromApp(QOS_APP_NET_INFO_T* info)
{
    return Intercept(__func__, {}, Attach(*info)).value_or(0);
}

// Any scripted result stands for a set without a sink.
QOS_CALLBACK_T GetQosCallback()
{
    return Intercept(__func__) ? nullptr : QosSink;
}

void GetSSPKFromAPP(AVOD_SSPK_PARAM_FROM_APP* tuning)
{
    Intercept(__func__);
    *tuning = Locked<Television>()->smoothStreamingTuning;
}

void vAppSetDefalutSSPKParam()
{
    Intercept(__func__);
    Locked<Television>()->smoothStreamingTuning = {};
}

void SetMssExit(int exiting)
{
    Intercept(__func__, {exiting});
}

int GetNumBit(int value)
{
    // Counts decimal digits: 1234 gives 4, 0 gives 1, and a negative value gives -1.
    return Intercept(__func__, {value})
        .value_or(value < 0 ? -1 : static_cast<int>(std::to_string(value).size()));
}

char* x_strncpy(char* destination, const char* source, size_t size)
{
    // Keeps strncpy's rules: a shorter source is padded with zeros up to size, but one of size
    // characters or more leaves no terminator.
    return strncpy(destination, source, size);
}
