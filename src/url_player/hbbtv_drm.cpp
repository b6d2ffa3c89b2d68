#include "url_player/hbbtv_drm.h"

#include "support/c_string.h"
#include "support/log.h"
#include "support/numbers.h"
#include "url_player/log_source.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace {

constexpr char kSource[] = "[browser_hbbtv_drm]";

constexpr int kLibraryAbsent = -2;
constexpr uint32_t kFirstKeyType = 1;
constexpr uint32_t kLastKeyType = 2;
constexpr uint32_t kUsualKeyBytes = 16;
constexpr uint32_t kMaxKeyBytes = 128;

int QueryDrm(HBBTV_DRM_ENCRYPINFO_T& state)
{
    memset(&state, 0, sizeof state);
    if (!x_hbbtv_drm_get_encrypinfo)
        return kLibraryAbsent;
    const int result = x_hbbtv_drm_get_encrypinfo(&state);
    STDERR_LOG_INFO(kSource, "x_hbbtv_drm_get_encrypinfo return %d", result);
    return result;
}

bool IsPlayReadySetByApp(const HBBTV_DRM_ENCRYPINFO_T& state)
{
    return state.t_drm_type == KELDRM_TYPE_PLAYREADY && state.u4SetBy == HBBTV_DRM_SET_BY_APP;
}

void DescribeForDash(const HBBTV_DRM_ENCRYPINFO_T& state, IKEL_STREAM_DASH_DRM_INFO_T& info)
{
    STDERR_LOG_INFO(kSource, "drm handle = %p, t_drm_type = %d", NumberAsPointer(state.u4DrmHandle),
        static_cast<int>(state.t_drm_type));
    if (state.t_drm_type != KELDRM_TYPE_PLAYREADY) {
        info.u4DrmType = state.t_drm_type == KELDRM_TYPE_MARLIN_MS3 ? kDashDrmMarlinMs3 : kDashDrmOther;
        return;
    }
    info.u4DrmType = kDashDrmPlayReady;
    info.hDrmHandle = state.u4DrmHandle;
    info.fgAppSetDrm = IsPlayReadySetByApp(state);
    if (info.fgAppSetDrm)
        STDERR_LOG_INFO(kSource, "App set Playready Drm");
}

bool IsKeyLengthValid(uint32_t length)
{
    if (length > kMaxKeyBytes) {
        STDERR_LOG_ERROR(kSource, "fatal error! the uiKeyLen > 128");
        return false;
    }
    if (length > kUsualKeyBytes)
        STDERR_LOG_WARNING(kSource, "uiKeyLen %d exceeds max bytes", static_cast<int>(length));
    return true;
}

// The content id comes from the page: a control character in it would start a line that looks like one of
// the library's own. So every byte outside printable ASCII, and the escape itself, is logged in hex.
std::string LoggableContentId(const char* id, size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(id[i]);
        if (byte >= ' ' && byte < 0x7f && byte != '\\') {
            text += static_cast<char>(byte);
            continue;
        }
        char escaped[sizeof "\\xff"];
        snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        text += escaped;
    }
    return text;
}

// The content id only names the key, and may be logged. The key's data may not.
bool ConvertKey(const HBBTV_DRM_ENCRYPINFO_T& state, int index, IKEL_PB_CTRL_KEY_INFO_T& entry)
{
    const HBBTV_DRM_KEY_DATA_T& key = state.atKeyData[index];
    if (key.u4KeyType < kFirstKeyType || key.u4KeyType > kLastKeyType)
        return false;
    entry.u4KeyType = key.u4KeyType;
    if (!IsKeyLengthValid(state.atKey[index].uiKeyLen))
        return false;
    static_assert(sizeof entry.au1KeyData == sizeof key.au1KeyData);
    memcpy(entry.au1KeyData, key.au1KeyData, sizeof key.au1KeyData);

    const auto& contentId = state.aacContentId[index];
    entry.pu1ContentId = static_cast<uint8_t*>(calloc(std::size(contentId), sizeof(uint8_t)));
    if (!entry.pu1ContentId)
        return false;
    entry.u4ContentIdLen = strnlen(contentId, sizeof contentId);
    memcpy(entry.pu1ContentId, contentId, entry.u4ContentIdLen);
    STDERR_LOG_INFO(
        kSource, "the %d content id:%s", index, LoggableContentId(contentId, entry.u4ContentIdLen).c_str());
    return true;
}

int ConvertPlayReadyKeys(const HBBTV_DRM_ENCRYPINFO_T& state, IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO& keys)
{
    STDERR_LOG_INFO(kSource, "drm handle = %p", NumberAsPointer(state.u4DrmHandle));
    keys.eEncryptType = IKEL_PB_CTRL_ENCRYPT_PLAYREADY;
    if (state.ui1_key_num > HBBTV_DRM_MAX_KEYS) {
        STDERR_LOG_ERROR(kSource, "fatal error ! ui1_key_num overflow!");
        return kDrmFailed;
    }
    for (; keys.u1KeyNum < state.ui1_key_num; ++keys.u1KeyNum) {
        if (!ConvertKey(state, keys.u1KeyNum, keys.atKeyInfo[keys.u1KeyNum])) {
            _hbbtv_strm_encrpt_free_mem(&keys);
            return kDrmFailed;
        }
    }
    return kDrmOk;
}

int HandOverKeys(const HBBTV_DRM_ENCRYPINFO_T& state, IKEL_STREAM_HANDLE_T stream)
{
    IKEL_PB_CTRL_HANDLE_T engine = IKEL_PB_CTRL_NO_HANDLE;
    int result = IKelStream_GetPbCtrlHandle(stream, &engine);
    STDERR_LOG_INFO(kSource, "IKelStream_GetPbCtrlHandle return %d", result);
    if (result != IKEL_STREAM_OK)
        return kDrmFailed;

    IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO keys;
    result = _hbbtv_strm_encrypt_info_convert(&state, &keys);
    if (result != kDrmOk) {
        STDERR_LOG_ERROR(kSource, "hbbtv_strm_encrypt_info_convert  Failed: i4_ret=%d!", result);
        return kDrmFailed;
    }
    result = IKelPb_Ctrl_SetEncryptInfo(engine, &keys);
    STDERR_LOG_INFO(kSource, "IKelPb_Ctrl_SetEncryptInfo return %d", result);
    _hbbtv_strm_encrpt_free_mem(&keys);
    return result == 0 ? kDrmOk : kDrmKeysRefused;
}

// A record of its own for each caller, so that a slow query holds up no other stream. Answers kDrmOk, with
// `keys` NULL unless the application has set a PlayReady DRM, or kDrmFailed.
int QueryAppKeys(std::unique_ptr<HBBTV_DRM_ENCRYPINFO_T>& keys)
{
    auto state = std::make_unique<HBBTV_DRM_ENCRYPINFO_T>();
    const int result = QueryDrm(*state);
    if (result == HBBTV_DRM_NOT_RUNNING)
        return kDrmOk;
    if (result != 0) {
        STDERR_LOG_ERROR(kSource, "x_hbbtv_drm_get_encrypinfo  Failed: i4_ret=%d!", result);
        return kDrmFailed;
    }
    if (IsPlayReadySetByApp(*state))
        keys = std::move(state);
    return kDrmOk;
}

} // namespace

int browser_drm_set_info(IKEL_STREAM_DASH_DRM_INFO_T* info)
{
    if (!info) {
        STDERR_LOG_ERROR(kSource, "Invalid param");
        return kDrmInvalidArgument;
    }
    HBBTV_DRM_ENCRYPINFO_T state;
    const int result = QueryDrm(state);
    if (result == HBBTV_DRM_NOT_RUNNING || state.u4DrmHandle == 0) {
        info->u4DrmType = kDashDrmNone;
        return kDrmOk;
    }
    if (result != 0) {
        STDERR_LOG_ERROR(kSource, "failed to get encrption info");
        return kDrmFailed;
    }
    DescribeForDash(state, *info);
    return kDrmOk;
}

std::unique_ptr<HBBTV_DRM_ENCRYPINFO_T> browser_drm_get_app_keys()
{
    std::unique_ptr<HBBTV_DRM_ENCRYPINFO_T> keys;
    QueryAppKeys(keys);
    return keys;
}

int browser_drm_hand_over_keys(const HBBTV_DRM_ENCRYPINFO_T& keys, IKEL_STREAM_HANDLE_T stream)
{
    return HandOverKeys(keys, stream);
}

int browser_drm_set_encryto_data(IKEL_STREAM_HANDLE_T stream)
{
    std::unique_ptr<HBBTV_DRM_ENCRYPINFO_T> keys;
    const int result = QueryAppKeys(keys);
    return result == kDrmOk && keys ? HandOverKeys(*keys, stream) : result;
}

int browser_drm_get_running_type(KELDRM_TYPE_E* type)
{
    if (!type) {
        STDERR_LOG_ERROR(kSource, "Invalid param");
        return kDrmInvalidArgument;
    }
    HBBTV_DRM_ENCRYPINFO_T state;
    const int result = QueryDrm(state);
    if (result == HBBTV_DRM_NOT_RUNNING) {
        STDERR_LOG_INFO(kSource, "Drm not running!");
        return kDrmNotRunning;
    }
    if (result != 0) {
        STDERR_LOG_ERROR(kSource, "x_hbbtv_drm_get_encrypinfo  Failed : i4_ret=%d!", result);
        return kDrmFailed;
    }
    *type = state.t_drm_type;
    STDERR_LOG_INFO(kSource, "t_drm_type = %d", static_cast<int>(*type));
    return kDrmOk;
}

int guess_drm_type(const char* url, KELDRM_TYPE_E* type)
{
    if (IsNullOrEmpty(url) || !type) {
        STDERR_LOG_ERROR(kPlayerSource, "Invalid param!");
        return kDrmInvalidArgument;
    }
    *type = StartsWithNoCase(url, "ms3://") ? KELDRM_TYPE_MARLIN_MS3 : KELDRM_TYPE_PLAYREADY;
    return kDrmOk;
}

const char* browser_drm_get_system_id(KELDRM_TYPE_E type)
{
    switch (type) {
    case KELDRM_TYPE_MARLIN_MS3:
    case KELDRM_TYPE_MARLIN: return "urn:dvb:casystemid:19188";
    case KELDRM_TYPE_PLAYREADY: return "urn:dvb:casystemid:19219";
    }
    STDERR_LOG_ERROR(kPlayerSource, "Invalid Drm type %d", static_cast<int>(type));
    return "";
}

int _hbbtv_strm_encrypt_info_convert(
    const HBBTV_DRM_ENCRYPINFO_T* state, IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO* keys)
{
    if (!state || !keys) {
        STDERR_LOG_ERROR(kSource, "Invalid arguments");
        return kDrmInvalidArgument;
    }
    memset(keys, 0, sizeof *keys);
    switch (state->t_drm_type) {
    case KELDRM_TYPE_MARLIN_MS3:
    case KELDRM_TYPE_MARLIN: keys->eEncryptType = IKEL_PB_CTRL_ENCRYPT_MARLIN; return kDrmOk;
    case KELDRM_TYPE_PLAYREADY: return ConvertPlayReadyKeys(*state, *keys);
    }
    return kDrmFailed;
}

void _hbbtv_strm_encrpt_free_mem(IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO* keys)
{
    if (!keys) {
        STDERR_LOG_ERROR(kSource, "Invalid arguments");
        return;
    }
    if (keys->eEncryptType != IKEL_PB_CTRL_ENCRYPT_PLAYREADY)
        return;
    for (size_t i = 0; i < keys->u1KeyNum && i < std::size(keys->atKeyInfo); ++i) {
        IKEL_PB_CTRL_KEY_INFO_T& entry = keys->atKeyInfo[i];
        free(entry.pu1ContentId);
        entry.pu1ContentId = nullptr;
        entry.u4ContentIdLen = 0;
        entry.u4Reserved = 0;
    }
}
