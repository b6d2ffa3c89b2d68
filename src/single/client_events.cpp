/*
 * Queues events for the host's client and delivers them one at a time, in order, on whichever
 * thread finds nobody else inside the client. One mutex guards the client pointer, the queue, the
 * thread now delivering and the followed engine's tag, and it is released around each call into
 * the client.
 */
#include "single/client_events.h"

#include "support/exception_barrier.h"
#include "support/never_destroyed.h"

#include <tvmedia/single_stream.h>

#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

std::atomic<UVAClient*> gBrowserVideoFuncs {nullptr};

namespace {

struct Mailbox {
    std::mutex mutex; // also held to change gBrowserVideoFuncs
    std::condition_variable clientLeft;
    std::list<UVAEvent::Type> waiting; // empty while there is no client
    std::thread::id threadInClient;
    uintptr_t followedEngine = 0;

    bool IsAnotherThreadInClient() const
    {
        return threadInClient != std::thread::id() && threadInClient != std::this_thread::get_id();
    }
};

Mailbox& TheMailbox()
{
    static NeverDestroyed<Mailbox> mailbox;
    return *mailbox;
}

void DeliverWaiting(Mailbox& mailbox, std::unique_lock<std::mutex>& lock)
{
    // This thread may be in the client already, further up its stack.
    const std::thread::id before = std::exchange(mailbox.threadInClient, std::this_thread::get_id());
    while (!mailbox.waiting.empty()) {
        const UVAEvent::Type type = mailbox.waiting.front();
        mailbox.waiting.pop_front();
        // Read anew each round, as the client may have changed while the lock was released. It is
        // not null here: DetachClient() empties the queue in the same locked step that clears the
        // pointer.
        UVAClient* client = gBrowserVideoFuncs;
        lock.unlock();
        CatchAll([&] { client->handleEvent(new UVAEvent(type)); });
        lock.lock();
    }
    // A nested delivery puts back this thread's own id, so other threads still see it inside the
    // client; the outermost one puts back the empty id, which lets DetachClient() finish.
    mailbox.threadInClient = before;
    mailbox.clientLeft.notify_all();
}

void Post(Mailbox& mailbox, std::unique_lock<std::mutex>& lock, UVAEvent::Type type)
{
    if (!gBrowserVideoFuncs)
        return;
    mailbox.waiting.push_back(type);
    if (!mailbox.IsAnotherThreadInClient())
        DeliverWaiting(mailbox, lock);
}

} // namespace

void AttachClient(UVAClient* client)
{
    const std::lock_guard lock(TheMailbox().mutex);
    gBrowserVideoFuncs = client;
}

void DetachClient()
{
    Mailbox& mailbox = TheMailbox();
    std::unique_lock lock(mailbox.mutex);
    // Again after each wait, as the event that was waited for may have started a new stream.
    for (;;) {
        gBrowserVideoFuncs = nullptr;
        mailbox.waiting.clear();
        // A client that detaches from within its own handler returns here at once; waiting would
        // be for itself.
        if (!mailbox.IsAnotherThreadInClient())
            return;
        mailbox.clientLeft.wait(lock);
    }
}

void PostToClient(UVAEvent::Type type)
{
    CatchAll([&] {
        Mailbox& mailbox = TheMailbox();
        std::unique_lock lock(mailbox.mutex);
        Post(mailbox, lock, type);
    });
}

void FollowEngine(uintptr_t tag)
{
    const std::lock_guard lock(TheMailbox().mutex);
    TheMailbox().followedEngine = tag;
}

bool TakeEngineEvent(uintptr_t tag, const std::function<std::optional<UVAEvent::Type>()>& handle)
{
    return CatchAll(false, [&] {
        Mailbox& mailbox = TheMailbox();
        std::unique_lock lock(mailbox.mutex);
        if (tag == 0 || tag != mailbox.followedEngine)
            return false;
        // The lock is held from the tag check through handle(), which keeps FollowEngine() out.
        // Post() releases it only while the client runs.
        if (const std::optional<UVAEvent::Type> type = handle())
            Post(mailbox, lock, *type);
        return true;
    });
}
