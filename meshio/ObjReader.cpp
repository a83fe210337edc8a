#include "meshio/ObjReader.h"

#include "meshio/ObjFallback.h"
#include "meshio/ObjRecords.h"
#include "meshio/RegularFile.h"
#include "base/Errors.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace meshio {

namespace driver = lidhost::driver;

namespace {

// A large file is read in parts of whole lines, each on a thread of its own; what the
// parts read is joined in order, and the first error in the file is the one reported.
std::atomic<std::size_t> g_partBytes{std::size_t(1) << 20};
constexpr std::size_t kMostParts = 16;

std::vector<std::string_view> linesInParts(std::string_view text) {
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min({kMostParts, threads, text.size() / g_partBytes + 1});
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t p = 1; p <= count && from < text.size(); ++p) {
        std::size_t to = p == count ? text.size() : text.find('\n', std::max(from, text.size() / count * p));
        to = to == std::string_view::npos ? text.size() : std::min(text.size(), to + 1);
        parts.push_back(text.substr(from, to - from));
        from = to;
    }
    return parts;
}

// While one lives, SIGINT and SIGTERM wait on this thread, and so on every thread it starts:
// the part threads leave them to the thread that reads, whose caller looks for them.
class SignalsHeldOff {
public:
    SignalsHeldOff() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &held, &m_saved);
    }
    ~SignalsHeldOff() { pthread_sigmask(SIG_SETMASK, &m_saved, nullptr); }
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

private:
    sigset_t m_saved;
};

// work(0) .. work(count - 1), each but the first on a thread of its own (signals held off
// them); a thread the system refuses runs here.
template <class Work> void inParallel(std::size_t count, Work work) {
    std::vector<std::thread> threads;
    {
        const SignalsHeldOff held;
        for (std::size_t p = 1; p < count; ++p) {
            try {
                threads.emplace_back(work, p);
            } catch (const std::system_error&) {
                work(p);
            }
        }
    }
    if (count > 0) work(0);
    for (std::thread& thread : threads) thread.join();
}

// The first `size` bytes of a file in shares read side by side, which the system copies out of
// its cache faster than one read does. False when a share comes short or fails: the caller then
// reads the file the plain way, which says why.
bool readShares(int fd, char* bytes, std::size_t size) {
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min({kMostParts, threads, size / g_partBytes + 1});
    std::vector<char> whole(count, 0);
    inParallel(count, [&](std::size_t p) {
        std::size_t at = size / count * p;
        const std::size_t end = p + 1 == count ? size : size / count * (p + 1);
        while (at < end) {
            const ssize_t got = ::pread(fd, bytes + at, end - at, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            at += static_cast<std::size_t>(got);
        }
        whole[p] = 1;
    });
    return std::find(whole.begin(), whole.end(), 0) == whole.end();
}

// Reads and checks the whole file. Returns the number of vertices.
std::size_t readRecords(std::string_view text, const std::string& file, ObjArrays& mesh) {
    std::vector<ObjPart> parts;
    for (const std::string_view piece : linesInParts(text)) {
        parts.emplace_back();
        parts.back().text = piece;
    }
    inParallel(parts.size(), [&](std::size_t p) { parts[p].counts = countRecords(parts[p].text); });
    ObjCounts total;
    for (ObjPart& part : parts) {
        part.line = total.lines + 1;
        part.verticesBefore = total.vertices;
        part.facesBefore = total.faces;
        part.cornersBefore = total.corners;
        total.lines += part.counts.lines;
        total.vertices += part.counts.vertices;
        total.faces += part.counts.faces;
        total.corners += part.counts.corners;
    }
    // The host's meshes count in int; a face index past it would wrap.
    const std::size_t most = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (total.vertices > most || total.faces > most || total.corners > most) {
        throw base::InputError(file, "more vertices, faces or face corners than a mesh may hold (" +
                                         std::to_string(most) + " each)");
    }
    // Sized here, so that the parts' threads allocate nothing.
    mesh.points.resize(total.vertices * 3);
    mesh.faceCounts.resize(total.faces);
    mesh.faceVertices.resize(total.corners);
    std::vector<char> plain(parts.size(), 1);
    std::vector<std::exception_ptr> errors(parts.size());
    inParallel(parts.size(), [&](std::size_t p) {
        try {
            const bool plainRecords = readPart(parts[p], file, total.vertices, mesh);
            // Parts end after a line feed, so a carriage return is never split from its own.
            plain[p] = plainRecords && plainSpacing(parts[p].text);
        } catch (...) {
            errors[p] = std::current_exception();
        }
    });
    // The first error in the file: parts before it read without one.
    for (const std::exception_ptr& error : errors) {
        if (error) std::rethrow_exception(error);
    }
    mesh.plain = std::find(plain.begin(), plain.end(), 0) == plain.end();
    return total.vertices;
}

// The machine's memory: a file larger than it can never be read whole, however it is read.
std::size_t physicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

// The whole lines of a file's first bytes, checked as records before the rest is read: a file
// that is no OBJ at all is refused by its first line, not after gigabytes of it are read.
constexpr std::size_t kOpeningBytes = 64 * 1024;

void checkOpening(int fd, std::size_t size, const std::string& shownPath) {
    if (size <= kOpeningBytes) return; // read whole at once anyway
    std::string bytes(kOpeningBytes, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, &bytes[got], bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the whole read says why
        got += static_cast<std::size_t>(n);
    }
    const std::size_t lines = bytes.rfind('\n') == std::string::npos ? 0 : bytes.rfind('\n') + 1;
    const auto check = [&](std::string_view text, std::size_t line) {
        ObjPart part;
        part.text = text;
        part.line = line;
        part.counts = countRecords(part.text);
        ObjArrays arrays;
        arrays.points.resize(part.counts.vertices * 3);
        arrays.faceCounts.resize(part.counts.faces);
        arrays.faceVertices.resize(part.counts.corners);
        // Faces may name vertices the rest of the file gives.
        readPart(part, shownPath, static_cast<std::size_t>(std::numeric_limits<int>::max()), arrays);
        return part.counts.lines;
    };
    const std::size_t checked = check(std::string_view(bytes).substr(0, lines), 1);
    // The line the bytes end in, by its record alone: a vertex or face may go on past them, and
    // a short word at their very end may be the start of another. What is left is refused, or
    // passed, as its whole line would be.
    const std::string_view rest = std::string_view(bytes).substr(lines);
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return;
    const std::size_t end = rest.find_first_of(" \t\r\v\f#", start);
    const std::string record(rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (record.empty() || record == "v" || record == "f") return;
    if (end == std::string_view::npos && record.size() < driver::kQuoteLimit) return;
    check(record + "\n", checked + 1);
}

driver::Mesh readOpenFile(RegularFile& file, const std::string& shownPath) {
    const int fd = file.descriptor();
    checkOpening(fd, file.size(), shownPath);
    if (file.size() > physicalMemory()) {
        throw MeshFileUnreadable("it holds " + sizeText(file.size()) + ", more than the memory of this machine (" +
                                 sizeText(physicalMemory()) + ")");
    }
    // Read whole with plain reads: a mapping would end the process if the file shrank meanwhile.
    std::size_t capacity = file.size();
    std::unique_ptr<char[]> bytes(new char[capacity + 1]);
    std::size_t size = 0;
    // Read from the start again, plainly, unless the shares came whole; either way read on
    // to the end, in case the file grew.
    if (capacity > 0 && readShares(fd, bytes.get(), capacity) &&
        ::lseek(fd, static_cast<off_t>(capacity), SEEK_SET) == static_cast<off_t>(capacity)) {
        size = capacity;
    }
    for (;;) {
        if (size == capacity + 1) {
            // The file grew since: read on into a larger buffer.
            std::unique_ptr<char[]> larger(new char[2 * capacity + 2]);
            std::memcpy(larger.get(), bytes.get(), size);
            bytes = std::move(larger);
            capacity = 2 * capacity + 1;
        }
        const ssize_t got = ::read(fd, bytes.get() + size, capacity + 1 - size);
        if (got == 0) break;
        if (got < 0) {
            const int error = errno;
            // A read of a regular file the signal broke off: the caller looks between files.
            if (error == EINTR) continue;
            throw MeshFileUnreadable(std::strerror(error));
        }
        size += static_cast<std::size_t>(got);
    }
    return readObjText(std::string_view(bytes.get(), size), shownPath);
}

} // namespace

std::size_t objPartBytes() { return g_partBytes; }

void setObjPartBytes(std::size_t bytes) { g_partBytes = std::max<std::size_t>(bytes, 1); }

driver::Mesh readObjMesh(const std::filesystem::path& path, const std::string& shownPath) {
    std::optional<RegularFile> file;
    try {
        file.emplace(path);
    } catch (const FileUnreadable& e) {
        throw MeshFileUnreadable(e.what());
    }
    try {
        return readOpenFile(*file, shownPath);
    } catch (const std::bad_alloc&) {
        // The file's bytes and the mesh they make are held at once.
        throw MeshFileUnreadable("not enough memory to read its " + sizeText(file->size()));
    }
}

driver::Mesh readObjText(std::string_view text, const std::string& shownPath) {
    ObjArrays arrays;
    const std::size_t vertexCount = readRecords(text, shownPath, arrays);
    if (!arrays.plain) return tinyobjMesh(text, shownPath, vertexCount);
    try {
        return driver::Mesh::fromArrays(std::move(arrays.points), std::move(arrays.faceCounts),
                                        std::move(arrays.faceVertices));
    } catch (const driver::Error& e) {
        throw base::InputError(shownPath, e.what());
    }
}

} // namespace meshio
