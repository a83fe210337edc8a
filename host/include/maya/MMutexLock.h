// A mutual-exclusion lock of the platform's threading API.
#ifndef LIDHOST_MAYA_MMUTEXLOCK_H
#define LIDHOST_MAYA_MMUTEXLOCK_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>

namespace lidhost {
struct MutexData;
}

OPENMAYA_MAJOR_NAMESPACE_OPEN

class OPENMAYA_DEPRECATED(2020, "use std::mutex instead") LIDHOST_API MMutexLock {
public:
    MMutexLock();
    ~MMutexLock();
    void lock();
    void unlock();
    // Takes the lock when it is free; false at once when another thread holds it.
    bool tryLock();

private:
    MMutexLock(const MMutexLock&);
    MMutexLock& operator=(const MMutexLock&);
    lidhost::MutexData* m_data;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
