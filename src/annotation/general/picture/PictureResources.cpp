#include "annotation/general/picture/PictureResources.h"

#include <map>

namespace mervok::tarn::annotation {

namespace {

std::map<int, std::span<const std::uint8_t>>& Resources()
{
    static std::map<int, std::span<const std::uint8_t>> resources;
    return resources;
}

} // namespace

void RegisterPictureResource(int resourceId, std::span<const std::uint8_t> bytes)
{
    Resources()[resourceId] = bytes;
}

std::span<const std::uint8_t> FindPictureResource(int resourceId)
{
    const auto& resources = Resources();
    const auto it = resources.find(resourceId);
    return it == resources.end() ? std::span<const std::uint8_t>() : it->second;
}

} // namespace mervok::tarn::annotation
