// The run's report.json ("lidmorph-report/1"), written frame by frame as the run goes, so
// that a long run with every point kept does not hold them all in memory.
#pragma once

#include "scene/Evaluation.h"

#include "meshio/TextOutput.h"

namespace report {

inline constexpr const char* kReportFormat = "lidmorph-report/1";

class ReportWriter {
public:
    // With `points`, each frame also lists every deformed point of every geometry.
    ReportWriter(meshio::TextOutput& out, bool points);
    void add(const scene::FrameResult& frame);
    void finish();

private:
    meshio::TextOutput& m_out;
    bool m_points;
    bool m_first = true;
};

} // namespace report
