// The media-source support library: the platform player, which pulls coded frames from its host and shows
// them.
#pragma once

#include <tvplatform/abi.h>

#include <pthread.h>

#include <atomic>
#include <memory>

struct IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO;

enum FRAME_TYPE_T : int32_t {
    FRAME_TYPE_NONE = 0, // nothing for now: ask again
    FRAME_TYPE_EOS = 1,
    FRAME_TYPE_AUDIO = 2,
    FRAME_TYPE_VIDEO = 3,
};

// A coded frame's type follows its stream type (sbuffer::stream_type_t): 0 gives FRAME_TYPE_AUDIO.
static_assert(FRAME_TYPE_AUDIO == 2 && FRAME_TYPE_VIDEO == 3, "frames of stream type 0 are audio");

// The answer to a pull.
class TVPLATFORM_API Frame {
public:
    // Copies the data. The time is in milliseconds, and the encryption record NULL for clear data.
    Frame(FRAME_TYPE_T type, const unsigned char* data, unsigned size, unsigned long long pts,
        IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO* encryptInfo);

    FRAME_TYPE_T type;
    std::unique_ptr<unsigned char[]> data;
    unsigned size;
    unsigned long long pts;
};

enum MSE_VIDEO_CODEC_T : uint32_t {
    MSE_VIDEO_CODEC_UNKNOWN = 0,
    MSE_VIDEO_CODEC_H264 = 1,
    MSE_VIDEO_CODEC_VP8 = 3,
    MSE_VIDEO_CODEC_VP9 = 4,
};

enum MSE_AUDIO_CODEC_T : uint32_t {
    MSE_AUDIO_CODEC_UNKNOWN = 0,
    MSE_AUDIO_CODEC_AAC = 1,
    MSE_AUDIO_CODEC_VORBIS = 2,
};

struct MseStreamInfo {
    bool fgHasVideo;
    uint32_t u4VideoCodec; // an MSE_VIDEO_CODEC_T
    bool fgHasAudio;
    uint32_t u4AudioCodec; // an MSE_AUDIO_CODEC_T
    bool fgIs4K;           // what the set can play, not what the stream is
    bool fgIsVP9;
};
TV_PIN_SIZE(MseStreamInfo, 20);
TV_PIN_FIELD(MseStreamInfo, u4VideoCodec, 4);
TV_PIN_FIELD(MseStreamInfo, fgHasAudio, 8);
TV_PIN_FIELD(MseStreamInfo, u4AudioCodec, 12);
TV_PIN_FIELD(MseStreamInfo, fgIs4K, 16);
TV_PIN_FIELD(MseStreamInfo, fgIsVP9, 17);

// The comment on an event names the member of _MSE_NFY_EVENT_DATA_T that goes with it.
enum _MSE_NFY_EVENT_TYPE_T : int32_t {
    MSE_NFY_EVENT_ERROR = 1, // u4ErrorKind
    MSE_NFY_EVENT_EOS = 2,
    MSE_NFY_EVENT_BUFFER_UNDERFLOW = 3,
    MSE_NFY_EVENT_BUFFER_READY = 4,
    MSE_NFY_EVENT_CURRENT_TIME = 5, // dfSeconds
    MSE_NFY_EVENT_VIDEO_SIZE = 6,   // tVideoSize
};

union _MSE_NFY_EVENT_DATA_T {
    struct {
        int32_t i4Width;
        int32_t i4Height;
        double dfAspect; // of a pixel
    } tVideoSize;        // first and largest, so that `{}` zeroes every member
    uint32_t u4ErrorKind;
    double dfSeconds;
};

// What a platform player plays from. The player calls it on a thread of its own.
//
// A pull holds the host's mutex. To keep pulls out, the host raises the signal, which makes the player wait
// on the condition where it would have pulled again, and locks the mutex. When it is done it signals the
// condition, lowers the signal and unlocks.
class TVPLATFORM_API PlaybackHost {
public:
    PlaybackHost();
    PlaybackHost(const PlaybackHost&) = delete;
    PlaybackHost& operator=(const PlaybackHost&) = delete;
    virtual ~PlaybackHost();

    // Must not wait for data.
    virtual Frame rGetNextFrame() = 0;

    // The data is valid during the call. The host's mutex may be held.
    virtual void vEventNotify(_MSE_NFY_EVENT_TYPE_T type, _MSE_NFY_EVENT_DATA_T* data) = 0;

    void vSetSignalControl(unsigned char raised) { m_signal = raised; }
    unsigned char u1GetSignalControl() const { return m_signal; }
    pthread_mutex_t* pGetMutexControl() { return &m_mutex; }
    pthread_cond_t* pGetCondControl() { return &m_condition; }

private:
    std::atomic<unsigned char> m_signal {0};
    pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t m_condition = PTHREAD_COND_INITIALIZER;
};

// One thread at a time steers it. Close and the destructor wait for the player's thread, after which the host
// is not called again; all else returns at once and may be called with the host's mutex held.
class TVPLATFORM_API PlaybackInterface {
public:
    // NULL when there is no player to be had. The host must outlive it.
    static PlaybackInterface* Create(PlaybackHost* host);
    virtual ~PlaybackInterface();

    virtual void Configure(const MseStreamInfo* info) = 0; // read during the call only
    virtual void Close() = 0;
    virtual void Play(int speed) = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;

    // Forgets what it has pulled. Then it plays if `resume` is 1, and stays paused if it is 0.
    virtual void Seek(double seconds, int resume) = 0;

    // In 1/10000 of the screen.
    virtual void SetVideoWindow(int x, int y, int w, int h) = 0;

    // A pull in progress goes on.
    virtual void EnablePull(int enable) = 0;
};
