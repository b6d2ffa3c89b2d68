// The pull: which frame is next, keeping the queues filled, and decryption. All on the platform player's
// thread, with the PlaybackHost mutex held.
#include "push_player/MsePlayback.h"

#include "push_player/request_counts.h"
#include "support/exception_barrier.h"
#include "support/numbers.h"

namespace {

// In frames. Audio has more of them to the second.
struct Refill {
    uint32_t below;
    unsigned request;
};
constexpr Refill kAudioRefill {90, 120};
constexpr Refill kVideoRefill {50, 60};

bool IsAudio(const sbuffer& buffer)
{
    return buffer.eGetStreamType() == sbuffer::STREAM_AUDIO;
}

Frame FrameWithoutData(FRAME_TYPE_T type = FRAME_TYPE_NONE)
{
    return {type, nullptr, 0, 0, nullptr};
}

// A frame without a usable time goes at once. Its turn would never come, and its source would wait behind it.
double PlaceInOrder(const UVADecoderBuffer& frame)
{
    return std::isfinite(frame.ordering_time) ? frame.ordering_time
                                              : -std::numeric_limits<double>::infinity();
}

// Keeps the decryptor for as long as the key stays the same.
bool Decrypt(UVADecoderBuffer& frame, std::unique_ptr<FrameDecryptor>& decryptor, UVADRMBackend* backend)
{
    LOG_COMMON(kMseLog, "has KID");
    if (decryptor && !decryptor->fgIsSameKeyID(frame.GetKeyId(), frame.GetKeyIdSize()))
        decryptor.reset();
    if (!decryptor && backend) {
        decryptor = std::make_unique<FrameDecryptor>(frame, *backend);
        if (!decryptor->fgHasDecryptor())
            decryptor.reset();
    }
    return decryptor && decryptor->fgDecrypt(frame);
}

} // namespace

Frame MsePlayback::rGetNextFrame()
{
    Frame frame = FrameWithoutData();
    CatchAll([&] { frame = PullFrame(); });
    return frame;
}

Frame MsePlayback::PullFrame()
{
    Lock lock(m_lock);
    RefillEmptyBuffers(lock);
    if (TakeEndOfStream())
        return FrameWithoutData(FRAME_TYPE_EOS);

    // The frame that an empty source is waiting for may be the earliest.
    const auto isEmpty = [](const auto& entry) { return entry.second->fgIsEmpty(); };
    if (std::any_of(m_mapSourceBuffers.begin(), m_mapSourceBuffers.end(), isEmpty)) {
        LOG_COMMON(kLog, "exist empty source buffer");
        return FrameWithoutData();
    }
    sbuffer* buffer = prSelectNextSourceBuffer();
    if (!buffer) {
        LOG_COMMON(kLog, "prSelectNextSourceBuffer is NULL");
        return FrameWithoutData();
    }
    RefillIfLow(lock, *buffer);
    return ServeHead(std::move(lock), *buffer);
}

// The walk survives a source that is added while the lock is given up: a map's entries do not move.
void MsePlayback::RefillEmptyBuffers(Lock& lock)
{
    for (const auto& [id, buffer] : m_mapSourceBuffers) {
        if (!buffer->fgIsEos() && !HasOutstandingRequest(*buffer) && buffer->fgIsEmpty()) {
            LOG_COMMON(kLog, "%s, ASKS FOR MORE WHEN EMPTY", "rGetNextFrame");
            eRequestData(lock, buffer.get(), kRequestWhenEmpty);
        }
    }
}

void MsePlayback::RefillIfLow(Lock& lock, sbuffer& buffer)
{
    const Refill& refill = IsAudio(buffer) ? kAudioRefill : kVideoRefill;
    if (!HasOutstandingRequest(buffer) && buffer.u4GetSize() < refill.below) {
        LOG_COMMON(kLog, "MsePlayback::rGetNextFrame ASKS FOR MORE Data");
        eRequestData(lock, &buffer, refill.request);
    }
}

// True once, when every source has ended. A page may play before it attaches its sources, so none is no end.
bool MsePlayback::TakeEndOfStream()
{
    const auto hasEnded = [](const auto& entry) { return entry.second->fgIsEos(); };
    if (m_fgAllEosSent || m_mapSourceBuffers.empty()
        || !std::all_of(m_mapSourceBuffers.begin(), m_mapSourceBuffers.end(), hasEnded))
        return false;
    LOG_IMPORTANT(kLog, "all buffer state are EOS");
    m_fgAllEosSent = true;
    return true;
}

// The source with the earliest head, and of several the one with the lowest id. Ends those whose head is the
// marker.
sbuffer* MsePlayback::prSelectNextSourceBuffer()
{
    sbuffer* chosen = nullptr;
    double earliest = std::numeric_limits<double>::infinity();
    for (const auto& [id, buffer] : m_mapSourceBuffers) {
        if (buffer->fgIsEos())
            continue;
        const sbuffer::Entry head = buffer->prPeekFront();
        if (!head) {
            buffer->vSetState(sbuffer::STATE_EOS);
            LOG_IMPORTANT(kLog, "set buffer[%d] state as EOS", static_cast<int>(id));
        } else if (PlaceInOrder(*head) < earliest) {
            earliest = PlaceInOrder(*head);
            chosen = buffer.get();
        }
    }
    return chosen;
}

// Decrypts and copies without the lock. A frame that cannot be decrypted stays at the head until its key
// comes, and one that cannot be copied until the next pull, which does not decrypt it again.
Frame MsePlayback::ServeHead(Lock lock, sbuffer& buffer)
{
    const bool audio = IsAudio(buffer);
    UVADRMBackend* backend = m_pDrmBackend;
    lock.unlock();

    const sbuffer::Entry head = buffer.prFront();
    const uint32_t id = buffer.u8GetSrcId();
    if (head->GetKeyIdSize() != 0 && !IsDecryptedHead(id, head)) {
        std::weak_ptr<UVADecoderBuffer>& decrypted = m_decryptedHeads[id]; // before the data is changed
        if (!Decrypt(*head, m_pFrameDecryptor[audio ? 0 : 1], backend)) {
            LOG_IMPORTANT(kLog, "decrypt error");
            return FrameWithoutData();
        }
        decrypted = head;
    }
    if (!head->GetData()) {
        PopHead(buffer);
        LOG_ERROR(kLog, "MsePlayback::rGetNextFrame GetData returned NULL");
        return FrameWithoutData();
    }
    Frame frame {audio ? FRAME_TYPE_AUDIO : FRAME_TYPE_VIDEO, head->GetData(), head->GetDataSize(),
        SecondsToMilliseconds<uint64_t>(head->presentation_time), nullptr};
    PopHead(buffer);
    return frame;
}

// The same frame, and not one that a seek's flush has let another take the place of.
bool MsePlayback::IsDecryptedHead(uint32_t sourceId, const sbuffer::Entry& head) const
{
    const auto found = m_decryptedHeads.find(sourceId);
    if (found == m_decryptedHeads.end())
        return false;
    const std::weak_ptr<UVADecoderBuffer>& decrypted = found->second;
    return !decrypted.owner_before(head) && !head.owner_before(decrypted);
}

void MsePlayback::PopHead(sbuffer& buffer)
{
    m_decryptedHeads.erase(buffer.u8GetSrcId());
    buffer.vPopFront();
}
