// Objects that a foreign thread may call back are handed out as tags, never as pointers. The callback turns
// the tag into a counted reference for the time of its work, and whoever gives up the last one deletes the
// object. A tag that comes too late simply names nothing.
#pragma once

#include "support/range_lock.h"

#include <map>
#include <utility>

namespace KEL {

// The process-wide registry of one type. Any thread may call.
template<typename T>
class SmartTagPtr : public NoCopyBase {
public:
    using Deleter = void (*)(T*);

    static SmartTagPtr& RequireInst()
    {
        static SmartTagPtr& cfg =
            *new SmartTagPtr; // never destroyed: callbacks go on while the process exits
        return cfg;
    }

    // The new tag carries one reference, the owner's. Tags count up from 1.
    unsigned insert(T* object)
    {
        const RangeLock lock(m_mutex);
        while (!m_entries.try_emplace(++m_idx, Entry {1, object}).second) { }
        return m_idx;
    }

    // Takes a reference, or answers NULL. An entry may hold NULL, and its reference is then taken all the
    // same.
    T* get(unsigned tag)
    {
        T* object = nullptr;
        get(tag, object);
        return object;
    }

    // Likewise, and answers whether the reference was taken: what the entry holds, in `object`, cannot tell.
    bool get(unsigned tag, T*& object)
    {
        const RangeLock lock(m_mutex);
        const auto found = m_entries.find(tag);
        if (found == m_entries.end())
            return false;
        ++found->second.references;
        object = found->second.object;
        return true;
    }

    // Gives up a reference and answers how many are left. The last one destroys the object, outside the
    // registry's lock.
    unsigned release(unsigned tag, Deleter deleter = nullptr)
    {
        T* object = nullptr;
        {
            const RangeLock lock(m_mutex);
            const auto found = m_entries.find(tag);
            if (found == m_entries.end())
                return 0;
            if (--found->second.references > 0)
                return found->second.references;
            object = found->second.object;
            m_entries.erase(found);
        }
        if (object && deleter)
            deleter(object);
        else
            delete object;
        return 0;
    }

private:
    struct Entry {
        unsigned references;
        T* object;
    };

    SmartTagPtr() = default;

    pthread_mutex_t m_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
    std::map<unsigned, Entry> m_entries;
    unsigned m_idx = 0;
};

// A reference for a scope. Empty when the tag names nothing, or nothing that is a T.
template<typename Registered, typename T = Registered>
class Pinned : public NoCopyBase {
public:
    explicit Pinned(unsigned tag)
        : m_tag(tag)
    {
        m_held = SmartTagPtr<Registered>::RequireInst().get(tag, m_registered);
        m_object = dynamic_cast<T*>(m_registered);
    }

    ~Pinned() { Release(); }

    // Lets go early and answers how many references are left.
    unsigned Release()
    {
        m_registered = nullptr;
        m_object = nullptr;
        return std::exchange(m_held, false) ? SmartTagPtr<Registered>::RequireInst().release(m_tag) : 0;
    }

    explicit operator bool() const { return m_object; }
    T* operator->() const { return m_object; }
    T* get() const { return m_object; }

private:
    unsigned m_tag;
    bool m_held = false; // also by an entry that holds NULL
    Registered* m_registered = nullptr;
    T* m_object = nullptr;
};

} // namespace KEL
