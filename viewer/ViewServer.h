// The viewer's HTTP side: 127.0.0.1 only, a random token as the first part of every path,
// the Host header checked against DNS rebinding, posts of JSON only, bodies bounded as they
// decode, connections no client can hold against the page (GuardedServer), and answers only
// from the page's own files and what the session computes.
#pragma once

#include "viewer/PageFiles.h"
#include "viewer/ViewSession.h"

#include <memory>
#include <string>

namespace viewer {

class ViewServer {
public:
    // The largest request body taken, as decoded: a page's values are a few kilobytes.
    static constexpr std::size_t kMaxBody = 64 * 1024;

    // Binds 127.0.0.1:port (0: a free port); throws std::runtime_error when it cannot.
    ViewServer(ViewSession& session, int port);
    ~ViewServer();
    ViewServer(const ViewServer&) = delete;
    ViewServer& operator=(const ViewServer&) = delete;

    int port() const;
    const std::string& token() const;
    // The page's address, token included.
    std::string address() const;
    // Client connections open now (at most the cap).
    std::size_t openConnections() const;
    // Serves on a thread of its own until stop(); false when that thread has ended.
    void start();
    bool running() const;
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// 32 random bytes from the system, as hex.
std::string randomToken();

} // namespace viewer
