#pragma once

#include <tvmedia/single_stream.h>

#include <memory>
#include <optional>

class OpenEngine;

// The engine that a host call is made on: the one open when the call began, or none. While the call is in
// the middleware, an event of that engine may end the stream and start the next one. What the call has left
// to do then belongs to the stream that has ended, and must touch nothing of the next: so every middleware
// call of a host call goes to this engine, and after each the call asks HasEnded() before it goes on.
class Engine {
public:
    Engine();                                            // the one open now
    explicit Engine(std::shared_ptr<OpenEngine> engine); // that one, or none

    // Still open, and not closing.
    bool IsOpen() const;

    // True once the engine that was open when the call began is no longer the open one; the caller then
    // leaves the rest out, as this logs.
    bool HasEnded(const char* caller) const;

    // Only the engine's own functions make middleware calls. The engine is in use meanwhile, so that its
    // close waits for the call to come back. None when there is no engine, or it is closing.
    template<typename Function, typename... Arguments>
    std::optional<int> Make(Function function, Arguments... arguments) const;

    // Logs `failure` and answers false when the call fails or is not made.
    template<typename Function, typename... Arguments>
    bool Call(const char* caller, const char* failure, Function function, Arguments... arguments) const;

private:
    std::shared_ptr<OpenEngine> m_engine;
};

// The steps of the host's calls, on the engine that each call is made on. The exported functions of the same
// names make them on the engine that is open.
void PBLib_Play(const Engine& engine);
void PBLib_SetDisplayRect(const Engine& engine, HUV_Rect* window);

// Opens the engine of a stream that the host has just created, and has it buffer the beginning and wait
// there. The client hears of a stream that cannot play.
void StartStream();
