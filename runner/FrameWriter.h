// Writes a run's frames on a thread of its own while the next frame's passes run: each
// geometry's OBJ and the frame's part of the report. One frame is written while the next one
// plays, never more, so that memory stays at two frames whatever the run's length.
#pragma once

#include "scene/Evaluation.h"
#include "report/ReportWriter.h"
#include "scene/Scene.h"
#include "meshio/TextOutput.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace runner {

class FrameWriter {
public:
    // The report goes to `reportPath`, with every point when `points`.
    FrameWriter(const scene::Scene& scene, bool points, const std::filesystem::path& reportPath);
    // Without finish(), stops after the file at hand: what was not written stays unwritten.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Hands the frame over, with the path of each geometry's OBJ; waits while the frame
    // before is still being written. Throws what writing an earlier frame threw.
    void write(scene::FrameResult frame, std::vector<std::filesystem::path> objPaths);
    // Waits until every frame is written, then ends and closes the report; throws what
    // writing threw.
    void finish();

private:
    struct Job {
        scene::FrameResult frame;
        std::vector<std::filesystem::path> objPaths;
    };
    void run();
    void writeFrame(const Job& job);
    // Waits until the writer holds no frame; rethrows its failure.
    void waitIdle(std::unique_lock<std::mutex>& lock);

    // The vertex line of each point of a geometry's base mesh, formatted once on first use
    // and written again for each vertex the pass left where it was (most of a head, when the
    // lids move).
    struct BaseText {
        std::string points;
        std::vector<std::uint32_t> pointEnds; // where each vertex's line ends in `points`
    };
    void writePoints(meshio::TextOutput& out, const std::vector<std::array<float, 3>>& points, std::size_t geometry);

    // Where the previous frame's file holds a geometry's face lines.
    struct LastFaces {
        std::filesystem::path path;
        std::size_t start = 0, size = 0;
    };

    const scene::Scene& m_scene;
    std::vector<std::optional<BaseText>> m_baseText;
    std::vector<LastFaces> m_lastFaces;
    meshio::FileOutput m_reportFile;
    report::ReportWriter m_report;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Job> m_job; // the frame being written, until it is
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace runner
