#include "report/MiscItem.h"

#include "support/c_string.h"
#include "support/log.h"
#include "support/numbers.h"

MiscItem* MiscItem::getInstance()
{
    static MiscItem* const instance = new MiscItem; // never destroyed: its thread may outlive main()
    return instance;
}

MiscItem::MiscItem()
{
    reset();
}

void MiscItem::reset()
{
    m_fgTrackItemSent = m_fgInHlsState = m_fgErrorState = 0;
    const std::lock_guard lock(m_recordMutex);
    m_i8LinkSpeedSum = 0;
    m_i4LinkSpeedCount = 0;
    m_miscItem = {};
    m_miscItem.contentType = ZEP_TRACK_TYPE_VIDEO;
}

template<typename Field, typename Value>
void MiscItem::set(Field _ZEP_TRACK_ITEM_T::*field, Value value)
{
    const std::lock_guard lock(m_recordMutex);
    m_miscItem.*field = value;
}

void MiscItem::setText(char (&field)[ZEP_TRACK_TEXT_LENGTH + 1], const char* text)
{
    const std::lock_guard lock(m_recordMutex);
    CopyToField(field, text);
}

void MiscItem::setAssetId(const std::string& assetId)
{
    setText(m_miscItem.assetId, assetId.c_str());
}

void MiscItem::setTitle(const std::string& title)
{
    setText(m_miscItem.title, title.c_str());
}

void MiscItem::setContentType(ZEP_TRACK_TYPE_T type)
{
    set(&_ZEP_TRACK_ITEM_T::contentType, type);
}

void MiscItem::setContentDuration(int seconds)
{
    set(&_ZEP_TRACK_ITEM_T::contentDuration, seconds);
}

void MiscItem::setContentBitrate(int bitrate)
{
    set(&_ZEP_TRACK_ITEM_T::contentBitrate, bitrate);
}

void MiscItem::setPlaybackDuration(int seconds)
{
    set(&_ZEP_TRACK_ITEM_T::playbackDuration, seconds);
}

void MiscItem::setExitCode(int code)
{
    if (code != ZEP_TRACK_EXIT_NONE)
        set(&_ZEP_TRACK_ITEM_T::exitCode, code);
}

void MiscItem::setHlsRetryStatus(unsigned char status)
{
    set(&_ZEP_TRACK_ITEM_T::hlsRetryStatus, status);
}

void MiscItem::setHlsPlaylistType(ZEP_TRACK_HLS_PLAYLIST_TYPE_T type)
{
    set(&_ZEP_TRACK_ITEM_T::hlsPlaylistType, type);
}

void MiscItem::setHlsEventType(ZEP_TRACK_HLS_EVENT_TYPE_T type)
{
    set(&_ZEP_TRACK_ITEM_T::hlsEventType, type);
}

void MiscItem::setHlsMediaBitrateChange(int value)
{
    set(&_ZEP_TRACK_ITEM_T::hlsMediaBitrateChange, value);
}

void MiscItem::setHlsMediaEncryptInfo(int value)
{
    set(&_ZEP_TRACK_ITEM_T::hlsMediaEncryptInfo, value);
}

void MiscItem::setHlsProtocolVersion(int version)
{
    const std::string text = KEL::ChangeNumToString(version);
    setText(m_miscItem.hlsProtocolVersion, text.c_str());
    MISC_ITEM_LOG("m_miscItem.hlsProtocolVersion(%s).", text.c_str());
}

void MiscItem::setHlsMediaTitle(const char* title)
{
    if (!title)
        return;
    setText(m_miscItem.hlsMediaTitle, title);
    PrintToStdout("m_miscItem.hlsMediaTitle[%.*s]", static_cast<int>(ZEP_TRACK_TEXT_LENGTH), title);
}

void MiscItem::incRebufferingsCount()
{
    const std::lock_guard lock(m_recordMutex);
    ++m_miscItem.rebufferingsCount;
}

void MiscItem::setLinkSpeed(int sample)
{
    if (sample <= 0)
        return;
    const std::lock_guard lock(m_recordMutex);
    m_i8LinkSpeedSum += sample;
    ++m_i4LinkSpeedCount;
}

void MiscItem::sendTrackItem()
{
    std::unique_lock lock(m_recordMutex);
    if (m_i4LinkSpeedCount != 0)
        m_miscItem.linkSpeed = static_cast<int32_t>(m_i8LinkSpeedSum / m_i4LinkSpeedCount);
    const _ZEP_TRACK_ITEM_T item = m_miscItem;
    lock.unlock();

    PrintToStdout(
        "[MiscItem] assetId(%s), title(%s), contentType(%d)", item.assetId, item.title, item.contentType);
    CZepMessage::GetInstance()->SendTrackItem(item);
}

void MiscItem::sendHlsInfoCode(ZEP_TRACK_HLS_INFO_CODE_T& info)
{
    CZepMessage::GetInstance()->SendHlsInfoCode(info);
}
