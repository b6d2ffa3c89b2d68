// How sources come and go.
#include "push_player/MsePlayback.h"

#include "push_player/stream_info.h"
#include "support/numbers.h"

#include <cstdlib>
#include <utility>

using UVABackend::SourceDescription;

namespace {

constexpr double kStartOfMedium = 0.01; // seconds

double DurationOf(const SourceDescription& description)
{
    if (description.duration_ms == 0 || description.duration_ms == std::numeric_limits<uint64_t>::max())
        return std::numeric_limits<double>::infinity();
    const double seconds = static_cast<double>(description.duration_ms) / kMillisecondsPerSecond;
    LOG_COMMON(kMseLog, "duration=%f", seconds);
    return seconds;
}

// The host may open the same record again, so nothing that has been released stays in it.
void ReleaseSources(MSE_PLAYBACK_PARAM_T& param)
{
    for (SourceDescription** entry = param.ppSources; entry && *entry; ++entry)
        delete std::exchange(*entry, nullptr);
    delete[] std::exchange(param.ppSources, nullptr);
    free(std::exchange(param.pvHostBlock, nullptr));
}

} // namespace

void MsePlayback::AddInitialSources(MSE_PLAYBACK_PARAM_T& param)
{
    for (int index = 0; param.ppSources && param.ppSources[index]; ++index) {
        if (eAddSource(param.ppSources[index]) == PUSH_PLAYBACK_RET_OK)
            LOG_IMPORTANT(kLog, "AddSource[%d] ok", index);
        else
            LOG_ERROR(kLog, "AddSource[%d] error", index);
    }
    ReleaseSources(param);
}

PUSH_PLAYBACK_RET_T MsePlayback::eAttachSource(void* pSourceDesc)
{
    TRACE_CALL(kLog);
    auto* description = static_cast<SourceDescription*>(pSourceDesc);
    const PUSH_PLAYBACK_RET_T result = eAddSource(description);
    if (!description)
        return result;

    const int status = SendToBrowser(new (std::nothrow) BufferingStreamUnderrunEvent(description->source_id));
    if (status == UVAClient::kAccepted)
        LOG_COMMON(kLog, "handle BufferingStreamUnderrunEvent ok");
    else
        LOG_ERROR(kLog, "handle BufferingStreamUnderrunEvent error, eStatus=%d", status);

    const Lock lock(m_lock);
    m_tVideoSize.dfDuration = DurationOf(*description);
    return result;
}

PUSH_PLAYBACK_RET_T MsePlayback::eAddSource(SourceDescription* description)
{
    if (!description) {
        LOG_ERROR(kLog, "sourceDesc is NULL, return");
        return PUSH_PLAYBACK_RET_FAIL;
    }
    NoteMimeType(m_tStreamInfo, description->mime_type);
    const uint32_t id = description->source_id;
    if (const Lock lock(m_lock); m_mapSources.count(id)) {
        LOG_ERROR(kLog, "already exist");
        return PUSH_PLAYBACK_RET_FAIL;
    }
    auto source = std::make_unique<media_source>(description);
    auto buffer = std::make_unique<sbuffer>();
    buffer->vSetSrcId(id);

    // Before a pull can see the buffer: the cancellation would withdraw a request that the pull had sent, and
    // the source would wait for its answer for ever.
    PUSH_PLAYBACK_RET_T result = AnnounceSeekPosition(*buffer);

    Lock lock(m_lock);
    sbuffer* filed = m_mapSourceBuffers.emplace(id, std::move(buffer)).first->second.get();
    m_mapSources.emplace(id, std::move(source));
    if (result != PUSH_PLAYBACK_RET_OK)
        return result;
    LOG_COMMON(kLog, "call eRequestData, first requestData");
    result = eRequestData(lock, filed, kRequestWhenEmpty);
    if (result != PUSH_PLAYBACK_RET_OK)
        LOG_ERROR(kLog, "call eRequestData error, ret = %d", result);
    return result;
}

// A cancellation is how the browser learns where a source that joins after a seek is to begin.
PUSH_PLAYBACK_RET_T MsePlayback::AnnounceSeekPosition(sbuffer& buffer)
{
    Lock lock(m_lock);
    const double position = m_dSeekPostion;
    lock.unlock();
    if (position <= kStartOfMedium)
        return PUSH_PLAYBACK_RET_OK;

    LOG_COMMON(kLog, "m_dSeekPostion = %f", position);
    const PUSH_PLAYBACK_RET_T result = eCancelDataRequest(&buffer, position);
    if (result != PUSH_PLAYBACK_RET_OK)
        LOG_ERROR(kLog, "call eCancelDataRequest error, ret=%d", result);
    return result;
}

PUSH_PLAYBACK_RET_T MsePlayback::eRemoveSource(unsigned int)
{
    LOG_CALL(kLog, "Enter");
    return PUSH_PLAYBACK_RET_OK;
}

// In ascending source id, for a walk that calls the browser.
std::vector<sbuffer*> MsePlayback::SourceBuffers()
{
    std::vector<sbuffer*> buffers;
    const Lock lock(m_lock);
    for (const auto& [id, buffer] : m_mapSourceBuffers)
        buffers.push_back(buffer.get());
    return buffers;
}

void MsePlayback::vRemoveSouces()
{
    m_mapSources.clear();
}

void MsePlayback::vRemoveSouceBuffers()
{
    m_mapSourceBuffers.clear();
}
