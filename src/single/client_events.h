// The way from the backend to the host's client.
//
// Only one thread is inside the client at a time. Another that has an event meanwhile leaves it for that
// thread and goes on. So a post never blocks the middleware's thread, on which a middleware call may be
// waiting, and two events can never wait for each other in DetachClient().
#pragma once

#include <tvplatform/media_sdk.h>

#include <cstdint>
#include <functional>
#include <optional>

void AttachClient(UVAClient* client);

// Drops the client and the events still waiting for it, and waits for another thread to come out of it.
void DetachClient();

// Does nothing without a client. The caller holds no lock: the client may call back.
void PostToClient(UVAEvent::Type type);

// The engine's events carry the tag that it was registered with. From now on only those of the engine with
// this tag are taken; 0 for none.
void FollowEngine(uintptr_t tag);

// For an event of the engine with that tag, if it is still followed: runs `handle`, which changes what the
// event changes and answers what to post, if anything. False when the event is dropped. Nothing can stop
// following the engine meanwhile, and `handle` may not call the backend.
bool TakeEngineEvent(uintptr_t tag, const std::function<std::optional<UVAEvent::Type>()>& handle);
