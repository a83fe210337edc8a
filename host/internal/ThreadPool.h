// The host's side of its thread pool: the thread-count setting and a switch that makes the
// pool refuse to start, for tests of a plug-in's serial fallback.
#pragma once

#include <maya/MTypes.h>

namespace lidhost {

// 0 means every hardware thread. Takes effect at the next init or region that no other region runs beside.
LIDHOST_API void setThreadCount(unsigned int count);
// The count in effect, at least 1.
LIDHOST_API unsigned int threadCount();
LIDHOST_API void setThreadPoolRefused(bool refused);
// References taken by init and not yet released.
LIDHOST_API int threadPoolReferences();
// Pools started so far: one at the first region, and one per change of the thread count taken
// up between regions (the host keeps its pool when the modules' last reference goes).
LIDHOST_API long threadPoolStarts();
// Parallel regions run so far.
LIDHOST_API long threadPoolRegions();

} // namespace lidhost
