#include "stream/IBasePIStrm.h"

#include "support/exception_barrier.h"
#include "support/log_components.h"
#include "support/numbers.h"
#include "support/range_lock.h"

#include <algorithm>

namespace {

constexpr const LogComponent& kLog = kStreamBaseLog;
constexpr LogChannel kPipeLog {&eZEPIBasePIStrmLogID, &eZEPIBasePIStrmLogLevel};

std::string PipeName(unsigned number)
{
    std::string name = "/tmp/IBasePIStrm_" + KEL::ChangeNumToString(number);
    LOG_CALL(kLog, "pipename = %s", name.c_str());
    return name;
}

// The body of an operation that a stream may leave out.
int Ignore(const char* operation)
{
    LOG_CALL(kLog, "%s Enter", operation);
    return 0;
}

void Unsupported(const char* operation)
{
    LOG_CALL(kLog, "%s do not support, if needed, please implement in derived class", operation);
}

} // namespace

std::atomic<unsigned> IBasePIStrm::m_index {1};

IBasePIStrm::IBasePIStrm(PLUGIN_TYPE_E type)
    : m_number(m_index++)
    , m_ePluginType(type)
    , m_pipe(PipeName(m_number).c_str())
{
    LOG_CALL(kLog, "[%s],[%d] Enter", __func__, __LINE__);
    LOG_CALL(kLog, "[%s],[%d] Leave", __func__, __LINE__);
}

IBasePIStrm::~IBasePIStrm()
{
    LOG_CALL(kLog, "[%s],[%d] Enter", __func__, __LINE__);
    LOG_CALL(kLog, "[%s],[%d] Leave", __func__, __LINE__);
}

// ---- Default operations ----------------------------------------------------------------------------------

// clang-format off
int IBasePIStrm::SetKeySystem(const char*) { return Ignore(__func__); }
int IBasePIStrm::AttachSource(void*) { return Ignore(__func__); }
int IBasePIStrm::RemoveSource(unsigned long) { return Ignore(__func__); }
int IBasePIStrm::WriteData(void*) { return Ignore(__func__); }
int IBasePIStrm::SetDataAttribute(void*) { return Ignore(__func__); }
int IBasePIStrm::SetSetLoop(int) { return Ignore(__func__); }
int IBasePIStrm::SetCache(bool) { return Ignore(__func__); }
int IBasePIStrm::SetVisible(bool) { return Ignore(__func__); }
int IBasePIStrm::SetClipRect(void*) { return Ignore(__func__); }
void IBasePIStrm::SetExitFlag(bool) { Ignore(__func__); }
void IBasePIStrm::SetNPStream(void*) { Unsupported(__func__); }
// clang-format on

int IBasePIStrm::SendMouseEvent(void*)
{
    Unsupported(__func__);
    return -1;
}

bool IBasePIStrm::GetPlayerInfo(_PLAYBACK_TYPE_E, _ZEP_PLAYER_INFO_T*)
{
    LOG_TO(kPipeLog, "Enter");
    return true;
}

bool IBasePIStrm::StartWork()
{
    LOG_CALL(kLog, "Leave, not support");
    return false;
}

bool IBasePIStrm::StopWork()
{
    LOG_CALL(kLog, "Leave, not support");
    return false;
}

// ---- Settings --------------------------------------------------------------------------------------------

void IBasePIStrm::SetUrl(const char* pcUrl)
{
    if (!pcUrl)
        return LOG_ERROR(kLog, "[%s][%d] Leave, pcUrl == NULL", __func__, __LINE__);
    m_cUrl = pcUrl;
    LOG_CALL(kLog, "m_cUrl = %s", LoggableUrl(pcUrl).c_str());
}

void IBasePIStrm::SetCookie(const char* pcCookie)
{
    if (!pcCookie)
        return LOG_ERROR(kLog, "[%s][%d] pcCookie ==NULL", __func__, __LINE__);
    m_cCookie = pcCookie;
}

void IBasePIStrm::SetUserAgent(const char* pUserAgent)
{
    if (!pUserAgent)
        return LOG_CALL(kLog, "%s leave pUserAgent = NULL", __func__);
    m_pUserAgent = pUserAgent;
    LOG_CALL(kLog, "m_pUserAgent = %s", pUserAgent);
}

void IBasePIStrm::SetMimetype(const char* mimeType)
{
    if (!mimeType)
        return LOG_ERROR(kLog, "[%s][%d] mimeType ==NULL, return", __func__, __LINE__);
    m_Mimetype = mimeType;
    LOG_CALL(kLog, "m_Mimetype = %s", mimeType);
}

void IBasePIStrm::SetProxy(const char* proxy)
{
    if (!proxy)
        return LOG_CALL(kLog, "pProxyUrl=NULL");
    m_cProxyUrl = proxy;
    LOG_CALL(kLog, "m_cProxyUrl = %s", LoggableUrl(proxy).c_str());
}

void IBasePIStrm::SetCA(const char* caFile, const char* caPath)
{
    m_pCAFile = caFile;
    m_pCAPath = caPath;
}

int IBasePIStrm::SetResolution(int width, int height)
{
    LOG_CALL(kLog, "[%s],[%d] Enter", __func__, __LINE__);
    if (!HOST_REQUIRES(kLog, width >= 0 && height >= 0))
        return -1;
    m_iResWidth = width;
    m_iResHeight = height;
    LOG_CALL(kLog, "[%s],[%d] Leave", __func__, __LINE__);
    return 0;
}

int IBasePIStrm::SetShrinkprecent(int percent)
{
    if (!HOST_REQUIRES(kLog, percent >= 0))
        return -1;
    m_iShrinkPercent = percent;
    return 0;
}

int IBasePIStrm::GetUrl(char* buffer) const
{
    buffer[m_cUrl ? m_cUrl->copy(buffer, kUrlBufferSize - 1) : 0] = '\0';
    return 0;
}

int IBasePIStrm::GetMediaType(BROWSER_PLUGIN_MEDIA_TYPE_T* type) const
{
    *type = m_ePluginMediaType;
    return 0;
}

// ---- State -----------------------------------------------------------------------------------------------

int IBasePIStrm::SetPos(int x, int y, int width, int height)
{
    const std::lock_guard lock(m_mutex);
    m_tPosition = {x, y, width, height};
    return 0;
}

int IBasePIStrm::GetPos(int* x, int* y, int* width, int* height) const
{
    const std::lock_guard lock(m_mutex);
    *x = m_tPosition.i4X;
    *y = m_tPosition.i4Y;
    *width = m_tPosition.i4Width;
    *height = m_tPosition.i4Height;
    return 0;
}

int IBasePIStrm::GetState(PISTRM_STATE_T* state) const
{
    *state = m_eState;
    return 0;
}

int IBasePIStrm::GetErrorState(int* state) const
{
    *state = m_iErrorState;
    return 0;
}

// ---- The pipe --------------------------------------------------------------------------------------------

bool IBasePIStrm::WriteCommand(STRM_COMMAND_T& command)
{
    LOG_TO(kPipeLog, "%s Enter,write msg type = %d", __func__, static_cast<int>(command.eMsgType));
    if (command.eMsgType == STRM_COMMAND_INIT)
        command.tData.tInitParam.u4Medium = ++m_u4LastMedium;
    return CatchAll(false, [&] { return m_pipe.Write(reinterpret_cast<char*>(&command), sizeof command); });
}

void IBasePIStrm::KeepWriteEvent(std::unique_ptr<UVAWriteDataEvent> event)
{
    const std::lock_guard lock(m_mutex);
    m_writeEvents.push_back(std::move(event));
}

std::unique_ptr<UVAWriteDataEvent> IBasePIStrm::TakeWriteEvent(const UVAWriteDataEvent* event)
{
    const std::lock_guard lock(m_mutex);
    const auto found = std::find_if(
        m_writeEvents.begin(), m_writeEvents.end(), [&](const auto& kept) { return kept.get() == event; });
    if (found == m_writeEvents.end())
        return nullptr;
    std::unique_ptr<UVAWriteDataEvent> taken = std::move(*found);
    m_writeEvents.erase(found);
    return taken;
}

void IBasePIStrm::DropWriteEvents()
{
    decltype(m_writeEvents) dropped; // their destructors are the host's, and run outside the lock
    const std::lock_guard lock(m_mutex);
    dropped.swap(m_writeEvents);
}

// ---- The tear-down and the seeks ------------------------------------------------------------------------

// The count and the pipe change together, so that a SEEK which the worker reads meanwhile finds it right.
void IBasePIStrm::DropQueuedCommands()
{
    const KEL::RangeLock lock(m_Mutex_Seek);
    m_pipe.Reset();
    m_SeekCount = 0;
}

// The lock is held from before the write until the wait, so the answer cannot come first.
bool IBasePIStrm::AwaitCommandsSoFar()
{
    STRM_COMMAND_T sync = MakeCommand(STRM_COMMAND_SYNC);
    const std::lock_guard lock(m_semaphore);
    m_fgSynced = false;
    if (!WriteCommand(sync))
        return false;
    while (!m_fgSynced)
        m_semaphore.wait();
    return true;
}

void IBasePIStrm::AnswerSync()
{
    {
        const std::lock_guard lock(m_semaphore);
        m_fgSynced = true;
    }
    m_semaphore.wakeOne();
}

bool IBasePIStrm::WriteSeek(STRM_COMMAND_T& command, size_t& queued)
{
    const KEL::RangeLock lock(m_Mutex_Seek);
    const bool written = WriteCommand(command);
    if (written)
        ++m_SeekCount;
    queued = m_SeekCount;
    return written;
}

size_t IBasePIStrm::TakeQueuedSeek()
{
    const KEL::RangeLock lock(m_Mutex_Seek);
    if (m_SeekCount > 0)
        --m_SeekCount;
    return m_SeekCount;
}

size_t IBasePIStrm::QueuedSeeks() const
{
    const KEL::RangeLock lock(m_Mutex_Seek);
    return m_SeekCount;
}
