#pragma once

#include "manager/drm_token.h"

#include <tvmedia/drm_info.h>
#include <tvmedia/no_copy_base.h>

#include <optional>

inline ZepDRMType StoredDrmType()
{
    ZepDRMType type = ZEP_DRM_NONE;
    vPiMgr_GetDrmType(&type);
    return type;
}

// A copy of the DRM-info store's token, for the length of a scope.
class StoredToken : KEL::NoCopyBase {
public:
    explicit StoredToken(ZepDRMType type)
        : m_type(type)
        , m_isCopied(vPiMgr_GetDrmInfo(m_type, &m_record) && m_record && !IsLost(m_record))
    {
    }

    ~StoredToken()
    {
        if (m_record)
            vPiMgr_FreeDrmInfo(m_type, &m_record);
    }

    // Empty when the store's token could not be copied out, or could not be kept when the host stored it:
    // either must fail the parse. NULL when the store holds no token: it may have been emptied since its type
    // was read.
    std::optional<const char*> Text() const
    {
        if (!m_isCopied)
            return std::nullopt;
        return static_cast<const ZEP_DRM_ACTION_T*>(m_record)->pcActionToken;
    }

private:
    static bool IsLost(const void* record)
    {
        return !static_cast<const ZEP_DRM_ACTION_T*>(record)->pcActionToken && IsDrmTokenLost();
    }

    ZepDRMType m_type;
    void* m_record = nullptr;
    bool m_isCopied;
};
