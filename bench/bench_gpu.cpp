// The face rig (100,000 vertices, 8 targets) through the GPU override on the host's OpenCL
// device, beside the CPU pass on 1 and 8 threads in the same process. The device pass's parts
// are counters per pass: the positions' upload, the override's evaluate (its own gathering and
// uploads of targets and weights, and the kernel) up to the device's completion, the kernel
// alone on the device's clock, and the download of the output.
#include "Workloads.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

namespace driver = lidhost::driver;
using bench::Rig;
using bench::Workload;

const int kVertices = 100000;

Rig& faceRig() {
    static std::unique_ptr<Rig> rig;
    if (!rig) rig = std::make_unique<Rig>(Workload::Face, kVertices);
    return *rig;
}

void BM_FaceCpu(benchmark::State& state) {
    Rig& rig = faceRig();
    driver::setDeviceEvaluation(false);
    driver::setThreadCount(static_cast<unsigned int>(state.range(0)));
    rig.pass();
    for (auto _ : state) benchmark::DoNotOptimize(rig.pass());
    state.SetItemsProcessed(state.iterations() * kVertices);
    driver::setThreadCount(0);
}

void BM_FaceDevice(benchmark::State& state) {
    if (!driver::openCLDevice().present) {
        state.SkipWithError(("no OpenCL device: " + driver::openCLDevice().problem).c_str());
        return;
    }
    Rig& rig = faceRig();
    driver::setDeviceEvaluation(true);
    if (!rig.pass().onDevice) { // the kernel is built on the first pass
        state.SkipWithError("the override declined the face rig");
        driver::setDeviceEvaluation(false);
        return;
    }
    driver::resetDeviceTimes();
    for (auto _ : state) benchmark::DoNotOptimize(rig.pass());
    const driver::DeviceTimes times = driver::deviceTimes();
    const double passes = static_cast<double>(times.passes);
    state.counters["upload_ms"] = 1e3 * times.uploadSeconds / passes;
    state.counters["evaluate_ms"] = 1e3 * times.evaluateSeconds / passes;
    state.counters["kernel_ms"] = 1e3 * times.kernelSeconds / passes;
    state.counters["download_ms"] = 1e3 * times.downloadSeconds / passes;
    state.SetItemsProcessed(state.iterations() * kVertices);
    driver::setDeviceEvaluation(false);
}

BENCHMARK(BM_FaceCpu)->Arg(1)->Arg(8)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceDevice)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    driver::setMessageEcho(false);
    const driver::OpenCLDevice device = driver::openCLDevice();
    std::printf("OpenCL device: %s\n", device.present ? (device.device + " (" + device.platform + ")").c_str()
                                                       : ("none: " + device.problem).c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
