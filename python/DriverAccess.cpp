/*
 * Makes the one driver lock on first use, thread-safely.
 */
#include "python/DriverAccess.h"

namespace lidmorph_python {

std::shared_mutex& driverMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

} // namespace lidmorph_python
