#pragma once

#include "common/waiting.h"

#include <httplib.h>

// A real HTTP server on a free loopback port. Add the routes, then Start(). `Server` may be
// httplib::SSLServer.
template<typename Server = httplib::Server>
class LoopbackServer : public Server {
public:
    using Server::Server;

    ~LoopbackServer() override
    {
        this->stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    [[nodiscard]] bool Start()
    {
        this->new_task_queue = [] { return new httplib::ThreadPool(2); };
        m_port = this->bind_to_any_port("127.0.0.1");
        if (m_port < 0)
            return false;
        m_thread = std::thread([this] { this->listen_after_bind(); });
        return Eventually([this] { return this->is_running(); });
    }

    std::string Url(const std::string& path = "", const std::string& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    int m_port = -1;
    std::thread m_thread;
};
