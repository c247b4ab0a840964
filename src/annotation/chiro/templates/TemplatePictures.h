// The pictures of the AO picture templates, compiled into the program under their resource ids.
#pragma once

#include <cstdint>
#include <span>

namespace mervok::tarn::embedded {

std::span<const std::uint8_t> FclTemplatePicture();
std::span<const std::uint8_t> CabTemplatePicture();
std::span<const std::uint8_t> VslTemplatePicture();

} // namespace mervok::tarn::embedded

namespace mervok::tarn::annotation {

inline constexpr int kFclPictureResource = 8003;
inline constexpr int kCabPictureResource = 421;
inline constexpr int kVslPictureResource = 422;

// Registers the three pictures with the picture resources (once) and gives the id back, so a template's
// constructor can name its picture before the picture is loaded.
int TemplatePictureResource(int resourceId);

} // namespace mervok::tarn::annotation
