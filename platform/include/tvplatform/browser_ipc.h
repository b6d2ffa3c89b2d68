// The browser's in-process pipe and its process-wide lock.
#pragma once

#include <tvplatform/abi.h>

#include <memory>
#include <mutex>

// Carries records of one size from any number of writer threads to one reader, whole and in order.
class TVPLATFORM_API CZepIpc {
public:
    explicit CZepIpc(const char* name); // the name is read during the call only
    ~CZepIpc();

    // True when the record was queued. Must not wait for the reader, who also writes.
    bool Write(char* buffer, unsigned length);

    // Blocks until there is a record. A Reset() may take it away again before the Read().
    void WaitingForWrite();

    // True when a whole record was read. Does not block.
    bool Read(char* buffer, unsigned length);

    // Drops every record not yet read. Any thread.
    void Reset();

private:
    struct Queue;
    std::unique_ptr<Queue> m_queue;
};

class TVPLATFORM_API CZepMutex {
public:
    static CZepMutex* GetInstance(); // never NULL, never deleted

    void Lock();
    void Unlock();

private:
    std::mutex m_mutex;
};
