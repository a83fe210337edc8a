// The host's thread-count setting, handed to the platform's thread pool.
#include "Driver.h"
#include "ThreadPool.h"

namespace lidhost::driver {

void setThreadCount(unsigned int count) { lidhost::setThreadCount(count); }
unsigned int threadCount() { return lidhost::threadCount(); }
void setThreadPoolRefused(bool refused) { lidhost::setThreadPoolRefused(refused); }
long threadPoolStarts() { return lidhost::threadPoolStarts(); }
long threadPoolRegions() { return lidhost::threadPoolRegions(); }
int threadPoolReferences() { return lidhost::threadPoolReferences(); }

} // namespace lidhost::driver
