// Writes a production-sized scene for timing `lidmorph run`, its preview and `lidmorph diff`:
// a head of about 300,000 vertices (a UV sphere) whose upper-lid patch blinks over 30 frames.
// Usage: make_head_scene DIR [--side N] [--frames F]   (N*N vertices, default 548*548)
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Point {
    double x, y, z;
};

std::string number(double value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value)).ptr);
}

// A sphere of radius 10 around (0, 0, -9): its front lies near the eye at the origin.
std::vector<Point> head(int side) {
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(side) * side);
    const double pi = std::acos(-1.0);
    for (int row = 0; row < side; ++row) {
        const double polar = pi * (row + 0.5) / side;
        for (int column = 0; column < side; ++column) {
            const double around = 2.0 * pi * column / side;
            points.push_back({10.0 * std::sin(polar) * std::sin(around), 10.0 * std::cos(polar),
                              10.0 * std::sin(polar) * std::cos(around) - 9.0});
        }
    }
    return points;
}

// The upper lid: the patch in front of the eye above its middle, turned down about X onto
// the eye's lower half, fully at the patch's centre and fading out toward its border.
std::vector<Point> closed(const std::vector<Point>& base) {
    std::vector<Point> points = base;
    for (Point& p : points) {
        if (p.z < 0.3 || std::fabs(p.x) > 1.2 || p.y < 0.0 || p.y > 1.5) continue;
        const double weight = (1.0 - std::fabs(p.x) / 1.2) * std::sin(p.y / 1.5 * std::acos(-1.0));
        const double angle = -0.9 * weight, c = std::cos(angle), s = std::sin(angle);
        p = {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
    }
    return points;
}

void writeObj(const fs::path& path, const std::vector<Point>& points, int side) {
    std::ofstream out(path, std::ios::binary);
    out << "# " << path.filename().string() << "\n";
    for (const Point& p : points) out << "v " << number(p.x) << ' ' << number(p.y) << ' ' << number(p.z) << '\n';
    for (int row = 0; row + 1 < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const int next = (column + 1) % side;
            out << "f " << row * side + column + 1 << ' ' << (row + 1) * side + column + 1 << ' '
                << (row + 1) * side + next + 1 << ' ' << row * side + next + 1 << '\n';
        }
    }
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: make_head_scene DIR [--side N] [--frames F]\n";
    // An option where the folder goes is never taken for one (a folder named so: ./-name).
    const std::string first = argc < 2 ? "" : argv[1];
    if (first == "--help" || first == "-h") {
        std::cout << usage;
        return 0;
    }
    if (first.empty() || first[0] == '-') {
        std::cerr << usage;
        return 2;
    }
    const fs::path folder = argv[1];
    int side = 548, frames = 30;
    for (int a = 2; a + 1 < argc; a += 2) {
        const std::string option = argv[a];
        if (option == "--side") side = std::atoi(argv[a + 1]);
        if (option == "--frames") frames = std::atoi(argv[a + 1]);
    }
    if (side < 3 || frames < 2) {
        std::cerr << "make_head_scene: --side needs at least 3, --frames at least 2\n";
        return 2;
    }
    fs::create_directories(folder);
    const std::vector<Point> base = head(side);
    writeObj(folder / "head.obj", base, side);
    writeObj(folder / "head_closed.obj", closed(base), side);

    std::ofstream scene(folder / "scene.json", std::ios::binary);
    scene << "{\n  \"format\": \"lidmorph-scene/1\",\n  \"name\": \"headLids\",\n"
          << "  \"geometry\": [{\"mesh\": \"head.obj\"}],\n"
          << "  \"setAttr\": {\"inputTarget[0].inputMesh\": \"head_closed.obj\"},\n  \"frames\": [\n";
    for (int f = 0; f < frames; ++f) {
        // Closes and opens again: 0 at both ends, 1 in the middle.
        const double blend = f == 0 || f == frames - 1 ? 0.0 : std::sin(std::acos(-1.0) * f / (frames - 1));
        scene << "    {\"setAttr\": {\"blend[0]\": " << number(blend) << "}}" << (f + 1 < frames ? ",\n" : "\n");
    }
    scene << "  ]\n}\n";
    if (!scene) {
        std::cerr << "make_head_scene: cannot write the scene\n";
        return 1;
    }
    std::cout << "make_head_scene: " << base.size() << " vertices, " << frames << " frames in " << folder.string()
              << "\n";
    return 0;
}
