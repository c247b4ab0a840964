/*
 * Builds DICOM bytes by hand and checks that a declared length or nesting the data cannot bear is
 * refused before memory is spent on it, while well-formed data still reads whole. Encoder chains
 * produce data sets, and Part10 puts them behind meta information written by the toolkit. Reads
 * that could exhaust memory or stack go through InLimitedChild, which hands back only an exit
 * code, 0 meaning the check held. The replaced array new operators feed one atomic maximum shared
 * by the whole process, so it has to be reset before each read that is measured. Later tests
 * compare the ways of reading or counting the same file with each other.
 */
#include "dicom/FileMetaReader.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/ElementLengthGuard.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

// The toolkit allocates values with array new; the largest request shows whether a declared length was believed.
namespace {
// A high-water mark: it only rises until someone stores 0. The limited child and the counting test
// both reset it before they measure. std::vector takes its storage from the non-array operator
// new, so the test's own buffers do not show up here.
std::atomic<std::size_t> largestArrayRequest{0};

// Notes the size before calling malloc, so a request that fails still counts. Returns null on
// failure and leaves it to the caller to throw or to pass the null on.
void* RecordedArray(std::size_t size) noexcept
{
    std::size_t seen = largestArrayRequest.load();
    // A failed exchange loads the current value into `seen`, so the loop ends either when this
    // size is stored or when another thread has recorded one at least as large. The weak form may
    // fail spuriously, which only costs another turn.
    while (size > seen && !largestArrayRequest.compare_exchange_weak(seen, size)) {
    }
    // malloc(0) may return null, which operator new[] would mistake for exhaustion and throw; one
    // byte keeps null meaning failure alone.
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

// Replaces the global operator for the whole test program, not just for this file. Memory comes
// from malloc, so the array deletes below have to be replaced along with it and release with free.
void* operator new[](std::size_t size)
{
    if (void* p = RecordedArray(size))
        return p;
    throw std::bad_alloc();
}
// Replaced as well, so that a caller asking for null instead of an exception is still recorded.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return RecordedArray(size);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

using namespace mervok::tarn;

namespace {

// 16 MB, or 16777216 bytes. The largest values really present in these tests are about 1.5 MB,
// while the false lengths are near 4 GB, so the threshold separates the two with room on both
// sides.
constexpr std::size_t kLargeAllocation = 16u << 20;

using Bytes = std::vector<std::uint8_t>;

// The reserved length by which DICOM says that a value ends at a delimiter instead of after a
// count of bytes.
constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
// 4294967040 in decimal, the number the refusal texts are searched for. It is even, as DICOM
// lengths are, and differs from the undefined length, so it has to be taken as a real count.
constexpr std::uint32_t kHuge = 0xFFFFFF00;

// Picks two things in Encoder: the byte order, and whether a VR is written at all.
enum class Syntax { ExplicitLittle, ImplicitLittle, ExplicitBig };

const char* Uid(Syntax syntax)
{
    switch (syntax) {
    case Syntax::ExplicitLittle:
        return ts::ExplicitLittle;
    case Syntax::ImplicitLittle:
        return ts::ImplicitLittle;
    case Syntax::ExplicitBig:
        return ts::ExplicitBig;
    }
    return "";
}

// Writes encoded elements by hand, so that lengths can say what the bytes do not.
class Encoder {
public:
    explicit Encoder(Syntax syntax) : m_syntax(syntax) {}

    // Writes `length` exactly as given and never compares it with the size of `value`; that gap is
    // what the oversized cases are made of. For example, PN of length 8 in explicit little endian
    // at (0010,0010) starts 10 00 10 00 'P' 'N' 08 00. In the explicit syntaxes `vr` needs two
    // characters; in implicit it is not looked at, so callers pass an empty string there.
    Encoder& Element(std::uint16_t group, std::uint16_t element, const char* vr, std::uint32_t length,
                     const Bytes& value)
    {
        Tag(group, element);
        if (m_syntax == Syntax::ImplicitLittle) {
            U32(length);
        } else {
            m_bytes.push_back(static_cast<std::uint8_t>(vr[0]));
            m_bytes.push_back(static_cast<std::uint8_t>(vr[1]));
            static const std::string kLong = "OB OD OF OL OV OW SQ SV UC UN UR UT UV";
            // The listed VRs take two reserved bytes and a 32-bit length, a header of 12 bytes;
            // the others take a 16-bit length and a header of 8. The codes are separated by
            // spaces, so a search for two letters can match only a whole code.
            if (kLong.find(vr) != std::string::npos) {
                U16(0);
                U32(length);
            } else {
                // Only the low 16 bits survive. kHuge would shrink to 0xFF00, that is 65280, so an
                // explicit case with a huge or undefined length has to use one of the long-form
                // VRs.
                U16(static_cast<std::uint16_t>(length));
            }
        }
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
        return *this;
    }
    Encoder& Text(std::uint16_t group, std::uint16_t element, const char* vr, std::string text)
    {
        // Values have even length in DICOM, so "1.2.3" becomes six bytes and the declared length
        // is 6. The pad is a space for every VR, UI included; a test that needs a NUL pad builds
        // its value itself.
        if (text.size() % 2)
            text += ' ';
        return Element(group, element, vr, static_cast<std::uint32_t>(text.size()), Bytes(text.begin(), text.end()));
    }
    // An item, sequence or delimiter header: never a VR, whatever the syntax.
    Encoder& Marker(std::uint16_t element, std::uint32_t length)
    {
        // Group FFFE holds the structure marks: E000 starts an item, E00D ends an item of
        // undefined length and E0DD ends a sequence of undefined length.
        Tag(0xFFFE, element);
        U32(length);
        return *this;
    }
    // Appends the bytes untouched, whatever syntax this encoder has. That allows an implicit
    // little endian part to be placed inside an explicit big endian data set.
    Encoder& Raw(const Bytes& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The reference points into this encoder. On a chained temporary it lasts only to the end of
    // the full expression, so callers copy it into a Bytes there.
    const Bytes& Done() const { return m_bytes; }

private:
    bool Big() const { return m_syntax == Syntax::ExplicitBig; }
    void Tag(std::uint16_t group, std::uint16_t element)
    {
        U16(group);
        U16(element);
    }
    void U16(std::uint16_t v)
    {
        if (Big()) {
            m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
            m_bytes.push_back(static_cast<std::uint8_t>(v));
        } else {
            m_bytes.push_back(static_cast<std::uint8_t>(v));
            m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    }
    void U32(std::uint32_t v)
    {
        // Big endian needs both the halves and the bytes within each half reversed; U16 takes care
        // of the latter. 0xFFFFFF00 comes out as FF FF FF 00 in big endian and 00 FF FF FF in
        // little endian.
        if (Big()) {
            U16(static_cast<std::uint16_t>(v >> 16));
            U16(static_cast<std::uint16_t>(v));
        } else {
            U16(static_cast<std::uint16_t>(v));
            U16(static_cast<std::uint16_t>(v >> 16));
        }
    }

    Syntax m_syntax;
    Bytes m_bytes;
};

// Parentheses matter: this is 16 bytes of 0xAB, where braces would make a vector of the two bytes
// 16 and 0xAB.
const Bytes kSmallValue(16, 0xAB);

// A data set that starts well, then declares a value of 4 GB in a 2 KB buffer at the given depth.
Bytes OversizedAt(Syntax syntax, int depth)
{
    // Depth 0 skips the loop and leaves the oversized element at top level. Each further level
    // opens a sequence and an item, and none of them is closed, because the read is meant to stop
    // at the oversized element.
    Encoder e(syntax);
    e.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7").Text(0x0010, 0x0010, "PN", "Doe^Jane");
    for (int level = 0; level < depth; ++level) {
        // Nesting of undefined length; the defined-length shape has its own case.
        e.Element(0x0008, 0x1115, "SQ", kUndefined, {}).Marker(0xE000, kUndefined);
        e.Text(0x0008, 0x1150, "UI", "1.2.3");
    }
    // Only 2000 bytes follow a declared 4294967040. OB is a long-form VR, so the explicit syntaxes
    // carry the full 32-bit length too.
    e.Element(0x0042, 0x0011, "OB", kHuge, Bytes(2000, 0x55));
    return e.Done();
}

// The same element inside one item of defined length, in a sequence of defined length.
Bytes OversizedInDefinedLengthItem(Syntax syntax)
{
    // The enclosing lengths are true and only the innermost one lies. In explicit VR the text
    // takes 8 + 6 bytes and the OB element 12 + 16, so `inner` is 42 bytes, the item with its
    // header 50, and the sequence declares 50. A check against the item's end has to catch what
    // the outer lengths do not show.
    Bytes inner =
        Encoder(syntax).Text(0x0008, 0x1150, "UI", "1.2.3").Element(0x0042, 0x0011, "OB", kHuge, kSmallValue).Done();
    Bytes item = Encoder(syntax).Marker(0xE000, static_cast<std::uint32_t>(inner.size())).Raw(inner).Done();
    return Encoder(syntax)
        .Text(0x0010, 0x0010, "PN", "Doe^Jane")
        .Element(0x0008, 0x1115, "SQ", static_cast<std::uint32_t>(item.size()), item)
        .Done();
}

// One input and the fragments its refusal has to mention. `length` is searched for as text, so it
// can be a decimal number or the words "undefined length".
struct Refusal {
    std::string name;
    Bytes bytes;
    const char* transferSyntax;
    const char* tag;    // named in the refusal
    const char* length; // named in the refusal
};

std::vector<Refusal> Refusals()
{
    std::vector<Refusal> cases;
    // The same four shapes in each syntax, since the byte order and the header size change where a
    // length is found and how it is read.
    for (Syntax syntax : {Syntax::ExplicitLittle, Syntax::ImplicitLittle, Syntax::ExplicitBig}) {
        const std::string in = std::string(" in ") + Uid(syntax);
        cases.push_back({"top level" + in, OversizedAt(syntax, 0), Uid(syntax), "(0042,0011)", "4294967040"});
        cases.push_back({"in an item" + in, OversizedAt(syntax, 1), Uid(syntax), "(0042,0011)", "4294967040"});
        cases.push_back(
            {"three sequences deep" + in, OversizedAt(syntax, 3), Uid(syntax), "(0042,0011)", "4294967040"});
        cases.push_back({"in an item of defined length" + in, OversizedInDefinedLengthItem(syntax), Uid(syntax),
                         "(0042,0011)", "4294967040"});
    }
    // A string value of undefined length is a 4 GB value to the toolkit.
    cases.push_back({"undefined length text",
                     Encoder(Syntax::ExplicitLittle).Element(0x0040, 0xA160, "UT", kUndefined, kSmallValue).Done(),
                     ts::ExplicitLittle, "(0040,A160)", "undefined length"});
    // An item that claims more than its sequence holds.
    cases.push_back({"item longer than its sequence",
                     Encoder(Syntax::ExplicitLittle)
                         .Element(0x0008, 0x1115, "SQ", kUndefined, {})
                         .Marker(0xE000, kHuge)
                         .Raw(kSmallValue)
                         .Done(),
                     ts::ExplicitLittle, "(FFFE,E000)", "4294967040"});
    // A fragment of encapsulated pixel data.
    cases.push_back({"pixel data fragment",
                     Encoder(Syntax::ExplicitLittle)
                         .Element(0x7FE0, 0x0010, "OB", kUndefined, {})
                         .Marker(0xE000, 0)
                         .Marker(0xE000, kHuge)
                         .Raw(kSmallValue)
                         .Done(),
                     ts::JpegBaseline, "(FFFE,E000)", "4294967040"});
    // UN of undefined length holds implicit VR little endian items even in an explicit big endian data set.
    cases.push_back({"inside UN of undefined length",
                     Encoder(Syntax::ExplicitBig)
                         .Element(0x0009, 0x1010, "UN", kUndefined, {})
                         .Raw(Encoder(Syntax::ImplicitLittle)
                                  .Marker(0xE000, kUndefined)
                                  .Element(0x0009, 0x1020, "", kHuge, kSmallValue)
                                  .Done())
                         .Done(),
                     ts::ExplicitBig, "(0009,1020)", "4294967040"});
    // A private sequence of defined length in implicit VR, unknown to any dictionary.
    {
        // In implicit VR nothing names the type, so only the item tag at the start of the value
        // hints that this is a sequence. `inner` is 8 + 16 = 24 bytes and `item` 32, and the outer
        // element truthfully declares 32; the lie is one level down.
        Bytes inner = Encoder(Syntax::ImplicitLittle).Element(0x0029, 0x1020, "", kHuge, kSmallValue).Done();
        Bytes item =
            Encoder(Syntax::ImplicitLittle).Marker(0xE000, static_cast<std::uint32_t>(inner.size())).Raw(inner).Done();
        cases.push_back({"private implicit sequence of defined length",
                         Encoder(Syntax::ImplicitLittle)
                             .Element(0x0029, 0x1010, "", static_cast<std::uint32_t>(item.size()), item)
                             .Done(),
                         ts::ImplicitLittle, "(0029,1020)", "4294967040"});
    }
    // An item that declares less than it holds: the toolkit reads on past its end, and still refuses.
    cases.push_back({"after an item shorter than its elements",
                     Encoder(Syntax::ExplicitLittle)
                         .Element(0x0008, 0x1115, "SQ", kUndefined, {})
                         .Marker(0xE000, 1)
                         .Element(0x0042, 0x0011, "OB", kHuge, Bytes(2000, 0x55))
                         .Done(),
                     ts::ExplicitLittle, "(0042,0011)", "4294967040"});
    // An unknown transfer syntax is read as the toolkit detects it.
    cases.push_back({"unknown transfer syntax", OversizedAt(Syntax::ExplicitLittle, 1), "1.2.3.4.5.6.7", "(0042,0011)",
                     "4294967040"});
    return cases;
}

// Runs `check` in a child whose address space is limited, so that a large allocation fails there instead of
// taking the machine's memory. The child's exit code is the verdict; a large array request alone fails it (50), and
// so does an exception the check lets out (51), which would otherwise run the rest of the tests in the child too.
int InLimitedChild(const std::function<int()>& check)
{
    // The first number in statm is the size of the address space in pages. The limit is set 256 MB
    // above it because a fixed limit could lie below what the process already maps. With 10,000
    // pages of 4096 bytes it comes to 40960000 + 268435456 = 309395456 bytes. If statm cannot be
    // read, `pages` is 0 and the limit is 256 MB in all.
    const auto limitAddressSpace = [] {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
        // Both the soft and the hard limit are set, so an unprivileged process cannot raise it
        // again.
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_AS, &rl);
        // Array requests made before this point, by the test program itself or by earlier tests,
        // must not count against the check.
        largestArrayRequest = 0;
    };
    return RunInChild(limitAddressSpace, [&] {
        // Stays 51 unless `check` returns, so an exception needs no handling beyond being
        // swallowed.
        int verdict = 51;
        try {
            verdict = check();
        } catch (...) {
        }
        // The recorded size overrides the verdict: a check that ended in a proper refusal still
        // fails if more than 16 MB was asked for on the way, even if that request was itself
        // turned down.
        return largestArrayRequest.load() > kLargeAllocation ? 50 : verdict;
    });
}

Bytes ReadAll(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty vector and no error. The stream buffer iterators
    // take bytes unformatted, so whitespace in the data is kept.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ElementLengthGuard, OversizedElementsAreRefusedByTagAndLengthWithoutAllocating)
{
    for (const Refusal& c : Refusals()) {
        SCOPED_TRACE(c.name);
        // Each case gets a child of its own, so a crash or a large allocation in one leaves the
        // others to be judged.
        const int verdict = InLimitedChild([&] {
            CElementList list;
            auto result = CDicomFile::ParseDataset(c.bytes, c.transferSyntax, list);
            // The expected refusal has ok and truncated false and code 0. Any other outcome, a
            // successful read included, is verdict 1, which keeps it apart from a refusal with the
            // wrong text.
            if (result.ok || result.truncated || result.code != 0)
                return 1;
            if (result.text.find(c.tag) == std::string::npos || result.text.find(c.length) == std::string::npos) {
                // Only an exit code reaches the parent, so the text has to be printed here to be
                // seen when the test fails.
                std::fprintf(stderr, "refusal text: %s\n", result.text.c_str());
                return 2;
            }
            return 0;
        });
        EXPECT_EQ(verdict, 0);
    }
}

// A small sound file, the same with a value declaring 4 GB after it, and its meta information declaring 4 GB.
struct OversizedFiles {
    // `sound` is what the toolkit wrote, and the other two are derived from its bytes.
    Bytes sound, data, meta;
};

OversizedFiles MakeOversizedFiles(const TempDir& dir)
{
    OversizedFiles files;
    CElementList small;
    small.PutText(DicomTag{0x0010, 0x0010}, "Doe^Jane");
    // Letting the toolkit write the file gives it real meta information, so that the only flaw in
    // `data` is the tail added below.
    CDicomFile::Save(small, dir.Path() / "a.dcm", ts::ExplicitLittle);
    files.sound = ReadAll(dir.Path() / "a.dcm");
    files.data = files.sound;
    const Bytes tail = OversizedAt(Syntax::ExplicitLittle, 1);
    files.data.insert(files.data.end(), tail.begin(), tail.end());
    // 132 bytes are the 128-byte preamble and the four letters DICM. The meta information that
    // follows is replaced entirely.
    files.meta.assign(files.sound.begin(), files.sound.begin() + 132);
    // No group length element is written, so nothing announces where the group ends. The transfer
    // syntax comes first, which lets a reader get it before it meets the oversized element.
    const Bytes meta = Encoder(Syntax::ExplicitLittle)
                           .Text(0x0002, 0x0010, "UI", ts::ExplicitLittle)
                           .Element(0x0002, 0x0102, "OB", kHuge, Bytes(2000, 0x55))
                           .Done();
    files.meta.insert(files.meta.end(), meta.begin(), meta.end());
    return files;
}

TEST(ElementLengthGuard, OversizedElementInAFileFromMemoryFailsTheRead)
{
    // The shape the import meets: a whole file, meta information and all, of 2 KB declaring a 4 GB value; and
    // one whose meta information itself declares 4 GB.
    TempDir dir;
    // Prepared here in the parent, so the children spend their limited memory on the read alone.
    const OversizedFiles files = MakeOversizedFiles(dir);
    const Bytes &oversizedData = files.data, &oversizedMeta = files.meta;

    const int dataVerdict = InLimitedChild([&] {
        CElementList list;
        FileMetaInfo info;
        // Success of the read is the failure of the check, hence 1 for true.
        return ReadFileMetaInfo(oversizedData.data(), oversizedData.size(), list, info) ? 1 : 0;
    });
    EXPECT_EQ(dataVerdict, 0);
    // The meta information ends where its group stops fitting; what came before the oversized element is read.
    const int metaVerdict = InLimitedChild([&] {
        CElementList list;
        FileMetaInfo info;
        // The return value is ignored on purpose: this case is judged only by whether the transfer
        // syntax ahead of the oversized element was kept.
        ReadFileMetaInfo(oversizedMeta.data(), oversizedMeta.size(), list, info);
        return info.transferSyntax == ts::ExplicitLittle ? 0 : 1;
    });
    EXPECT_EQ(metaVerdict, 0);
}

TEST(ElementLengthGuard, ValidShapesPassAndParseAsBefore)
{
    // Undefined-length sequences and items, encapsulated pixel data with an offset table, UN of undefined length
    // and a private implicit sequence: nothing to refuse, and the toolkit reads them whole.
    const Bytes fragment(64, 0x11);
    // "1.2" is padded to four bytes, so this item body is 8 + 4 = 12 bytes, and its marker below
    // declares 12 and needs no closing delimiter.
    const Bytes definedItem = Encoder(Syntax::ExplicitLittle).Text(0x0008, 0x1155, "UI", "1.2").Done();
    // Mixes both ways of ending an item in one sequence: the first by delimiter, the second by its
    // length. The UN value is encoded in implicit VR inside this explicit data set. The patient
    // name comes after both, so finding it later shows that the reader came out of them at the
    // right place.
    const Bytes explicitLittle = Encoder(Syntax::ExplicitLittle)
                                     .Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7")
                                     .Element(0x0008, 0x1115, "SQ", kUndefined, {})
                                     .Marker(0xE000, kUndefined)
                                     .Text(0x0008, 0x1150, "UI", "1.2.3")
                                     .Marker(0xE00D, 0)
                                     .Marker(0xE000, static_cast<std::uint32_t>(definedItem.size()))
                                     .Raw(definedItem)
                                     .Marker(0xE0DD, 0)
                                     .Element(0x0009, 0x0010, "LO", 6, Bytes{'V', 'E', 'N', 'D', 'O', 'R'})
                                     .Element(0x0009, 0x1010, "UN", kUndefined, {})
                                     .Raw(Encoder(Syntax::ImplicitLittle)
                                              .Marker(0xE000, kUndefined)
                                              .Element(0x0009, 0x1020, "", 4, Bytes{1, 2, 3, 4})
                                              .Marker(0xE00D, 0)
                                              .Marker(0xE0DD, 0)
                                              .Done())
                                     .Text(0x0010, 0x0010, "PN", "Doe^Jane")
                                     .Element(0x7FE0, 0x0010, "OB", kUndefined, {})
                                     .Marker(0xE000, 4)
                                     .Raw(Bytes{0, 0, 0, 0})
                                     .Marker(0xE000, static_cast<std::uint32_t>(fragment.size()))
                                     .Raw(fragment)
                                     .Marker(0xE0DD, 0)
                                     .Done();
    const Bytes inner = Encoder(Syntax::ImplicitLittle).Element(0x0029, 0x1020, "", 4, Bytes{9, 9, 9, 9}).Done();
    // Holds the same private item twice: in 1010 with defined lengths, in 1011 closed by
    // delimiters. `inner` is 8 + 4 = 12 bytes, so 1010 declares 20, the extra 8 being the item's
    // own header.
    const Bytes implicitLittle = Encoder(Syntax::ImplicitLittle)
                                     .Element(0x0008, 0x0016, "", 2, Bytes{'1', 0})
                                     .Element(0x0029, 0x0010, "", 6, Bytes{'V', 'E', 'N', 'D', 'O', 'R'})
                                     .Element(0x0029, 0x1010, "", static_cast<std::uint32_t>(inner.size() + 8),
                                              Encoder(Syntax::ImplicitLittle)
                                                  .Marker(0xE000, static_cast<std::uint32_t>(inner.size()))
                                                  .Raw(inner)
                                                  .Done())
                                     .Element(0x0029, 0x1011, "", kUndefined, {})
                                     .Marker(0xE000, kUndefined)
                                     .Raw(inner)
                                     .Marker(0xE00D, 0)
                                     .Marker(0xE0DD, 0)
                                     .Text(0x0010, 0x0010, "", "Doe^Jane")
                                     .Done();
    // Points at the byte vectors instead of copying them; they are locals of this test and outlive
    // the loop.
    struct Valid {
        const char* name;
        const Bytes* bytes;
        const char* transferSyntax;
    };
    // The explicit data set is read as JPEG baseline because its pixel data is in fragments, which
    // belongs to the compressed syntaxes. Those are encoded as explicit VR little endian too, so
    // the rest of the bytes fit.
    for (const Valid& c : {Valid{"explicit", &explicitLittle, ts::JpegBaseline},
                           Valid{"implicit", &implicitLittle, ts::ImplicitLittle}}) {
        SCOPED_TRACE(c.name);
        CElementList list;
        auto result = CDicomFile::ParseDataset(*c.bytes, c.transferSyntax, list);
        EXPECT_TRUE(result.ok) << result.text;
        // The name is encoded after the sequences, so a reader that lost its place in one of them
        // would not find it.
        EXPECT_EQ(list.GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane");
    }

    // Files written by the toolkit itself, with a nested sequence, in each uncompressed syntax.
    TempDir dir;
    CElementList list;
    list.PutText(DicomTag{0x0008, 0x0016}, "1.2.840.10008.5.1.4.1.1.7");
    list.PutText(DicomTag{0x0010, 0x0010}, "Doe^Jane");
    list.PutInteger(DicomTag{0x0028, 0x0010}, 2);
    list.PutInteger(DicomTag{0x0028, 0x0011}, 2);
    // Two rows by two columns at 8 bits make exactly the 4 bytes given.
    list.PutNativePixelData(Bytes{1, 2, 3, 4}, 8);
    for (const char* syntax : {ts::ExplicitLittle, ts::ImplicitLittle, ts::ExplicitBig}) {
        SCOPED_TRACE(syntax);
        CDicomFile::Save(list, dir.Path() / "a.dcm", syntax);
        const Bytes bytes = ReadAll(dir.Path() / "a.dcm");
        CElementList read;
        FileMetaInfo meta;
        // Asserted rather than expected, because the comparisons below mean nothing if the read
        // failed.
        ASSERT_TRUE(ReadFileMetaInfo(bytes.data(), bytes.size(), read, meta));
        EXPECT_EQ(meta.transferSyntax, syntax);
        EXPECT_EQ(read.GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane");
    }
}

namespace {

// Nested undefined-length sequences, each holding one undefined-length item, closed again.
Bytes NestedSequences(Syntax syntax, int levels)
{
    // Every level has the same opening bytes and the same closing bytes, so the nesting is one run
    // of openings followed by one of closings. In explicit VR a level costs 12 + 8 to open and 8 +
    // 8 to close; 10,000 levels are 360,000 bytes. Zero levels give no bytes.
    Encoder open(syntax);
    open.Element(0x0040, 0xA730, "SQ", kUndefined, {}).Marker(0xE000, kUndefined);
    Encoder close(syntax);
    // The item has to be closed before the sequence that holds it.
    close.Marker(0xE00D, 0).Marker(0xE0DD, 0);
    Bytes bytes;
    for (int i = 0; i < levels; ++i)
        bytes.insert(bytes.end(), open.Done().begin(), open.Done().end());
    for (int i = 0; i < levels; ++i)
        bytes.insert(bytes.end(), close.Done().begin(), close.Done().end());
    return bytes;
}

// Raw deflate of stored blocks: what a deflated data set holds, without a compressor.
Bytes StoredDeflate(const Bytes& plain)
{
    // Each stored block is five header bytes and then the plain bytes: a flag byte, the count in
    // little endian, and the complement of the count. 70,000 bytes become blocks of 65,535 and
    // 4,465, and the output is 70,010 bytes.
    Bytes out;
    std::size_t at = 0;
    // The body runs once even for empty input and writes 01 00 00 FF FF, an empty final block. A
    // loop testing first would write nothing, which is no deflate stream.
    do {
        // The count field has 16 bits, so 65535 is the most one block can hold.
        const std::size_t count = std::min<std::size_t>(plain.size() - at, 65535);
        const bool last = at + count == plain.size();
        // The lowest bit marks the final block and the next two, left at 0, mean stored. The block
        // then starts on a byte boundary, so no bit packing is needed.
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(count));
        out.push_back(static_cast<std::uint8_t>(count >> 8));
        // An inflater compares this complement with the count and rejects the block when they do
        // not match. 4,465 is 0x1171, written as 71 11 and then 8E EE.
        out.push_back(static_cast<std::uint8_t>(~count));
        out.push_back(static_cast<std::uint8_t>(~count >> 8));
        out.insert(out.end(), plain.begin() + static_cast<std::ptrdiff_t>(at),
                   plain.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
    } while (at < plain.size());
    return out;
}

// A Part 10 file: the meta information the toolkit writes for `syntax`, then `dataset` as given.
Bytes Part10(const TempDir& dir, const char* syntax, const Bytes& dataset)
{
    // An empty list makes the toolkit write the meta information for this syntax without elements
    // behind it. The file meta.dcm in `dir` is overwritten by each call.
    CElementList empty;
    CDicomFile::Save(empty, dir.Path() / "meta.dcm", syntax);
    Bytes file = ReadAll(dir.Path() / "meta.dcm");
    // A data set without elements leaves only the meta information (deflated: the end of an empty stream).
    std::size_t metaEnd = 132;
    // Walks the elements while the group bytes read 02 00. Meta information is explicit VR little
    // endian whatever the data set uses, so this test holds for each `syntax`. The 8 bytes asked
    // for are the shortest header.
    while (metaEnd + 8 <= file.size() && file[metaEnd] == 0x02 && file[metaEnd + 1] == 0x00) {
        const std::string vr(reinterpret_cast<const char*>(&file[metaEnd + 4]), 2);
        const bool longHeader = vr == "OB" || vr == "UN" || vr == "UT";
        // The step is the header plus the value. A UL element of 4 bytes moves 132 to 132 + 8 + 4
        // = 144. For the long form the top byte of the length is not read, so meta values have to
        // stay under 16 MB.
        metaEnd += longHeader ? 12 + (file[metaEnd + 8] | file[metaEnd + 9] << 8 | file[metaEnd + 10] << 16)
                              : 8 + (file[metaEnd + 6] | file[metaEnd + 7] << 8);
    }
    // Cuts off whatever follows the meta information, such as the end of the empty deflate stream,
    // which would otherwise stand in front of `dataset`. The meta elements are unchanged, so their
    // group length still holds.
    file.resize(metaEnd);
    file.insert(file.end(), dataset.begin(), dataset.end());
    return file;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the caller reads it. An existing file is truncated, which lets the tests reuse
    // one name.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Loads `path` in a limited child, once as every reader does and once as the download check does: 0 when both
// refuse the read with a text holding `expected`, 1 when both read it, 2 when refused with another text, 3 when
// the two disagree; a crash or a large allocation is its own verdict.
// With a primer, the child keeps its read buffer and reads the primer first, so that the buffer holds the primer's
// bytes beyond the end of the file judged.
int LoadVerdict(const std::filesystem::path& path, const std::string& expected,
                const std::filesystem::path& primer = {})
{
    return InLimitedChild([&] {
        if (!primer.empty()) {
            // Has to come before the primer is loaded, so that the buffer filled by the primer is
            // the one still there for the file judged. The primer itself has to load: an exception
            // here escapes the check and gives 51.
            CDicomFile::KeepReadBufferOnThisThread();
            CDicomFile::Load(primer);
        }
        int verdicts[2] = {};
        for (int check = 0; check < 2; ++check) {
            try {
                if (check)
                    CDicomFile::LoadForCheck(path);
                else
                    CDicomFile::Load(path);
                // Reached only when the load did not throw.
                verdicts[check] = 1;
            } catch (const std::exception& e) {
                const std::string text = e.what();
                // The text has to name the file as well as the fault; a refusal without the path
                // counts as the wrong text.
                verdicts[check] =
                    text.find(expected) != std::string::npos && text.find(path.string()) != std::string::npos ? 0 : 2;
                if (verdicts[check] == 2)
                    std::fprintf(stderr, "refused with: %s\n", e.what());
            }
        }
        // With 0 from one reader and 2 from the other the result is 3, so a caller expecting 0
        // fails whichever of the two went astray.
        return verdicts[0] == verdicts[1] ? verdicts[0] : 3;
    });
}

} // namespace

TEST(ElementLengthGuard, DownloadsCutShortOrDeclaringTooMuchAreRefusedByEveryReader)
{
    // Whole files as downloads arrive: a value declaring 4 GB in the data set or in the meta information, and a
    // file cut short inside the meta information and inside the data set.
    TempDir dir;
    const OversizedFiles files = MakeOversizedFiles(dir);
    const Bytes &file = files.sound, &oversizedData = files.data, &oversizedMeta = files.meta;
    // 150 bytes leave 18 bytes of meta information behind the 132 of preamble and magic.
    const Bytes cutInMeta(file.begin(), file.begin() + 150);
    const Bytes cutInData(file.begin(), file.end() - 3);
    const Bytes* cases[] = {&oversizedData, &oversizedMeta, &cutInMeta, &cutInData};
    for (const Bytes* bytes : cases) {
        WriteFile(dir.Path() / "download.dcm", *bytes);
        // The cases have no names, so the size printed on failure tells which one it was.
        EXPECT_EQ(LoadVerdict(dir.Path() / "download.dcm", "unable to read DICOM file"), 0) << bytes->size();
    }
}

TEST(ElementLengthGuard, FilesNestedTooDeeplyAreRefusedWithoutOverflowingTheStack)
{
    // 10,000 nested sequences are a few hundred kilobytes; the toolkit reads each level by recursion.
    TempDir dir;
    // A valid element in front of the nesting, so that the deep part does not begin at the very
    // first byte.
    const Bytes head = Encoder(Syntax::ExplicitLittle).Text(0x0010, 0x0010, "PN", "Doe^Jane").Done();
    Bytes nested = head;
    const Bytes levels = NestedSequences(Syntax::ExplicitLittle, 10000);
    nested.insert(nested.end(), levels.begin(), levels.end());
    struct Case {
        const char* name;
        Bytes file;
        const char* expected;
    };
    const Case cases[] = {
        {"explicit little endian", Part10(dir, ts::ExplicitLittle, nested), "nested deeper than 64 levels"},
        {"implicit little endian",
         Part10(dir, ts::ImplicitLittle,
                [&] {
                    // Encoded afresh rather than converted, because implicit VR has no VR bytes
                    // and a shorter sequence header: 8 bytes instead of 12.
                    Bytes bytes = Encoder(Syntax::ImplicitLittle).Text(0x0010, 0x0010, "", "Doe^Jane").Done();
                    const Bytes inner = NestedSequences(Syntax::ImplicitLittle, 10000);
                    bytes.insert(bytes.end(), inner.begin(), inner.end());
                    return bytes;
                }()),
         "nested deeper than 64 levels"},
        // Deflated data is not walked before the read; the stream ends the read once it runs too deep.
        {"deflated", Part10(dir, ts::DeflatedExplicitLittle, StoredDeflate(nested)), "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.Path() / "nested.dcm", c.file);
        EXPECT_EQ(LoadVerdict(dir.Path() / "nested.dcm", c.expected), 0);
    }
    // The same data held in memory, as the import reads it.
    const Bytes deflated = Part10(dir, ts::DeflatedExplicitLittle, StoredDeflate(nested));
    // This interface reports failure by returning false, so there is no text to compare; the child
    // shows that the recursion neither crashed nor allocated too much.
    const int memoryVerdict = InLimitedChild([&] {
        CElementList list;
        FileMetaInfo info;
        return ReadFileMetaInfo(deflated.data(), deflated.size(), list, info) ? 1 : 0;
    });
    EXPECT_EQ(memoryVerdict, 0);

    // Nesting as deep as real data sets go is read as before, in every shape.
    Bytes shallow = head;
    // Twelve levels stay well under the 64 that the refusal text names.
    const Bytes few = NestedSequences(Syntax::ExplicitLittle, 12);
    shallow.insert(shallow.end(), few.begin(), few.end());
    for (const char* syntax : {ts::ExplicitLittle, ts::DeflatedExplicitLittle}) {
        SCOPED_TRACE(syntax);
        // Part10 copies the data set as given, so the deflated syntax needs its bytes wrapped in a
        // stream first.
        const bool deflate = std::string(syntax) == ts::DeflatedExplicitLittle;
        WriteFile(dir.Path() / "shallow.dcm", Part10(dir, syntax, deflate ? StoredDeflate(shallow) : shallow));
        CDicomFile file = CDicomFile::Load(dir.Path() / "shallow.dcm");
        EXPECT_EQ(file.Dataset().GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane");
        // The name alone could be read even if the nesting were cut off, so the greatest depth
        // reported is compared too.
        int depth = 0;
        file.Dataset().ForEach([&](const ElementInfo& info) { depth = std::max(depth, info.depth); });
        EXPECT_EQ(depth, 12);
    }
}

TEST(ElementLengthGuard, FileValuesLongerThanTheDataLeftAreRefusedBeforeAllocating)
{
    TempDir dir;
    // A deflated data set of a few bytes declaring a 4 GB text, and the same uncompressed.
    const Bytes oversized = Encoder(Syntax::ExplicitLittle)
                                .Element(0x0010, 0x4000, "LT", 0, {})
                                .Element(0x0040, 0xA160, "UT", kHuge, kSmallValue)
                                .Done();
    WriteFile(dir.Path() / "deflated.dcm", Part10(dir, ts::DeflatedExplicitLittle, StoredDeflate(oversized)));
    WriteFile(dir.Path() / "plain.dcm", Part10(dir, ts::ExplicitLittle, oversized));
    EXPECT_EQ(LoadVerdict(dir.Path() / "deflated.dcm", "element (0040,A160) declares a length of 4294967040 bytes"), 0);
    // The offset in the text is counted from the start of the data set, not of the file: 8 is the
    // length of the LT element alone. The deflated case above expects its text without an offset.
    EXPECT_EQ(LoadVerdict(dir.Path() / "plain.dcm", "element (0040,A160) at offset 8 declares a length of 4294967040"),
              0);
    // In memory, deflated, as the import reads it.
    const Bytes deflated = Part10(dir, ts::DeflatedExplicitLittle, StoredDeflate(oversized));
    EXPECT_EQ(InLimitedChild([&] {
                  CElementList list;
                  FileMetaInfo info;
                  return ReadFileMetaInfo(deflated.data(), deflated.size(), list, info) ? 1 : 0;
              }),
              0);

    // Values longer than what stays in memory, deflated or not, are read whole as before.
    CElementList list;
    const std::string longText(20000, 'x');
    list.PutText(DicomTag{0x0040, 0xA160}, longText);
    list.PutInteger(DicomTag{0x0028, 0x0010}, 100);
    list.PutInteger(DicomTag{0x0028, 0x0011}, 100);
    // 100 rows by 100 columns at 8 bits are exactly these 10,000 bytes.
    list.PutNativePixelData(Bytes(10000, 7), 8);
    for (const char* syntax : {ts::ExplicitLittle, ts::DeflatedExplicitLittle}) {
        SCOPED_TRACE(syntax);
        CDicomFile::Save(list, dir.Path() / "long.dcm", syntax);
        CDicomFile file = CDicomFile::Load(dir.Path() / "long.dcm");
        // The whole values are compared, not only their lengths, so a part dropped or repeated
        // while reading would show.
        EXPECT_EQ(file.Dataset().GetText(DicomTag{0x0040, 0xA160}), longText);
        EXPECT_EQ(file.Dataset().GetBytes(tags::PixelData), Bytes(10000, 7));
    }
}

TEST(ElementLengthGuard, SmallAndLargeFilesAreJudgedAlike)
{
    // Small files are read for the walk (into a buffer of their own, or one their thread keeps and last filled
    // with a longer file) and large ones mapped: each fault is refused with the same text, and a sound file read,
    // whether a value of 16 bytes or of 1.5 MB comes before it.
    TempDir dir;
    const Bytes nested = NestedSequences(Syntax::ExplicitLittle, 10000);
    const Bytes tooLong = Encoder(Syntax::ExplicitLittle).Element(0x0040, 0xA160, "UT", kHuge, kSmallValue).Done();
    // Unlike the 4 GB lie, this one is small: 1000 declared, 16 present. With the primer's 65,536
    // bytes still in a kept buffer, 1000 bytes would seem to be there if the end of the buffer
    // were taken for the end of the file.
    const Bytes cutShort = Encoder(Syntax::ExplicitLittle).Element(0x0040, 0xA160, "UT", 1000, kSmallValue).Done();
    const Bytes sound = Encoder(Syntax::ExplicitLittle).Text(0x0010, 0x0010, "PN", "Doe^Jane").Done();
    // Longer than the small files judged below, so a kept buffer holds old bytes past their end.
    const std::filesystem::path primer = dir.Path() / "primer.dcm";
    WriteFile(primer,
              Part10(dir, ts::ExplicitLittle,
                     Encoder(Syntax::ExplicitLittle).Element(0x0009, 0x1001, "OB", 65536, Bytes(65536, 2)).Done()));
    // `tail` refers to the vectors above, which have to outlive the cases.
    struct Case {
        const char* name;
        const Bytes& tail;
        const char* expected; // nullptr: read
    };
    const Case cases[] = {
        {"nested too deeply", nested, "nested deeper than 64 levels"},
        {"value longer than the file", tooLong, "declares a length of 4294967040"},
        {"value a little longer than the file", cutShort, "declares a length of 1000"},
        {"sound", sound, nullptr},
    };
    // 16 bytes keep the file small, while 1536 * 1024 = 1572864 bytes make it a large one. The
    // faulty element comes after the filler, so the reader has to step over the filler to reach
    // it.
    for (std::size_t fillerSize : {std::size_t{16}, std::size_t{1536 * 1024}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", filler of " + std::to_string(fillerSize) + " bytes");
            Bytes dataset =
                Encoder(Syntax::ExplicitLittle).Element(0x0009, 0x1001, "OB", fillerSize, Bytes(fillerSize, 1)).Done();
            dataset.insert(dataset.end(), c.tail.begin(), c.tail.end());
            WriteFile(dir.Path() / "judged.dcm", Part10(dir, ts::ExplicitLittle, dataset));
            if (c.expected) {
                // Run twice, first without the primer and then with it, since a small file can be
                // read into a fresh buffer or into a used one.
                EXPECT_EQ(LoadVerdict(dir.Path() / "judged.dcm", c.expected), 0);
                EXPECT_EQ(LoadVerdict(dir.Path() / "judged.dcm", c.expected, primer), 0) << "read buffer kept";
            } else {
                // Runs in the test process itself: a sound file needs no limit, and an exception
                // here fails the test directly. Both readers have to find the name behind the
                // filler.
                for (const CDicomFile& file :
                     {CDicomFile::Load(dir.Path() / "judged.dcm"), CDicomFile::LoadForCheck(dir.Path() / "judged.dcm")})
                    EXPECT_EQ(file.Dataset().GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane");
            }
        }
    }
}

TEST(ElementLengthGuard, AStraySequenceDelimiterAtTheEndIsLeftUnread)
{
    // A writer's stray delimiter after the last element, outside any sequence: the data set before it is read,
    // from memory and from a file, in each uncompressed syntax.
    TempDir dir;
    for (Syntax syntax : {Syntax::ExplicitLittle, Syntax::ImplicitLittle, Syntax::ExplicitBig}) {
        SCOPED_TRACE(Uid(syntax));
        // The first E0DD closes the open sequence and the last one has nothing left to close. The
        // patient name between them shows that the first delimiter did not end the data set.
        const Bytes dataset = Encoder(syntax)
                                  .Element(0x0008, 0x1115, "SQ", kUndefined, {})
                                  .Marker(0xE000, kUndefined)
                                  .Text(0x0008, 0x1150, "UI", "1.2.3")
                                  .Marker(0xE00D, 0)
                                  .Marker(0xE0DD, 0)
                                  .Text(0x0010, 0x0010, "PN", "Doe^Jane")
                                  .Marker(0xE0DD, 0)
                                  .Done();
        CElementList list;
        const auto result = CDicomFile::ParseDataset(dataset, Uid(syntax), list);
        EXPECT_TRUE(result.ok) << result.text;
        EXPECT_EQ(list.GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane");
        // One item shows that the sequence with its proper delimiters was still read as a
        // sequence.
        EXPECT_EQ(list.ItemCount(DicomTag{0x0008, 0x1115}), 1u);

        WriteFile(dir.Path() / "stray.dcm", Part10(dir, Uid(syntax), dataset));
        CDicomFile file = CDicomFile::Load(dir.Path() / "stray.dcm");
        EXPECT_EQ(file.Dataset().GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane");
        // The stray mark must not turn up as an element of the data set either.
        EXPECT_FALSE(file.Dataset().Has(DicomTag{0xFFFE, 0xE0DD}));
    }
    // A delimiter that closes the last sequence is no stray: it is read as part of it.
    const Bytes closing = Encoder(Syntax::ExplicitLittle)
                              .Text(0x0010, 0x0010, "PN", "Doe^Jane")
                              .Element(0x0040, 0xA730, "SQ", kUndefined, {})
                              .Marker(0xE000, kUndefined)
                              .Text(0x0008, 0x1150, "UI", "1.2.3")
                              .Marker(0xE00D, 0)
                              .Marker(0xE0DD, 0)
                              .Done();
    CElementList list;
    EXPECT_TRUE(CDicomFile::ParseDataset(closing, ts::ExplicitLittle, list).ok);
    // If the final delimiter were dropped as stray, this sequence would be left open; the item
    // count shows that it was read with its content.
    EXPECT_EQ(list.ItemCount(DicomTag{0x0040, 0xA730}), 1u);
}

// What `read` makes of a file: the number of elements and the transfer syntax, or that it was refused.
template <class Read>
std::string ReadingOutcome(const Read& read)
{
    // Turns success and refusal alike into text, for example "2 elements in 1.2.840.10008.1.2.1",
    // so two ways of reading can be compared with one equality. The kind of exception and its
    // message do not matter here.
    try {
        const CDicomFile file = read();
        std::size_t elements = 0;
        file.Dataset().ForEach([&](const auto&) { ++elements; });
        return std::to_string(elements) + " elements in " + file.TransferSyntax();
    } catch (const std::exception&) {
        return "refused";
    }
}

TEST(ElementLengthGuard, ADownloadIsJudgedFromItsBytesAsFromItsFile)
{
    // The check reads the meta information once and goes on with the data set behind it; the file's reading
    // reads the file from its start. Both, and the check of the bytes in memory, must come to the same.
    TempDir dir;
    // Two plain elements per data set, which is where the "2 elements" in the expected outcomes
    // comes from.
    const auto patientIn = [](Syntax syntax) {
        return Encoder(syntax).Text(0x0008, 0x0060, "CS", "CT").Text(0x0010, 0x0010, "PN", "Doe^Jane").Done();
    };
    const Bytes patient = patientIn(Syntax::ExplicitLittle);
    const Bytes implicitPatient = patientIn(Syntax::ImplicitLittle);
    // Three of the eight bytes of "Doe^Jane" are removed, so the last element still declares 8
    // with 5 left.
    Bytes cutShort = Part10(dir, ts::ExplicitLittle, patient);
    cutShort.resize(cutShort.size() - 3);
    // Long enough to have bytes where the magic belongs, but they are 0x5A instead of DICM.
    Bytes garbage(300, 0x5A);
    const struct {
        const char* name;
        Bytes file;
        const char* expected; // the outcome all three readings must give
    } cases[] = {
        {"explicit little endian", Part10(dir, ts::ExplicitLittle, patient), "2 elements in 1.2.840.10008.1.2.1"},
        {"implicit little endian", Part10(dir, ts::ImplicitLittle, implicitPatient), "2 elements in 1.2.840.10008.1.2"},
        {"deflated", Part10(dir, ts::DeflatedExplicitLittle, StoredDeflate(patient)),
         "2 elements in 1.2.840.10008.1.2.1.99"},
        {"meta information only", Part10(dir, ts::ExplicitLittle, {}), nullptr},
        {"no meta information", implicitPatient, nullptr},
        {"cut inside its last value", cutShort, "refused"},
        {"not DICOM", garbage, "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.Path() / "download.dcm";
        WriteFile(path, c.file);
        // The reading from the file is the reference. Where `expected` is null the outcome itself
        // is left open, and only the agreement of the other two readings with this one is tested.
        const std::string fromFile = ReadingOutcome([&] { return CDicomFile::Load(path); });
        if (c.expected) {
            EXPECT_EQ(fromFile, c.expected);
        }
        EXPECT_EQ(ReadingOutcome([&] { return CDicomFile::LoadForCheck(path); }), fromFile);
        EXPECT_EQ(ReadingOutcome([&] { return CDicomFile::LoadForCheck(c.file, path); }), fromFile);
    }
}

TEST(ElementLengthGuard, OnlyPlainDataSetsAreCountedFromTheirBytes)
{
    // Stands first in nearly every case below. Its tag (0008,0018) is what the out-of-order and
    // repeated-tag cases are measured against.
    const Bytes uid = Encoder(Syntax::ExplicitLittle).Text(0x0008, 0x0018, "UI", "1.2.3").Done();
    // Puts the common element in front, so an expected count is one more than the number of
    // elements added: three added give 4.
    const auto plainThen = [&](const Encoder& more) {
        Bytes bytes = uid;
        bytes.insert(bytes.end(), more.Done().begin(), more.Done().end());
        return bytes;
    };
    // A function and not a shared object, because an Encoder gathers bytes and one case would
    // otherwise carry over into the next.
    const auto explicitLittle = [] { return Encoder(Syntax::ExplicitLittle); };
    // The OW value declares 64 bytes and keeps 62.
    Bytes cutShort = plainThen(explicitLittle().Element(0x7FE0, 0x0010, "OW", 64, Bytes(64, 1)));
    cutShort.resize(cutShort.size() - 2);
    // std::nullopt means that the count is declined, not that the data is wrong: a sequence or an
    // unknown VR is valid DICOM. In the private block case the group length says 8 while 12 + 14 =
    // 26 bytes of its group follow, so the count of 4 does not rest on that value.
    const struct {
        const char* name;
        Bytes bytes;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"values of standard VRs",
         plainThen(explicitLittle()
                       .Text(0x0010, 0x0010, "PN", "Doe^Jane")
                       .Element(0x0028, 0x0010, "US", 2, {8, 0})
                       .Element(0x7FE0, 0x0010, "OW", 64, Bytes(64, 1))),
         4},
        {"group length and private block",
         plainThen(explicitLittle()
                       .Element(0x0009, 0x0000, "UL", 4, {8, 0, 0, 0})
                       .Text(0x0009, 0x0010, "LO", "ACME")
                       .Element(0x0009, 0x1001, "OB", 2, {1, 2})),
         4},
        {"a single element", uid, std::nullopt},
        {"tags out of order", plainThen(explicitLittle().Text(0x0008, 0x0016, "UI", "1.2")), std::nullopt},
        {"a tag twice", plainThen(explicitLittle().Text(0x0008, 0x0018, "UI", "1.2")), std::nullopt},
        {"a sequence", plainThen(explicitLittle().Element(0x0008, 0x1115, "SQ", 0, {})), std::nullopt},
        {"an unknown VR", plainThen(explicitLittle().Element(0x0010, 0x0010, "UN", 2, {1, 2})), std::nullopt},
        {"a non-standard VR", plainThen(explicitLittle().Element(0x0010, 0x0010, "ZZ", 2, {1, 2})), std::nullopt},
        {"an undefined length", plainThen(explicitLittle().Element(0x0042, 0x0011, "OB", kUndefined, {})),
         std::nullopt},
        {"a value cut short", cutShort, std::nullopt},
        {"bytes after the last value", plainThen(explicitLittle().Raw({0x10, 0x00, 0x10, 0x00})), std::nullopt},
        {"a meta information element",
         [&] {
             // Placed in front so that the tags still ascend, (0002,0010) before (0008,0018); what
             // sets this case apart is the group and not the order.
             Bytes bytes = Encoder(Syntax::ExplicitLittle).Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2").Done();
             bytes.insert(bytes.end(), uid.begin(), uid.end());
             return bytes;
         }(),
         std::nullopt},
        {"an item outside a sequence", plainThen(explicitLittle().Marker(0xE000, 0)), std::nullopt},
        {"a group length of another VR", plainThen(explicitLittle().Element(0x0010, 0x0000, "US", 2, {4, 0})),
         std::nullopt},
        {"a private creator of another VR", plainThen(explicitLittle().Text(0x0009, 0x0010, "SH", "ACME")),
         std::nullopt},
        {"a private element below the blocks", plainThen(explicitLittle().Text(0x0009, 0x0001, "LO", "x")),
         std::nullopt},
        {"pixel data of another VR", plainThen(explicitLittle().Element(0x7FE0, 0x0010, "OF", 4, Bytes(4, 0))),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional equals only another empty one, so a count given where none is expected
        // fails too.
        EXPECT_EQ(PlainElementCount(c.bytes), c.expected);
    }
}

TEST(ElementLengthGuard, TheDownloadCheckCountsAsTheToolkitReadsAndSkipsTheReadingOfPlainDataSets)
{
    TempDir dir;
    const auto path = dir.Path() / "download.dcm";
    // 64 KB makes the pixel value stand out: an array request of at least this size is taken below
    // as the sign that the toolkit read it.
    const Bytes pixels(64 * 1024, 0x11);
    const Bytes plain = Encoder(Syntax::ExplicitLittle)
                            .Text(0x0008, 0x0018, "UI", "1.2.3")
                            .Text(0x0010, 0x0010, "PN", "Doe^Jane")
                            .Element(0x7FE0, 0x0010, "OW", static_cast<std::uint32_t>(pixels.size()), pixels)
                            .Done();
    // The repeated tag alone stops this data set from being plain, so it differs from `plain` in
    // having to be read by the toolkit.
    const Bytes twice = Encoder(Syntax::ExplicitLittle)
                            .Text(0x0010, 0x0010, "PN", "Doe^Jane")
                            .Text(0x0010, 0x0010, "PN", "Roe^Jane")
                            .Element(0x7FE0, 0x0010, "OW", static_cast<std::uint32_t>(pixels.size()), pixels)
                            .Done();
    const Bytes withSequence = Encoder(Syntax::ExplicitLittle)
                                   .Element(0x0008, 0x1115, "SQ", kUndefined, {})
                                   .Marker(0xE000, kUndefined)
                                   .Text(0x0008, 0x1150, "UI", "1.2.3")
                                   .Marker(0xE00D, 0)
                                   .Marker(0xE0DD, 0)
                                   .Done();
    Bytes cutShort = Part10(dir, ts::ExplicitLittle, plain);
    cutShort.resize(cutShort.size() - 3);
    const struct {
        const char* name;
        Bytes file;
        // Empty where the case has no pixel value to look for or where the file is refused; only
        // the count is compared then.
        std::optional<bool> pixelsRead; // whether the toolkit's reading allocated the pixel value
    } cases[] = {
        {"plain", Part10(dir, ts::ExplicitLittle, plain), false},
        {"a tag twice", Part10(dir, ts::ExplicitLittle, twice), true},
        {"a sequence", Part10(dir, ts::ExplicitLittle, withSequence), std::nullopt},
        {"implicit VR",
         Part10(dir, ts::ImplicitLittle,
                Encoder(Syntax::ImplicitLittle)
                    .Text(0x0008, 0x0018, "UI", "1.2.3")
                    .Text(0x0010, 0x0010, "PN", "Doe^Jane")
                    .Done()),
         std::nullopt},
        {"cut inside its last value", cutShort, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.file);
        // Stays "refused" when the load throws, so a refusal is compared like a count. What the
        // toolkit visits is the reference for both ways of counting.
        std::string read = "refused";
        try {
            std::size_t visited = 0;
            CDicomFile::LoadForCheck(c.file, path).Dataset().ForEach([&](const auto&) { ++visited; });
            read = std::to_string(visited);
        } catch (const std::exception&) {
        }
        for (const bool fromFile : {false, true}) {
            // This part runs in the test process without a child, so the mark has to be cleared
            // before each count; otherwise the reading just above would be taken for this one.
            largestArrayRequest = 0;
            std::string counted = "refused";
            try {
                counted = std::to_string(fromFile ? CDicomFile::ElementCountForCheck(path)
                                                  : CDicomFile::ElementCountForCheck(c.file, path));
            } catch (const std::exception&) {
            }
            EXPECT_EQ(counted, read) << (fromFile ? "from the file" : "from the bytes");
            // The toolkit allocates a value it reads; a plain data set's pixel value is never allocated.
            if (c.pixelsRead) {
                // Tested in both directions: the plain file must not cause a request of 65536
                // bytes or more, and the one with the repeated tag must.
                EXPECT_EQ(largestArrayRequest.load() >= pixels.size(), *c.pixelsRead)
                    << (fromFile ? "from the file" : "from the bytes");
            }
        }
    }
}

TEST(ElementLengthGuard, OnlyPlainMetaInformationLetsAFileBeCountedFromItsBytes)
{
    // Pads to even length with the character asked for. The explicit little endian UID has 19
    // characters, so the pad becomes its twentieth byte.
    const auto uid = [](std::string text, char pad) {
        if (text.size() % 2)
            text += pad;
        return Bytes(text.begin(), text.end());
    };
    // Builds the file without the toolkit, so that the magic and the group length can each be
    // wrong alone. `magic` needs at least four characters, since exactly four are copied.
    const auto file = [&](const Bytes& group, std::int64_t lengthError = 0, const char* magic = "DICM") {
        Bytes bytes(132, 0); // the preamble, then the magic
        std::copy(magic, magic + 4, bytes.begin() + 128);
        // Added in 64-bit signed arithmetic so that a negative error works. The plain group is 14
        // + 28 = 42 bytes; an error of -2 declares 40, and one of 8 declares 50, which takes in
        // the header of the data set's first element.
        const auto length = static_cast<std::uint32_t>(static_cast<std::int64_t>(group.size()) + lengthError);
        const Bytes groupLength =
            Encoder(Syntax::ExplicitLittle)
                .Element(0x0002, 0x0000, "UL", 4,
                         {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                          static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)})
                .Done();
        bytes.insert(bytes.end(), groupLength.begin(), groupLength.end());
        bytes.insert(bytes.end(), group.begin(), group.end());
        // The two elements here are the expected count of 2; those of the meta information are not
        // part of it.
        const Bytes dataset = Encoder(Syntax::ExplicitLittle)
                                  .Text(0x0008, 0x0018, "UI", "1.2.3")
                                  .Text(0x0010, 0x0010, "PN", "Doe^Jane")
                                  .Done();
        bytes.insert(bytes.end(), dataset.begin(), dataset.end());
        return bytes;
    };
    // The pad is NUL by default, as DICOM has it for UI. The case with a space pad differs from
    // the plain one in that one byte.
    const auto syntaxOf = [&](const char* syntax, char pad = '\0') {
        return Encoder(Syntax::ExplicitLittle)
            .Element(0x0002, 0x0010, "UI", static_cast<std::uint32_t>(uid(syntax, pad).size()), uid(syntax, pad))
            .Done();
    };
    // Puts (0002,0001) ahead of the transfer syntax, so the tags ascend; the out-of-order case
    // reverses the two.
    const auto group = [&](const char* syntax, char pad = '\0') {
        return Encoder(Syntax::ExplicitLittle)
            .Element(0x0002, 0x0001, "OB", 2, {0, 1})
            .Raw(syntaxOf(syntax, pad))
            .Done();
    };
    const Bytes plainGroup = group(ts::ExplicitLittle);
    const Bytes explicitSyntax = syntaxOf(ts::ExplicitLittle);
    const struct {
        const char* name;
        Bytes bytes;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"plain", file(plainGroup), 2},
        {"a meta value as long as the toolkit loads",
         file(Encoder(Syntax::ExplicitLittle)
                  .Element(0x0002, 0x0001, "OB", 32, Bytes(32, 1))
                  .Raw(explicitSyntax)
                  .Done()),
         2},
        {"no DICM", file(plainGroup, 0, "DICN"), std::nullopt},
        {"a group length short of the group", file(plainGroup, -2), std::nullopt},
        {"a group length past the group", file(plainGroup, 8), std::nullopt},
        {"implicit VR", file(group(ts::ImplicitLittle)), std::nullopt},
        {"the syntax padded with a space", file(group(ts::ExplicitLittle, ' ')), std::nullopt},
        {"no transfer syntax", file(Encoder(Syntax::ExplicitLittle).Element(0x0002, 0x0001, "OB", 2, {0, 1}).Done()),
         std::nullopt},
        {"a meta value longer than the toolkit loads",
         file(Encoder(Syntax::ExplicitLittle)
                  .Element(0x0002, 0x0001, "OB", 34, Bytes(34, 1))
                  .Raw(explicitSyntax)
                  .Done()),
         std::nullopt},
        {"meta elements out of order",
         file(Encoder(Syntax::ExplicitLittle).Raw(explicitSyntax).Element(0x0002, 0x0001, "OB", 2, {0, 1}).Done()),
         std::nullopt},
        {"too short for the preamble", Bytes(100, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 32 is the longest meta value let through. The cases stand on both sides of it: 32
        // bytes are counted, and 34, the next even length, is not.
        EXPECT_EQ(PlainFileElementCount(c.bytes, 32), c.expected);
    }
}
