// Something kept for each element of an array by logical index, for the arrays a scene gives a
// key per vertex: their indices come ascending, and are appended to one sorted list, without an
// allocation each; the few that do not are kept apart.
#pragma once

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace scene {

template <class T> class ElementIndex {
public:
    // The element's, made when missing (`added` says so).
    T& at(unsigned int index, bool& added) {
        added = false;
        // Every index kept apart is below the last one appended.
        if (m_ascending.empty() || m_ascending.back().first < index) {
            added = true;
            m_ascending.emplace_back(index, T());
            return m_ascending.back().second;
        }
        if (T* found = inAscending(index)) return *found;
        const auto [at, made] = m_others.try_emplace(index);
        added = made;
        return at->second;
    }

    const T* find(unsigned int index) const {
        if (const T* found = const_cast<ElementIndex*>(this)->inAscending(index)) return found;
        const auto at = m_others.find(index);
        return at == m_others.end() ? nullptr : &at->second;
    }

private:
    T* inAscending(unsigned int index) {
        const auto at =
            std::lower_bound(m_ascending.begin(), m_ascending.end(), index,
                             [](const std::pair<unsigned int, T>& e, unsigned int i) { return e.first < i; });
        return at != m_ascending.end() && at->first == index ? &at->second : nullptr;
    }

    std::vector<std::pair<unsigned int, T>> m_ascending;
    std::unordered_map<unsigned int, T> m_others;
};

} // namespace scene
