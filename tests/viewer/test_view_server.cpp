// The viewer's server against hostile local clients, over raw sockets: bodies that decode past
// the bound or nest deeper than the scene reader takes, posts that are not JSON, numbers that
// would narrow, idle and dripping connections by the hundred, a second listener on its port,
// and SIGTERM with all of them connected.
#include "tests/runner/Subprocess.h"
#include "tests/runner/TempFolder.h"
#include "tests/support/Module.h"
#include "tests/viewer/DemoSceneFolder.h"
#include "tests/viewer/RawHttp.h"
#include "viewer/ViewServer.h"
#include "viewer/ViewSession.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using viewer_tests::chunked;
using viewer_tests::closedByServer;
using viewer_tests::compressed;
using viewer_tests::RawClient;
using viewer_tests::request;

// Gives each test its own folder, session and running server, so that connections left behind by
// one test cannot count against the next. Requests are built as text by evaluate and scene, and
// ask sends one over a fresh connection.
class ViewServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::module();
        m_scene = viewer_tests::writeDemoScene(m_folder);
        m_session = std::make_unique<viewer::ViewSession>(m_scene);
        // Port 0 leaves the choice to the system, so the tests read the real port from the server
        // instead of assuming one.
        m_server = std::make_unique<viewer::ViewServer>(*m_session, 0);
        m_server->start();
        // Every API path the tests use starts with the server's token: a token "abc" would make
        // the scene's path /abc/api/scene.
        m_base = "/" + m_server->token() + "/";
    }
    void TearDown() override { m_server->stop(); }

    int port() const { return m_server->port(); }
    // The limit bounds the wait for the answer alone, not the connecting or sending before it.
    // Status 0 means that no HTTP status line came in time.
    std::pair<int, std::string> ask(const std::string& text, Clock::duration limit = 10s) {
        RawClient client(port());
        client.send(text); // a server that refuses a body may stop reading it: the answer still comes
        return client.answer(limit);
    }
    // Builds the text without sending it. Given headers replace the default ones, so an empty
    // string posts with no content type at all.
    std::string evaluate(const std::string& body, const std::string& headers = "Content-Type: application/json\r\n") {
        return request("POST", m_base + "api/evaluate", port(), headers, body);
    }
    std::string scene() { return request("GET", m_base + "api/scene", port(), ""); }

    // Members are destroyed in reverse order: the server goes before the session it was built on,
    // and the folder with the scene file goes last.
    runner_tests::TempFolder m_folder;
    std::string m_scene, m_base;
    std::unique_ptr<viewer::ViewSession> m_session;
    std::unique_ptr<viewer::ViewServer> m_server;
};

TEST_F(ViewServerTest, HostileRequestsAreRefusedAndTheServerServesOn) {
    // A valid body. The oversized cases start with it and pad it with spaces, which JSON allows,
    // so their size is the only ground for refusing them.
    const std::string frame1 = R"({"frame": 1, "values": {}})";
    const std::string gzip = "Content-Type: application/json\r\nContent-Encoding: gzip\r\n";
    const std::string gzipChunked = gzip + "Transfer-Encoding: chunked\r\n";
    // 2,500 entries come to about 49 KB, which stays under the 64 KiB bound, so the count of pins
    // is what gets refused and not the length.
    std::string manyPins = "{\"frame\": 1, \"values\": {";
    for (int i = 0; i < 2500; ++i)
        manyPins += (i ? ", " : "") + std::string("\"blend[") + std::to_string(i) + "]\": 0.5";
    manyPins += "}}";
    struct Case {
        const char* what;
        std::string request;
        int status;
        // An empty text is found at position 0 of any body, so such a case checks the status
        // alone.
        std::string says; // in the answer's body
    };
    // The sizes are picked so that each case meets one rule. 65,536 spaces 1,024 times are 64 MiB
    // once decoded, though little is sent. 60,000 brackets stay below 65,536 bytes, so depth
    // refuses them and not size. The frames lie just outside 32 bits: 2147483648 would wrap to
    // -2147483648, and -2147483649 to 2147483647.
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
        // A valid request on a new connection follows each case. It is an ASSERT because every
        // later case would fail too once the server is gone, while a wrong refusal above lets the
        // rest run.
        const auto [after, text] = ask(scene());
        ASSERT_EQ(after, 200) << "after " << c.what << ": the server no longer answers";
    }
    // What the page sends still plays, its charset named or not.
    for (const char* type : {"application/json", "Application/JSON; charset=utf-8"}) {
        const auto [status, body] = ask(evaluate(frame1, std::string("Content-Type: ") + type + "\r\n"));
        EXPECT_EQ(status, 200) << type << ": " << body.substr(0, 300);
    }
    // Compression itself is accepted: the same encoding that was refused above passes when the
    // decoded body is small.
    const auto [status, body] = ask(evaluate(compressed("", frame1, 1, 31), gzip));
    EXPECT_EQ(status, 200) << "a small gzip body: " << body.substr(0, 300);
}

// 100 clients that connect and say nothing, and 20 that drip a header line every 300 ms, stall
// nothing: a valid request behind them is answered within a second, every time; then the
// server closes them all, although the slow ones never stop sending.
TEST_F(ViewServerTest, IdleAndSlowClientsDelayNoValidRequest) {
    // Measures connecting, sending and reading together, in milliseconds. An answer later than a
    // second shows as status 0, and the test goes on.
    const auto timed = [&] {
        const Clock::time_point start = Clock::now();
        const auto [status, body] = ask(scene(), 1s);
        EXPECT_EQ(status, 200) << "a valid request waited past a second";
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    // Takes a copy, so sorting leaves the caller's order alone. With 21 values it picks index 10,
    // which has ten on either side.
    const auto median = [](std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    // The baseline is taken before any other client connects. The ratio to it is only printed; the
    // test fails on the one-second limit, not on the ratio.
    std::vector<double> alone;
    for (int i = 0; i < 21; ++i) alone.push_back(timed());

    std::vector<std::unique_ptr<RawClient>> idle, slow;
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawClient>(port()));
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawClient>(port()));
        // No empty line follows, so the header never ends and the server never has a whole
        // request.
        slow.back()->send("GET " + m_base + "api/scene HTTP/1.1\r\n");
    }
    std::atomic<bool> dripping{true};
    // Keeps sending after the server has closed a connection: send then returns false, which is
    // ignored here, and raises no SIGPIPE. The slow vector must not change while this thread runs.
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

    // Each call returns as soon as all its clients are closed. The two waits run one after the
    // other, so the slow clients may get up to 8 seconds more than the idle ones.
    EXPECT_EQ(closedByServer(idle, 8s), idle.size()) << "idle connections the server kept open past its timeout";
    EXPECT_EQ(closedByServer(slow, 8s), slow.size()) << "dripping requests the server kept reading past its deadline";
    // The thread uses the flag and the slow clients by reference, so it must be joined before they
    // go out of scope. The checks above are EXPECTs, since an early return would skip the join.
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
    // With at most 128 left open, at least 400 - 128 = 272 must have ended. The call normally
    // takes its whole second, because it returns early only when all 400 are closed.
    EXPECT_GE(closedByServer(flood, 1s), flood.size() - 128) << "connections closed for newer ones, as the client sees";
}

TEST_F(ViewServerTest, APortInUseIsRefusedEvenToAnotherViewer) {
    // The exception has to come from the constructor, as start is never called on this second
    // server.
    EXPECT_THROW(viewer::ViewServer(*m_session, port()), std::runtime_error);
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
        // The port stays zero from the initialisation, so bind picks a free one and getsockname
        // reads back which.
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
    // Connecting throws until the command listens, so this tries again every 20 ms for up to 20
    // seconds. The connection that succeeds is kept as the first of the 100 idle ones.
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
    // Leaves the command a moment to take in the connections, so that the signal finds them in its
    // hands.
    std::this_thread::sleep_for(100ms);
    const Clock::time_point signalled = Clock::now();
    view.signal(SIGTERM);
    const runner_tests::ProcessResult ended = view.waitAtMost(2s);
    std::cout << "viewer: SIGTERM ended lidmorph view in "
              << std::chrono::duration<double, std::milli>(Clock::now() - signalled).count()
              << " ms with 100 idle and 20 slow clients connected\n";
    // 143 is 128 + 15, the customary exit status for SIGTERM.
    EXPECT_EQ(ended.status, 143) << "not ended within 2 s of SIGTERM: " << ended.err;
    // The message shows that the command handled the signal itself: the default action would end
    // the process without a word.
    EXPECT_NE(ended.err.find("interrupted by SIGTERM"), std::string::npos) << ended.err;
}
