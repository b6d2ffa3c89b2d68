/*
 * Checks media types against a fixed list and holds the last accepted type and the last URL for
 * the stream that follows. Engine setup takes its own copy of the URL through CopyStoredUrl(), and
 * one mutex guards both stored values.
 */
#include "single/can_play.h"

#include "single/log.h"
#include "support/log.h"
#include "support/range_lock.h"

#include <new>
#include <utility>

const char g_mimetype_ex[] =
    "video/avi;video/mpg;video/mpeg;video/mp4;video/ogg;audio/mp3;audio/x-wav;audio/wav";
// The same eight types as in g_mimetype_ex: types are checked against that string, but the host is
// handed these, so change both together.
const char* const s_exMimeTypes[8] = {"video/avi", "video/mpg", "video/mpeg", "video/mp4", "video/ogg",
    "audio/mp3", "audio/x-wav", "audio/wav"};

char* g_VideoCanPlayUrl = nullptr;
char g_mime_ex[256] = {};

namespace {

constexpr size_t kTypeListEntries = 32;

pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER; // for the URL and the type above

// Every entry but the last accepts whatever begins with it.
bool IsListed(std::string_view type)
{
    std::string_view rest = g_mimetype_ex;
    for (size_t end = rest.find(';'); end != std::string_view::npos; end = rest.find(';')) {
        if (StartsWith(type, rest.substr(0, end)))
            return true;
        rest.remove_prefix(end + 1);
    }
    // Here rest is "audio/wav": "video/mp4;x" has already passed by its beginning, while
    // "audio/wav;x" fails.
    return type == rest;
}

} // namespace

MallocString CopyStoredUrl()
{
    const KEL::RangeLock lock(g_mutex);
    return IsNullOrEmpty(g_VideoCanPlayUrl) ? nullptr : MallocCopy(g_VideoCanPlayUrl);
}

void LogAndForgetMimeType(const char* caller)
{
    const KEL::RangeLock lock(g_mutex);
    SINGLE_LOG("%s : , MIME = %s", caller, g_mime_ex);
    CopyToField(g_mime_ex, nullptr);
}

int SupportedMimetype_EX(const char* type)
{
    SINGLE_LOG_ENTRY();
    if (type && IsListed(type))
        return 1;
    SINGLE_LOG("%s Leave MIMI type=%s not support", __func__, Printable(type));
    return 0;
}

int VideoCanPlayType_EX(const char* type, const char**)
{
    SINGLE_LOG("CanPlayType: type=%s", Printable(type));
    if (!SupportedMimetype_EX(type)) {
        SINGLE_LOG("Not supported mime type !!");
        return 0;
    }
    const KEL::RangeLock lock(g_mutex);
    CopyToField(g_mime_ex, type);
    return 1;
}

int VideoCanPlayUrl_EX(const char* url)
{
    SINGLE_LOG_ENTRY();
    if (!SINGLE_REQUIRES(url))
        return 0;
    const KEL::RangeLock lock(g_mutex);
    // The copy is made before the old text is freed, so url may be the stored pointer itself. When
    // the copy fails, the old URL is gone as well.
    free(std::exchange(g_VideoCanPlayUrl, MallocCopy(url).release()));
    if (g_VideoCanPlayUrl)
        return 1;
    PrintToStdout("not enough memory for string allocation of VideoCanPlayUrl_EX return url");
    return 0;
}

int getSupportedMimetypes_EX(char**& list)
{
    // The parentheses null all 32 entries, so a null follows the last text, also when a failed
    // copy ends the loop early.
    list = new (std::nothrow) char*[kTypeListEntries]();
    for (size_t i = 0; list && i < std::size(s_exMimeTypes); ++i) {
        list[i] = MallocCopy(s_exMimeTypes[i]).release();
        if (!list[i])
            break;
    }
    return 1;
}
