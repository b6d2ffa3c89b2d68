#pragma once

#include <tvmedia/drm_info.h>
#include <tvmedia/no_copy_base.h>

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
    {
        vPiMgr_GetDrmInfo(m_type, &m_record);
    }

    ~StoredToken()
    {
        if (m_record)
            vPiMgr_FreeDrmInfo(m_type, &m_record);
    }

    // NULL when the store gave none: it may have been emptied since its type was read.
    const char* Text() const
    {
        return m_record ? static_cast<ZEP_DRM_ACTION_T*>(m_record)->pcActionToken : nullptr;
    }

private:
    ZepDRMType m_type;
    void* m_record = nullptr;
};
