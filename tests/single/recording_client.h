#pragma once

#include <tvplatform/desktop/control.h>
#include <tvplatform/media_sdk.h>

#include <mutex>
#include <utility>

class RecordingClient : public UVAClient {
public:
    int handleEvent(UVAEvent* event) override
    {
        const UVAEvent::Type type = event->type;
        delete event;
        if (onEvent)
            onEvent(type);
        const std::lock_guard lock(m_mutex);
        m_handled.push_back(type);
        return kAccepted;
    }

    UVADRMBackend* getDrmBackend(const char*) override { return nullptr; }

    // The events handled to their end since the last time.
    std::vector<UVAEvent::Type> TakeSoFar()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_handled, {});
    }

    // Likewise, once the engine has delivered what is due.
    std::vector<UVAEvent::Type> Take()
    {
        desktop::AwaitEvents();
        return TakeSoFar();
    }

    std::function<void(UVAEvent::Type)> onEvent;

private:
    std::mutex m_mutex;
    std::vector<UVAEvent::Type> m_handled;
};
