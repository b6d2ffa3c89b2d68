// The statistics of the playback in progress, and the thread that samples its link speed.
#pragma once

#include <tvplatform/browser_statistics.h>
#include <tvplatform/monitor.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>

// What the statistics thread needs of the playing stream.
class LinkSpeedSource {
public:
    virtual int GetLinkSpeed() = 0; // hands its sample to MiscItem::setLinkSpeed

protected:
    ~LinkSpeedSource() = default;
};

// One for the process. Any thread may call, and none of its locks is held while the host is called.
class MiscItem {
public:
    static MiscItem* getInstance();

    void reset();

    void setAssetId(const std::string& assetId);
    void setTitle(const std::string& title);
    void setContentType(ZEP_TRACK_TYPE_T type);
    void setContentDuration(int seconds);
    void setContentBitrate(int bitrate);
    void setPlaybackDuration(int seconds);
    void setExitCode(int code); // 0 keeps the earlier code
    void setHlsRetryStatus(unsigned char status);
    void setHlsPlaylistType(ZEP_TRACK_HLS_PLAYLIST_TYPE_T type);
    void setHlsEventType(ZEP_TRACK_HLS_EVENT_TYPE_T type);
    void setHlsMediaBitrateChange(int value);
    void setHlsMediaEncryptInfo(int value);
    void setHlsProtocolVersion(int version);
    void setHlsMediaTitle(const char* title); // NULL keeps the earlier title
    void incRebufferingsCount();
    void setLinkSpeed(int sample); // only positive samples count

    // The record goes out once per playback, whichever comes first, its end or its stop. Answers whether
    // the caller is the first, and so sends it. A new playback clears the mark.
    bool markTrackItemSent() { return m_fgTrackItemSent.exchange(1) == 0; }
    void clearTrackItemSent() { m_fgTrackItemSent = 0; }

    // An HLS error report has written the exit code, which the error events then leave alone.
    void setInHlsState(unsigned char state) { m_fgInHlsState = state; }
    unsigned char getInHlsState() const { return m_fgInHlsState; }

    // A Smooth Streaming playback has had an error, so that its end does not count as a success.
    void setErrorState(unsigned char state) { m_fgErrorState = state; }
    unsigned char getErrorState() const { return m_fgErrorState; }

    void sendTrackItem();
    void sendHlsInfoCode(ZEP_TRACK_HLS_INFO_CODE_T& info);

    // The thread runs from the first threadInit until as many threadDeinit have come.
    int threadInit();
    int threadDeinit();

    // Samples the stream at once and then every two seconds. Clearing waits for a sample in progress, so the
    // stream may be destroyed afterwards.
    void threadSetPistrm(LinkSpeedSource* stream);
    void threadClearPistrm();

private:
    MiscItem();

    template<typename Field, typename Value>
    void set(Field _ZEP_TRACK_ITEM_T::*field, Value value);
    void setText(char (&field)[ZEP_TRACK_TEXT_LENGTH + 1], const char* text);

    static void* threadMain(void* instance);
    void threadLoop();

    std::atomic<unsigned char> m_fgTrackItemSent {0};
    std::atomic<unsigned char> m_fgInHlsState {0};
    std::atomic<unsigned char> m_fgErrorState {0};

    std::mutex m_recordMutex; // innermost
    int64_t m_i8LinkSpeedSum = 0;
    int32_t m_i4LinkSpeedCount = 0;
    _ZEP_TRACK_ITEM_T m_miscItem {};

    std::mutex m_lifeMutex; // outermost: held while the thread is started or joined
    int32_t m_i4PistrmCount = 0;
    pthread_t m_tThread {};

    Semaphore m_threadSemaphore;    // guards what follows; held during a sample
    bool m_fgThreadRunning = false; // written with both locks held
    bool m_fgSampleNow = false;
    LinkSpeedSource* m_pCurPistrm = nullptr;
};

#define MISC_ITEM_LOG(format, ...) \
    PrintToStderr("[MiscItem][%s][%d]" format, __func__, __LINE__, ##__VA_ARGS__)
