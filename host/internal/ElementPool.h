// Where the elements of array values live: each array's elements are nodes of a sorted tree,
// and walking an array steps from node to node. Taken from the system heap, the nodes of one
// array lie wherever the allocations made between them left room, so a walk of a large array
// (a painted weight per vertex) misses the cache at every element. The pool hands out nodes
// of a size from a few large chunks, one after another, and lines them up with the cache, so
// that the elements of an array made in one go lie in the order they were made.
#pragma once

#include <maya/MTypes.h>

#include <cstddef>
#include <memory>

namespace lidhost {

// A block of `size` bytes from the pool of that size, aligned to a cache line; taking and
// giving back are safe from any thread.
LIDHOST_API void* takeElementNode(std::size_t size);
LIDHOST_API void giveElementNode(void* block, std::size_t size);

// The allocator of the element trees: single nodes come from the pool, anything else (no tree
// asks for more than one) from the heap. Stateless: every instance is the same pool.
template <class T> struct ElementAllocator {
    typedef T value_type;

    ElementAllocator() = default;
    template <class U> ElementAllocator(const ElementAllocator<U>&) {}

    T* allocate(std::size_t count) {
        if (count == 1) return static_cast<T*>(takeElementNode(sizeof(T)));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* block, std::size_t count) {
        if (count == 1) {
            giveElementNode(block, sizeof(T));
        } else {
            std::allocator<T>().deallocate(block, count);
        }
    }
};

template <class T, class U> bool operator==(const ElementAllocator<T>&, const ElementAllocator<U>&) { return true; }
template <class T, class U> bool operator!=(const ElementAllocator<T>&, const ElementAllocator<U>&) { return false; }

} // namespace lidhost
