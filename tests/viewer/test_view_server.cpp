// The viewer's server against hostile local clients, over raw sockets: bodies that decode past
// the bound or nest deeper than the scene reader takes, posts that are not JSON, numbers that
// would narrow, idle and dripping connections by the hundred, a second listener on its port,
// and SIGTERM with all of them connected.
#include "tests/runner/Subprocess.h"
#include "tests/runner/TempFolder.h"
#include "tests/support/Module.h"
#include "tests/viewer/DemoSceneFolder.h"
#include "viewer/ViewServer.h"
#include "viewer/ViewSession.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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
    std::pair<int, std::string> answer(Clock::duration limit = 10s) {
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
std::size_t closedByServer(const std::vector<std::unique_ptr<RawClient>>& clients, Clock::duration wait) {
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

std::string request(const std::string& method, const std::string& path, int port, const std::string& headers,
                    const std::string& body = "") {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers;
    if (!body.empty() && headers.find("Transfer-Encoding") == std::string::npos) {
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return text + "\r\n" + body;
}

std::string chunked(const std::string& body, std::size_t piece = 8192) {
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
std::string compressed(const std::string& head, const std::string& text, std::size_t times, int windowBits) {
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

class ViewServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::module();
        m_scene = viewer_tests::writeDemoScene(m_folder);
        m_session = std::make_unique<runner::ViewSession>(m_scene);
        m_server = std::make_unique<runner::ViewServer>(*m_session, 0);
        m_server->start();
        m_base = "/" + m_server->token() + "/";
    }
    void TearDown() override { m_server->stop(); }

    int port() const { return m_server->port(); }
    std::pair<int, std::string> ask(const std::string& text, Clock::duration limit = 10s) {
        RawClient client(port());
        client.send(text); // a server that refuses a body may stop reading it: the answer still comes
        return client.answer(limit);
    }
    std::string evaluate(const std::string& body, const std::string& headers = "Content-Type: application/json\r\n") {
        return request("POST", m_base + "api/evaluate", port(), headers, body);
    }
    std::string scene() { return request("GET", m_base + "api/scene", port(), ""); }

    runner_tests::TempFolder m_folder;
    std::string m_scene, m_base;
    std::unique_ptr<runner::ViewSession> m_session;
    std::unique_ptr<runner::ViewServer> m_server;
};

TEST_F(ViewServerTest, HostileRequestsAreRefusedAndTheServerServesOn) {
    const std::string frame1 = R"({"frame": 1, "values": {}})";
    const std::string gzip = "Content-Type: application/json\r\nContent-Encoding: gzip\r\n";
    const std::string gzipChunked = gzip + "Transfer-Encoding: chunked\r\n";
    std::string manyPins = "{\"frame\": 1, \"values\": {";
    for (int i = 0; i < 2500; ++i)
        manyPins += (i ? ", " : "") + std::string("\"blend[") + std::to_string(i) + "]\": 0.5";
    manyPins += "}}";
    struct Case {
        const char* what;
        std::string request;
        int status;
        std::string says; // in the answer's body
    };
    const std::vector<Case> cases = {
        {"gzip that decodes to 64 MB", evaluate(compressed(frame1, std::string(65536, ' '), 1024, 31), gzip), 413,
         "over 64 KiB (as decoded)"},
        {"deflate that decodes to 64 MB",
         evaluate(compressed(frame1, std::string(65536, ' '), 1024, 15),
                  "Content-Type: application/json\r\nContent-Encoding: deflate\r\n"),
         413, "over 64 KiB"},
        {"2 MB chunked",
         evaluate(chunked(frame1 + std::string(2 << 20, ' ')),
                  "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n"),
         413, "over 64 KiB"},
        {"a length past the bound", evaluate(std::string(100000, ' ')), 413, ""},
        {"gzip, chunked, nested 60,000 deep", evaluate(chunked(compressed("", "[", 60000, 31), 512), gzipChunked), 400,
         "nested more than 512 levels deep"},
        {"plain, nested 60,000 deep", evaluate(std::string(60000, '[')), 400, "nested more than 512 levels deep"},
        {"text/plain, as a foreign form posts", evaluate(frame1, "Content-Type: text/plain\r\n"), 415,
         "application/json"},
        {"no content type", evaluate(frame1, ""), 415, "application/json"},
        {"a GET with a body", request("GET", m_base + "api/scene", port(), "", "GET / HTTP/1.1\r\n\r\n"), 400,
         "takes no body"},
        {"frame 2147483648", evaluate(R"({"frame": 2147483648, "values": {}})"), 422,
         "frame 2147483648 is not within the scene's frames 1:48"},
        {"frame -2147483649", evaluate(R"({"frame": -2147483649, "values": {}})"), 422,
         "frame -2147483649 is not within"},
        {"frame 2^64 - 1", evaluate(R"({"frame": 18446744073709551615, "values": {}})"), 400,
         "18446744073709551615 is not a frame"},
        {"2,500 pins", evaluate(manyPins), 422, "2500 values pinned; the panel shows"},
    };
    for (const Case& c : cases) {
        const auto [status, body] = ask(c.request);
        EXPECT_EQ(status, c.status) << c.what << ": " << body.substr(0, 300);
        EXPECT_NE(body.find(c.says), std::string::npos) << c.what << ": " << body.substr(0, 300);
        const auto [after, text] = ask(scene());
        ASSERT_EQ(after, 200) << "after " << c.what << ": the server no longer answers";
    }
    // What the page sends still plays, its charset named or not.
    for (const char* type : {"application/json", "Application/JSON; charset=utf-8"}) {
        const auto [status, body] = ask(evaluate(frame1, std::string("Content-Type: ") + type + "\r\n"));
        EXPECT_EQ(status, 200) << type << ": " << body.substr(0, 300);
    }
    const auto [status, body] = ask(evaluate(compressed("", frame1, 1, 31), gzip));
    EXPECT_EQ(status, 200) << "a small gzip body: " << body.substr(0, 300);
}

// 100 clients that connect and say nothing, and 20 that drip a header line every 300 ms, stall
// nothing: a valid request behind them is answered within a second, every time; then the
// server closes them all, although the slow ones never stop sending.
TEST_F(ViewServerTest, IdleAndSlowClientsDelayNoValidRequest) {
    const auto timed = [&] {
        const Clock::time_point start = Clock::now();
        const auto [status, body] = ask(scene(), 1s);
        EXPECT_EQ(status, 200) << "a valid request waited past a second";
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    const auto median = [](std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    std::vector<double> alone;
    for (int i = 0; i < 21; ++i) alone.push_back(timed());

    std::vector<std::unique_ptr<RawClient>> idle, slow;
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawClient>(port()));
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawClient>(port()));
        slow.back()->send("GET " + m_base + "api/scene HTTP/1.1\r\n");
    }
    std::atomic<bool> dripping{true};
    std::thread drip([&] {
        for (int line = 0; dripping; ++line) {
            for (auto& client : slow) client->send("X-Drip-" + std::to_string(line) + ": 1\r\n");
            std::this_thread::sleep_for(300ms);
        }
    });
    std::vector<double> behind;
    for (int i = 0; i < 21; ++i) behind.push_back(timed());
    std::cout << "viewer: a valid request answered in " << median(alone) << " ms alone (median of 21), "
              << median(behind) << " ms behind 100 idle and 20 slow clients (ratio " << median(behind) / median(alone)
              << ")\n";

    EXPECT_EQ(closedByServer(idle, 8s), idle.size()) << "idle connections the server kept open past its timeout";
    EXPECT_EQ(closedByServer(slow, 8s), slow.size()) << "dripping requests the server kept reading past its deadline";
    dripping = false;
    drip.join();
}

// Past the cap, the oldest connections without a request in hand make room: a flood of them
// leaves the server open to the page.
TEST_F(ViewServerTest, AFloodOfConnectionsClosesTheOldestForANewOne) {
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 400; ++i) flood.push_back(std::make_unique<RawClient>(port()));
    // Behind 400 connections waiting to be taken, each given its thread in turn: slow under a
    // sanitizer, but served.
    const auto [status, body] = ask(scene(), 10s);
    EXPECT_EQ(status, 200);
    EXPECT_LE(m_server->openConnections(), 128u);
    EXPECT_GE(closedByServer(flood, 1s), flood.size() - 128) << "connections closed for newer ones, as the client sees";
}

TEST_F(ViewServerTest, APortInUseIsRefusedEvenToAnotherViewer) {
    EXPECT_THROW(runner::ViewServer(*m_session, port()), std::runtime_error);
    const auto [status, body] = ask(scene());
    EXPECT_EQ(status, 200) << "the first viewer lost its port";
}

} // namespace

// The command ends on SIGTERM at once, whoever is connected and whatever they send.
TEST(ViewCommand, SigtermEndsItWithIdleAndSlowClientsConnected) {
    runner_tests::TempFolder folder;
    runner_tests::writeFile(folder / "scene.json", R"({"format": "lidmorph-scene/1",
        "geometry": [{"mesh": {"points": [[0,0,1],[1,0,1],[0,1,1]]}}], "frames": [{}]})");
    // A free port, taken back just before the command listens on it.
    int port = 0;
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port = ntohs(address.sin_port);
        ::close(probe);
    }
    runner_tests::ChildProcess view(
        {LIDMORPH_RUNNER_PATH, "view", "scene.json", "--port", std::to_string(port), "--plugin", LIDMORPH_MODULE_PATH},
        folder.path());
    std::vector<std::unique_ptr<RawClient>> idle, slow;
    for (const Clock::time_point until = Clock::now() + 20s; idle.empty() && Clock::now() < until;) {
        try {
            idle.push_back(std::make_unique<RawClient>(port));
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(20ms);
        }
    }
    ASSERT_FALSE(idle.empty()) << "lidmorph view never listened on " << port;
    while (idle.size() < 100) idle.push_back(std::make_unique<RawClient>(port));
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawClient>(port));
        slow.back()->send("GET / HTTP/1.1\r\nX-Drip: 1\r\n");
    }
    std::this_thread::sleep_for(100ms);
    const Clock::time_point signalled = Clock::now();
    view.signal(SIGTERM);
    const runner_tests::ProcessResult ended = view.waitAtMost(2s);
    std::cout << "viewer: SIGTERM ended lidmorph view in "
              << std::chrono::duration<double, std::milli>(Clock::now() - signalled).count()
              << " ms with 100 idle and 20 slow clients connected\n";
    EXPECT_EQ(ended.status, 143) << "not ended within 2 s of SIGTERM: " << ended.err;
    EXPECT_NE(ended.err.find("interrupted by SIGTERM"), std::string::npos) << ended.err;
}
