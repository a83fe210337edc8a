// Reads a run's report.json ("lidmorph-report/1") back. The points a report made with
// --points lists are read by a scanner of their own: a report of a production head holds
// hundreds of megabytes of them, which a general JSON reader takes many seconds over.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace report {

struct ReportFrame {
    int frame = 0;
    std::vector<std::string> messages;
    int computeDisplacements = 0;
    std::vector<std::pair<unsigned int, double>> maxDisplacement;         // by index; null (not finite) reads as NaN
    std::optional<std::vector<std::vector<std::array<float, 3>>>> points; // per geometry, with --points
};

// Throws InputError naming `shown` for anything that is not such a report.
std::vector<ReportFrame> readReport(std::string_view text, const std::string& shown);

} // namespace report
