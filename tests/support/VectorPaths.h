// Tests run once per vector path: a path this CPU cannot run shows as a skipped test that says
// so, never as one that passed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shaping/LaneKernels.h"

namespace testing_support {

class OnePath : public testing::TestWithParam<VectorPath> {
protected:
    void SetUp() override {
        kernels = laneKernels(GetParam());
        if (kernels == nullptr) GTEST_SKIP() << "this CPU does not run the " << vectorPathName(GetParam()) << " path";
    }

    const LaneKernels* kernels = nullptr;
};

inline std::string pathParamName(const testing::TestParamInfo<VectorPath>& info) { return vectorPathName(info.param); }

// The one-lane reference and every wide path, or the wide ones alone (for what is compared
// with the one-lane kernels).
inline auto everyPath() { return testing::Values(kVectorScalar, kVectorSse2, kVectorAvx, kVectorAvx512); }
inline auto widePaths() { return testing::Values(kVectorSse2, kVectorAvx, kVectorAvx512); }

} // namespace testing_support
