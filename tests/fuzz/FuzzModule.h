// What the fuzz targets share: the lidMorph module, loaded once as the application loads it,
// and a cap on the input size, so that time goes into variety rather than into long inputs.
#pragma once

#include "Driver.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// Inputs above this many bytes are skipped (tools/fuzz.sh also passes it as -max_len).
inline constexpr std::size_t kMaxInput = 64 * 1024;

inline void loadModuleOnce() {
    static lidhost::driver::Module* module = nullptr;
    if (module) return;
    lidhost::driver::setMessageEcho(false);
    module = lidhost::driver::loadModule(LIDMORPH_MODULE_PATH);
}

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace fuzzing
