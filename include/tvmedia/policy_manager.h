// Limits how many of the host's objects hold a resource at one time. The library itself never asks.
#pragma once

#include <tvmedia/export.h>

#include <pthread.h>

#include <cstdint>
#include <list>

// What the host derives its holders from.
class PolicyTarget {
public:
    virtual ~PolicyTarget() = default;

    // The resource has been taken away. Runs on the thread of the request that took it, with the manager's
    // lock held: it must not call that manager.
    virtual void resourceEvicted() = 0;
};

// Any thread may call. The targets stay the host's, which releases one before it destroys it.
class TVMEDIA_API SimplePolicyManager {
public:
    enum Result : int { FAILED = 0, GRANTED = 1, REFUSED = 3 };

    // The limit is the number in the environment variable UVA_MAX_POLICY_TARGETS, and at least 1.
    SimplePolicyManager();
    SimplePolicyManager(const SimplePolicyManager&) = delete;
    SimplePolicyManager& operator=(const SimplePolicyManager&) = delete;
    virtual ~SimplePolicyManager();

    // Answers a Result. At the limit, a forced request evicts the oldest holder and any other is refused.
    // A target that asks twice holds two places.
    int resourceRequest(PolicyTarget* target, bool force);

    // Gives up every place that the target holds.
    void resourceReleased(PolicyTarget* target);

    // Made when the library is loaded, and never destroyed.
    static SimplePolicyManager m_instance;

private:
    bool IsFull() const;

    std::list<PolicyTarget*> m_holders; // the oldest first
    pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
    int32_t m_limit;
};
