#include "parse/initiator_document.h"

#include "parse/base64_alphabet.h"
#include "parse/strict_base64.h"

#include <algorithm>

namespace {

constexpr auto npos = std::string_view::npos;

// Its attributes follow the header's name.
constexpr std::string_view kHeaderOpening = "<WRMHEADER";
constexpr std::string_view kHeaderClosing = "</WRMHEADER>";

// The text between the first of each tag, if they stand in that order.
OptionalString Between(std::string_view document, std::string_view opening, std::string_view closing)
{
    const size_t start = document.find(opening);
    const size_t end = document.find(closing);
    if (start == npos || end == npos || end < start + opening.size())
        return std::nullopt;
    return std::string(document.substr(0, end).substr(start + opening.size()));
}

std::string RewriteHeader(std::string_view rest)
{
    constexpr std::string_view kEscapedAmpersand = "%26";
    std::string header(kHeaderOpening);
    while (!rest.empty()) {
        const bool isAmpersand = StartsWith(rest, kEscapedAmpersand);
        if (isAmpersand)
            header += "&amp;";
        else if (rest.front() != '\r' && rest.front() != '\n')
            header += rest.front();
        rest.remove_prefix(isAmpersand ? kEscapedAmpersand.size() : 1);
    }
    return header.append(kHeaderClosing);
}

// The length of "http://" or "https://" at the start of a URL, or 0.
size_t HttpSchemeLength(std::string_view url)
{
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(url, scheme))
            return scheme.size();
    }
    return 0;
}

// The text through its first padded quantum. Like a browser, this forgives padding that was left off.
std::string WholeQuanta(std::string_view text)
{
    std::string quanta(text.substr(0, text.find(kBase64Padding)));
    PadToWholeQuanta(quanta);
    return quanta;
}

OptionalString JoinContentUrl(std::string_view content, std::string_view initiatorUrl)
{
    if (HttpSchemeLength(content))
        return std::string(content);
    const size_t hostStart = HttpSchemeLength(initiatorUrl);
    if (!hostStart || !StartsWith(content, "/"))
        return std::nullopt;
    return std::string(initiatorUrl.substr(0, initiatorUrl.find_first_of("/?#", hostStart))).append(content);
}

// The middleware's HTTP client would end the URL at a blank, and send what follows a line break as a header.
bool HasNoBlankOrControl(std::string_view url)
{
    constexpr unsigned char kDelete = 0x7f;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == kDelete;
    });
}

} // namespace

Initiator ReadInitiator(std::string_view document)
{
    document = document.substr(0, document.find('\0'));
    Initiator initiator;
    if (const OptionalString header = Between(document, kHeaderOpening, kHeaderClosing))
        initiator.wrmHeader = RewriteHeader(*header);
    initiator.customData = Between(document, "<CustomData>", "</CustomData>");
    initiator.content = Between(document, "<Content>", "</Content>");
    return initiator;
}

OptionalString ResolveContentUrl(std::string_view content, std::string_view initiatorUrl)
{
    OptionalString url = JoinContentUrl(content, initiatorUrl);
    return url && HasNoBlankOrControl(*url) ? url : std::nullopt;
}

bool IsInitiatorDataUrl(std::string_view url)
{
    return url.find("base64,") != npos && url.find(kInitiatorMimeType) != npos;
}

OptionalString DecodeInitiatorDataUrl(std::string_view url)
{
    const std::string encoded = WholeQuanta(url.substr(url.find(',') + 1));
    const size_t size = Base64DecodedSize(encoded);
    if (size >= kInitiatorBlockSize)
        return std::nullopt;
    std::string document(size, '\0');
    if (!DecodeStrictBase64(encoded, document.data(), size))
        return std::nullopt;
    return document;
}
