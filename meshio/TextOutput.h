// Text built in a buffer and handed on in large pieces: to a file with plain writes, or into
// a string. Frames of a production head are tens of megabytes each; a stream's per-character
// work and small writes cost more than the disk.
#pragma once

#include <charconv>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace meshio {

class TextOutput {
public:
    // The buffer is handed on whenever it holds `chunk` bytes.
    explicit TextOutput(std::size_t chunk = std::size_t(1) << 20);
    virtual ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    TextOutput& operator<<(std::string_view text);
    TextOutput& operator<<(char c) {
        room(1)[0] = c;
        ++m_size;
        return *this;
    }
    template <class Integer, class = std::enable_if_t<std::is_integral_v<Integer>>>
    TextOutput& operator<<(Integer value) {
        char* at = room(24);
        m_size = static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - m_buffer.get());
        return *this;
    }
    // `format(at)` writes at most `most` bytes from `at` and returns where it stopped.
    template <class Format> TextOutput& put(std::size_t most, Format format) {
        char* at = room(most);
        m_size = static_cast<std::size_t>(format(at) - m_buffer.get());
        return *this;
    }
    // Hands on what the buffer holds.
    void flush();

protected:
    std::size_t buffered() const { return m_size; }
    virtual void drain(const char* data, std::size_t size) = 0;

private:
    // Where `size` more bytes fit, flushing first when they would pass the chunk.
    char* room(std::size_t size) {
        if (m_size + size > m_capacity) makeRoom(size);
        return m_buffer.get() + m_size;
    }
    void makeRoom(std::size_t size);

    std::size_t m_chunk;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

// A file that could not be written whole; `code()` is the system's error number.
class FileWriteFailed : public std::runtime_error {
public:
    FileWriteFailed(const std::string& what, int code) : std::runtime_error(what), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// A file written with plain write calls; close() says whether every byte reached it.
class FileOutput : public TextOutput {
public:
    // Creates or truncates the file; a file that cannot be opened fails at close().
    explicit FileOutput(const std::filesystem::path& path);
    // Writes to a file already open for writing, named `path` in messages, and closes it.
    FileOutput(int fd, const std::filesystem::path& path);
    ~FileOutput() override;
    // Flushes and closes; throws FileWriteFailed naming the file when anything failed.
    void close();
    // The bytes handed on so far, the buffer's included.
    std::size_t size() const { return m_drained + buffered(); }
    // Appends `size` bytes of another file from `offset`, copied by the system without
    // passing through this process; false, with nothing appended, where it cannot.
    bool appendCopy(const std::filesystem::path& source, std::size_t offset, std::size_t size);

private:
    void drain(const char* data, std::size_t size) override;

    std::filesystem::path m_path;
    int m_fd;
    int m_error = 0; // of the first failure
    std::size_t m_drained = 0;
};

class StringOutput : public TextOutput {
public:
    // `expected`: the size the text will have, when known, so that it never grows.
    explicit StringOutput(std::size_t expected = 0) { m_text.reserve(expected); }
    const std::string& text() {
        flush();
        return m_text;
    }
    std::string take() {
        flush();
        return std::move(m_text);
    }

private:
    void drain(const char* data, std::size_t size) override { m_text.append(data, size); }

    std::string m_text;
};

} // namespace meshio
