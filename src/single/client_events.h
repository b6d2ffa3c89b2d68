// The way from the backend to the host's client.
//
// Only one thread is inside the client at a time. Another that has an event meanwhile leaves it for that
// thread and goes on. So a post never blocks the middleware's thread, on which a middleware call may be
// waiting, and two events can never wait for each other in DetachClient().
#pragma once

#include <tvplatform/media_sdk.h>

void AttachClient(UVAClient* client);

// Drops the client and the events still waiting for it, and waits for another thread to come out of it.
void DetachClient();

// Does nothing without a client. The caller holds no lock: the client may call back.
void PostToClient(UVAEvent::Type type);
