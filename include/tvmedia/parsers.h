// The parsers, with which the host turns a media URL into what a new stream needs: the URL to open and a
// PLAYBACK_PARAM_T.
//
//     ParseDash parser;
//     PLAYBACK_PARAM_T param {};
//     char* playerUrl = nullptr;
//     if (parser.PrePlaybackParam(&playerUrl, &param, url, mime) == PARSE_OK) {
//         parser.PreParseTrackInfo(playerUrl, &param, url);
//         ... open a stream with both, play, tear it down ...
//     }
//     parser.FreePlaybackParam(&playerUrl, &param);
//
// A parser holds no state. Any host thread may call, and several at once on different records. ParseDash and
// ParseMss take the manager lock (see notifications.h). No argument is used after the call has returned.
//
// The library makes no process-wide libcurl set-up. Call curl_global_init(CURL_GLOBAL_DEFAULT) once, before
// the first parse: otherwise libcurl sets itself up at the first request of the content-type probe or of
// ParseMss, and a libcurl whose set-up is not thread-safe races there when two threads parse.
//
// The requests' time limits hold only with a libcurl that resolves names asynchronously, built with its
// threaded resolver or with c-ares. The requests use no signals (CURLOPT_NOSIGNAL), so libcurl's standard
// resolver cannot be cut short: it waits for a slow name server as long as that takes.
#pragma once

#include <tvmedia/export.h>
#include <tvmedia/playback_param.h>

#include <string>

// What PrePlaybackParam answers. Only a record that got PARSE_OK may start a stream.
constexpr int PARSE_UNUSABLE = 0; // ParseDash's failure, and ParseMss's for an initiator that leads nowhere
constexpr int PARSE_OK = 1;
constexpr int PARSE_FAILED = 2;

class TVMEDIA_API ParseBasic {
public:
    virtual ~ParseBasic();

    // Fills a zeroed record, and points *ppUrl at a new copy of the URL to open. On entry *ppUrl is NULL or
    // an earlier result, which is freed when it is replaced. Only ParseMss reads `mime`.
    virtual int PrePlaybackParam(
        char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char* mime) = 0;

    // Frees *ppUrl and the record's texts, and sets them to NULL. It is due after every PrePlaybackParam of
    // the same class, also a failed one, and harmless when repeated. Returns 1.
    virtual int FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam) = 0;

    // Adds the media fragment's "t=", "track=audio=", "track=video=" and "track=subtitle=" to a filled
    // record. The fragment is that of `text` for Smooth Streaming, and that of `url` for every other
    // protocol.
    void PreParseTrackInfo(char* text, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url);

    // Asks an http or https server for a medium's type with a HEAD request, which blocks for up to 20
    // seconds (with an asynchronous resolver, above). Returns 1 once the request is set up, however it goes,
    // also when it is refused unsent because the scheme is neither http nor https. Returns 0 for a NULL
    // `url`, or when libcurl gives no handle or refuses an option. Only the Content-Type of a successful
    // answer changes `contentType`. `userAgent` may be NULL.
    static int PreParseContentType(const char* url, const char* userAgent, std::string& contentType);

    // A libcurl write callback that appends to the std::string at `userdata`.
    static size_t OnWriteData(void* buffer, size_t size, size_t nmemb, void* userdata);

    // 1 when `mime` begins with `reference`, in any letter case; otherwise 0.
    int IsEqualMimeType(const char* mime, const char* reference);

    // The leading digits among the first `maxLen` characters. Knows no sign, and wraps in 32 bits.
    int _atoi(const char* text, int maxLen);

    // A character's value in the base64 alphabet, or 0xff.
    char _cpsm_conv_base64code2idx(char ch);

    // The `outLen` that _cpsm_base64dec wants for this text.
    unsigned int _cpsm_calc_base64declen(char* text, unsigned int len);

    // Decodes through the first padded group, writes no terminator and returns 1. Returns 0 and writes
    // nothing unless `len` is a multiple of 4 and `outLen` is exactly the decoded length.
    int _cpsm_base64dec(char* text, unsigned int len, char* out, unsigned int outLen);
};

// A progressive file: the URL as it is, and a fixed buffering profile.
class TVMEDIA_API ParseHttp : public ParseBasic {
public:
    ParseHttp();
    ~ParseHttp() override;

    int PrePlaybackParam(
        char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char* mime) override;
    int FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam) override;
};

// A DASH manifest: the URL as it is, and the Marlin token of the DRM-info store if there is one. A token that
// cannot be copied, out of the store or into the record, fails the parse.
class TVMEDIA_API ParseDash : public ParseBasic {
public:
    ParseDash();
    ~ParseDash() override;

    int PrePlaybackParam(
        char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char* mime) override;
    int FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam) override;

    // Copies the URL, and reads its fragment into tDASHParam.tTrackInfo only. A key without digits counts as
    // 0.
    void parse_Dash(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url);
};

// An HLS playlist: the items of its information tag (see hls_info_tag.h) or, without one, the start position
// in its fragment, which is then cut off.
class TVMEDIA_API ParseHls : public ParseBasic {
public:
    ParseHls();
    ~ParseHls() override;

    int PrePlaybackParam(
        char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char* mime) override;
    int FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam) override;

    // PrePlaybackParam without setting eProtocol. Returns 0, -1 for a bad tag or an empty URL, or 2 for a
    // NULL URL or lack of memory.
    int callMLBParser(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url);
};

// Smooth Streaming, by MIME type:
// - "application/vnd.ms-sstr+xml", a manifest: the URL as it is.
// - "application/vnd.ms-playready.initiator+xml", a web initiator: the content URL, header and custom data
//   that the document names. The document is the PlayReady token of the DRM-info store, else the body of a
//   data URL, else a download.
// - Any other type: PARSE_OK, and nothing is written.
// A NULL `url` gives PARSE_FAILED, whatever the type.
class TVMEDIA_API ParseMss : public ParseBasic {
public:
    ParseMss();
    ~ParseMss() override;

    int PrePlaybackParam(
        char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char* mime) override;
    int FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam) override;

    // Fetches an http or https URL with the manager's proxy and user agent, which blocks for up to 30
    // seconds (with an asynchronous resolver, above). Returns a block of 102400 bytes with the terminated
    // body, for the caller to `free`. NULL after any failure, which includes a redirect and a body that does
    // not fit. How the connection goes is traced on standard error, whatever the log mask.
    char* download_webinitiator_content(const char* url);
};

// Widevine. `url` is a parameter string, "URL|key=value|key=value", with the keys deviceId, streamId, emmURL,
// signonURL, logURL, portalId, userData, heartbeatPeriod (at most 9 characters), destinationUniqueId (63) and
// deviceTypeId (31). The last two make up a device ID that replaces deviceId.
class TVMEDIA_API ParseWv : public ParseBasic {
public:
    ParseWv();
    ~ParseWv() override;

    int PrePlaybackParam(
        char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char* mime) override;
    int FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam) override;
};

namespace KEL {

// The text between `start` and `end`, searched from `pos`. An empty `start` stands for `pos`, and an empty
// `end` for the end of `src`. False, and `out` unchanged, when either is missing.
TVMEDIA_API bool GetStringByStartEnd(const std::string& src, const std::string& start, const std::string& end,
    std::string& out, unsigned int pos);

// The decimal number at the start of a text, or the nearest that the type holds; 0 without one. For int only.
template<typename Number>
TVMEDIA_API Number TransStringToNum(const std::string& text);

} // namespace KEL
