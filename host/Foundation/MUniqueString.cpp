#include <maya/MUniqueString.h>

#include <mutex>
#include <set>
#include <string>

namespace {

// Every text interned, never freed: a name handed out stays valid for the process.
const std::string* internText(const std::string& text) {
    static std::mutex* mutex = new std::mutex;
    static std::set<std::string>* texts = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(*mutex);
    return &*texts->insert(text).first;
}

} // namespace

MUniqueString::MUniqueString() : m_text(nullptr) {}

MUniqueString MUniqueString::intern(const MString& text) {
    if (text.length() == 0) return MUniqueString();
    return MUniqueString(static_cast<const void*>(internText(text.asChar())));
}

MString MUniqueString::string() const {
    return m_text != nullptr ? MString(static_cast<const std::string*>(m_text)->c_str()) : MString();
}

bool MUniqueString::isEmpty() const { return m_text == nullptr; }
