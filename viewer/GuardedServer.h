// The HTTP library's server, with connections that no local client can hold against the
// others: a thread per connection up to a cap (beyond it, the oldest connection that has no
// request being answered is closed for the new one), a deadline and a byte budget for each
// request as sent, a timeout for the next request on a kept-alive connection, and a stop that
// ends every connection at once. The library's own loop waits on a thread pool that eight
// idle connections fill, and gives a dripping client five seconds per byte.
#pragma once

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>

namespace viewer {

struct ConnectionLimits {
    std::size_t most = 128;                   // connections open at once
    std::chrono::milliseconds idle{2000};     // for the first byte of the next request
    std::chrono::milliseconds request{2000};  // from a request's first byte to its last
    std::chrono::milliseconds write{5000};    // for the client to take the next bytes of an answer
    std::chrono::milliseconds linger{500};    // reading what a refused client still sends
    std::size_t requestBytes = 160 * 1024;    // a request's bytes as sent: header lines, framing, body
    std::size_t requestsPerConnection = 1000; // then the client opens another
    int backlog = SOMAXCONN;                  // connections the kernel holds before the loop takes them
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(const ConnectionLimits& limits);
    ~GuardedServer() override;

    // Listens on host:port (0: a free one), the port's own: the port, or -1 when it cannot.
    int listenOn(const std::string& host, int port);
    // Ends the listening loop and every open connection; a handler running finishes, its answer dropped.
    void shutdown();
    std::size_t openConnections();

    // For a handler, on the connection its thread serves: a request being answered, which a newer
    // connection never closes; or an answer after which the connection closes (a refusal
    // whose body was never read).
    static void answering();
    static void closeAfterAnswer();

private:
    struct Connection;
    class ConnectionStream;
    class ThreadPerConnection;

    bool process_and_close_socket(socket_t sock) override;
    // Registers the connection; false when it must close at once (stopping, or the cap reached
    // with every connection answering).
    bool admit(Connection& connection);
    void release(Connection& connection);
    bool waitForRequest(ConnectionStream& stream);
    void linger(socket_t sock);

    ConnectionLimits m_limits;
    std::mutex m_mutex; // the list, and closing a registered socket: no number is reused meanwhile
    std::list<Connection*> m_open;
    bool m_stopping = false;
};

} // namespace viewer
