// The one way into the host driver from Python. The stand-in, like the host's dependency
// graph, is not safe to enter from two threads at once (one message list, plain reference
// counts on shared attributes and meshes), so every call into it, and every release of a
// mesh or node it shares, holds one lock. The GIL is let go before the lock is taken: other
// Python threads run while a pass does, and no thread ever waits for the GIL holding the lock.
#pragma once

#include <pybind11/pybind11.h>

#include <mutex>
#include <optional>
#include <utility>

namespace lidmorph_python {

std::mutex& driverMutex();

// For calls: releases the GIL, then takes the lock; gives them back in the reverse order.
// Nothing inside may touch a Python object.
class DriverAccess {
public:
    DriverAccess() : m_lock(driverMutex()) {}
    DriverAccess(const DriverAccess&) = delete;
    DriverAccess& operator=(const DriverAccess&) = delete;

private:
    pybind11::gil_scoped_release m_release; // declared first: released before the lock is taken
    std::lock_guard<std::mutex> m_lock;
};

// For destructors, which Python may run anywhere, finalisation included: takes the lock with
// the GIL held. Safe because no holder of the lock waits for the GIL.
using DriverRelease = std::lock_guard<std::mutex>;

// A value that holds driver objects (meshes a node may share), dropped under the lock when it
// goes out of scope; declare it outside any DriverAccess scope.
template <class T> class DriverOwned {
public:
    DriverOwned() = default;
    explicit DriverOwned(T value) : m_value(std::move(value)) {}
    ~DriverOwned() {
        if (!m_value) return;
        DriverRelease lock(driverMutex());
        m_value.reset();
    }
    DriverOwned(const DriverOwned&) = delete;
    DriverOwned& operator=(const DriverOwned&) = delete;
    DriverOwned& operator=(T value) {
        m_value = std::move(value);
        return *this;
    }
    T& operator*() { return *m_value; }
    T* operator->() { return &*m_value; }

private:
    std::optional<T> m_value;
};

} // namespace lidmorph_python
