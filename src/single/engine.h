#pragma once

#include <tvmedia/single_stream.h>

#include <memory>

class OpenEngine;

// What became of a middleware call that a host call made on its engine.
enum class [[nodiscard]] Outcome {
    Done,   // the middleware answered 0
    Failed, // it answered otherwise, or there was no engine to call; logged
    Ended,  // the engine's stream had ended, or ended while the call was in the middleware; logged
};

// The engine that a host call is made on: the one open when the call began, or none. While the call is in
// the middleware, an event of that engine may end the stream and start the next one. What the call has left
// to do then belongs to the stream that has ended, and must touch nothing of the next: so every middleware
// call of a host call goes to this engine, and once the engine has ended each answers Ended, on which the
// caller leaves the rest out.
class Engine {
public:
    Engine();                                            // the one open now
    explicit Engine(std::shared_ptr<OpenEngine> engine); // that one, or none

    // Still open, and not closing.
    bool IsOpen() const;

    // Only the engine's own functions make middleware calls. The engine is in use meanwhile, so that its
    // close waits for the call to come back. Logs `failure` when the call fails or there is no engine.
    template<typename Function, typename... Arguments>
    Outcome Call(const char* caller, const char* failure, Function function, Arguments... arguments) const;

    // For the last step of a host call, which has nothing left to leave out.
    template<typename Function, typename... Arguments>
    void CallLast(const char* caller, const char* failure, Function function, Arguments... arguments) const;

    // Like Call, logging only an end; `answer` becomes what the middleware answered, -1 when it was not
    // asked.
    template<typename Function, typename... Arguments>
    Outcome Ask(const char* caller, int& answer, Function function, Arguments... arguments) const;

private:
    bool HasEnded(const char* caller) const;

    std::shared_ptr<OpenEngine> m_engine;
};

// The steps of the host's calls, on the engine that each call is made on. The exported functions of the same
// names make them on the engine that is open.
void PBLib_Play(const Engine& engine);
Outcome PBLib_SetDisplayRect(const Engine& engine, HUV_Rect* window); // Failed for a window not shown

// Opens the engine of a stream that the host has just created, and has it buffer the beginning and wait
// there. The client hears of a stream that cannot play.
void StartStream();
