#include "runner/FrameWriter.h"

#include "scene/Interruption.h"
#include "scene/MeshIO.h"

namespace runner {

namespace fs = std::filesystem;

namespace {

// The face lines of a geometry's OBJ as one piece of text.
std::string faceText(const lidhost::driver::Mesh& mesh) {
    StringOutput text;
    writeObjFaces(text, mesh.faceCounts(), mesh.faceVertices());
    return text.text();
}

} // namespace

FrameWriter::FrameWriter(const Scene& scene, bool points, const fs::path& reportPath)
    : m_scene(scene), m_faceText(scene.geometry.size()), m_reportFile(reportPath), m_report(m_reportFile, points) {
    // Started with the signals held, so that they reach the command's thread, which stops.
    const InterruptionsHeld held;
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

void FrameWriter::write(FrameResult frame, std::vector<fs::path> objPaths) {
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

void FrameWriter::writeFrame(const Job& job) {
    const FrameResult& frame = job.frame;
    for (std::size_t g = 0; g < frame.points.size(); ++g) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) return;
        }
        const lidhost::driver::Mesh& mesh = m_scene.geometry[g].mesh;
        if (!m_faceText[g]) m_faceText[g] = faceText(mesh);
        FileOutput obj(job.objPaths[g]);
        obj << "# lidmorph: " << m_scene.name << ", geometry " << g << ", frame " << frame.frame << '\n';
        writeObjPoints(obj, frame.points[g]);
        obj << *m_faceText[g];
        obj.close();
    }
    m_report.add(frame);
}

} // namespace runner
