#include "viewer/GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace viewer {

using Clock = std::chrono::steady_clock;

struct GuardedServer::Connection {
    socket_t sock = -1;
    std::atomic<bool> answering{false}; // read by a newer connection looking for one to close
    bool closing = false;               // shut down for a newer one; under the server's mutex
    bool closeAfter = false;            // the serving thread's own
};

namespace {

// The connection the calling thread serves, for the handlers' calls.
thread_local void* t_connection = nullptr;
// Set while a connection is handed over without a thread of its own: it closes at once.
thread_local bool t_noThread = false;

// Waits for `events` until `deadline`; false on timeout, or when the socket is shut down
// only for reading (a read then fails by itself).
bool ready(socket_t sock, short events, Clock::time_point deadline) {
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{sock, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, 60000)));
        if (n > 0) return true; // readable, writable, hung up or failed: the call that follows says which
        if (n < 0 && errno != EINTR) return false;
    }
}

void addressOf(socket_t sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int got = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    if (got != 0 || address.ss_family != AF_INET) return;
    const sockaddr_in& in = reinterpret_cast<const sockaddr_in&>(address);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text)) ip = text;
    port = ntohs(in.sin_port);
}

} // namespace

// The library's stream, on our deadlines: every read waits at most until the request's
// deadline and counts against its byte budget, every write at most the write timeout.
class GuardedServer::ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(socket_t sock, const ConnectionLimits& limits) : m_sock(sock), m_limits(limits) {}

    void beginRequest() {
        m_deadline = Clock::now() + m_limits.request;
        m_bytes = 0;
    }
    bool buffered() const { return m_at < m_size; }
    // A read ran past the deadline or the budget, or met the end: the library then answers 400
    // and would read what follows as the next request.
    bool readFailed() const { return m_readFailed; }

    bool is_readable() const override { return buffered() || ready(m_sock, POLLIN, m_deadline); }
    bool is_writable() const override { return ready(m_sock, POLLOUT, Clock::now() + m_limits.write); }

    ssize_t read(char* ptr, size_t size) override {
        if (!buffered() && !fill()) return -1;
        const std::size_t n = std::min(size, m_size - m_at);
        std::memcpy(ptr, m_buffer + m_at, n);
        m_at += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        // Never blocking in send: a client that stops reading meets the write timeout, not the
        // socket's own.
        while (true) {
            const ssize_t n = ::send(m_sock, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
            if (!ready(m_sock, POLLOUT, Clock::now() + m_limits.write)) return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(m_sock, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(m_sock, false, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    bool fill() {
        m_readFailed = true;
        if (!ready(m_sock, POLLIN, m_deadline)) return false;
        ssize_t n;
        do {
            n = ::recv(m_sock, m_buffer, sizeof m_buffer, MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        m_bytes += static_cast<std::size_t>(n);
        if (m_bytes > m_limits.requestBytes) return false;
        m_readFailed = false;
        m_at = 0;
        m_size = static_cast<std::size_t>(n);
        return true;
    }

    socket_t m_sock;
    const ConnectionLimits& m_limits;
    Clock::time_point m_deadline = Clock::now();
    std::size_t m_bytes = 0;
    bool m_readFailed = false;
    char m_buffer[4096];
    std::size_t m_at = 0, m_size = 0;
};

// A thread for each connection, joined once it has ended; the listening loop never waits.
class GuardedServer::ThreadPerConnection : public httplib::TaskQueue {
public:
    ~ThreadPerConnection() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        reap();
        auto task = std::make_shared<std::function<void()>>(std::move(fn));
        auto done = std::make_shared<std::atomic<bool>>(false);
        try {
            m_threads.emplace_back(std::thread([task, done] {
                                       (*task)();
                                       *done = true;
                                   }),
                                   done);
        } catch (const std::system_error&) {
            // No thread to be had: the connection is closed at once rather than served here,
            // where it would hold up the listening loop.
            t_noThread = true;
            (*task)();
            t_noThread = false;
        }
    }

    void shutdown() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [thread, done] : m_threads) {
            (void)done;
            if (thread.joinable()) thread.join();
        }
        m_threads.clear();
    }

private:
    void reap() {
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (*it->second) {
                it->first.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::list<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> m_threads;
};

GuardedServer::GuardedServer(const ConnectionLimits& limits) : m_limits(limits) {
    new_task_queue = [] { return new ThreadPerConnection; };
    // What the answers' Keep-Alive header promises is what the loop below keeps.
    set_keep_alive_timeout(std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits.idle).count()));
    set_keep_alive_max_count(limits.requestsPerConnection);
    // Another listener on the port is refused: the library's default would share it with any
    // process of the same user (SO_REUSEPORT). Reusing an address a closed server left is fine.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

GuardedServer::~GuardedServer() = default;

int GuardedServer::listenOn(const std::string& host, int port) {
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // The library listens with a queue of five: a burst of connections would have the kernel drop
    // the page's, which its client then sends again a second later. Listening again widens it.
    if (bound > 0) ::listen(svr_sock_, m_limits.backlog);
    return bound;
}

void GuardedServer::shutdown() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (Connection* c : m_open) ::shutdown(c->sock, SHUT_RDWR);
    }
    stop();
}

std::size_t GuardedServer::openConnections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_open.begin(), m_open.end(), [](const Connection* c) { return !c->closing; }));
}

void GuardedServer::answering() {
    if (t_connection) static_cast<Connection*>(t_connection)->answering = true;
}

void GuardedServer::closeAfterAnswer() {
    if (t_connection) static_cast<Connection*>(t_connection)->closeAfter = true;
}

bool GuardedServer::admit(Connection& connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) return false;
    std::size_t live = 0;
    Connection* oldestWaiting = nullptr;
    for (Connection* c : m_open) {
        if (c->closing) continue;
        ++live;
        if (!oldestWaiting && !c->answering) oldestWaiting = c;
    }
    if (live >= m_limits.most) {
        if (!oldestWaiting) return false;
        // Its thread sees the end of the stream and leaves; the socket closes there, under the lock.
        oldestWaiting->closing = true;
        ::shutdown(oldestWaiting->sock, SHUT_RDWR);
    }
    m_open.push_back(&connection);
    return true;
}

void GuardedServer::release(Connection& connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.remove(&connection);
    ::shutdown(connection.sock, SHUT_RDWR);
    ::close(connection.sock);
}

bool GuardedServer::waitForRequest(ConnectionStream& stream) {
    return stream.buffered() || ready(stream.socket(), POLLIN, Clock::now() + m_limits.idle);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    Connection connection;
    connection.sock = sock;
    if (t_noThread || !admit(connection)) {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return false;
    }
    // Each answer goes out at once: Nagle's wait on a small body costs a slider tens of milliseconds.
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ConnectionStream stream(sock, m_limits);
    t_connection = &connection;
    for (std::size_t left = m_limits.requestsPerConnection; left > 0; --left) {
        connection.answering = false;
        if (!waitForRequest(stream)) break;
        stream.beginRequest();
        bool closed = false;
        const bool answered = process_request(stream, left == 1, closed, nullptr);
        if (!answered || closed || connection.closeAfter || stream.readFailed()) break;
    }
    t_connection = nullptr;
    if (connection.closeAfter || stream.readFailed()) linger(sock);
    release(connection);
    return true;
}

void GuardedServer::linger(socket_t sock) {
    // The client may still be sending the body it was refused: closing with its bytes unread
    // would reset the connection and lose the answer. So the answer is sent off, and what
    // comes in is read and dropped for a moment first.
    ::shutdown(sock, SHUT_WR);
    const Clock::time_point until = Clock::now() + m_limits.linger;
    char buffer[4096];
    for (std::size_t dropped = 0; dropped < 4 * m_limits.requestBytes && ready(sock, POLLIN, until);) {
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
        if (n > 0) dropped += static_cast<std::size_t>(n);
    }
}

} // namespace viewer
