#include "ElementList.h"

#include <mutex>

namespace lidhost {

namespace {
std::mutex g_listMutex;
unsigned long g_generations = 0; // under the mutex; never 0 once made
} // namespace

unsigned long listElements(Value& array) {
    std::lock_guard<std::mutex> lock(g_listMutex);
    if (const unsigned long generation = listedGeneration(array)) return generation;
    ElementTable& table = array.table;
    // Kept storage: an array relisted every pass stops allocating once it has its size.
    table.slots.clear();
    table.slots.reserve(array.elements.size());
    for (auto& element : array.elements) table.slots.emplace_back(element.first, &element.second);
    table.generation = ++g_generations;
    return table.generation;
}

} // namespace lidhost
