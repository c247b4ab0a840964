// Reading encoded DICOM from memory without believing a length the bytes cannot hold.
//
// The toolkit allocates an element's declared value length before it reads the value, so a 2 KB buffer from a
// peer or a download that declares a 4 GB value would make it allocate 4 GB. For values longer than the read
// limit the toolkit instead asks the stream for a factory to load the value later and skips it; a skip that
// finds too few bytes fails the read as a premature end. A guarded stream hands out a factory that only marks
// the element, and the read limit is the size of the buffer: every value the buffer can hold is read as
// before, and one it cannot hold (at any depth: inside sequences, items and pixel fragments too) is never
// allocated. Only files of this layer include this header.
#pragma once

#include "dicom/toolkit/pch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mervok::tarn {

class CGuardedBufferStream : public DcmInputBufferStream {
public:
    // The stream over `bytes` (which must outlive it), marked as ending with them.
    explicit CGuardedBufferStream(std::span<const std::uint8_t> bytes);

    // The read limit to pass to the toolkit's read along with this stream.
    Uint32 ReadLimit() const { return m_readLimit; }

    DcmInputStreamFactory* newFactory() const override;

private:
    Uint32 m_readLimit = 0;
};

// After a read from a guarded stream: removes from `item` (at any depth) every element whose value was refused
// and gives a text naming the first by tag and declared length; nothing when none was refused.
std::optional<std::string> TakeRefusedElements(DcmItem& item, std::size_t bufferSize);

} // namespace mervok::tarn
