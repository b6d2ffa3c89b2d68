#pragma once

#include <tvmedia/export.h>

namespace KEL {

// Makes its subclasses impossible to copy.
class TVMEDIA_API NoCopyBase {
public:
    NoCopyBase() = default;
    NoCopyBase(const NoCopyBase&) = delete;
    NoCopyBase& operator=(const NoCopyBase&) = delete;
};

} // namespace KEL
