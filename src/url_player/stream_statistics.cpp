#include "url_player/stream_statistics.h"

#include "report/MiscItem.h"
#include "support/log_components.h"

#include <tvmedia/report_info.h>

#include <cstring>

namespace {

enum ContentType : uint32_t { kOnDemand = 0, kLiveWithEvents = 1, kLive = 2 };

enum HlsInfoType : uint32_t {
    kHlsInfoExtinf = 1,
    kHlsInfoWithoutValue = 2,
    kHlsInfoValueA = 6,
    kHlsInfoValueB = 8,
    kHlsInfoEncryption = 9,
};
constexpr uint32_t kEncryptionBits = 0xffffff00;

constexpr struct {
    int32_t errorCode;
    int32_t exitCode;
} kHlsExitCodes[] = {{-1, -1}, {0, 0}, {7, 4}, {8, 5}, {9, 13}, {11, 16}, {12, 6}, {21, 8}, {22, 9}, {23, 10},
    {24, 14}, {25, 11}, {27, 15}, {28, 17}, {29, 12}};

constexpr struct {
    IKEL_STREAM_EVENT_T event;
    const char* subtype;
    bool hasErrorValue;
} kMssStatuses[] = {
    {IKEL_STREAM_EVENT_MSS_SYSTEM_ERROR, "PLAYREADY_SYSTEM_ERROR", false},
    {IKEL_STREAM_EVENT_MSS_NETWORK_ERROR, "PLAYREADY_NETWORK_ERROR", false},
    {IKEL_STREAM_EVENT_MSS_SERVER_ERROR, "PLAYREADY_SERVER_ERROR", true},
    {IKEL_STREAM_EVENT_MSS_PARAM_ERROR, "PLAYREADY_PARAMETER_ERROR", true},
    {IKEL_STREAM_EVENT_MSS_NO_DRM, "NODRM", false},
    {IKEL_STREAM_EVENT_MSS_DRM_OK, "PLAYREADY_OK", false},
};

int32_t ExitCodeFor(int32_t errorCode)
{
    for (const auto& row : kHlsExitCodes) {
        if (row.errorCode == errorCode)
            return row.exitCode;
    }
    return ZEP_TRACK_EXIT_ERROR;
}

} // namespace

void RecordContentType(uint32_t contentType)
{
    MiscItem* statistics = MiscItem::getInstance();
    if (contentType == kOnDemand) {
        statistics->setHlsPlaylistType(ZEP_TRACK_HLS_PLAYLIST_TYPE_0);
    } else if (contentType == kLiveWithEvents || contentType == kLive) {
        statistics->setHlsPlaylistType(ZEP_TRACK_HLS_PLAYLIST_TYPE_1);
        statistics->setHlsEventType(
            contentType == kLiveWithEvents ? ZEP_TRACK_HLS_EVENT_TYPE_1 : ZEP_TRACK_HLS_EVENT_TYPE_0);
    }
}

void RecordHlsInfo(const IKEL_STREAM_HLS_INFO_CODE_T& info)
{
    ZEP_TRACK_HLS_INFO_CODE_T record {info.u4Type, {}};
    switch (info.u4Type) {
    case kHlsInfoExtinf:
        if (info.pcText)
            memcpy(record.uValue.acText, info.pcText, strnlen(info.pcText, ZEP_TRACK_TEXT_LENGTH));
        LOG_CALL(kUrlPlayerLog, "EXTINF value(%s)", record.uValue.acText);
        break;
    case kHlsInfoWithoutValue: break;
    case kHlsInfoValueA:
    case kHlsInfoValueB: record.uValue.u4Value = info.u4Value; break;
    case kHlsInfoEncryption:
        record.uValue.u4Value = info.u4Value & kEncryptionBits;
        LOG_CALL(kUrlPlayerLog, "ENCRYPT value(%d)", static_cast<int>(record.uValue.u4Value));
        break;
    default: record.u4Type = 0;
    }
    MiscItem::getInstance()->sendHlsInfoCode(record);
}

void RecordHlsError(const IKEL_STREAM_HLS_ERROR_T& error)
{
    MiscItem* statistics = MiscItem::getInstance();
    statistics->setExitCode(ExitCodeFor(error.i4ErrorCode));
    statistics->setInHlsState(1);
    statistics->setHlsProtocolVersion(error.i4ProtocolVersion);
    statistics->setHlsMediaEncryptInfo(error.i4MediaEncryptInfo);
    statistics->setHlsMediaTitle(error.pcMediaTitle);
    statistics->setHlsMediaBitrateChange(error.i4MediaBitrateChange);
}

void RecordMssStatus(IKEL_STREAM_EVENT_T event, const uint32_t* errorValue)
{
    for (const auto& status : kMssStatuses) {
        if (status.event != event)
            continue;
        vPiMgr_SetMediaSubtype(status.subtype);
        if (status.hasErrorValue && errorValue)
            vPiMgr_SetMediaDrrorValue(*errorValue);
    }
}
