// Requests for data, their answers and their cancellation. A source has at most one request outstanding.
#include "push_player/MsePlayback.h"

#include "push_player/request_counts.h"
#include "support/exception_barrier.h"
#include "support/numbers.h"

#include <sstream>

namespace {

std::string Printout(const sbuffer& buffer)
{
    std::ostringstream text;
    text << buffer;
    return text.str();
}

bool MayRequest(const sbuffer& buffer)
{
    if (HasOutstandingRequest(buffer)) {
        LOG_COMMON(kMseLog, "Not RequestData,(In, Out, srcID) = (%d, %d, %d)",
            static_cast<int>(buffer.u4GetRequestsIn()), static_cast<int>(buffer.u4GetRequestsOut()),
            static_cast<int>(buffer.u8GetSrcId()));
        return false;
    }
    if (buffer.fgIsWriteEOS() || buffer.fgIsEos()) {
        PrintToStderr("MsePlayback::eRequestData all data has sent down %s", Printout(buffer).c_str());
        return false;
    }
    return true;
}

// Reads the browser's buffers, which is calling the browser: no lock may be held.
std::vector<sbuffer::Entry> CopyFrames(const UVAWriteDataEvent& event)
{
    std::vector<sbuffer::Entry> copies;
    for (UVADecoderBuffer** entry = event.buffers; entry && *entry; ++entry) {
        UVADecoderBuffer* frame = *entry;
        auto copy = std::make_shared<KELUVADecoderBuffer>(
            frame->config, frame->presentation_time, frame->ordering_time, frame->duration);
        copy->vConvertUVADecoderBuffer(frame);
        copies.push_back(std::move(copy));
    }
    return copies;
}

void QueueAnswer(sbuffer& buffer, std::vector<sbuffer::Entry> frames, WRITE_DATA_STATUS_T status)
{
    for (sbuffer::Entry& frame : frames) {
        if (buffer.eGetStreamType() != sbuffer::STREAM_AUDIO
            && buffer.eGetStreamType() != sbuffer::STREAM_VIDEO)
            buffer.eSetStreamType(frame);
        buffer.vAdd(std::move(frame));
    }
    if (status != WRITE_DATA_OK) {
        LOG_IMPORTANT(kMseLog, "MsePlayback::writeData, %s",
            status == WRITE_DATA_EOS ? "WRITE_DATA_EOS" : "WRITE_DATA_ERROR");
        buffer.vAdd(nullptr);
        buffer.vSetWriteEOS(true);
    }
}

void Rewind(sbuffer& buffer)
{
    vResetRequestCounts(buffer);
    buffer.vFlush();
    buffer.vClrEos();
    buffer.vSetWriteEOS(false);
}

} // namespace

// The request counts as outstanding before the browser hears of it, as the answer may be quicker than
// handleEvent's return.
PUSH_PLAYBACK_RET_T MsePlayback::eRequestData(Lock& lock, sbuffer* buffer, unsigned count)
{
    if (!MayRequest(*buffer))
        return PUSH_PLAYBACK_RET_FAIL;
    vUpRequestsOut(*buffer);
    buffer->vSetState(sbuffer::STATE_DATA_REQUESTED);

    lock.unlock();
    auto* event = new (std::nothrow) NeedMSEDataEvent(buffer->u8GetSrcId(), count);
    LOG_COMMON(kLog, "NeedMSEDataEvent(address, srcID) = (%p, %d)", static_cast<void*>(event),
        static_cast<int>(buffer->u8GetSrcId()));
    LOG_COMMON(kLog, "NeedMSEDataEvent Enter");
    const int status = SendToBrowser(event);
    LOG_COMMON(kLog, "NeedMSEDataEvent Leave");
    lock.lock();

    if (status == UVAClient::kAccepted) {
        PrintToStderr("MsePlayback::eRequestData, %s", Printout(*buffer).c_str());
        return PUSH_PLAYBACK_RET_OK;
    }
    if (HasOutstandingRequest(*buffer) && buffer != m_pAnswering) // unless a write answers it all the same
        vDownRequestsOut(*buffer);
    PrintToStderr("MsePlayback::eRequestData FAILED");
    return PUSH_PLAYBACK_RET_FAIL;
}

PUSH_PLAYBACK_RET_T MsePlayback::eWriteData(void* pWrite)
{
    const auto& write = *static_cast<const PLUGIN_WRITEDATA_T*>(pWrite);
    const std::unique_ptr<UVAWriteDataEvent> pEv(
        write.pEv); // outlives the lock: its destructor is the browser's
    if (!pEv) {
        LOG_ERROR(kLog, "pEv is NULL");
        return PUSH_PLAYBACK_RET_FAIL;
    }
    LOG_COMMON(kLog, "pEv is %p", static_cast<void*>(pEv.get()));

    Lock lock(m_lock);
    sbuffer* buffer = BufferAwaitingWrite(pEv->source_id);
    if (!buffer || !StoreAnswer(lock, *buffer, *pEv, write.eStatus))
        return PUSH_PLAYBACK_RET_FAIL;
    std::optional<uint32_t> u4BufTimeEnd = BufferedTimeToReport(*buffer);
    const std::string printout = Printout(*buffer);
    lock.unlock();

    if (u4BufTimeEnd) {
        NotifyOwner(PUSH_PLAYBACK_UPDATE_BUFFER_TIME, &*u4BufTimeEnd);
        LOG_COMMON(kLog, "%lu ms", static_cast<unsigned long>(*u4BufTimeEnd));
    }
    PrintToStderr("MsePlayback::writeData completed, %s", printout.c_str());
    return PUSH_PLAYBACK_RET_OK;
}

// Copies the frames without the lock, and answers the request whatever comes of it: a write that cannot be
// stored is lost, but its source does not wait for it for ever, as the next pull asks again.
bool MsePlayback::StoreAnswer(
    Lock& lock, sbuffer& buffer, const UVAWriteDataEvent& event, WRITE_DATA_STATUS_T status)
{
    m_pAnswering = &buffer;
    lock.unlock();
    std::vector<sbuffer::Entry> frames;
    bool stored = CatchAll(false, [&] {
        frames = CopyFrames(event);
        return true;
    });
    lock.lock();
    m_pAnswering = nullptr;

    stored = stored && CatchAll(false, [&] {
        QueueAnswer(buffer, std::move(frames), status);
        return true;
    });
    vUpRequestsIn(buffer);
    if (!stored)
        LOG_ERROR(kLog, "the data of source %u cannot be stored: it is asked for again", buffer.u8GetSrcId());
    return stored;
}

// Logs why there is none.
sbuffer* MsePlayback::BufferAwaitingWrite(uint32_t sourceId)
{
    const auto found = m_mapSourceBuffers.find(sourceId);
    if (sourceId == UVAWriteDataEvent::NO_ID)
        LOG_ERROR(kLog, "source_id is NO_ID");
    else if (found == m_mapSourceBuffers.end())
        LOG_ERROR(kLog, "source_id %u is unknown", sourceId);
    else if (!HasOutstandingRequest(*found->second))
        LOG_ERROR(kLog, "Mseplayback do not write data");
    else
        return found->second.get();
    return nullptr;
}

// How far the video is buffered, as long as more is to come and that lies ahead.
std::optional<uint32_t> MsePlayback::BufferedTimeToReport(const sbuffer& buffer) const
{
    const double end = buffer.dfGetLastPtsIn();
    const bool ahead = end > m_dCurTime && end > m_dSeekPostion;
    if (!ahead || buffer.fgIsWriteEOS() || buffer.eGetStreamType() != sbuffer::STREAM_VIDEO)
        return std::nullopt;
    return SecondsToMilliseconds<uint32_t>(end);
}

PUSH_PLAYBACK_RET_T MsePlayback::eCancelDataRequest(sbuffer* buffer, double position)
{
    if (!buffer) {
        LOG_ERROR(kLog, "srcID == NULl, do nothing");
        return PUSH_PLAYBACK_RET_FAIL;
    }
    LOG_COMMON(kLog, "call browser cancel event Enter");
    const int status =
        SendToBrowser(new (std::nothrow) CancelDataRequestsEvent(position, buffer->u8GetSrcId()));
    LOG_COMMON(kLog, "call browser cancel event Leave");
    if (status == UVAClient::kAccepted)
        return PUSH_PLAYBACK_RET_OK;
    LOG_ERROR(kLog, "call browser cancel event error = %d", status);
    return PUSH_PLAYBACK_RET_FAIL;
}

// With pulls kept out. Answers what the last source did.
PUSH_PLAYBACK_RET_T MsePlayback::eCancelDataRequestAll(double position)
{
    LOG_CALL(kLog, "Enter, position = %f", position);
    PUSH_PLAYBACK_RET_T result = PUSH_PLAYBACK_RET_FAIL;
    for (sbuffer* buffer : SourceBuffers()) {
        result = eCancelDataRequest(buffer, position);
        if (result == PUSH_PLAYBACK_RET_OK) {
            LOG_COMMON(kLog, "cancel success");
            const Lock lock(m_lock);
            Rewind(*buffer);
        } else {
            LOG_ERROR(kLog, "cancel fail");
        }
    }
    return result;
}
