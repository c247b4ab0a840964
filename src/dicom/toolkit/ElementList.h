// An element list: one DICOM data set or sequence item, with typed access by tag. Copies are handles on the same
// data (like a shared pointer); a list taken from a sequence item keeps its whole data set alive.
#pragma once

#include "dicom/toolkit/DicomTag.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mervok::tarn {

struct DicomDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The five components of a DICOM person name (family^given^middle^prefix^suffix), first component group only.
struct PersonName {
    std::string family, given, middle, prefix, suffix;
};

// Where the value of (7FE0,0010) is: nowhere, in memory (a copy of its bytes), or left in its file.
struct PixelValueSource {
    enum class Kind { None, Memory, File } kind = Kind::None;
    std::vector<std::uint8_t> bytes; // Memory: the value as stored (encapsulated values with their item headers)
    std::filesystem::path path;      // File: the file holding the value
    std::uint64_t offset = 0;        // File: offset of the value's first byte
    std::uint64_t length = 0;        // File: value length in bytes
};

// One element as seen while walking a list.
struct ElementInfo {
    DicomTag tag;
    std::string vr;
    std::uint64_t length = 0; // value length; for sequences and encapsulated pixel data the number of items
    int depth = 0;            // 0 for the top level, +1 inside each sequence item
    bool isSequence = false;
    bool isItem = false; // the start of a sequence item (tag is the item tag (FFFE,E000))
};

class CElementList {
public:
    // A new, empty data set.
    CElementList();
    ~CElementList();
    CElementList(const CElementList&);
    CElementList& operator=(const CElementList&);
    CElementList(CElementList&&) noexcept;
    CElementList& operator=(CElementList&&) noexcept;

    // A deep copy that shares nothing with this list.
    CElementList Clone() const;

    bool Has(DicomTag tag) const;
    // Removes the element; for a private element also its block's private creator once no element of the
    // block is left. False when the element was not there.
    bool Remove(DicomTag tag);
    // VR of the element present ("UN" for unknown); empty when absent.
    std::string VR(DicomTag tag) const;
    // VR the data dictionary gives the tag (with this list's private creator); "UN" when it has none.
    std::string DictionaryVR(DicomTag tag) const;
    // Number of values (VM) of the element; 0 when absent or empty.
    unsigned long ValueCount(DicomTag tag) const;

    // Whole value of a text element (values joined by "\"), trailing padding removed, cut to maxLength characters.
    // Elements of unknown VR are read as their bytes.
    std::optional<std::string> GetText(DicomTag tag, std::size_t maxLength = std::string::npos) const;
    // One value of a multi-valued text element.
    std::optional<std::string> GetTextValue(DicomTag tag, unsigned long index) const;
    // Integer from US, SS, UL, SL, IS (and DS, rounded towards zero).
    std::optional<long long> GetInteger(DicomTag tag, unsigned long index = 0) const;
    // Floating point from DS, FL, FD and the integer VRs; decimal strings are read locale-independently.
    std::optional<double> GetDouble(DicomTag tag, unsigned long index = 0) const;
    std::optional<DicomDate> GetDate(DicomTag tag) const;
    std::optional<PersonName> GetPersonName(DicomTag tag) const;
    // Raw value bytes (binary VRs in little-endian order).
    std::optional<std::vector<std::uint8_t>> GetBytes(DicomTag tag) const;

    // Add or replace, the VR taken from the data dictionary. Writing an element of a private block of group 2111
    // also writes the block's private creator "TARN PRIVATE" when the list has none. Failures throw.
    void PutText(DicomTag tag, std::string_view value);
    void PutInteger(DicomTag tag, long long value);
    void PutDouble(DicomTag tag, double value);
    void PutDoubles(DicomTag tag, std::span<const double> values);
    void PutDate(DicomTag tag, const DicomDate& date);
    void PutPersonName(DicomTag tag, const PersonName& name);
    void PutBytes(DicomTag tag, std::span<const std::uint8_t> bytes);

    // Sequences.
    std::size_t ItemCount(DicomTag sequence) const;
    CElementList Item(DicomTag sequence, std::size_t index) const; // throws when absent
    CElementList AppendItem(DicomTag sequence);                    // creates the sequence when missing
    // A new sequence without items in place of any element of that tag. Throws when the tag is no sequence.
    void PutEmptySequence(DicomTag sequence);

    // Every element in order, sequences walked depth first.
    void ForEach(const std::function<void(const ElementInfo&)>& visit) const;

    // Pixel data. `transferSyntax` is that of the list's values.
    PixelValueSource PixelValue(std::string_view transferSyntax) const;
    // Native pixel value from bytes in the machine's (little-endian) order: OW for more than 8 bits allocated.
    void PutNativePixelData(std::span<const std::uint8_t> bytes, int bitsAllocated);
    // Native pixel value left in a file (offset, length; little-endian), read when the list is written.
    void PutNativePixelDataFromFile(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length,
                                    int bitsAllocated);
    // Encapsulated pixel value for `transferSyntax` from its bytes: a sequence of items, the first the offset table.
    void PutEncapsulatedPixelData(std::span<const std::uint8_t> bytes, std::string_view transferSyntax);
    // Keeps the OB/OW values inside the Icon Image Sequence native whatever the file's transfer syntax.
    void MarkIconPixelDataNative();

    struct Impl;
    explicit CElementList(std::shared_ptr<Impl> impl);
    Impl& impl() const { return *m_impl; }

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace mervok::tarn
