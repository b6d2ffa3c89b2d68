// What the platform player reports, and the two ways out: to the owner and to the browser.
#include "push_player/MsePlayback.h"

#include "support/exception_barrier.h"

void MsePlayback::vEventNotify(_MSE_NFY_EVENT_TYPE_T type, _MSE_NFY_EVENT_DATA_T* data)
{
    LOG_COMMON(kLog, "Enter, event type=%d", type);
    // An exception must not unwind into the platform player, which is the caller here.
    CatchAll([&] { HandleEvent(type, data); });
    LOG_COMMON(kLog, "Leave");
}

void MsePlayback::HandleEvent(_MSE_NFY_EVENT_TYPE_T type, _MSE_NFY_EVENT_DATA_T* data)
{
    // A type without a case is only logged.
    switch (type) {
    case MSE_NFY_EVENT_ERROR: {
        uint32_t u4ErrorType = data ? data->u4ErrorKind : PUSH_PLAYBACK_ERROR_OTHER;
        // The owner sees only 0 to 3: a kind of 2 stays, and a kind of 7 becomes 0, as does an
        // event without data.
        if (u4ErrorType > PUSH_PLAYBACK_ERROR_TYPE3)
            u4ErrorType = PUSH_PLAYBACK_ERROR_OTHER;
        NotifyOwner(PUSH_PLAYBACK_ERROR, &u4ErrorType);
        break;
    }
    case MSE_NFY_EVENT_EOS:
        LOG_IMPORTANT(kLog, "MSE_PLAYBACK_EOS");
        NotifyOwner(PUSH_PLAYBACK_EOS, data);
        break;
    case MSE_NFY_EVENT_BUFFER_UNDERFLOW:
        LOG_IMPORTANT(kLog, "MSE_NFY_EVENT_BUFFER_UNDERFLOW");
        if (SeekAwaited())
            break;
        // Walks a returned list, not the map, so m_lock is not held while the browser is called.
        // The pointers stay good because no source goes before the engine does, and a buffer's id
        // needs no lock.
        for (const sbuffer* buffer : SourceBuffers())
            SendToBrowser(new (std::nothrow) BufferingStreamUnderrunEvent(buffer->u8GetSrcId()));
        break;
    case MSE_NFY_EVENT_BUFFER_READY:
        LOG_IMPORTANT(kLog, "MSE_NFY_EVENT_BUFFER_READY");
        SendToBrowser(new (std::nothrow) UVAEvent(UVAEvent::BufferingStreamBuffered));
        break;
    case MSE_NFY_EVENT_CURRENT_TIME:
        if (HOST_REQUIRES(kLog, data))
            OnCurrentTime(data->dfSeconds);
        break;
    case MSE_NFY_EVENT_VIDEO_SIZE:
        if (HOST_REQUIRES(kLog, data))
            OnVideoSize(data->tVideoSize.i4Width, data->tVideoSize.i4Height, data->tVideoSize.dfAspect);
        break;
    }
}

// Decoding starts at the key frame before a seek's target. The position stays at the target until playback
// has passed it.
void MsePlayback::OnCurrentTime(double seconds)
{
    Lock lock(m_lock);
    // After a seek to 30, reports of 28.5 and of exactly 30 keep the position at 30 and are not
    // passed on, while 30.2 is. While a seek is awaited, even 45 is held back.
    const bool passed = seconds > m_dSeekPostion && !m_fgSeekAwaited;
    m_dCurTime = passed ? seconds : m_dSeekPostion;
    // NotifyOwner takes m_lock itself, and a std::mutex must not be locked twice by one thread.
    lock.unlock();

    if (passed)
        NotifyOwner(PUSH_PLAYBACK_CURRENTTIME, &seconds);
    else
        LOG_COMMON(kLog, "not notify CurTime(%fs)", seconds);
}

void MsePlayback::OnVideoSize(int32_t width, int32_t height, double aspect)
{
    Lock lock(m_lock);
    // The aspect is compared exactly, so the slightest change counts as a resize.
    if (width == m_tVideoSize.i4Width && height == m_tVideoSize.i4Height && aspect == m_tVideoSize.dfAspect) {
        LOG_COMMON(kLog, "video resize no change, return");
        return;
    }
    // The event carries no duration, so the old one is kept. The owner gets a pointer to this
    // local copy, which no other thread can change once the lock is released.
    VIDEO_SIZE_T size {m_tVideoSize.dfDuration, width, height, aspect};
    m_tVideoSize = size;
    lock.unlock();

    LOG_IMPORTANT(kLog, "duration=%f,width=%d,height=%d,aspect=%f", size.dfDuration, width, height, aspect);
    NotifyOwner(PUSH_PLAYBACK_VIDEORESIZE, &size);
}

// Logs why an underflow is not passed on.
bool MsePlayback::SeekAwaited()
{
    const Lock lock(m_lock);
    if (m_fgSeekAwaited)
        LOG_COMMON(kLog, "a seek is awaited: not notify the underflow");
    return m_fgSeekAwaited;
}

void MsePlayback::NotifyOwner(PUSH_PLAYBACK_EVENT_T event, void* data)
{
    // Copying the pair under the lock keeps a callback from being called with another's tag. The
    // data is passed on as it is and must outlive the call, which a caller's local does.
    Lock lock(m_lock);
    const PUSH_PLAYBACK_CALLBACK_T notify = m_pfnNotify;
    void* tag = m_pvNotifyTag;
    lock.unlock();
    if (notify)
        notify(event, tag, data);
}

int MsePlayback::SendToBrowser(UVAEvent* event)
{
    constexpr int kRefused = 0;
    // The event goes with the call and is not touched afterwards, whatever the answer. An
    // exception counts as kRefused.
    if (event && m_pUVAClient)
        return CatchAll(kRefused, [&] { return m_pUVAClient->handleEvent(event); });
    // Reached only when nothing was handed over: the event is still owned here, or is null, which
    // delete accepts.
    delete event;
    return kRefused;
}
