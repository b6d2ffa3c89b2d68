#include "parse/host_text.h"
#include "parse/initiator_document.h"
#include "parse/initiator_download.h"
#include "parse/stored_token.h"
#include "support/exception_barrier.h"
#include "support/log_components.h"

#include <tvmedia/parsers.h>

namespace {

constexpr const char* kManifestMimeType = "application/vnd.ms-sstr+xml";

int TakeManifest(char** ppUrl, PLAYBACK_MSS_PARAM_T& mss, const char* url)
{
    if (!ReplaceUrl(ppUrl, url))
        return PARSE_FAILED;
    mss = {};
    return PARSE_OK;
}

OptionalString ObtainDocument(const char* url)
{
    if (StoredDrmType() == ZEP_DRM_PLAYREADY) {
        // With this type the document has no other source, so an empty store fails the parse as well.
        const StoredToken token(ZEP_DRM_PLAYREADY);
        const char* text = token.Text().value_or(nullptr);
        if (!text)
            LOG_ERROR(kParserLog, "Leave,vPiMgr_GetDrmInfo failed");
        return CopyOptional(text);
    }
    return IsInitiatorDataUrl(url) ? DecodeInitiatorDataUrl(url) : DownloadInitiator(url);
}

// Both texts are optional, but one that the document has is needed to decrypt. False when it could not be
// copied.
bool StoreDrmTexts(PLAYBACK_MSS_PARAM_T& mss, const Initiator& initiator)
{
    if (!initiator.wrmHeader) {
        LOG_CALL(kParserLog, "webinitiator_content miss WRMHEADER");
    } else if (!StoreText(mss.psWRMHeader, *initiator.wrmHeader)) {
        LOG_ERROR(
            kParserLog, "Error: malloc for ptPlaybackParam->uProtocolParam.tMSSParam.psWRMHeader fail!");
        return false;
    }

    mss.psCustomData = nullptr;
    if (!initiator.customData) {
        LOG_CALL(kParserLog, "CustomData = NULL");
    } else if (!StoreText(mss.psCustomData, *initiator.customData)) {
        LOG_ERROR(
            kParserLog, "Error: malloc for ptPlaybackParam->uProtocolParam.tMSSParam.psCustomData fail!");
        return false;
    }
    return true;
}

int StoreContentUrl(char** ppUrl, const Initiator& initiator, const char* initiatorUrl)
{
    if (!initiator.content) {
        LOG_ERROR(kParserLog, "Leave,miss content");
        return PARSE_FAILED;
    }
    const OptionalString url = ResolveContentUrl(*initiator.content, initiatorUrl);
    if (url && !ReplaceUrl(ppUrl, *url))
        return PARSE_FAILED;
    if (!initiator.wrmHeader)
        LOG_CALL(kParserLog, "webinitiator_content miss WRMHEADER");
    if (!url) {
        ReleaseTexts({ppUrl}); // it is the previous medium's
        LOG_CALL(kParserLog, "Leave, url == NULL");
        return PARSE_UNUSABLE;
    }
    LOG_CALL(kParserLog, "Content = %s", LoggableUrl(*ppUrl).c_str());
    return PARSE_OK;
}

int TakeInitiator(char** ppUrl, PLAYBACK_MSS_PARAM_T& mss, const char* url)
{
    const OptionalString document = ObtainDocument(url);
    if (!document) {
        LOG_ERROR(kParserLog, "Leave,download_webinitiator_content fail");
        return PARSE_FAILED;
    }
    LOG_CALL(kParserLog, "webinitiator_content length = %zu", document->size());
    const Initiator initiator = ReadInitiator(*document);
    if (!StoreDrmTexts(mss, initiator))
        return PARSE_FAILED;
    return StoreContentUrl(ppUrl, initiator, url);
}

} // namespace

ParseMss::ParseMss()
{
    LOG_CALL(kParserLog, "Enter");
}

ParseMss::~ParseMss()
{
    LOG_CALL(kParserLog, "Enter");
}

int ParseMss::PrePlaybackParam(
    char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char* mime)
{
    TRACE_CALL(kParserLog);
    if (!HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam))
        return PARSE_FAILED;
    const bool isManifest = IsEqualMimeType(mime, kManifestMimeType);
    const bool isAccepted = isManifest || IsEqualMimeType(mime, kInitiatorMimeType);
    if (isAccepted)
        ptPlaybackParam->eProtocol = PLAYBACK_TYPE_MSS;
    if (!HOST_REQUIRES(kParserLog, url))
        return PARSE_FAILED;
    if (!isAccepted)
        return PARSE_OK;
    PLAYBACK_MSS_PARAM_T& mss = ptPlaybackParam->uProtocolParam.tMSSParam;
    return CatchAll(PARSE_FAILED,
        [&] { return isManifest ? TakeManifest(ppUrl, mss, url) : TakeInitiator(ppUrl, mss, url); });
}

int ParseMss::FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam)
{
    TRACE_CALL(kParserLog);
    if (HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam)) {
        PLAYBACK_MSS_PARAM_T& mss = ptPlaybackParam->uProtocolParam.tMSSParam;
        ReleaseTexts({&mss.psWRMHeader, &mss.psCustomData, ppUrl});
    }
    return PARSE_OK;
}

char* ParseMss::download_webinitiator_content(const char* url)
{
    TRACE_CALL(kParserLog);
    if (!HOST_REQUIRES(kParserLog, url))
        return nullptr;
    OptionalString body;
    CatchAll([&] { body = DownloadInitiator(url); });
    if (!body)
        return nullptr;
    auto* block = static_cast<char*>(calloc(kInitiatorBlockSize, 1));
    if (block)
        body->copy(block, kInitiatorBlockSize - 1);
    else
        LOG_ERROR(kParserLog, "Leave,malloc fail");
    return block;
}
