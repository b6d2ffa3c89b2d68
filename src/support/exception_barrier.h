// No exception leaves the library: every entry point, callback and thread body that can throw (and whatever
// allocates can) runs behind one of these.
#pragma once

#include "support/log.h"

#include <cxxabi.h>

#include <exception>
#include <utility>

template<typename Body>
void CatchAll(Body&& body)
{
    try {
        body();
    } catch (const abi::__forced_unwind&) {
        throw; // the host is cancelling its own thread
    } catch (const std::exception& exception) {
        PrintToStderr("[tvmedia] call abandoned: %s", exception.what());
    } catch (...) {
        PrintToStderr("[tvmedia] call abandoned: unknown exception");
    }
}

// Answers what the body answers, or `failure` if it throws.
template<typename Result, typename Body>
Result CatchAll(Result failure, Body&& body)
{
    Result result = std::move(failure);
    CatchAll([&] { result = body(); });
    return result;
}
