/*
 * Queues media frames, copies their bytes and matches them to decryptors by key id. Frames enter
 * an sbuffer at the back and leave at the front, and its changes ring the doorbell that a player
 * thread waits on. KELUVADecoderBuffer and Frame own copies of what they are given, so the buffer
 * they were made from may go away first. A FrameDecryptor keeps the key id it was created for, so
 * that a caller can check whether it fits the next frame.
 */
#include "doorbell.h"

#include <tvplatform/mse_buffers.h>
#include <tvplatform/mse_player.h>

#include <algorithm>
#include <cstring>
#include <iostream>

namespace {

// No buffer is ever set, so each character arrives in overflow. Returning anything but end-of-file
// counts as success and keeps the stream from going bad.
class Discard : public std::streambuf {
    int overflow(int character) override { return traits_type::not_eof(character); }
};

// Not make_unique, which would first fill the block with zeros.
std::unique_ptr<unsigned char[]> CopyOf(const unsigned char* data, unsigned size)
{
    // Null data gives null whatever the size, while a size of zero with real data gives a block
    // that is empty but not null.
    if (!data)
        return nullptr;
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
    memcpy(copy.get(), data, size);
    return copy;
}

std::vector<unsigned char> KeyIdOf(const UVADecoderBuffer& frame)
{
    const unsigned char* keyId = frame.GetKeyId();
    // For a null key id both ends of the range are null and the result is empty; the frame's size
    // is not consulted.
    return {keyId, keyId + (keyId ? frame.GetKeyIdSize() : 0)};
}

} // namespace

int32_t eZEPMsePlaybackCMIFLogID = 10, eZEPMsePlaybackCMIFLogCritical = 1,
        eZEPMsePlaybackCMIFLogImportant = 2;
int32_t LOGLVL = 1;
// Never deleted, so destructors of static objects can still log at exit.
std::ostream& DUMMYSTR = *new std::ostream(new Discard);

std::ostream& logstr(int level)
{
    // The comparison is strict: with LOGLVL at 1, level 0 goes to cerr, while level 1 is
    // discarded, and so is 2. Raising LOGLVL to 3 lets 1 and 2 through.
    return level < LOGLVL ? std::cerr : DUMMYSTR;
}

// ---- The SDK's classes -----------------------------------------------------------------------------------

UVADecoderBuffer::UVADecoderBuffer(
    const UVAStreamConfig& config, double presentationTime, double orderingTime, double duration)
    : presentation_time(presentationTime)
    , ordering_time(orderingTime)
    , duration(duration)
    , config(config)
{
}

UVADecoderBuffer::~UVADecoderBuffer() = default;
UVADRMBackend::~UVADRMBackend() = default;
UVADRMBackend::Decryptor::~Decryptor() = default;

// ---- Sources ---------------------------------------------------------------------------------------------
// The bell rings for every change after which a pull that found nothing might find something.

sbuffer::sbuffer() = default;
sbuffer::~sbuffer() = default;

void sbuffer::vAdd(Entry entry)
{
    // A null entry is queued like any other but leaves the last time as it was.
    if (entry)
        m_lastPtsIn = entry->presentation_time;
    m_queue.push(std::move(entry));
    desktop::Doorbell::Get().Ring();
}

// Callers must make sure that the queue holds something before they look at or pop its front.
sbuffer::Entry sbuffer::prPeekFront() const
{
    return m_queue.front();
}

sbuffer::Entry sbuffer::prFront() const
{
    return m_queue.front();
}

void sbuffer::vPopFront()
{
    m_queue.pop();
    desktop::Doorbell::Get().Ring();
}

void sbuffer::eSetStreamType(Entry frame)
{
    m_streamType = frame->config.kind == UVAStreamConfig::Video ? STREAM_VIDEO : STREAM_AUDIO;
}

void sbuffer::vSetState(state_t state)
{
    m_state = state;
    // Tested after the new state is stored. Other changes of state give a waiting pull nothing
    // new, so they stay silent.
    if (fgIsEos())
        desktop::Doorbell::Get().Ring();
}

void sbuffer::vClrEos()
{
    m_state = STATE_IDLE;
}

void sbuffer::vSetWriteEOS(bool ended)
{
    m_writeEos = ended;
}

std::ostream& operator<<(std::ostream& stream, const sbuffer& buffer)
{
    return stream << "source " << buffer.m_sourceId << ": type " << buffer.m_streamType << ", state "
                  << buffer.m_state << ", " << buffer.u4GetSize() << " queued up to " << buffer.m_lastPtsIn
                  << " s, " << buffer.m_requestsIn << " of " << buffer.m_requestsOut << " requests answered";
}

media_source::media_source(UVABackend::SourceDescription*) { }

media_source::~media_source() = default;

// ---- Frames ----------------------------------------------------------------------------------------------

KELUVADecoderBuffer::KELUVADecoderBuffer(
    const UVAStreamConfig& config, double presentationTime, double orderingTime, double duration)
    : UVADecoderBuffer(config, presentationTime, orderingTime, duration)
{
}

KELUVADecoderBuffer::~KELUVADecoderBuffer() = default;

void KELUVADecoderBuffer::vConvertUVADecoderBuffer(UVADecoderBuffer* original)
{
    const unsigned size = original->GetDataSize();
    m_data = CopyOf(original->GetData(), size);
    // The size follows the copy: an original that claims 500 bytes but has null data ends up with
    // size 0, so readers never pair a null pointer with a length.
    m_dataSize = m_data ? size : 0;
    m_keyId = KeyIdOf(*original);
}

unsigned char* KELUVADecoderBuffer::GetData()
{
    return m_data.get();
}

unsigned KELUVADecoderBuffer::GetDataSize() const
{
    return m_dataSize;
}

const unsigned char* KELUVADecoderBuffer::GetKeyId() const
{
    return m_keyId.data();
}

unsigned KELUVADecoderBuffer::GetKeyIdSize() const
{
    return static_cast<unsigned>(m_keyId.size());
}

Frame::Frame(FRAME_TYPE_T type, const unsigned char* data, unsigned size, unsigned long long pts,
    IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO*)
    : type(type)
    , data(CopyOf(data, size))
    , size(size)
    , pts(pts)
{
}

// ---- Decryption ------------------------------------------------------------------------------------------

FrameDecryptor::FrameDecryptor(UVADecoderBuffer& frame, UVADRMBackend& backend)
    : m_keyId(KeyIdOf(frame))
    , m_decryptor(backend.createDecryptor(frame.GetKeyId(), frame.GetKeyIdSize()))
{
}

FrameDecryptor::~FrameDecryptor() = default;

bool FrameDecryptor::fgHasDecryptor() const
{
    return m_decryptor != nullptr;
}

// Compares lengths as well as bytes, so an id that is only the beginning of the stored one does
// not match. Two empty ids do match.
bool FrameDecryptor::fgIsSameKeyID(const unsigned char* keyId, unsigned size) const
{
    return std::equal(m_keyId.begin(), m_keyId.end(), keyId, keyId + size);
}

bool FrameDecryptor::fgDecrypt(UVADecoderBuffer& frame)
{
    // Without a decryptor this answers false and leaves the frame untouched.
    return m_decryptor && m_decryptor->decrypt(frame);
}
