/*
 * Reads and writes the elements of one level of a DICOM data set, which is either a whole file's
 * data set or one item of a sequence inside it. An Impl pairs the shared root of the toolkit's
 * tree with the item being worked on, so lists made by Item and AppendItem are views whose changes
 * show in the parent. Reads go through Find and are then decoded by VR. Most writes build a
 * detached element with NewElement, fill it under Check and only then hand it to Insert. Pixel
 * data has its own methods, because its value may be native or encapsulated and may still lie
 * unread in a file.
 */
#include "dicom/toolkit/ElementListImpl.h"

#include "common/LittleEndian.h"
#include "common/TarnException.h"
#include "dicom/toolkit/DecimalText.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cstring>

namespace mervok::tarn {

namespace {

// NewElement both stores this text in the creator element and looks the tag up under it in the
// dictionary, so the two uses must keep the same text.
constexpr const char* kTarnPrivateCreator = "TARN PRIVATE";

// The items of pixel data as they were read, when that representation is encapsulated; null otherwise.
DcmPixelSequence* EncapsulatedItems(DcmPixelData* pixel)
{
    // The key names the transfer syntax the pixel data was read or set in, and it selects the
    // representation asked for below; another one made later is not considered.
    E_TransferSyntax xfer = EXS_Unknown;
    const DcmRepresentationParameter* param = nullptr;
    pixel->getOriginalRepresentationKey(xfer, param);
    DcmPixelSequence* sequence = nullptr;
    // The encapsulation test comes first because a native representation has no item sequence to
    // fetch.
    if (!DcmXfer(xfer).isEncapsulated() || pixel->getEncapsulatedRepresentation(xfer, param, sequence).bad())
        return nullptr;
    return sequence;
}

// Gives a list an empty file format of its own, with the item pointing at the main data set. Clone
// tells a whole data set from a view of a sequence item by that same equality.
std::shared_ptr<CElementList::Impl> NewImpl()
{
    // Must come before the first toolkit object is made.
    InitDicomToolkit();
    auto impl = std::make_shared<CElementList::Impl>();
    impl->root = std::make_shared<DcmFileFormat>();
    impl->item = impl->root->getDataset();
    return impl;
}

// Looks at this level only (the OFFalse), so a tag that occurs just inside a sequence item counts
// as absent. The pointer still belongs to the list and dies when the element is removed or
// replaced.
DcmElement* Find(const CElementList::Impl& impl, DicomTag tag)
{
    DcmElement* element = nullptr;
    if (impl.item == nullptr || impl.item->findAndGetElement(ToKey(tag), element, OFFalse).bad())
        return nullptr;
    return element;
}

// The toolkit has internal VRs, such as EVR_ox, that no file may carry; the valid name maps them
// to a standard two-letter one.
std::string VRName(DcmEVR evr)
{
    return DcmVR(evr).getValidVRName();
}

// These VRs are stored as characters, so the callers read and write them as text without a
// conversion. UN is left out even if the dictionary knows the tag as text; GetDouble settles that
// case with EffectiveVR.
bool IsTextVR(DcmEVR evr)
{
    switch (evr) {
    case EVR_AE:
    case EVR_AS:
    case EVR_CS:
    case EVR_DA:
    case EVR_DS:
    case EVR_DT:
    case EVR_IS:
    case EVR_LO:
    case EVR_LT:
    case EVR_PN:
    case EVR_SH:
    case EVR_ST:
    case EVR_TM:
    case EVR_UC:
    case EVR_UI:
    case EVR_UR:
    case EVR_UT:
        return true;
    default:
        return false;
    }
}

// Elements whose value is plain bytes: unknown tags and OB/OW.
bool IsBytesVR(DcmEVR evr)
{
    return evr == EVR_UN || evr == EVR_UNKNOWN || evr == EVR_UNKNOWN2B || evr == EVR_OB || evr == EVR_OW ||
           evr == EVR_ox;
}

// DICOM values have an even length, reached with a trailing space or, for UIDs, a zero byte. Only
// the end is trimmed; leading spaces stay for the caller to judge.
std::string TrimPadding(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Copies the value out, so the result outlives the element. An empty value and one the toolkit
// cannot give as bytes both come back as an empty vector.
std::vector<std::uint8_t> RawBytes(DcmElement* element)
{
    Uint8* data = nullptr;
    if (element->getLength() == 0 || element->getUint8Array(data).bad() || data == nullptr)
        return {};
    return std::vector<std::uint8_t>(data, data + element->getLength());
}

// The private creator text that reserves the block of a private element, when the list holds one.
std::string CreatorOf(const CElementList::Impl& impl, DicomTag tag)
{
    // Below 1000 a private group holds the creators themselves, which belong to no block.
    if (!tag.IsPrivate() || tag.element < 0x1000)
        return {};
    // The high byte of the element number is the number of the creator element: (2111,1005)
    // belongs to the creator at (2111,0010).
    DicomTag creatorTag{tag.group, static_cast<std::uint16_t>(tag.element >> 8)};
    DcmElement* creator = Find(impl, creatorTag);
    OFString text;
    if (creator != nullptr && creator->getOFString(text, 0, OFTrue).good())
        return text.c_str();
    return {};
}

// A new empty element for the tag with the dictionary's VR, inserted in place of any old one.
// A new element for `tag`, not yet in the list: it takes the place of the old one only once its value was
// accepted (Insert), so a value the VR refuses leaves the list as it was.
std::unique_ptr<DcmElement> NewElement(CElementList::Impl& impl, DicomTag tag)
{
    std::string creator = CreatorOf(impl, tag);
    // Only when the block has no creator yet; one already in the list is kept, whatever its text.
    if (creator.empty() && tag.group == 0x2111 && tag.element >= 0x1000) {
        // Our own block: reserve it so that other toolkits can tell what the element is.
        DcmElement* reservation = nullptr;
        // Writing (2111,1005) reserves through (2111,0010), the same element CreatorOf looks for,
        // so the next element of this block finds the creator and skips this step.
        DicomTag creatorTag{tag.group, static_cast<std::uint16_t>(tag.element >> 8)};
        if (DcmItem::newDicomElement(reservation, ToKey(creatorTag)).good() && reservation != nullptr) {
            reservation->putString(kTarnPrivateCreator);
            impl.item->insert(reservation, OFTrue);
        }
        creator = kTarnPrivateCreator;
    }
    // A private tag has a meaning only together with its creator, so the dictionary is asked with
    // both; a standard tag is looked up alone.
    DcmTag dcmTag(ToKey(tag), creator.empty() ? nullptr : creator.c_str());
    const DcmEVR known = dcmTag.getEVR();
    if (!creator.empty() && (known == EVR_UNKNOWN || known == EVR_UN || known == EVR_UNKNOWN2B)) {
        // Another creator's block: our elements are known by tag whatever the creator, so take the VR from there.
        DcmTag plain(ToKey(tag));
        // If the plain lookup knows no VR either, the tag keeps its unknown VR and the value is
        // later handled as plain bytes.
        if (plain.getEVR() != EVR_UNKNOWN && plain.getEVR() != EVR_UN)
            dcmTag.setVR(plain.getVR());
    }
    // Until Insert succeeds the caller's unique_ptr owns the element, so an exception while its
    // value is being set frees it.
    DcmElement* element = nullptr;
    OFCondition cond = DcmItem::newDicomElementWithVR(element, dcmTag);
    if (element == nullptr)
        TARN_THROW(boost::format("unable to create element %s: %s") % tag.ToString() % cond.text());
    return std::unique_ptr<DcmElement>(element);
}

// Puts `element` into the list in place of any element of its tag.
void Insert(CElementList::Impl& impl, DicomTag tag, std::unique_ptr<DcmElement> element)
{
    // The OFTrue replaces an old element of the same tag. On failure the list has not taken the
    // pointer, so ownership is given up only after the check.
    OFCondition cond = impl.item->insert(element.get(), OFTrue);
    if (cond.bad())
        TARN_THROW(boost::format("unable to insert element %s: %s") % tag.ToString() % cond.text());
    element.release(); // owned by the list now
}

// Turns a refused value into an exception. The Put methods call it before Insert, so the old
// element is still in place when it throws.
void Check(OFCondition cond, DicomTag tag, const char* what)
{
    if (cond.bad())
        TARN_THROW(boost::format("unable to write %s into element %s: %s") % what % tag.ToString() % cond.text());
}

// VR of an element whose own VR is UN: what the dictionary says for the tag without a creator.
DcmEVR EffectiveVR(DcmElement* element, DicomTag tag)
{
    // A VR that the element states itself wins over the dictionary; only unknown ones are looked
    // up.
    DcmEVR evr = element->ident();
    if (evr != EVR_UN && evr != EVR_UNKNOWN && evr != EVR_UNKNOWN2B)
        return evr;
    return DcmVR(DictionaryVR(tag).c_str()).getEVR();
}

// Reads the index-th T of packed values. With T of 2 bytes, index 1 needs 4 bytes, so a value of 3
// bytes gives nothing rather than a partial number.
template <typename T>
std::optional<T> FromLittleEndian(const std::vector<std::uint8_t>& bytes, unsigned long index)
{
    if (bytes.size() < (index + 1) * sizeof(T))
        return std::nullopt;
    T value;
    // Copied instead of read through a cast pointer, since the vector holds bytes and no object of
    // type T.
    std::memcpy(&value, bytes.data() + index * sizeof(T), sizeof(T));
    return value;
}

// Decodes a value the toolkit holds as plain bytes although the dictionary gives it a numeric VR.
// Bytes 00 02 taken as US give 512. Text VRs and those not listed give nothing.
std::optional<double> BinaryNumber(DcmEVR evr, const std::vector<std::uint8_t>& bytes, unsigned long index)
{
    switch (evr) {
    case EVR_US:
        if (auto v = FromLittleEndian<std::uint16_t>(bytes, index))
            return *v;
        break;
    case EVR_SS:
        if (auto v = FromLittleEndian<std::int16_t>(bytes, index))
            return *v;
        break;
    case EVR_UL:
        if (auto v = FromLittleEndian<std::uint32_t>(bytes, index))
            return *v;
        break;
    case EVR_SL:
        if (auto v = FromLittleEndian<std::int32_t>(bytes, index))
            return *v;
        break;
    case EVR_FL:
        if (auto v = FromLittleEndian<float>(bytes, index))
            return *v;
        break;
    case EVR_FD:
        if (auto v = FromLittleEndian<double>(bytes, index))
            return *v;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Takes one value out of a backslash-separated text. In "a\b\c", index 1 moves begin to 2 and
// finds the end at 3, giving "b"; index 3 gives nothing. An empty text still has a value 0, which
// is empty.
std::optional<std::string> SplitValue(const std::string& whole, unsigned long index)
{
    std::size_t begin = 0;
    for (unsigned long i = 0; i < index; ++i) {
        begin = whole.find('\\', begin);
        if (begin == std::string::npos)
            return std::nullopt;
        ++begin;
    }
    std::size_t end = whole.find('\\', begin);
    return whole.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Visits in stored order, parents before their contents. The elements of an item are given the
// same depth as the item: a sequence at depth 0 has its items at 1 and their elements at 1 too.
void Walk(DcmItem* item, int depth, const std::function<void(const ElementInfo&)>& visit)
{
    for (unsigned long i = 0; i < item->card(); ++i) {
        DcmElement* element = item->getElement(i);
        ElementInfo info;
        info.tag = FromKey(element->getTag());
        info.depth = depth;
        info.length = element->getLength();
        // A pixel sequence is a toolkit construct; in a data set its VR is OB.
        info.vr = VRName(element->ident() == EVR_pixelSQ ? EVR_OB : element->getVR());
        if (element->ident() == EVR_SQ) {
            auto* sequence = static_cast<DcmSequenceOfItems*>(element);
            info.isSequence = true;
            // For sequences and items the length reported is the number of children, not bytes.
            info.length = sequence->card();
            visit(info);
            for (unsigned long j = 0; j < sequence->card(); ++j) {
                ElementInfo itemInfo;
                itemInfo.tag = tags::Item;
                itemInfo.isItem = true;
                itemInfo.depth = depth + 1;
                // An item carries no VR, so this stays at the default and isItem tells the visitor
                // what it is.
                itemInfo.length = sequence->getItem(j)->card();
                visit(itemInfo);
                Walk(sequence->getItem(j), depth + 1, visit);
            }
            continue;
        }
        if (element->ident() == EVR_PixelData) {
            // Encapsulated pixel data is reported as a sequence with the number of its pixel
            // items, but those items are not visited one by one.
            if (DcmPixelSequence* sequence = EncapsulatedItems(static_cast<DcmPixelData*>(element))) {
                info.vr = "OB";
                info.isSequence = true;
                info.length = sequence->card();
            }
        }
        visit(info);
    }
}

// The ident check is what makes the cast valid: another class under the pixel data tag is treated
// as no pixel data.
DcmPixelData* FindPixelData(const CElementList::Impl& impl)
{
    DcmElement* element = Find(impl, tags::PixelData);
    if (element == nullptr || element->ident() != EVR_PixelData)
        return nullptr;
    return static_cast<DcmPixelData*>(element);
}

// Shifts out the lowest byte first, whatever the machine's byte order: 0x00000104 becomes 04 01 00
// 00.
void AppendLittle32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes the 8 bytes that precede an item: group FFFE, the element number and the length, little
// endian. Element E000 with length 4 gives FE FF 00 E0 04 00 00 00.
void AppendItemHeader(std::vector<std::uint8_t>& out, std::uint16_t element, std::uint32_t length)
{
    out.insert(out.end(),
               {0xFE, 0xFF, static_cast<std::uint8_t>(element & 0xFF), static_cast<std::uint8_t>(element >> 8)});
    AppendLittle32(out, length);
}

// Goes down through nested sequences, so pixel data at any depth below the item is marked.
void MarkNative(DcmItem* item)
{
    for (unsigned long i = 0; i < item->card(); ++i) {
        DcmElement* element = item->getElement(i);
        if (element->ident() == EVR_PixelData)
            static_cast<DcmPixelData*>(element)->setNonEncapsulationFlag(OFTrue);
        else if (element->ident() == EVR_SQ) {
            auto* sequence = static_cast<DcmSequenceOfItems*>(element);
            for (unsigned long j = 0; j < sequence->card(); ++j)
                MarkNative(sequence->getItem(j));
        }
    }
}

} // namespace

CElementList::CElementList() : m_impl(NewImpl()) {}
CElementList::CElementList(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
CElementList::~CElementList() = default;
// A copy shares the Impl, so a change through one list shows in the other; Clone gives an
// independent one.
CElementList::CElementList(const CElementList&) = default;
CElementList& CElementList::operator=(const CElementList&) = default;
// The list moved from is left without an Impl, so it may only be assigned to or destroyed.
CElementList::CElementList(CElementList&&) noexcept = default;
CElementList& CElementList::operator=(CElementList&&) noexcept = default;

CElementList CElementList::Clone() const
{
    auto copy = std::make_shared<Impl>();
    // A whole data set is copied with its file format, so the meta information comes along. A view
    // of an item has none of its own: its elements are cloned one by one into a new root, and the
    // result is a data set that stands alone.
    if (m_impl->item == m_impl->root->getDataset()) {
        copy->root = std::make_shared<DcmFileFormat>(*m_impl->root);
    } else {
        copy->root = std::make_shared<DcmFileFormat>();
        for (unsigned long i = 0; i < m_impl->item->card(); ++i)
            copy->root->getDataset()->insert(static_cast<DcmElement*>(m_impl->item->getElement(i)->clone()), OFTrue);
    }
    copy->item = copy->root->getDataset();
    return CElementList(copy);
}

bool CElementList::Has(DicomTag tag) const
{
    return Find(*m_impl, tag) != nullptr;
}

bool CElementList::Remove(DicomTag tag)
{
    // Deletes at this level only; false means the tag was not there.
    if (!m_impl->item->findAndDeleteElement(ToKey(tag), OFFalse, OFFalse).good())
        return false;
    if (!tag.IsPrivate() || tag.element < 0x1000)
        return true;
    // A private creator reserves a block for its elements; once the last of them is gone it reserves nothing
    // and would only leave an empty block behind in every file written from this list.
    const std::uint16_t block = tag.element >> 8;
    for (unsigned long i = 0; i < m_impl->item->card(); ++i) {
        // The creator does not count as a member of its own block: for block 10, element 0010
        // shifted by 8 gives 0, while 1005 gives 10.
        const DcmTagKey key = m_impl->item->getElement(i)->getTag();
        if (key.getGroup() == tag.group && key.getElement() >> 8 == block)
            return true;
    }
    // The result is not looked at because the block may have had no creator.
    m_impl->item->findAndDeleteElement(ToKey(DicomTag{tag.group, block}), OFFalse, OFFalse);
    return true;
}

std::string CElementList::VR(DicomTag tag) const
{
    DcmElement* element = Find(*m_impl, tag);
    return element == nullptr ? std::string() : VRName(element->getVR());
}

// Answers what the tag should be, whether or not the list holds it, using the creator found in
// this list; VR answers what a stored element is.
std::string CElementList::DictionaryVR(DicomTag tag) const
{
    std::string creator = CreatorOf(*m_impl, tag);
    DcmTag dcmTag(ToKey(tag), creator.empty() ? nullptr : creator.c_str());
    return VRName(dcmTag.getEVR());
}

unsigned long CElementList::ValueCount(DicomTag tag) const
{
    DcmElement* element = Find(*m_impl, tag);
    return element == nullptr ? 0 : element->getVM();
}

// Gives the whole value with its backslashes; sequences and absent tags give nothing, while an
// empty element gives an empty text.
std::optional<std::string> CElementList::GetText(DicomTag tag, std::size_t maxLength) const
{
    DcmElement* element = Find(*m_impl, tag);
    if (element == nullptr || element->ident() == EVR_SQ)
        return std::nullopt;
    std::string text;
    if (IsTextVR(element->ident())) {
        OFString value;
        // Not normalized (OFFalse), so text comes out with the spaces it was stored with and only
        // the trimming below touches its end.
        if (element->getOFStringArray(value, OFFalse).bad())
            return std::nullopt;
        // Assigned with its length, so a zero byte inside the value does not cut the text short.
        text.assign(value.c_str(), value.length());
    } else if (IsBytesVR(element->ident())) {
        auto bytes = RawBytes(element);
        text.assign(bytes.begin(), bytes.end());
    } else {
        OFString value;
        if (element->getOFStringArray(value, OFTrue).bad())
            return std::nullopt;
        text.assign(value.c_str(), value.length());
    }
    text = TrimPadding(std::move(text));
    // The limit applies after trimming and counts bytes, not characters.
    if (text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

std::optional<std::string> CElementList::GetTextValue(DicomTag tag, unsigned long index) const
{
    auto whole = GetText(tag);
    if (!whole)
        return std::nullopt;
    // GetText trimmed only the end of the whole value; each part may carry padding of its own, so
    // the part is trimmed again at both ends.
    auto value = SplitValue(*whole, index);
    if (!value)
        return std::nullopt;
    std::string trimmed = *value;
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.erase(trimmed.begin());
    return TrimPadding(trimmed);
}

std::optional<double> CElementList::GetDouble(DicomTag tag, unsigned long index) const
{
    DcmElement* element = Find(*m_impl, tag);
    if (element == nullptr)
        return std::nullopt;
    DcmEVR evr = EffectiveVR(element, tag);
    // Also covers an element stored as UN that the dictionary knows as text: GetText hands out its
    // bytes, which are then parsed as a decimal.
    if (evr == EVR_DS || evr == EVR_IS || IsTextVR(evr)) {
        auto text = GetTextValue(tag, index);
        return text ? ParseDecimal(*text) : std::nullopt;
    }
    // The element is stored with an unknown VR but has a known numeric one, so its bytes are
    // decoded here instead of by the typed getters below.
    if (evr != element->ident())
        return BinaryNumber(evr, RawBytes(element), index);
    // The toolkit's getters fail for an index past the last value, which ends in the empty result
    // at the bottom.
    switch (evr) {
    case EVR_US: {
        Uint16 v;
        if (element->getUint16(v, index).good())
            return v;
        break;
    }
    case EVR_SS: {
        Sint16 v;
        if (element->getSint16(v, index).good())
            return v;
        break;
    }
    case EVR_UL: {
        Uint32 v;
        if (element->getUint32(v, index).good())
            return v;
        break;
    }
    case EVR_SL: {
        Sint32 v;
        if (element->getSint32(v, index).good())
            return v;
        break;
    }
    case EVR_FL: {
        Float32 v;
        if (element->getFloat32(v, index).good())
            return v;
        break;
    }
    case EVR_FD: {
        Float64 v;
        if (element->getFloat64(v, index).good())
            return v;
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

std::optional<long long> CElementList::GetInteger(DicomTag tag, unsigned long index) const
{
    auto value = GetDouble(tag, index);
    // The bounds stay just inside the range of long long (about 9.22e18), where the cast is
    // defined. The test is written as a negation so that NaN, which fails both comparisons, is
    // refused too.
    if (!value || !(*value > -9.2e18 && *value < 9.2e18))
        return std::nullopt;
    // Cuts the fraction towards zero: -2.7 gives -2. Stored 32-bit integers pass through double
    // without loss.
    return static_cast<long long>(*value);
}

std::optional<DicomDate> CElementList::GetDate(DicomTag tag) const
{
    auto text = GetTextValue(tag, 0);
    if (!text || text->size() < 8)
        return std::nullopt;
    std::string digits;
    // Separators drop out, so a value with dots between year, month and day reads like one
    // without.
    for (char c : *text)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.size() < 8)
        return std::nullopt;
    // Digits 0 to 3 are the year, 4 and 5 the month, 6 and 7 the day; further digits, such as a
    // time, are ignored. With digits only, stoi cannot fail here.
    DicomDate date{std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)), std::stoi(digits.substr(6, 2))};
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
        return std::nullopt;
    return date;
}

std::optional<PersonName> CElementList::GetPersonName(DicomTag tag) const
{
    auto text = GetTextValue(tag, 0);
    if (!text)
        return std::nullopt;
    // Only the first component group, up to the first '=', is used; without one, find gives npos
    // and the whole text is taken.
    std::string group = text->substr(0, text->find('='));
    PersonName name;
    std::string* parts[] = {&name.family, &name.given, &name.middle, &name.prefix, &name.suffix};
    std::size_t begin = 0;
    for (std::string* part : parts) {
        // Names may have fewer than five parts. For "A^B", begin goes 0, 2 and then 4, one past
        // the size of 3, which ends the loop and leaves the other parts empty.
        if (begin > group.size())
            break;
        std::size_t end = group.find('^', begin);
        *part = group.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        begin = end == std::string::npos ? group.size() + 1 : end + 1;
    }
    return name;
}

std::optional<std::vector<std::uint8_t>> CElementList::GetBytes(DicomTag tag) const
{
    DcmElement* element = Find(*m_impl, tag);
    if (element == nullptr || element->ident() == EVR_SQ)
        return std::nullopt;
    if (IsTextVR(element->ident())) {
        OFString value;
        element->getOFStringArray(value, OFFalse);
        return std::vector<std::uint8_t>(value.begin(), value.end());
    }
    return RawBytes(element);
}

void CElementList::PutText(DicomTag tag, std::string_view value)
{
    auto element = NewElement(*m_impl, tag);
    std::string text(value);
    if (IsTextVR(element->ident())) {
        Check(element->putOFStringArray(OFString(text.c_str(), text.size())), tag, "text");
    } else if (IsBytesVR(element->ident())) {
        // Bytes VRs need an even length, so an odd text gets a space, which GetText trims off
        // again.
        if (text.size() % 2 != 0)
            text.push_back(' ');
        Check(element->putUint8Array(reinterpret_cast<const Uint8*>(text.data()),
                                     static_cast<unsigned long>(text.size())),
              tag, "text");
    } else {
        // For numeric VRs the toolkit parses the text itself, and Check throws if it does not fit
        // the VR.
        Check(element->putString(text.c_str()), tag, "text");
    }
    Insert(*m_impl, tag, std::move(element));
}

void CElementList::PutInteger(DicomTag tag, long long value)
{
    auto element = NewElement(*m_impl, tag);
    switch (element->ident()) {
    case EVR_US:
        Check(element->putUint16(static_cast<Uint16>(value)), tag, "an integer");
        break;
    case EVR_SS:
        Check(element->putSint16(static_cast<Sint16>(value)), tag, "an integer");
        break;
    case EVR_UL:
        Check(element->putUint32(static_cast<Uint32>(value)), tag, "an integer");
        break;
    case EVR_SL:
        Check(element->putSint32(static_cast<Sint32>(value)), tag, "an integer");
        break;
    case EVR_FL:
        Check(element->putFloat32(static_cast<Float32>(value)), tag, "an integer");
        break;
    case EVR_FD:
        Check(element->putFloat64(static_cast<Float64>(value)), tag, "an integer");
        break;
    default:
        // Text VRs such as IS and DS take the number in decimal digits; a VR that accepts no
        // string, such as SQ, ends in an exception.
        Check(element->putString(std::to_string(value).c_str()), tag, "an integer");
        break;
    }
    Insert(*m_impl, tag, std::move(element));
}

void CElementList::PutDouble(DicomTag tag, double value)
{
    PutDoubles(tag, std::span<const double>(&value, 1));
}

// The tag's VR decides how the numbers are stored. No values at all give an empty element, which
// still replaces the old one.
void CElementList::PutDoubles(DicomTag tag, std::span<const double> values)
{
    auto element = NewElement(*m_impl, tag);
    switch (element->ident()) {
    case EVR_FL:
        for (std::size_t i = 0; i < values.size(); ++i)
            Check(element->putFloat32(static_cast<Float32>(values[i]), i), tag, "a number");
        break;
    case EVR_FD:
        for (std::size_t i = 0; i < values.size(); ++i)
            Check(element->putFloat64(values[i], i), tag, "a number");
        break;
    case EVR_US:
    case EVR_SS:
    case EVR_UL:
    case EVR_SL:
        for (std::size_t i = 0; i < values.size(); ++i) {
            OFCondition cond = element->ident() == EVR_US   ? element->putUint16(static_cast<Uint16>(values[i]), i)
                               : element->ident() == EVR_SS ? element->putSint16(static_cast<Sint16>(values[i]), i)
                               : element->ident() == EVR_UL ? element->putUint32(static_cast<Uint32>(values[i]), i)
                                                            : element->putSint32(static_cast<Sint32>(values[i]), i);
            Check(cond, tag, "a number");
        }
        break;
    default: {
        std::string text;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                text += '\\';
            // IS holds whole numbers, so the fraction is cut: 1.9 and 2 become "1\2". Other text
            // VRs go through FormatDecimalString, which does the number formatting for them.
            text += element->ident() == EVR_IS ? std::to_string(static_cast<long long>(values[i]))
                                               : FormatDecimalString(values[i]);
        }
        Check(element->putString(text.c_str()), tag, "a number");
    }
    }
    Insert(*m_impl, tag, std::move(element));
}

void CElementList::PutDate(DicomTag tag, const DicomDate& date)
{
    PutText(tag, (boost::format("%04d%02d%02d") % date.year % date.month % date.day).str());
}

void CElementList::PutPersonName(DicomTag tag, const PersonName& name)
{
    std::string text = name.family + '^' + name.given + '^' + name.middle + '^' + name.prefix + '^' + name.suffix;
    // Empty parts at the end are dropped: "A^B^^^" is stored as "A^B". Empty parts in the middle
    // keep their carets, since the position says which part is which.
    while (!text.empty() && text.back() == '^')
        text.pop_back();
    PutText(tag, text);
}

void CElementList::PutBytes(DicomTag tag, std::span<const std::uint8_t> bytes)
{
    auto element = NewElement(*m_impl, tag);
    Check(element->putUint8Array(bytes.data(), static_cast<unsigned long>(bytes.size())), tag, "bytes");
    Insert(*m_impl, tag, std::move(element));
}

std::size_t CElementList::ItemCount(DicomTag sequence) const
{
    DcmElement* element = Find(*m_impl, sequence);
    if (element == nullptr || element->ident() != EVR_SQ)
        return 0;
    return static_cast<DcmSequenceOfItems*>(element)->card();
}

// The shared root keeps the tree alive, but the item is a plain pointer into it: the view holds
// only as long as the sequence keeps that item.
CElementList CElementList::Item(DicomTag sequence, std::size_t index) const
{
    DcmItem* item = nullptr;
    if (m_impl->item->findAndGetSequenceItem(ToKey(sequence), item, static_cast<signed long>(index)).bad() ||
        item == nullptr)
        TARN_THROW(boost::format("no item %u in sequence %s") % index % sequence.ToString());
    auto view = std::make_shared<Impl>();
    view->root = m_impl->root;
    view->item = item;
    return CElementList(view);
}

CElementList CElementList::AppendItem(DicomTag sequence)
{
    DcmItem* item = nullptr;
    // The toolkit takes -2 as "append a new item" and creates the sequence first if the list has
    // none.
    OFCondition cond = m_impl->item->findOrCreateSequenceItem(ToKey(sequence), item, -2);
    if (cond.bad() || item == nullptr)
        TARN_THROW(boost::format("unable to add an item to sequence %s: %s") % sequence.ToString() % cond.text());
    auto view = std::make_shared<Impl>();
    view->root = m_impl->root;
    view->item = item;
    return CElementList(view);
}

// Replaces an existing sequence together with its items, so views of those items must not be used
// afterwards.
void CElementList::PutEmptySequence(DicomTag sequence)
{
    auto element = NewElement(*m_impl, sequence);
    if (element->ident() != EVR_SQ)
        TARN_THROW(boost::format("element %s is no sequence") % sequence.ToString());
    Insert(*m_impl, sequence, std::move(element));
}

void CElementList::ForEach(const std::function<void(const ElementInfo&)>& visit) const
{
    Walk(m_impl->item, 0, visit);
}

// Tells where the pixel value can be taken from: a range of a file if it was not loaded, otherwise
// a copy in memory. Encapsulated values have the same layout either way, items followed by the
// delimiter, which PutEncapsulatedPixelData also reads.
PixelValueSource CElementList::PixelValue(std::string_view transferSyntax) const
{
    PixelValueSource source;
    DcmPixelData* pixel = FindPixelData(*m_impl);
    if (pixel == nullptr)
        return source;
    if (DcmPixelSequence* sequence = EncapsulatedItems(pixel)) {
        // Left in the file when the items that were not loaded sit where their neighbours' lengths put them.
        std::uint64_t position = 0;
        std::optional<std::uint64_t> start;
        bool consistent = true;
        for (unsigned long i = 0; i < sequence->card(); ++i) {
            DcmPixelItem* item = nullptr;
            sequence->getItem(item, i);
            if (item == nullptr) {
                consistent = false;
                break;
            }
            if (const DcmInputFileStreamFactory* factory = FileFactory(item)) {
                // The factory points at the item's bytes; its header of 8 bytes (tag and length)
                // lies before them.
                std::uint64_t itemStart = static_cast<std::uint64_t>(factory->getOffset()) - 8;
                if (!start) {
                    // The items before this one would not fit ahead of it in the file, and the
                    // unsigned subtraction below would wrap.
                    if (itemStart < position) {
                        consistent = false;
                        break;
                    }
                    // With a loaded empty item first, position is 8. If the next item's bytes lie
                    // at 1016, its header is at 1008 and the value starts at 1000. With 100 bytes
                    // in it, position becomes 116 and a third item must have its header at 1116.
                    start = itemStart - position;
                    source.path = factory->getFilename().getCharPointer();
                } else if (*start + position != itemStart ||
                           source.path != std::filesystem::path(factory->getFilename().getCharPointer())) {
                    consistent = false;
                    break;
                }
            }
            // Loaded items count too, since their lengths fix where the following ones must lie.
            position += 8 + item->getLength();
        }
        // Without a start, no item is left in a file and the value has to be put together from
        // memory.
        if (start && consistent) {
            source.kind = PixelValueSource::Kind::File;
            source.offset = *start;
            source.length = position + 8; // the sequence delimiter follows the last item
            return source;
        }
        // The loop above may have set the path before it found the items inconsistent.
        source.path.clear();
        source.kind = PixelValueSource::Kind::Memory;
        for (unsigned long i = 0; i < sequence->card(); ++i) {
            DcmPixelItem* item = nullptr;
            sequence->getItem(item, i);
            auto bytes = RawBytes(item);
            // The length written is that of the bytes actually fetched, so header and contents
            // agree.
            AppendItemHeader(source.bytes, tags::Item.element, static_cast<std::uint32_t>(bytes.size()));
            source.bytes.insert(source.bytes.end(), bytes.begin(), bytes.end());
        }
        AppendItemHeader(source.bytes, tags::SequenceDelimitationItem.element, 0);
        return source;
    }
    if (const DcmInputFileStreamFactory* factory = FileFactory(pixel)) {
        source.kind = PixelValueSource::Kind::File;
        source.path = factory->getFilename().getCharPointer();
        // Unlike an item's, this offset is used as it is: the element's header is not part of a
        // native value.
        source.offset = static_cast<std::uint64_t>(factory->getOffset());
        source.length = pixel->getLength();
        return source;
    }
    source.kind = PixelValueSource::Kind::Memory;
    // An OW word 0x1234 arrives here as 34 12 and is handed out as 12 34 for explicit big endian.
    source.bytes = RawBytes(pixel);
    // The toolkit holds words in the machine's order; hand them out as stored in the transfer syntax.
    if (pixel->getVR() == EVR_OW && transferSyntax == ts::ExplicitBig)
        for (std::size_t i = 0; i + 1 < source.bytes.size(); i += 2)
            std::swap(source.bytes[i], source.bytes[i + 1]);
    return source;
}

// Bypasses NewElement because the VR follows from the bit depth and not from the dictionary: OW
// above 8 bits, otherwise OB.
void CElementList::PutNativePixelData(std::span<const std::uint8_t> bytes, int bitsAllocated)
{
    auto pixel = std::make_unique<DcmPixelData>(DcmTag(DCM_PixelData, bitsAllocated > 8 ? EVR_OW : EVR_OB));
    OFCondition cond;
    if (bitsAllocated > 8) {
        // Copied once, straight into the element's own buffer (large multi-frame values make extra passes show).
        Uint16* words = nullptr;
        cond = pixel->createUint16Array(static_cast<Uint32>(bytes.size() / 2), words);
        // Whole words only: 7 bytes make 3 words, of which 6 bytes are copied.
        if (cond.good() && words != nullptr)
            std::memcpy(words, bytes.data(), bytes.size() / 2 * 2);
    } else {
        cond = pixel->putUint8Array(bytes.data(), static_cast<unsigned long>(bytes.size()));
    }
    Check(cond, tags::PixelData, "pixel data");
    Check(m_impl->item->insert(pixel.get(), OFTrue), tags::PixelData, "pixel data");
    pixel.release();
}

void CElementList::PutNativePixelDataFromFile(const std::filesystem::path& path, std::uint64_t offset,
                                              std::uint64_t length, int bitsAllocated)
{
    // 0xFFFFFFFF stands for an undefined length, so 0xFFFFFFFE is the largest even length the
    // field can state.
    if (length > 0xFFFFFFFEull || length % 2 != 0)
        TARN_THROW(boost::format("pixel data of %u bytes in [%s] cannot be written") % length % path.string());
    auto pixel = std::make_unique<DcmPixelData>(DcmTag(DCM_PixelData, bitsAllocated > 8 ? EVR_OW : EVR_OB));
    // Nothing is read here; the element only notes where its value lies. The file must therefore
    // stay in place and unchanged while the list may still need it, and PixelValue will report the
    // value as lying in that file.
    auto* factory = new DcmInputFileStreamFactory(path.c_str(), static_cast<offile_off_t>(offset));
    // The element takes the factory over.
    Check(pixel->createValueFromTempFile(factory, static_cast<Uint32>(length), EBO_LittleEndian), tags::PixelData,
          "pixel data");
    Check(m_impl->item->insert(pixel.get(), OFTrue), tags::PixelData, "pixel data");
    pixel.release();
}

void CElementList::PutEncapsulatedPixelData(std::span<const std::uint8_t> bytes, std::string_view transferSyntax)
{
    E_TransferSyntax xfer = DcmXfer(std::string(transferSyntax).c_str()).getXfer();
    if (xfer == EXS_Unknown)
        TARN_THROW(boost::format("unknown transfer syntax [%s] for encapsulated pixel data") %
                   std::string(transferSyntax));
    auto sequence = std::make_unique<DcmPixelSequence>(DcmTag(DCM_PixelSequenceTag));
    std::size_t position = 0;
    // Stops when fewer than 8 bytes are left, so the header reads below stay within the span.
    while (position + 8 <= bytes.size()) {
        const DicomTag tag{ReadLittleEndian16(bytes.data() + position),
                           ReadLittleEndian16(bytes.data() + position + 2)};
        std::uint64_t length = ReadLittleEndian32(bytes.data() + position + 4);
        // Normally the sequence delimiter; whatever follows the first tag that is no item is
        // ignored.
        if (tag != tags::Item)
            break;
        position += 8;
        // Compared with what remains instead of adding to position. An undefined item length,
        // 0xFFFFFFFF, is refused here as well unless that many bytes really follow.
        if (length > bytes.size() - position)
            TARN_THROW(boost::format("encapsulated pixel item of %u bytes runs past the end of its %u bytes") % length %
                       bytes.size());
        auto item = std::make_unique<DcmPixelItem>(DcmTag(DCM_Item, EVR_OB));
        Check(item->putUint8Array(bytes.data() + position, static_cast<unsigned long>(length)), tags::PixelData,
              "a pixel item");
        Check(sequence->insert(item.get()), tags::PixelData, "a pixel item");
        // The sequence owns the item from here on; releasing it earlier would leak it if the
        // insert failed.
        item.release();
        position += length;
    }
    auto pixel = std::make_unique<DcmPixelData>(DCM_PixelData);
    // The pixel data takes over the sequence and records xfer as its original syntax, which is how
    // EncapsulatedItems finds it again.
    pixel->putOriginalRepresentation(xfer, nullptr, sequence.release());
    Check(m_impl->item->insert(pixel.get(), OFTrue), tags::PixelData, "pixel data");
    pixel.release();
}

// Covers icon sequences of this level only; without one, nothing happens.
void CElementList::MarkIconPixelDataNative()
{
    DcmElement* element = Find(*m_impl, tags::IconImageSequence);
    if (element == nullptr || element->ident() != EVR_SQ)
        return;
    auto* sequence = static_cast<DcmSequenceOfItems*>(element);
    for (unsigned long i = 0; i < sequence->card(); ++i)
        MarkNative(sequence->getItem(i));
}

// Gives the place in a file from which a value is still to be read; null for a value without such
// a source, and for streams of another kind. The ident check is what allows the cast. The pointer
// belongs to the element.
const DcmInputFileStreamFactory* FileFactory(const DcmElement* element)
{
    const DcmInputStreamFactory* factory = element->getInputStream();
    if (factory == nullptr || factory->ident() != DFT_DcmInputFileStreamFactory)
        return nullptr;
    return static_cast<const DcmInputFileStreamFactory*>(factory);
}

} // namespace mervok::tarn
