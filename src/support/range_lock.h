#pragma once

#include <tvmedia/no_copy_base.h>

#include <pthread.h>

namespace KEL {

// Holds a POSIX mutex for a scope.
class RangeLock : public NoCopyBase {
public:
    explicit RangeLock(pthread_mutex_t& mutex)
        : m_mutex(mutex)
    {
        pthread_mutex_lock(&m_mutex);
    }

    ~RangeLock() { pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t& m_mutex;
};

} // namespace KEL
