// The browser's media SDK: coded frames and their decryption.
#pragma once

#include <tvplatform/abi.h>

#include <memory>

// What a decoder needs to know of the track that a frame belongs to.
struct UVAStreamConfig {
    enum Kind : int32_t { Audio, Video };

    Kind kind;
};

// One coded frame. The bytes belong to the buffer.
class TVPLATFORM_API UVADecoderBuffer {
public:
    UVADecoderBuffer(
        const UVAStreamConfig& config, double presentationTime, double orderingTime, double duration);
    virtual ~UVADecoderBuffer();

    virtual unsigned char* GetData() = 0; // may be NULL
    virtual unsigned GetDataSize() const = 0;
    virtual const unsigned char* GetKeyId() const = 0;
    virtual unsigned GetKeyIdSize() const = 0; // 0 for clear data

    // In seconds. They come from a page, and may be any double.
    double presentation_time;
    double ordering_time; // the order of decoding
    double duration;
    UVAStreamConfig config;
};
TV_PIN_FIELD(UVADecoderBuffer, presentation_time, 8);
TV_PIN_FIELD(UVADecoderBuffer, ordering_time, 16);
TV_PIN_FIELD(UVADecoderBuffer, duration, 24);
TV_PIN_FIELD(UVADecoderBuffer, config, 32);

// The browser's side of one key system. Called on the platform player's thread.
class TVPLATFORM_API UVADRMBackend {
public:
    // Serves one key. Any thread may delete it.
    class TVPLATFORM_API Decryptor {
    public:
        virtual ~Decryptor();

        // In place. A failure must leave the data as it was, since it is tried again.
        virtual bool decrypt(UVADecoderBuffer& buffer) = 0;
    };

    virtual ~UVADRMBackend();

    // Empty as long as the page has not supplied that key.
    virtual std::unique_ptr<Decryptor> createDecryptor(const unsigned char* keyId, unsigned size) = 0;
};
