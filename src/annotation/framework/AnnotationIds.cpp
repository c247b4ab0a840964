/*
 * Makes random annotation ids and keeps the process-wide map from id to annotation. The generator
 * and the map each have their own mutex, so ids can be made and looked up from several threads.
 * The map holds weak references: it keeps no annotation alive, and an entry stays until Remove, or
 * until a later Put replaces it.
 */
#include "annotation/framework/AnnotationIds.h"

#include "annotation/framework/NumberText.h"

#include <chrono>
#include <map>
#include <mutex>
#include <random>

namespace mervok::tarn::annotation {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<CTarnAnnotation>> entries;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

std::string MakeAnnotationId()
{
    static std::mutex mutex;
    static std::mt19937 generator = [] {
        std::random_device device;
        const auto now = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::seed_seq seed{device(), device(), now};
        return std::mt19937(seed);
    }();
    std::uniform_int_distribution<int> value(0, 32767);
    std::lock_guard lock(mutex);
    std::string id;
    // The digits run together without separators: 5, 255, 4096 and 32767 give 05ff10007fff.
    for (int round = 0; round < 4; ++round) {
        id += FormatText("%02x", value(generator));
    }
    return id;
}

void AnnotationIdRegistry::Put(const std::string& id, std::weak_ptr<CTarnAnnotation> annotation)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.entries[id] = std::move(annotation);
}

void AnnotationIdRegistry::Remove(const std::string& id)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.entries.erase(id);
}

bool AnnotationIdRegistry::Contains(const std::string& id)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // An entry whose annotation has been destroyed still counts here, while Find gives an empty
    // pointer for it.
    return r.entries.count(id) != 0;
}

AnnotationPtr AnnotationIdRegistry::Find(const std::string& id)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.entries.find(id);
    return it == r.entries.end() ? AnnotationPtr() : it->second.lock();
}

std::size_t AnnotationIdRegistry::Size()
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.entries.size();
}

} // namespace mervok::tarn::annotation
