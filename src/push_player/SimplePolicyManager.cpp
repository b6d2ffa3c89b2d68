#include "support/exception_barrier.h"
#include "support/log_components.h"
#include "support/never_destroyed.h"
#include "support/numbers.h"
#include "support/range_lock.h"

#include <tvmedia/policy_manager.h>

#include <cstdlib>

// SimplePolicyManager::m_instance. Defined under its own name it would be destroyed at exit, while the host's
// threads may still be asking.
TVMEDIA_API NeverDestroyed<SimplePolicyManager> g_policyManager asm("_ZN19SimplePolicyManager10m_instanceE");

namespace {

int32_t LimitFromEnvironment()
{
    constexpr int kDecimal = 10;
    const char* text = getenv("UVA_MAX_POLICY_TARGETS");
    return std::max(1, text ? ClampTo<int32_t>(strtoll(text, nullptr, kDecimal)) : 0);
}

} // namespace

SimplePolicyManager::SimplePolicyManager()
    : m_limit(LimitFromEnvironment())
{
}

SimplePolicyManager::~SimplePolicyManager()
{
    pthread_mutex_destroy(&m_mutex);
}

int SimplePolicyManager::resourceRequest(PolicyTarget* target, bool force)
{
    if (!HOST_REQUIRES(kMseLog, target))
        return FAILED;
    const KEL::RangeLock lock(m_mutex);
    if (force && IsFull()) {
        CatchAll([this] { m_holders.front()->resourceEvicted(); });
        m_holders.pop_front();
    }
    if (IsFull())
        return REFUSED;
    return CatchAll(FAILED, [&] {
        m_holders.push_back(target);
        return GRANTED;
    });
}

void SimplePolicyManager::resourceReleased(PolicyTarget* target)
{
    const KEL::RangeLock lock(m_mutex);
    m_holders.remove(target);
}

bool SimplePolicyManager::IsFull() const
{
    return m_holders.size() == static_cast<size_t>(m_limit);
}
