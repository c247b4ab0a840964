// Reading encoded DICOM without believing a length the data cannot hold, and without nesting deeper than the
// stack allows.
//
// The toolkit allocates an element's declared value length before it reads the value, so a 2 KB buffer from a
// peer or a download that declares a 4 GB value would make it allocate 4 GB. For values longer than the read
// limit the toolkit instead asks the stream for a factory to load the value later and skips it; a skip that
// finds too few bytes fails the read as a premature end. A guarded stream hands out a factory that only marks
// the element, and the read limit is the size of the data: every value the data can hold is read as before,
// and one it cannot hold (at any depth: inside sequences, items and pixel fragments too) is never allocated.
//
// The toolkit reads nested sequences by recursion, so a few hundred kilobytes of nested undefined-length
// sequences would overflow the stack. The nesting walk (ElementLengthGuard.h) refuses such data before the
// toolkit reads it where it can walk it; the guarded streams are the net under it: once a read runs deeper into
// the stack than a fixed budget, the stream ends, the toolkit unwinds, and the read is refused.
// Only files of this layer include this header.
#pragma once

#include "dicom/toolkit/pch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace mervok::tarn {

// Whether a stream has handed out a refusal for a value (see TakeRefusedElements): until it has, no element
// read from it holds one, and there is nothing to search for.
class CValueRefusals {
public:
    bool RefusedAnyValue() const { return m_refusedAny; }

protected:
    // Called by a stream as it hands out a refusal's factory (the toolkit asks for it from a const stream).
    void NoteRefusedValue() const { m_refusedAny = true; }

private:
    mutable bool m_refusedAny = false;
};

// A stream that ends once a read runs deeper into the stack than the budget, measured from where the stream
// was made (which must be the frame that reads with it, or one above it).
template <class Stream>
class CNestingGuarded : public Stream, public CValueRefusals {
public:
    template <class... Args>
    explicit CNestingGuarded(Args&&... args) : Stream(std::forward<Args>(args)...)
    {}

    // True once a read ran too deep; the data read is then incomplete and must be refused.
    bool NestedTooDeep() const { return m_tooDeep; }

    OFBool eos() override { return TooDeep() || Stream::eos(); }
    offile_off_t avail() override { return TooDeep() ? 0 : Stream::avail(); }
    offile_off_t read(void* buf, offile_off_t buflen) override { return TooDeep() ? 0 : Stream::read(buf, buflen); }
    offile_off_t skip(offile_off_t skiplen) override { return TooDeep() ? 0 : Stream::skip(skiplen); }

private:
    // Far more than a data set nested as deep as the nesting walk allows needs, far less than any thread's stack.
    static constexpr std::ptrdiff_t kStackBudget = 512 * 1024;

    bool TooDeep()
    {
        if (!m_tooDeep) {
            const auto* here = static_cast<const char*>(__builtin_frame_address(0));
            m_tooDeep = m_base - here > kStackBudget;
        }
        return m_tooDeep;
    }

    const char* m_base = static_cast<const char*>(__builtin_frame_address(0));
    bool m_tooDeep = false;
};

class CGuardedBufferStream : public CNestingGuarded<DcmInputBufferStream> {
public:
    // The stream over `bytes` (which must outlive it), marked as ending with them.
    explicit CGuardedBufferStream(std::span<const std::uint8_t> bytes);

    // The read limit to pass to the toolkit's read along with this stream.
    Uint32 ReadLimit() const { return m_readLimit; }

    DcmInputStreamFactory* newFactory() const override;

private:
    Uint32 m_readLimit = 0;
};

// A DICOM file, read up to `end` when given (a byte offset in the file), else to its end. Values of an
// uncompressed data set longer than the read limit stay in the file (loaded when used); in a deflated data set,
// where they cannot stay, they are refused instead, so the read limit there must be the inflated size of the
// data set.
class CGuardedFileStream : public CNestingGuarded<DcmInputFileStream> {
public:
    explicit CGuardedFileStream(const std::filesystem::path& path, std::optional<offile_off_t> end = {});

    OFBool eos() override;
    offile_off_t avail() override;
    offile_off_t read(void* buf, offile_off_t buflen) override;
    offile_off_t skip(offile_off_t skiplen) override;
    OFCondition installCompressionFilter(E_StreamCompression filterType) override;
    DcmInputStreamFactory* newFactory() const override;

private:
    offile_off_t Left() const;

    std::optional<offile_off_t> m_end;
    bool m_compressed = false;
};

// After a read from `readFrom` (a guarded stream): removes from `item` (at any depth) every element whose value
// was refused and gives a text naming the first by tag and declared length, ending with `available` (what the
// data held, such as "the 2048 bytes of the whole buffer"); nothing when none was refused.
std::optional<std::string> TakeRefusedElements(DcmItem& item, const DcmInputStream& readFrom,
                                               const std::string& available);
// The same with the text made only when an element was refused (a read that refused nothing, the usual case,
// makes no text).
std::optional<std::string> TakeRefusedElements(DcmItem& item, const DcmInputStream& readFrom,
                                               const std::function<std::string()>& available);

// The text of a read refused because it ran too deep.
std::string NestedTooDeepText();

} // namespace mervok::tarn
