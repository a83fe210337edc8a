// Filling a function's optional MStatus* result, as every platform call with one does.
#pragma once

#include <maya/MStatus.h>

namespace lidhost {

inline void setStatus(MStatus* status, MStatus::MStatusCode code) {
    if (status) *status = code;
}

} // namespace lidhost
