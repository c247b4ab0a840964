// A check of the element lengths of an encoded data set held in memory, made before the toolkit reads it, so
// that an element declaring more bytes than remain (at any depth: inside sequences and items too) is refused
// with a text naming it. The guarded stream (GuardedBufferStream.h) is the net under it: whatever this walk
// does not follow, the toolkit still never allocates a value longer than the bytes. For a file whose every element
// is a plain value, it also counts the elements the toolkit's reading would give, so that a check need not read it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mervok::tarn {

struct DataSetCheck {
    // A text naming the first element whose defined length exceeds the bytes that remain (with the element's
    // tag, its length and the bytes left), or the offset where the data set nests too deep; nothing when none.
    std::optional<std::string> refusal;
    // The bytes to hand to the toolkit: all of them, or all but a sequence delimiter that stands alone at the
    // very end of the data set, outside any sequence (a writer's stray; the toolkit would refuse the whole).
    std::size_t readLength = 0;
};

// Walks `bytes` as a data set in `transferSyntax` (an unknown one is detected as the toolkit does). Deflated data
// sets are left to the toolkit. Where the encoding takes a turn the walk does not follow (a stray delimiter
// before the end, a sequence holding no items) it stops without a verdict and the toolkit judges the rest.
DataSetCheck CheckDataSet(std::span<const std::uint8_t> bytes, std::string_view transferSyntax);

// The number of elements of a data set in explicit VR little endian that the toolkit reads exactly as they stand:
// at least two, in ascending order of their tags, outside the groups below 0008 and of the item tags; each a value
// of a standard VR other than SQ and UN (OB or OW for pixel data, LO for a private creator, UL of 4 bytes for a
// group length), of a defined length within the bytes; the last value ending with them. Nothing for any other data
// set, which only the toolkit's reading can judge.
std::optional<std::size_t> PlainElementCount(std::span<const std::uint8_t> bytes);

// The same for a whole Part 10 file in explicit VR little endian: "DICM" after the preamble; a meta information
// group whose group length (4 bytes) names exactly the elements after it, all of group 0002 in ascending order,
// values of standard VRs other than SQ and UN of at most maxMetaValue bytes, among them the transfer syntax
// "1.2.840.10008.1.2.1" (padded with one zero byte); then a plain data set.
std::optional<std::size_t> PlainFileElementCount(std::span<const std::uint8_t> bytes, std::uint32_t maxMetaValue);

} // namespace mervok::tarn
