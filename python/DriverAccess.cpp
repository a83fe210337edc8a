#include "DriverAccess.h"

namespace lidmorph_python {

std::mutex& driverMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace lidmorph_python
