// One entry of the image download queue: a tarn_images row and the image it names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class DImage;

struct image_info_t {
    image_info_t() = default;
    image_info_t(std::int32_t id, std::string url, std::int32_t progress, std::shared_ptr<DImage> image)
        : id(id),
          url(std::move(url)),
          progress(progress),
          image(std::move(image))
    {}

    std::int32_t id = 0;           // the row id; the queue holds each id once; 0 means "no entry"
    std::string url;               // the row's download URL
    std::int32_t progress = 0;     // the row's progress when it was queued
    std::shared_ptr<DImage> image; // shared, not copied, with the entry
};
