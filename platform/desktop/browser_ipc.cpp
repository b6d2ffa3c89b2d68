/*
 * Carries bytes from writers to a reader within the process, and supplies one lock for the whole
 * process. Write appends under the queue's mutex and wakes a reader, which sleeps in
 * WaitingForWrite and then takes its bytes with Read. The script is told before a lock is taken or
 * after it is released, so a hook runs outside it.
 */
#include "script.h"

#include <tvplatform/browser_ipc.h>

#include <condition_variable>

// The unread records lie between `next` and the end of `bytes`, whose room is used again and again.
struct CZepIpc::Queue {
    std::mutex mutex;
    std::condition_variable written;
    std::vector<char> bytes;
    size_t next = 0;

    size_t Unread() const { return bytes.size() - next; }
};

CZepIpc::CZepIpc(const char* name)
    : m_queue(std::make_unique<Queue>())
{
    desktop::Intercept("CZepIpc::CZepIpc", {}, {name});
    m_queue->bytes.reserve(1024);
}

CZepIpc::~CZepIpc() = default;

bool CZepIpc::Write(char* buffer, unsigned length)
{
    if (const auto scripted = desktop::Intercept("CZepIpc::Write", {}, {nullptr, buffer, length}))
        return *scripted;
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->bytes.insert(m_queue->bytes.end(), buffer, buffer + length);
    }
    m_queue->written.notify_one();
    return true;
}

void CZepIpc::WaitingForWrite()
{
    std::unique_lock lock(m_queue->mutex);
    m_queue->written.wait(lock, [this] { return m_queue->Unread() > 0; });
}

bool CZepIpc::Read(char* buffer, unsigned length)
{
    if (const auto scripted = desktop::Intercept("CZepIpc::Read"))
        return *scripted;
    Queue& queue = *m_queue;
    const std::lock_guard lock(queue.mutex);
    // All or nothing: a queue that is too short stays as it is.
    if (queue.Unread() < length)
        return false;
    memcpy(buffer, queue.bytes.data() + queue.next, length);
    queue.next += length;
    // Moves the rest to the front only once at least as much has been read as remains, which keeps
    // the copying cheap. Of three 8-byte records, the first read moves nothing (8 < 16), and the
    // second drops 16 bytes and moves 8.
    if (queue.next >= queue.Unread()) {
        queue.bytes.erase(queue.bytes.begin(), queue.bytes.begin() + static_cast<ptrdiff_t>(queue.next));
        queue.next = 0;
    }
    return true;
}

void CZepIpc::Reset()
{
    desktop::Intercept("CZepIpc::Reset");
    const std::lock_guard lock(m_queue->mutex);
    m_queue->bytes.clear();
    m_queue->next = 0;
}

CZepMutex* CZepMutex::GetInstance()
{
    static auto* const instance = new CZepMutex;
    return instance;
}

void CZepMutex::Lock()
{
    desktop::Intercept("CZepMutex::Lock");
    m_mutex.lock();
}

void CZepMutex::Unlock()
{
    m_mutex.unlock();
    desktop::Intercept("CZepMutex::Unlock");
}
