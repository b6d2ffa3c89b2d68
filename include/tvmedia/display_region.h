// Saves, blanks and restores the television's main video region around the host's own use of the screen.
//
// Any host thread may call. A module is any pointer by which a caller tells itself from others; it is never
// followed.
#pragma once

#include <tvmedia/export.h>
#include <tvmedia/no_copy_base.h>
#include <tvplatform/stream_middleware.h>

#include <pthread.h>

#include <set>

class TVMEDIA_API CDispRectCfg : public KEL::NoCopyBase {
public:
    static constexpr unsigned long kSuccess = 0;
    static constexpr unsigned long kFailure = static_cast<unsigned long>(-1);

    // The one instance, which is the library's and lasts as long as the process.
    static CDispRectCfg& RequireInstance();

    virtual ~CDispRectCfg();

    // Registers the module, and saves the region unless one is saved already: a module that comes while
    // another uses the screen shares the region that the first one found.
    unsigned long storeRegion(void* module);

    // Shrinks the region to a dot. Always succeeds.
    unsigned long muteScreen(void* module);

    // Both unregister the module and fail when no region is saved. One without width and height comes back as
    // the full screen.
    // Once no module is left, writes the region back and forgets it.
    unsigned long restoreRegion(void* module);
    // Makes the region a stream's source and display rectangle, and keeps it saved.
    unsigned long restoreRegion(void* module, IKEL_STREAM_HANDLE_T hStream);

private:
    CDispRectCfg();

    bool BeginRestore(void* module);

    pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
    IKEL_STREAM_RECT_T m_region {};
    bool m_stored = false;
    std::set<void*> m_modules;
};
