// Reading a PlayReady web initiator. Nothing here opens a connection or asks the manager.
#pragma once

#include "support/c_string.h"

inline constexpr const char* kInitiatorMimeType = "application/vnd.ms-playready.initiator+xml";

// A document that is decoded or downloaded fits this, with its terminator.
inline constexpr size_t kInitiatorBlockSize = 102400;

// Each member is missing when its element is.
struct Initiator {
    OptionalString wrmHeader; // the whole element, on one line and with "%26" as "&amp;"
    OptionalString customData;
    OptionalString content;
};

// The document ends at its first NUL, if it has one.
Initiator ReadInitiator(std::string_view document);

// The content itself if it is an http or https URL, or its path on the initiator's server. Otherwise nothing,
// also for a URL with a blank or a control character in it.
OptionalString ResolveContentUrl(std::string_view content, std::string_view initiatorUrl);

bool IsInitiatorDataUrl(std::string_view url);

// Nothing when the body is not base64, or the document too large.
OptionalString DecodeInitiatorDataUrl(std::string_view url);
