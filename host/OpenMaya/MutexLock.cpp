/*
 * Passes each MMutexLock call on to a std::mutex of its own, so the owning thread must not lock it
 * again.
 */
#include <maya/MMutexLock.h>

#include <mutex>

namespace lidhost {
struct MutexData {
    std::mutex mutex;
};
} // namespace lidhost

MMutexLock::MMutexLock() : m_data(new lidhost::MutexData()) {}
MMutexLock::~MMutexLock() { delete m_data; }
void MMutexLock::lock() { m_data->mutex.lock(); }
void MMutexLock::unlock() { m_data->mutex.unlock(); }
bool MMutexLock::tryLock() { return m_data->mutex.try_lock(); }
