#pragma once

#include <sys/prctl.h>

#include <string>

// Names the calling thread, and answers the name as the kernel keeps it: at most 15 characters.
inline std::string NameCurrentThread(const char* name)
{
    char kept[16] {};
    prctl(PR_SET_NAME, name);
    prctl(PR_GET_NAME, kept);
    return kept;
}
