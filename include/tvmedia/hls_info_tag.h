// The information tag of an HLS URL: a query parameter X-RAXO-INF="..." whose value is a list of KEY=value
// items, compressed with gzip and written in URL-safe base64.
//
// Any thread may call, and several at once on different records. No argument is used after the call has
// returned. Where there is a *pError it is set to 0; the result tells of failure.
#pragma once

#include <tvmedia/export.h>

#include <string>

constexpr int HLS_XRAXO_INFO_OK = 0;
constexpr int HLS_XRAXO_INFO_ERROR = -1;
constexpr int HLS_XRAXO_INFO_NOTHING = -2; // the URL has no tag

// The value of an integer item that the tag does not give.
constexpr int HLS_XRAXO_INFO_UNSET = 9999999;

// Values of secType.
constexpr int HLS_SEC_TYPE_QUERY = 1;                 // the token is a query
constexpr int HLS_SEC_TYPE_FINGERPRINT_AND_QUERY = 2; // the token is "fingerprint|query"

struct hlsXraxoInfoItems {
    std::string url;   // receives or carries the tag
    std::string sTime; // start time
    int isLive;        // 0 or 1
    int videoQuality;
    int audioPID;
    int bftmPlay; // buffering times
    int bftmPause;
    int bftmResume;
    int secType;
    std::string secToken;
};

extern "C" {

// Adds a tag with the items to the query of items->url, before its fragment. Fails, and leaves the URL alone,
// when the items' text or the tag's value would be 8192 characters or longer.
TVMEDIA_API int hlsCreateXraxoInfo(hlsXraxoInfoItems* items, int* pError);

// Reads the tag of items->url into the items. The tag that is read is cut off, with all that follows it,
// when it starts a query as hlsCreateXraxoInfo writes it there: "?X-RAXO-INF=" in upper case. In any other
// form it stays. Nothing changes without a tag or with one that cannot be decoded. A refused integer is an
// error too, but the rest is done as usual. Base64 padding that was left off is forgiven.
TVMEDIA_API int hlsParseXraxoInfo(hlsXraxoInfoItems* items, int* pError);

// Divides `src` at its first "|" and returns 0. Without one, returns -1 and changes nothing.
TVMEDIA_API int hlsSplit(const std::string& src, std::string& fingerPrint, std::string& rest);
}

// ---- The steps of reading a tag --------------------------------------------------------------------------

// The tag's value, without its quotes. It ends at the next "&" or "#", and its percent-escapes are decoded,
// as a browser writes a quote "%22". False, and `out` empty, when there is none.
TVMEDIA_API bool hlsGetXraxoInfo(std::string url, std::string& out);

// What follows `key` up to the next "&", without quotes. The key is given in upper case and matches in any
// case, but only where an item begins: at the start of `src` or behind an "&" that is not inside a quoted
// value. A value is quoted when a quote follows its "=", and runs to the next quote that an "&" or the end
// follows. A security token ends only at an "&" that a key follows. Returns 1, or 0 with `out` unchanged.
TVMEDIA_API int hlsGetKeyValue(std::string src, std::string key, std::string& out);

// Reads a decoded list into every item but the URL. An integer that is neither empty nor a number, with
// digits first after an optional minus sign, stays unset and makes the result an error.
TVMEDIA_API int hlsParseItems(std::string text, hlsXraxoInfoItems& items, int* pError);

// True when the text is empty or begins with a digit.
TVMEDIA_API bool hlsIsDigitCheck(std::string s);

// `src` without one `str` at its start, its end, or both. At the end only a single character is trimmed.
TVMEDIA_API void hlsTrimLeft(std::string src, std::string& out, const char* str);
TVMEDIA_API void hlsTrimRight(std::string src, std::string& out, const char* str);
TVMEDIA_API void hlsTrim(std::string src, std::string& out, const char* str);

// ASCII, whatever the locale. For char only.
template<typename Char>
TVMEDIA_API Char hlsToUpper(Char ch);
