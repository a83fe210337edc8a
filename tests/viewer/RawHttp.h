// A raw HTTP client for the viewer's tests and benchmark: a TCP connection to 127.0.0.1 that
// sends whatever a local process may send, byte for byte, and bodies framed or compressed by
// hand, as a hostile client would make them.
#pragma once

#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace viewer_tests {

using Clock = std::chrono::steady_clock;

// A TCP connection to 127.0.0.1:port: whatever a local process may send, byte for byte.
class RawClient {
public:
    explicit RawClient(int port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (m_fd < 0) throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            throw std::runtime_error("cannot connect to port " + std::to_string(port));
        }
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // False once the server has closed the connection.
    bool send(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The answer's status and body, as far as they came within `limit`; status 0 when none did.
    std::pair<int, std::string> answer(Clock::duration limit = std::chrono::seconds(10)) {
        const Clock::time_point deadline = Clock::now() + limit;
        std::string got;
        std::size_t bodyAt = std::string::npos, length = std::string::npos;
        while (Clock::now() < deadline) {
            if (bodyAt == std::string::npos && (bodyAt = got.find("\r\n\r\n")) != std::string::npos) {
                bodyAt += 4;
                const std::size_t field = got.find("Content-Length: ");
                if (field != std::string::npos && field < bodyAt) length = std::stoul(got.substr(field + 16));
            }
            if (bodyAt != std::string::npos && length != std::string::npos && got.size() >= bodyAt + length) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0) break;
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        if (got.rfind("HTTP/1.1 ", 0) != 0 || got.size() < 12) return {0, got};
        return {std::stoi(got.substr(9, 3)), bodyAt == std::string::npos ? "" : got.substr(bodyAt)};
    }

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// How many of `clients` the server has ended (end of stream or reset) within `wait`.
inline std::size_t closedByServer(const std::vector<std::unique_ptr<RawClient>>& clients, Clock::duration wait) {
    std::vector<bool> closed(clients.size(), false);
    std::size_t count = 0;
    const Clock::time_point until = Clock::now() + wait;
    while (count < clients.size()) {
        std::vector<pollfd> open;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (closed[i]) continue;
            open.push_back({clients[i]->fd(), POLLIN, 0});
            which.push_back(i);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || ::poll(open.data(), open.size(), static_cast<int>(left)) <= 0) break;
        for (std::size_t k = 0; k < open.size(); ++k) {
            if (!open[k].revents) continue;
            char buffer[4096];
            // An answer (the 400 a cut request gets) comes first, then the end.
            const ssize_t n = ::recv(open[k].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                closed[which[k]] = true;
                ++count;
            }
        }
    }
    return count;
}

inline std::string request(const std::string& method, const std::string& path, int port, const std::string& headers,
                           const std::string& body = "") {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers;
    if (!body.empty() && headers.find("Transfer-Encoding") == std::string::npos) {
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return text + "\r\n" + body;
}

inline std::string chunked(const std::string& body, std::size_t piece = 8192) {
    std::string out;
    char size[32];
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::size_t n = std::min(piece, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size + body.substr(at, n) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// `text` repeated `times` times, compressed as a stream (windowBits 31: gzip, 15: zlib's deflate),
// without ever holding the whole of it.
inline std::string compressed(const std::string& head, const std::string& text, std::size_t times, int windowBits) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    std::string out;
    char buffer[65536];
    const auto feed = [&](const std::string& piece, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        z.avail_in = static_cast<uInt>(piece.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    for (std::size_t i = 0; i < times; ++i) feed(text, Z_NO_FLUSH);
    feed("", Z_FINISH);
    deflateEnd(&z);
    return out;
}

} // namespace viewer_tests
