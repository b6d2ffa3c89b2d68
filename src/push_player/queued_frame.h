// A page's frame as a source buffer queues it.
#pragma once

#include <tvplatform/mse_buffers.h>

// A copy of the page's frame. Decryption works in place, so the frame says whether it has been decrypted: a
// frame that stays at the head of its queue after that, however long, must not be decrypted a second time.
// Every entry of a source buffer but its end marker is one of these.
class QueuedFrame : public KELUVADecoderBuffer {
public:
    using KELUVADecoderBuffer::KELUVADecoderBuffer;

    static QueuedFrame& Of(const sbuffer::Entry& entry) { return static_cast<QueuedFrame&>(*entry); }

    bool fgDecrypted = false; // the pull's alone
};
