#include "ElementPool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LIDHOST_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define LIDHOST_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define LIDHOST_POISON(block, size) ((void)(block), (void)(size))
#define LIDHOST_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace lidhost {

namespace {

const std::size_t kLine = 64;
const std::size_t kChunkBytes = 256 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// The blocks of one size: the free ones in a list (the last given back is taken first), and
// the rest of the newest chunk, handed out in address order.
struct Pool {
    std::size_t size = 0; // rounded up to whole cache lines
    FreeBlock* free = nullptr;
    char* fresh = nullptr;
    char* freshEnd = nullptr;
};

struct Pools {
    std::mutex mutex;
    std::vector<Pool> bySize;  // few sizes: a linear search is enough
    std::vector<void*> chunks; // every chunk, so that all of them stay reachable
};

// Never destroyed: values in static storage may give their elements back after the end of main.
Pools& pools() {
    static Pools* all = new Pools;
    return *all;
}

std::size_t blockSize(std::size_t size) { return (size + kLine - 1) / kLine * kLine; }

Pool& poolFor(Pools& all, std::size_t size) {
    const std::size_t rounded = blockSize(size);
    for (Pool& pool : all.bySize) {
        if (pool.size == rounded) return pool;
    }
    all.bySize.emplace_back();
    all.bySize.back().size = rounded;
    return all.bySize.back();
}

} // namespace

void* takeElementNode(std::size_t size) {
    Pools& all = pools();
    std::lock_guard<std::mutex> lock(all.mutex);
    Pool& pool = poolFor(all, size);
    if (FreeBlock* block = pool.free) {
        LIDHOST_UNPOISON(block, pool.size);
        pool.free = block->next;
        return block;
    }
    if (pool.fresh == nullptr || static_cast<std::size_t>(pool.freshEnd - pool.fresh) < pool.size) {
        const std::size_t bytes = pool.size > kChunkBytes ? pool.size : kChunkBytes / pool.size * pool.size;
        char* chunk = static_cast<char*>(::operator new(bytes, std::align_val_t(kLine)));
        all.chunks.push_back(chunk);
        LIDHOST_POISON(chunk, bytes);
        pool.fresh = chunk;
        pool.freshEnd = chunk + bytes;
    }
    void* block = pool.fresh;
    pool.fresh += pool.size;
    LIDHOST_UNPOISON(block, pool.size);
    return block;
}

void giveElementNode(void* block, std::size_t size) {
    if (!block) return;
    Pools& all = pools();
    std::lock_guard<std::mutex> lock(all.mutex);
    Pool& pool = poolFor(all, size);
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.free;
    pool.free = freed;
    LIDHOST_POISON(block, pool.size);
}

} // namespace lidhost
