#include "viewer/ViewServer.h"

#include "base/Interruption.h"
#include "base/JsonLimits.h"
#include "viewer/GuardedServer.h"
#include "viewer/WireBytes.h"

#include <httplib.h>

#include <sys/random.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

namespace viewer {

using Json = nlohmann::ordered_json;

namespace {

// Loopback only: the page drives a process that reads files as the user.
const char* const kHost = "127.0.0.1";

// Differences are gathered with OR over the whole string instead of returning at the first one, so
// the time taken does not show how many leading characters matched. Only a difference in length
// returns early.
bool sameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

void refuse(httplib::Response& res, int status, const std::string& what) {
    res.status = status;
    // With the replace handler, invalid UTF-8 in the message becomes a replacement character; the
    // default handler would throw from dump().
    res.set_content(Json{{"error", what}}.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// A refusal of a request whose body stays unread: its bytes must never be read as the next request.
void refuseAndClose(httplib::Response& res, int status, const std::string& what) {
    refuse(res, status, what);
    res.set_header("Connection", "close");
    GuardedServer::closeAfterAnswer();
}

// application/json, in any case, with or without parameters (; charset=utf-8).
bool isJson(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/json";
}

bool hasBody(const httplib::Request& req) {
    return req.has_header("Transfer-Encoding") ||
           (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

// The connections' limits; a request as sent may hold its body twice over in chunk framing,
// and its header lines.
ConnectionLimits viewerLimits() {
    ConnectionLimits limits;
    limits.requestBytes = 2 * ViewServer::kMaxBody + 32 * 1024;
    return limits;
}

// The header, padded to four bytes, then every geometry's points as float32, x y z per vertex.
std::string pointsBody(const ViewResult& result) {
    Json header = result.state;
    // One vertex count per geometry lets the reader split the floats that follow, which carry no
    // separators.
    header["points"] = Json::array();
    for (const auto& points : result.points) header["points"].push_back(points.size());
    // The padding spaces follow the JSON, where a parser ignores them, and are counted in the
    // length. A 57-byte header grows to 60; with the 4-byte length in front, the points start at
    // offset 64, a multiple of four.
    std::string text = header.dump(-1, ' ', false, Json::error_handler_t::replace);
    while ((text.size() + 4) % 4 != 0) text += ' ';
    std::string out;
    putU32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
    for (const auto& points : result.points) {
        out.append(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(points[0]));
    }
    return out;
}

} // namespace

// Turns 32 random bytes into 64 hexadecimal digits, which need no escaping in a URL path; the byte
// 0xa7 becomes "a7".
std::string randomToken() {
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from got until the buffer is full.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("cannot make the page's token: ") + std::strerror(errno));
        got += static_cast<std::size_t>(n);
    }
    static const char* const kHex = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

struct ViewServer::Impl {
    ViewSession& session;
    GuardedServer server{viewerLimits()};
    std::map<std::string, PageFile> files;
    std::string token;
    int port = 0;
    std::thread thread;
    std::atomic<bool> serving{false};

    explicit Impl(ViewSession& s) : session(s) {}

    // The port is part of the comparison: with port 8080, "localhost:8080" passes and "localhost"
    // alone does not. Another name that resolves to this machine is refused too, since the header
    // carries the name the client used.
    bool hostAllowed(const httplib::Request& req) const {
        const std::string host = req.get_header_value("Host");
        const std::string suffix = ":" + std::to_string(port);
        return host == kHost + suffix || host == "localhost" + suffix;
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.path.substr(token.size() + 2);
        const auto file = files.find(name.empty() ? "index.html" : name);
        if (file != files.end()) {
            res.set_content(file->second.bytes, file->second.type.c_str());
        } else if (name == "api/scene") {
            res.set_content(session.describe().dump(-1, ' ', false, Json::error_handler_t::replace),
                            "application/json");
        } else if (name == "api/meshes") {
            res.set_content(session.meshes(), "application/octet-stream");
        } else {
            refuse(res, 404, "no such page");
        }
    }

    // The body as it decodes (chunked, gzip, deflate or br), never more of it than kMaxBody.
    void post(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
        std::string text;
        bool tooLarge = false;
        const bool whole = read([&](const char* data, std::size_t length) {
            if (length > kMaxBody - text.size()) {
                tooLarge = true;
                return false;
            }
            text.append(data, length);
            return true;
        });
        if (tooLarge || res.status == 413) {
            return refuseAndClose(
                res, 413, "the request's body is over " + std::to_string(kMaxBody / 1024) + " KiB (as decoded)");
        }
        if (!whole) return refuseAndClose(res, 400, "the request's body could not be read whole");
        // Copying or printing a value recurses once per level, as the scene reader knows.
        if (const auto at = base::tooDeepAt(text)) return refuse(res, 400, "the request: " + base::tooDeepMessage(*at));
        Json body;
        try {
            body = Json::parse(text);
        } catch (const nlohmann::json::exception&) {
            return refuse(res, 400, "the request is not JSON");
        }
        if (!body.is_object()) return refuse(res, 400, "the request is not a JSON object");
        const std::string name = req.path.substr(token.size() + 2);
        const Json values = body.value("values", Json::object());
        if (name == "api/evaluate") {
            const Json& frame = body.value("frame", Json());
            if (!frame.is_number_integer()) return refuse(res, 400, "\"frame\" must be a whole number");
            // Checked whole before it narrows: 2147483648 is no frame, not frame -2147483648.
            if (frame.is_number_unsigned() && frame.get<std::uint64_t>() > static_cast<std::uint64_t>(LLONG_MAX)) {
                return refuse(res, 400, "\"frame\" " + frame.dump() + " is not a frame of the scene");
            }
            const ViewResult result = session.evaluate(frame.get<long long>(), values);
            if (!result.ok) return refuse(res, 422, result.error);
            res.set_content(pointsBody(result), "application/octet-stream");
        } else if (name == "api/scene-with-values") {
            const auto [ok, scene] = session.sceneWithValues(values);
            if (!ok) return refuse(res, 422, scene);
            res.set_content(scene, "application/json");
        } else {
            refuse(res, 404, "no such request");
        }
    }
};

ViewServer::ViewServer(ViewSession& session, int port) : m_impl(std::make_unique<Impl>(session)) {
    Impl& impl = *m_impl;
    impl.token = randomToken();
    for (PageFile& file : pageFiles()) impl.files.emplace(file.name, std::move(file));
    impl.server.set_payload_max_length(kMaxBody);
    impl.server.set_default_headers(
        {{"Cache-Control", "no-store"},
         {"X-Content-Type-Options", "nosniff"},
         {"Referrer-Policy", "no-referrer"},
         {"Content-Security-Policy", "default-src 'self'; script-src 'self'; style-src 'self'; "
                                     "img-src 'self' blob: data:; object-src 'none'; base-uri 'none'; "
                                     "frame-ancestors 'none'; form-action 'none'"}});
    // Checked before any route, the body unread: without the token and a loopback Host,
    // a request learns nothing and moves nothing.
    impl.server.set_pre_routing_handler([&impl](const httplib::Request& req, httplib::Response& res) {
        const std::string prefix = "/" + impl.token + "/";
        const bool tokenGiven =
            req.path.size() >= prefix.size() && sameSecret(req.path.substr(0, prefix.size()), prefix);
        if (!tokenGiven || !impl.hostAllowed(req)) {
            refuseAndClose(res, 403, "forbidden: this page needs the address lidmorph view printed");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method != "GET" && req.method != "POST") {
            refuseAndClose(res, 405, "only GET and POST");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method == "GET" && hasBody(req)) {
            refuseAndClose(res, 400, "a GET takes no body");
            return httplib::Server::HandlerResponse::Handled;
        }
        // A form of a foreign page can post text/plain without asking; only a script of this
        // page's own origin can send JSON.
        if (req.method == "POST" && !isJson(req.get_header_value("Content-Type"))) {
            refuseAndClose(res, 415, "the request must be application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        GuardedServer::answering();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    impl.server.Get(".*", [&impl](const httplib::Request& req, httplib::Response& res) { impl.serve(req, res); });
    impl.server.Post(".*", httplib::Server::HandlerWithContentReader(
                               [&impl](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& read) { impl.post(req, res, read); }));

    impl.port = impl.server.listenOn(kHost, port);
    if (impl.port <= 0) {
        throw std::runtime_error(port == 0 ? std::string("cannot listen on 127.0.0.1: no free port")
                                           : "cannot listen on 127.0.0.1:" + std::to_string(port) +
                                                 " (in use? another --port, or none for a free one)");
    }
}

ViewServer::~ViewServer() { stop(); }

int ViewServer::port() const { return m_impl->port; }
const std::string& ViewServer::token() const { return m_impl->token; }
std::string ViewServer::address() const {
    return std::string("http://") + kHost + ":" + std::to_string(m_impl->port) + "/" + m_impl->token + "/";
}

std::size_t ViewServer::openConnections() const { return m_impl->server.openConnections(); }

void ViewServer::start() {
    m_impl->serving = true;
    // The server's threads (and the workers they start) keep SIGINT and SIGTERM blocked, so
    // that the command's own thread takes them and stops the server.
    base::InterruptionsHeld held;
    m_impl->thread = std::thread([this] {
        m_impl->server.listen_after_bind();
        m_impl->serving = false;
    });
}

bool ViewServer::running() const { return m_impl->serving; }

void ViewServer::stop() {
    if (!m_impl->thread.joinable()) return;
    // The library's stop() does nothing before its loop has begun: a Ctrl-C at once would
    // leave the thread serving.
    while (m_impl->serving && !m_impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_impl->server.shutdown();
    m_impl->thread.join();
}

} // namespace viewer
