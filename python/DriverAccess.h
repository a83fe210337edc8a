// The ways into the host driver from Python. Passes on different nodes may run at once, as the
// host evaluates different nodes at once: they share only data nobody changes during a pass
// (attributes, meshes, which are immutable once made and reference counted atomically) and
// the script output, which the stand-in locks. Everything else (plugs, nodes made and deleted,
// modules, messages, the thread count) runs alone, so that no pass sees a node change under
// it. The GIL is let go before a lock is taken: other Python threads run while a pass does,
// and no thread ever waits for the GIL holding a lock.
#pragma once

#include <pybind11/pybind11.h>

#include <mutex>
#include <shared_mutex>

namespace lidmorph_python {

std::shared_mutex& driverMutex();

// For calls that run alone: releases the GIL, then takes the lock; gives them back in the
// reverse order. Nothing inside may touch a Python object.
class DriverAccess {
public:
    DriverAccess() : m_lock(driverMutex()) {}
    DriverAccess(const DriverAccess&) = delete;
    DriverAccess& operator=(const DriverAccess&) = delete;

private:
    pybind11::gil_scoped_release m_release; // declared first: released before the lock is taken
    std::unique_lock<std::shared_mutex> m_lock;
};

// A node's turn is taken before the driver lock, never after: a scene's play holds its node's
// turn across frames and takes the driver lock frame by frame.

// For a pass: beside passes on other nodes, after every call on the same node (`nodeTurn`).
class PassAccess {
public:
    explicit PassAccess(std::mutex& nodeTurn) : m_node(nodeTurn), m_shared(driverMutex()) {}
    PassAccess(const PassAccess&) = delete;
    PassAccess& operator=(const PassAccess&) = delete;

private:
    pybind11::gil_scoped_release m_release;
    std::lock_guard<std::mutex> m_node;
    std::shared_lock<std::shared_mutex> m_shared;
};

// For a call that changes one node: in its turn, then alone.
class NodeAccess {
public:
    explicit NodeAccess(std::mutex& nodeTurn) : m_node(nodeTurn), m_lock(driverMutex()) {}
    NodeAccess(const NodeAccess&) = delete;
    NodeAccess& operator=(const NodeAccess&) = delete;

private:
    pybind11::gil_scoped_release m_release;
    std::lock_guard<std::mutex> m_node;
    std::unique_lock<std::shared_mutex> m_lock;
};

// For a call made of many steps on one node (a scene played frame by frame), which takes the
// driver lock for each step and the GIL between them: the node's turn for the whole call,
// waited for with the GIL let go.
class NodeTurn {
public:
    explicit NodeTurn(std::mutex& nodeTurn) : m_node(nodeTurn, std::defer_lock) {
        pybind11::gil_scoped_release release;
        m_node.lock();
    }
    NodeTurn(const NodeTurn&) = delete;
    NodeTurn& operator=(const NodeTurn&) = delete;

private:
    std::unique_lock<std::mutex> m_node;
};

// For destructors, which Python may run anywhere, finalisation included: runs alone, taking
// the lock with the GIL held. Safe because no holder of a lock waits for the GIL.
using DriverRelease = std::unique_lock<std::shared_mutex>;

} // namespace lidmorph_python
