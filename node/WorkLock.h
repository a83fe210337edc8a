#ifndef LIDMORPH_NODE_WORKLOCK_H
#define LIDMORPH_NODE_WORKLOCK_H

// The lock on a node's working storage: std::mutex where the compiler has it (current kits
// deprecate the platform's MMutexLock in its favour), MMutexLock for a C++98 build, which only
// kits that do not deprecate it allow. Not copyable; tryLock never waits.

#if __cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L)
#define LIDMORPH_WORKLOCK_STD_MUTEX 1
#include <mutex>
#else
#define LIDMORPH_WORKLOCK_STD_MUTEX 0
#include <maya/MMutexLock.h>
#endif

class WorkLock {
public:
    WorkLock() {}

    // True when the lock was free and is now held; false at once when another thread holds it.
    bool tryLock() {
#if LIDMORPH_WORKLOCK_STD_MUTEX
        return m_lock.try_lock();
#else
        return m_lock.tryLock();
#endif
    }

    // Waits until the lock is free, then holds it.
    void lock() { m_lock.lock(); }

    void unlock() { m_lock.unlock(); }

private:
    WorkLock(const WorkLock&);
    WorkLock& operator=(const WorkLock&);

#if LIDMORPH_WORKLOCK_STD_MUTEX
    std::mutex m_lock;
#else
    MMutexLock m_lock;
#endif
};

#endif
