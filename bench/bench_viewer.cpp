// lidmorph view's server on the demo rig, in process: a valid request's answer time alone (the
// floor) and behind 100 idle and 20 slow clients that drip a header line every 300 ms, and the
// process's peak memory after bodies that decode past the bound: a gzip body of 64 KB that
// decodes to 64 MiB, the same as deflate, and 2 MiB chunked.
#include "tests/runner/TempFolder.h"
#include "tests/support/Module.h"
#include "tests/viewer/DemoSceneFolder.h"
#include "tests/viewer/RawHttp.h"
#include "viewer/ViewServer.h"
#include "viewer/ViewSession.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using viewer_tests::RawClient;

std::string demoScene(const runner_tests::TempFolder& folder) {
    testing_support::module();
    return viewer_tests::writeDemoScene(folder);
}

// One server for the process, as `lidmorph view` has.
struct Served {
    runner_tests::TempFolder folder;
    viewer::ViewSession session{demoScene(folder)};
    viewer::ViewServer server{session, 0};
    Served() { server.start(); }
    std::string path(const std::string& name) const { return "/" + server.token() + "/" + name; }
};

Served& served() {
    static Served* const s = new Served();
    return *s;
}

void askScene(benchmark::State& state) {
    Served& s = served();
    RawClient client(s.server.port());
    client.send(viewer_tests::request("GET", s.path("api/scene"), s.server.port(), ""));
    if (client.answer().first != 200) state.SkipWithError("the scene was not answered");
}

void BM_ValidRequestAlone(benchmark::State& state) {
    for (auto _ : state) askScene(state);
}
BENCHMARK(BM_ValidRequestAlone)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5);

// Each run opens its hostile clients afresh: the server closes them two seconds on.
void BM_ValidRequestBehindIdleAndSlowClients(benchmark::State& state) {
    Served& s = served();
    std::vector<std::unique_ptr<RawClient>> idle, slow;
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawClient>(s.server.port()));
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawClient>(s.server.port()));
        slow.back()->send("GET " + s.path("api/scene") + " HTTP/1.1\r\n");
    }
    std::atomic<bool> dripping{true};
    std::thread drip([&] {
        for (int line = 0; dripping; ++line) {
            for (auto& client : slow) client->send("X-Drip-" + std::to_string(line) + ": 1\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    for (auto _ : state) askScene(state);
    dripping = false;
    drip.join();
}
BENCHMARK(BM_ValidRequestBehindIdleAndSlowClients)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(5);

// The process's peak resident memory, MiB.
double peakMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

void BM_PeakMemoryAfterBodiesPastTheBound(benchmark::State& state) {
    Served& s = served();
    askScene(state);
    const std::string json = "Content-Type: application/json\r\n";
    const std::string frame = R"({"frame": 1, "values": {}})";
    const std::string spaces(65536, ' ');
    const std::vector<std::string> bodies = {
        viewer_tests::request("POST", s.path("api/evaluate"), s.server.port(), json + "Content-Encoding: gzip\r\n",
                              viewer_tests::compressed(frame, spaces, 1024, 31)),
        viewer_tests::request("POST", s.path("api/evaluate"), s.server.port(), json + "Content-Encoding: deflate\r\n",
                              viewer_tests::compressed(frame, spaces, 1024, 15)),
        viewer_tests::request("POST", s.path("api/evaluate"), s.server.port(), json + "Transfer-Encoding: chunked\r\n",
                              viewer_tests::chunked(frame + std::string(2 << 20, ' '))),
    };
    // After the client's own bodies are made: what grows from here is the server's.
    const double before = peakMiB();
    for (auto _ : state) {
        for (const std::string& body : bodies) {
            RawClient client(s.server.port());
            client.send(body);
            if (client.answer().first != 413) state.SkipWithError("a body past the bound was taken");
        }
    }
    state.counters["peakBeforeMiB"] = before;
    state.counters["peakAfterMiB"] = peakMiB();
}
BENCHMARK(BM_PeakMemoryAfterBodiesPastTheBound)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
