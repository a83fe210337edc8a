#include "runner/FrameWriter.h"

#include "base/Interruption.h"
#include "meshio/ObjWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace runner {

namespace fs = std::filesystem;

namespace {

// Text written into a string made `expected` long in advance.
std::string formatted(std::size_t expected, const std::function<void(meshio::TextOutput&)>& write) {
    meshio::StringOutput text(expected);
    write(text);
    return text.take();
}

// Sets the disk writing a file just written, so that the commit, which waits until every
// file is on disk, finds most of it there; nothing is waited for here.
void startWriteback(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

} // namespace

FrameWriter::FrameWriter(const scene::Scene& scene, bool points, const fs::path& reportPath)
    : m_scene(scene), m_baseText(scene.geometry.size()), m_lastFaces(scene.geometry.size()), m_reportFile(reportPath),
      m_report(m_reportFile, points) {
    // Started with the signals held, so that they reach the command's thread, which stops.
    const base::InterruptionsHeld held;
    m_thread = std::thread(&FrameWriter::run, this);
}

FrameWriter::~FrameWriter() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void FrameWriter::waitIdle(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [&] { return !m_job || m_failure; });
    if (m_failure) std::rethrow_exception(m_failure);
}

void FrameWriter::write(scene::FrameResult frame, std::vector<fs::path> objPaths) {
    std::unique_lock<std::mutex> lock(m_mutex);
    waitIdle(lock);
    m_job = Job{std::move(frame), std::move(objPaths)};
    lock.unlock();
    m_changed.notify_all();
}

void FrameWriter::finish() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        waitIdle(lock);
    }
    m_report.finish();
    m_reportFile.close();
}

void FrameWriter::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || m_job; });
        if (m_stop || m_failure) return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            writeFrame(*m_job);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failure = failure;
        m_job.reset();
        m_changed.notify_all();
    }
}

void FrameWriter::writePoints(meshio::TextOutput& out, const std::vector<std::array<float, 3>>& points, std::size_t g) {
    const lidhost::driver::Mesh& mesh = m_scene.geometry[g].mesh;
    const std::vector<float>& base = mesh.pointArray();
    if (!m_baseText[g]) {
        BaseText text;
        // About what a vertex line takes; the rare longer mesh grows its text once.
        text.points = formatted(base.size() / 3 * 34, [&](meshio::TextOutput& out) {
            for (std::size_t p = 0; p < base.size(); p += 3)
                meshio::writeObjPoint(out, {base[p], base[p + 1], base[p + 2]});
        });
        text.pointEnds.reserve(base.size() / 3);
        for (std::size_t at = text.points.find('\n'); at != std::string::npos; at = text.points.find('\n', at + 1)) {
            text.pointEnds.push_back(static_cast<std::uint32_t>(at + 1));
        }
        m_baseText[g] = std::move(text);
    }
    const BaseText& text = *m_baseText[g];
    const std::size_t still = std::min(points.size(), text.pointEnds.size());
    std::size_t v = 0;
    while (v < points.size()) {
        // A run of vertices where the base put them goes out as the base's text.
        const std::size_t from = v;
        while (v < still && std::memcmp(points[v].data(), &base[v * 3], sizeof(points[v])) == 0) ++v;
        if (v > from) {
            const std::size_t begin = from == 0 ? 0 : text.pointEnds[from - 1];
            out << std::string_view(text.points).substr(begin, text.pointEnds[v - 1] - begin);
        }
        if (v < points.size()) meshio::writeObjPoint(out, points[v++]);
    }
}

void FrameWriter::writeFrame(const Job& job) {
    const scene::FrameResult& frame = job.frame;
    for (std::size_t g = 0; g < frame.points.size(); ++g) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) return;
        }
        meshio::FileOutput obj(job.objPaths[g]);
        obj << "# lidmorph: " << m_scene.name << ", geometry " << g << ", frame " << frame.frame << '\n';
        writePoints(obj, frame.points[g], g);
        // The faces are those of the frame before: the system copies them from its file.
        LastFaces& last = m_lastFaces[g];
        const std::size_t facesStart = obj.size();
        if (last.path.empty() || !obj.appendCopy(last.path, last.start, last.size)) {
            const lidhost::driver::Mesh& mesh = m_scene.geometry[g].mesh;
            meshio::writeObjFaces(obj, mesh.faceCounts(), mesh.faceVertices());
        }
        obj.close();
        startWriteback(job.objPaths[g]);
        last = {job.objPaths[g], facesStart, obj.size() - facesStart};
    }
    m_report.add(frame);
}

} // namespace runner
