/*
 * Turns a plug's value into a short text for a caption. plugValueCaption picks the form by the
 * value's kind and hands matrices to matrixCaption, which splits the upper 3x3 into axis lengths
 * and rotation angles. It gathers the parts that differ from identity in the order turn, scale,
 * position, last column, and joins them with spaces. The printing helpers turn rounding residue
 * into a plain 0.
 */
#include "preview/PlugCaption.h"

#include "meshio/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace preview {

namespace {

const double kDegrees = 180.0 / 3.14159265358979323846;

// Six significant digits, with what is left of rounding (1e-17 for 0) printed as 0.
std::string number(double value, double unit) {
    // A unit of 0 snaps nothing, because no magnitude is below 0; the last column is printed that
    // way.
    if (std::fabs(value) < unit) value = 0.0;
    return meshio::significantText(value + 0.0, 6); // + 0.0: no "-0"
}

std::string triple(double x, double y, double z, double unit) {
    return "(" + number(x, unit) + ", " + number(y, unit) + ", " + number(z, unit) + ")";
}

} // namespace

std::string matrixCaption(const MMatrix& m) {
    std::vector<std::string> parts;
    double scale[3];
    for (unsigned int r = 0; r < 3; ++r)
        scale[r] = std::sqrt(m(r, 0) * m(r, 0) + m(r, 1) * m(r, 1) + m(r, 2) * m(r, 2));
    const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                       m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                       m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    const double largest = std::max(scale[0], std::max(scale[1], scale[2]));
    // The determinant grows with the cube of the axis lengths, so the bound does too: a uniform
    // scale of 1e-5 gives 1e-15 against a bound of 1e-27 and is not singular. A singular matrix
    // gets no turn or scale, but its position is still printed.
    if (largest == 0.0 || std::fabs(det) <= 1e-12 * largest * largest * largest) {
        parts.push_back(largest == 0.0 ? "zero axes" : "singular");
    } else {
        // Dividing row 0 by a negative length leaves a pure rotation. A mirror in Y, diag(1, -1,
        // 1), therefore prints as a half turn about Z with scale (-1, 1, 1).
        if (det < 0.0) scale[0] = -scale[0]; // a mirror, taken as X scaled by -1
        double r[3][3];
        for (unsigned int i = 0; i < 3; ++i)
            for (unsigned int j = 0; j < 3; ++j) r[i][j] = m(i, j) / scale[i];
        // Rows are the axes' images: R = Rx * Ry * Rz for row vectors, X applied first.
        const double y = std::asin(std::max(-1.0, std::min(1.0, -r[0][2])));
        double x = 0.0, z = 0.0;
        // Near Y = ±90° the four elements read here all approach 0 and their ratios mean nothing.
        if (std::cos(y) > 1e-9) {
            x = std::atan2(r[1][2], r[2][2]);
            z = std::atan2(r[0][1], r[0][0]);
        } else {
            x = std::atan2(-r[2][1], r[1][1]); // gimbal lock: the turn taken about X
        }
        std::string turn;
        const double angles[3] = {x * kDegrees, y * kDegrees, z * kDegrees};
        const char* const axes[3] = {"X ", "Y ", "Z "};
        for (int a = 0; a < 3; ++a) {
            const std::string text = number(std::round(angles[a] * 1e4) / 1e4, 1e-4);
            if (text != "0") turn += (turn.empty() ? "" : " ") + std::string(axes[a]) + text + "\u00B0";
        }
        if (!turn.empty()) parts.push_back(turn);
        const double unit = 1e-9;
        if (std::fabs(scale[0] - 1.0) > unit || std::fabs(scale[1] - 1.0) > unit || std::fabs(scale[2] - 1.0) > unit)
            parts.push_back("scale " + triple(scale[0], scale[1], scale[2], unit));
    }
    // Residue is judged against the largest coordinate, but at least 1: beside 151.5, anything
    // under 1.515e-10 prints as 0.
    const double reach = std::max(1.0, std::max(std::fabs(m(3, 0)), std::max(std::fabs(m(3, 1)), std::fabs(m(3, 2)))));
    if (m(3, 0) != 0.0 || m(3, 1) != 0.0 || m(3, 2) != 0.0)
        parts.push_back("at " + triple(m(3, 0), m(3, 1), m(3, 2), 1e-12 * reach));
    if (m(0, 3) != 0.0 || m(1, 3) != 0.0 || m(2, 3) != 0.0 || m(3, 3) != 1.0)
        parts.push_back("last column (" + number(m(0, 3), 0.0) + ", " + number(m(1, 3), 0.0) + ", " +
                        number(m(2, 3), 0.0) + ", " + number(m(3, 3), 0.0) + ")");
    if (parts.empty()) return "identity";
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
    return text;
}

std::string plugValueCaption(const scene::PlugValue& value) {
    switch (value.kind) {
    case scene::PlugValue::Kind::Number:
        return meshio::significantText(value.number, 6);
    case scene::PlugValue::Kind::Triple:
        return "(" + meshio::significantText(value.triple().x, 6) + ", " +
               meshio::significantText(value.triple().y, 6) + ", " + meshio::significantText(value.triple().z, 6) + ")";
    case scene::PlugValue::Kind::Matrix:
        return matrixCaption(value.matrix());
    case scene::PlugValue::Kind::Mesh:
        return "a mesh";
    case scene::PlugValue::Kind::Elements:
        return std::to_string(value.elements().size()) + (value.elements().size() == 1 ? " value" : " values");
    case scene::PlugValue::Kind::Element:
        // A lone Element has no text of its own and shares the "default" below.
        break;
    }
    return "default";
}

} // namespace preview
