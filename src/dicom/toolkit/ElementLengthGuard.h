// A check of the element lengths of an encoded data set held in memory, made before the toolkit reads it.
// The toolkit allocates an element's declared value length before it reads the value, so a few bytes from a
// peer or a download that declare a length of 4 GB would make it allocate 4 GB. The walk refuses any element,
// at any depth (inside sequences and items too), whose length runs past the bytes left in its container.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mervok::tarn {

// Walks `bytes` as a data set in `transferSyntax` (an unknown one is detected as the toolkit does) and gives a
// text naming the first element whose defined length exceeds the bytes that remain, with the element's tag,
// its length and the bytes left; nothing when none is found. Deflated data sets are left to the toolkit.
// Where the encoding takes a turn the walk does not follow (a stray delimiter, a sequence holding no items) it
// stops without a verdict and the toolkit judges the rest as before.
std::optional<std::string> FindOversizedElement(std::span<const std::uint8_t> bytes, std::string_view transferSyntax);

// The length of the file meta information at the start of `bytes`: the preamble and "DICM" when present, then
// the group 0002 elements that fit wholly in `bytes`. An element of the group that runs past the end is where
// the meta information ends, so the toolkit never sees its declared length.
std::size_t MetaGroupExtent(std::span<const std::uint8_t> bytes);

} // namespace mervok::tarn
