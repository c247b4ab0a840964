#include "annotation/general/picture/PictureResources.h"

#include "common/TarnException.h"

#include <boost/format.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace mervok::tarn::annotation {

namespace {

// Pictures are registered when the first template of a kind is made, which may be while another thread draws.
struct RegisteredPictures {
    std::mutex mutex;
    std::map<int, std::span<const std::uint8_t>> bytes;
};

RegisteredPictures& Resources()
{
    static RegisteredPictures resources;
    return resources;
}

// A decoded picture with the bytes it was decoded from: an id whose bytes were replaced is decoded again.
struct DecodedPicture {
    std::vector<std::uint8_t> bytes;
    graphics::Bitmap picture;
};

} // namespace

void RegisterPictureResource(int resourceId, std::span<const std::uint8_t> bytes)
{
    RegisteredPictures& resources = Resources();
    const std::lock_guard lock(resources.mutex);
    resources.bytes[resourceId] = bytes;
}

std::span<const std::uint8_t> FindPictureResource(int resourceId)
{
    RegisteredPictures& resources = Resources();
    const std::lock_guard lock(resources.mutex);
    const auto it = resources.bytes.find(resourceId);
    return it == resources.bytes.end() ? std::span<const std::uint8_t>() : it->second;
}

graphics::Bitmap DecodePictureResource(int resourceId)
{
    const std::span<const std::uint8_t> bytes = FindPictureResource(resourceId);
    if (bytes.empty()) {
        TARN_THROW(boost::format("no picture is compiled into the program under resource id %d") % resourceId);
    }
    // Every template of a picture kind decodes the same bytes; an export makes such templates for each image.
    static std::mutex mutex;
    static std::map<int, DecodedPicture> decoded;
    const std::lock_guard lock(mutex);
    const auto it = decoded.find(resourceId);
    if (it != decoded.end() && std::ranges::equal(it->second.bytes, bytes)) {
        return it->second.picture.Clone();
    }
    graphics::Bitmap picture =
        graphics::Bitmap::FromTwoColorBytes(bytes, (boost::format("resource %d") % resourceId).str());
    decoded.insert_or_assign(resourceId, DecodedPicture{{bytes.begin(), bytes.end()}, picture.Clone()});
    return picture;
}

} // namespace mervok::tarn::annotation
