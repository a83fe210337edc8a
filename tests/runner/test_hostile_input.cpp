// Input made to hurt: JSON nested a hundred thousand levels, paths that are FIFOs, devices,
// sockets or folders, a scene too large to read, a face of 200,000 corners for the preview.
// Each ends the command in bounded time with status 2 and one short line, writing nothing.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace runner_tests;

namespace {

const std::string kInline = LIDMORPH_SOURCE_DIR "/examples/inline/scene.json";

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Runs the command at most `seconds`; a command that waits for ever is killed and fails.
ProcessResult lidmorphWithin(std::vector<std::string> args, int seconds = 20) {
    args.insert(args.begin(), LIDMORPH_RUNNER_PATH);
    return ChildProcess(args).waitAtMost(std::chrono::seconds(seconds));
}

struct Refusal {
    std::string name;
    std::vector<std::string> args; // after the command's path; relative names are in the folder
    std::string says;              // in the one line, after "lidmorph: error: "
};

void expectRefused(const ProcessResult& result, const TempFolder& folder, const Refusal& c) {
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.err.rfind("lidmorph: error: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err.substr(0, 400);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err.substr(0, 400);
    EXPECT_LT(result.err.size(), 400u) << "a value is quoted as a short excerpt";
    EXPECT_EQ(result.err.find("Success"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder / "out"));
}

std::vector<std::string> inFolder(const TempFolder& folder, std::vector<std::string> args) {
    for (std::string& arg : args) {
        if (!arg.empty() && arg[0] != '-' && arg[0] != '/' && arg != "run" && arg != "check" && arg != "diff")
            arg = (folder / arg).string();
    }
    return args;
}

} // namespace

TEST(HostileInput, JsonNestedPastTheBoundIsRefusedWithItsPlace) {
    TempFolder folder;
    const std::string head = R"({"format": "lidmorph-scene/1", "name": )"; // 39 bytes: a list opens at column 40
    folder.write("bound.json", head + nested(511) + "}");
    folder.write("past.json", head + nested(512) + "}");
    folder.write("deep.json", head + nested(100000) + "}");
    folder.write("deep-plug.json", std::string(R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "lid.obj"}],)") +
                                       "\n" + R"( "setAttr": {"blink[0]": )" + nested(100000) + "}}");
    folder.write("report.json", R"({"format": )" + nested(100000) + "}");
    fs::create_directories(folder / "deep run");
    folder.write("deep run/report.json", "{\"format\": \"lidmorph-report/1\", \"frames\": [\n" + nested(100000) + "]}");
    const std::string deep = ": lists and objects nested more than 512 levels deep";
    const std::vector<Refusal> cases = {
        // The object and 511 lists are as deep as the reader goes: the value is then judged, and
        // quoted cut short.
        {"OnTheBound", {"check", "bound.json"}, "name: [[[[[[[[[[[[[[[["},
        {"OnePast", {"check", "past.json"}, "past.json: not valid scene JSON: line 1, column 551" + deep},
        {"CheckDeep", {"check", "deep.json"}, "deep.json: not valid scene JSON: line 1, column 551" + deep},
        {"RunDeep", {"run", "deep.json", "--out", "out"}, "deep.json: not valid scene JSON: line 1, column 551" + deep},
        {"RunDeepValue", {"run", "deep-plug.json", "--out", "out"}, "line 2, column 536" + deep},
        {"DiffDeepReport",
         {"diff", "report.json", "report.json"},
         "report.json: not valid JSON: line 1, column 523" + deep},
        {"DiffDeepFolder", {"diff", "deep run", "deep run"}, "report.json: not valid JSON: line 2, column 511" + deep},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(lidmorphWithin(inFolder(folder, c.args)), folder, c);
    }
}

TEST(HostileInput, PathsThatAreNotRegularFilesAreRefusedBeforeAnythingIsRead) {
    TempFolder folder;
    ASSERT_EQ(lidmorph({"run", kInline, "--out", (folder / "good").string()}).status, 0);
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "held.json").c_str(), 0600), 0);
    // A writer that keeps one FIFO open and never writes: a read of it would wait for good.
    const int writer = ::open((folder / "held.json").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    fs::create_symlink("/dev/zero", folder / "zero.json");
    fs::create_directories(folder / "folder.json");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket.json").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A scene far beyond the bound, made in an instant: a file of holes.
    folder.write("huge.json", "");
    fs::resize_file(folder / "huge.json", std::uintmax_t(300) << 20);
    // Runs whose report or frame is not a file.
    fs::copy(folder / "good", folder / "fifo-report", fs::copy_options::recursive);
    fs::remove(folder / "fifo-report/report.json");
    ASSERT_EQ(::mkfifo((folder / "fifo-report/report.json").c_str(), 0600), 0);
    fs::copy(folder / "good", folder / "zero-frame", fs::copy_options::recursive);
    fs::remove(folder / "zero-frame/geo0_frame0002.obj");
    fs::create_symlink("/dev/zero", folder / "zero-frame/geo0_frame0002.obj");
    folder.write("fifo-mesh.json", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "fifo.json"}]})");

    const std::string fifo = "it is a FIFO (a named pipe), not a file";
    const std::vector<Refusal> cases = {
        {"RunFifo", {"run", "fifo.json", "--out", "out"}, "fifo.json: cannot read the scene: " + fifo},
        {"CheckHeldFifo", {"check", "held.json"}, "held.json: cannot read the scene: " + fifo},
        {"RunZero",
         {"run", "zero.json", "--out", "out"},
         "zero.json: cannot read the scene: it is a device, not a file"},
        {"CheckDevice", {"check", "/dev/null"}, "/dev/null: cannot read the scene: it is a device, not a file"},
        {"RunFolder", {"run", "folder.json", "--out", "out"}, "folder.json: cannot read the scene: it is a folder"},
        {"CheckSocket", {"check", "socket.json"}, "socket.json: cannot read the scene: it is a socket, not a file"},
        {"RunHuge",
         {"run", "huge.json", "--out", "out"},
         "huge.json: cannot read the scene: it holds 300 MB, more than the 256 MB it may hold"},
        {"MeshFifo", {"run", "fifo-mesh.json", "--out", "out"}, R"(mesh file "fifo.json" is not a file)"},
        {"DiffFifo", {"diff", "good", "fifo.json"}, "fifo.json: cannot read the file: " + fifo},
        {"DiffHeldFifo", {"diff", "held.json", "good"}, "held.json: cannot read the file: " + fifo},
        {"DiffZero", {"diff", "zero.json", "good"}, "zero.json: cannot read the file: it is a device, not a file"},
        {"DiffFifoReport", {"diff", "good", "fifo-report"}, "report.json: cannot read the file: " + fifo},
        {"DiffZeroFrame",
         {"diff", "good", "zero-frame"},
         "geo0_frame0002.obj: cannot read the file: it is a device, not a file"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        expectRefused(lidmorphWithin(inFolder(folder, c.args)), folder, c);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    ::close(writer);
    ::close(sock);
}

// Messages about input too large for what it names: a mesh file larger than the machine's
// memory, one that is no OBJ file at all after its first line, an element index past the
// largest, a number that is not written in decimal, an argument of 100 KB. Each is one short
// line with the file or option, at once.
TEST(HostileInput, WhatIsTooLargeOrNotDecimalIsSaidInOneShortLine) {
    TempFolder folder;
    const std::uintmax_t memory =
        static_cast<std::uintmax_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
    // Files of holes: as large as asked, made at once, read as zeros.
    std::string vertices;
    while (vertices.size() < (128u << 10)) vertices += "v 0.5 0.25 1\n";
    folder.write("huge.obj", vertices);
    fs::resize_file(folder / "huge.obj", memory + (std::uintmax_t(1) << 30));
    folder.write("not-obj.obj", "g lids\n");
    fs::resize_file(folder / "not-obj.obj", std::uintmax_t(2) << 30);
    const auto meshScene = [&](const std::string& name, const std::string& mesh) {
        folder.write(name, R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": ")" + mesh + R"("}]})");
    };
    meshScene("huge.json", "huge.obj");
    meshScene("not-obj.json", "not-obj.obj");
    folder.write("far.json", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 0, 1]]}}],
        "setAttr": {"blend[1000000000]": 0.5}})");
    const std::string longArgument(100000, 'a');
    const std::string huge = (folder / "huge.json").string(), far = (folder / "far.json").string();
    const std::string out = (folder / "out").string();
    const std::vector<Refusal> cases = {
        {"MeshPastMemory",
         {"run", huge, "--out", out},
         R"(huge.json: geometry[0].mesh: cannot read mesh file "huge.obj": it holds )"},
        {"NotAnObjPastItsFirstLine",
         {"run", (folder / "not-obj.json").string(), "--out", out},
         R"(not-obj.obj: line 2: '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00...' is not an OBJ record)"},
        {"IndexPastTheLargest",
         {"check", far},
         R"(far.json: setAttr "blend[1000000000]": index 1000000000 is too large for an element of 'blend' (999999999 at most))"},
        {"PortInHexadecimal", {"view", far, "--port", "0x50"}, R"(--port: "0x50" is not a whole number, 0 or more)"},
        {"PortWithASign", {"view", far, "--port", "+80"}, R"(--port: "+80" is not a whole number, 0 or more)"},
        {"ViewThreadsBelowZero",
         {"view", far, "--threads", "-1"},
         R"(--threads: "-1" is not a whole number, 0 or more)"},
        {"RunThreadsBelowZero",
         {"run", far, "--out", out, "--threads", "-1"},
         R"(--threads: "-1" is not a whole number, 0 or more)"},
        {"ALongArgumentNotExpected",
         {"run", far, "--out", out, longArgument},
         "The following argument was not expected: aaaaaaaa"},
        {"ALongOptionNotKnown", {"check", far, "--" + longArgument}, "was not expected: --aaaaaaaa"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        expectRefused(lidmorphWithin(c.args), folder, c);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    {
        const ProcessResult result = lidmorphWithin({"run", huge, "--out", out});
        EXPECT_NE(result.err.find("more than the memory of this machine"), std::string::npos) << result.err;
    }
}

// A scene's command that fails names the scene and the frame, and quotes its argument short.
TEST(HostileInput, AFailingCommandOfASceneNamesTheSceneAndTheFrame) {
    TempFolder folder;
    folder.write("measure.json", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 0, 1]]}}],
        "frames": [{}, {"command": ["lidMorphMeasure", ")" +
                                     std::string(10 << 20, 'a') + R"("]}]})");
    const ProcessResult result = lidmorphWithin(inFolder(folder, {"run", "measure.json", "--out", "out"}));
    EXPECT_EQ(result.status, 1) << result.err.substr(0, 400);
    const std::string says =
        (folder / "measure.json").string() +
        ": frame 2, frames[1].command: command lidMorphMeasure failed: No object matches name: aaaa";
    EXPECT_EQ(result.err.rfind("lidmorph: error: " + says, 0), 0u) << result.err.substr(0, 400);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err.substr(0, 400);
    EXPECT_LT(result.err.size(), 400u + says.size()) << "the argument is quoted as a short excerpt";
}

// One face of `corners` corners round a circle, as an OBJ file's text.
static std::string fanObj(int corners) {
    std::string obj;
    for (int c = 0; c < corners; ++c) {
        const double angle = 2 * M_PI * c / corners;
        obj += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 1\n";
    }
    obj += "f";
    for (int c = 1; c <= corners; ++c) obj += " " + std::to_string(c);
    return obj + "\n";
}

TEST(HostileInput, APreviewOfAPolygonOfTooManyCornersIsRefusedAtOnce) {
    TempFolder folder;
    folder.write("fan.obj", fanObj(200000));
    folder.write("fan.json", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "fan.obj"}]})");
    const Refusal c = {"Fan", {}, "--preview: geometry 0 has faces of more than 64 corners with 200000 corners in all"};
    expectRefused(
        lidmorphWithin({"run", (folder / "fan.json").string(), "--out", (folder / "out").string(), "--preview"}),
        folder, c);
    // Without the picture the face is played as any other.
    EXPECT_EQ(lidmorphWithin({"run", (folder / "fan.json").string(), "--out", (folder / "plain").string()}).status, 0);
}

TEST(HostileInput, CtrlCWhileThePreviewDrawsStopsAndLeavesTheFolderAsItWas) {
    TempFolder folder;
    // A polygon of as many corners as a preview draws, on a hundred panels: seconds of drawing
    // after frames that take a moment.
    folder.write("fan.obj", fanObj(10000));
    std::string frames;
    for (int f = 0; f < 100; ++f) frames += f ? ", {}" : "{}";
    folder.write("fan.json",
                 R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "fan.obj"}], "frames": [)" + frames + "]}");
    folder.write("out/notes.txt", "mine\n");
    const std::map<std::string, std::string> before = tree(folder.path());

    ChildProcess child({LIDMORPH_RUNNER_PATH, "run", (folder / "fan.json").string(), "--out", (folder / "out").string(),
                        "--preview", "--preview-frames", "100"});
    // Every frame staged: the run is drawing.
    bool drawing = false;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !drawing && std::chrono::steady_clock::now() < deadline;) {
        for (const std::string& name : entries(folder / "out")) {
            drawing |= name.rfind(".lidmorph-", 0) == 0 && entries(folder / "out" / name).size() >= 100;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(drawing) << "the run staged no frames";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto sent = std::chrono::steady_clock::now();
    child.signal(SIGINT);
    const ProcessResult result = child.waitAtMost(std::chrono::seconds(60));
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_EQ(result.err.rfind("lidmorph: interrupted by SIGINT", 0), 0u) << result.err;
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3)) << "one panel at most after the signal";
    EXPECT_EQ(tree(folder.path()), before);
}
