/*
 * Bounds what a toolkit read can take from a buffer or file, and cleans up the data set
 * afterwards. When the toolkit asks a stream for a factory, the stream may answer with a marker
 * and note that it did so. After the read, the caller passes the data set and the same stream to
 * TakeRefusedElements, which uses that note to skip the search or else looks for the marker's
 * type. File streams also pass each request through Left, so a read cannot cross the given end.
 */
#include "dicom/toolkit/GuardedBufferStream.h"

#include "dicom/toolkit/DicomTag.h"

#include <algorithm>
#include <boost/format.hpp>
#include <functional>
#include <limits>
#include <vector>

namespace mervok::tarn {

namespace {

// Stands for a value longer than the bytes that remained. It never loads anything: the elements holding it are
// taken out of the data set before anyone can ask for their value.
class CRefusedValue : public DcmInputStreamFactory {
public:
    DcmInputStream* create() const override
    {
        auto* empty = new DcmInputBufferStream();
        empty->setEos();
        return empty;
    }
    // The copy keeps this type, by which TakeRefusedElements recognises a refused value.
    DcmInputStreamFactory* clone() const override { return new CRefusedValue(*this); }
    // Not a file: nothing may take it for one and seek a path in it.
    DcmInputStreamFactoryType ident() const override { return DFT_DcmInputTempFileStreamFactory; }
};

} // namespace

// The cap stays one below the largest Uint32, which is DCM_UndefinedLength, so a larger buffer
// neither wraps the limit nor makes it equal that marker. 2048 bytes give a limit of 2048.
CGuardedBufferStream::CGuardedBufferStream(std::span<const std::uint8_t> bytes)
    : m_readLimit(static_cast<Uint32>(std::min<std::size_t>(bytes.size(), std::numeric_limits<Uint32>::max() - 1)))
{
    if (!bytes.empty())
        setBuffer(bytes.data(), static_cast<offile_off_t>(bytes.size()));
    // Without this the toolkit would take a drained buffer as a pause before more input, not as
    // the end.
    setEos();
}

DcmInputStreamFactory* CGuardedBufferStream::newFactory() const
{
    NoteRefusedValue();
    return new CRefusedValue();
}

CGuardedFileStream::CGuardedFileStream(const std::filesystem::path& path, std::optional<offile_off_t> end)
    : CNestingGuarded<DcmInputFileStream>(OFFilename(path.c_str())),
      m_end(end)
{}

offile_off_t CGuardedFileStream::Left() const
{
    if (!m_end)
        return std::numeric_limits<offile_off_t>::max();
    // With an end of 1000 and a position of 900, 100 bytes are left and a read of 256 is cut to
    // 100. A position past the end gives 0, never a negative count.
    return std::max<offile_off_t>(0, *m_end - tell());
}

OFBool CGuardedFileStream::eos()
{
    return Left() == 0 || CNestingGuarded<DcmInputFileStream>::eos();
}

offile_off_t CGuardedFileStream::avail()
{
    return std::min(Left(), CNestingGuarded<DcmInputFileStream>::avail());
}

offile_off_t CGuardedFileStream::read(void* buf, offile_off_t buflen)
{
    return CNestingGuarded<DcmInputFileStream>::read(buf, std::min(buflen, Left()));
}

offile_off_t CGuardedFileStream::skip(offile_off_t skiplen)
{
    return CNestingGuarded<DcmInputFileStream>::skip(std::min(skiplen, Left()));
}

OFCondition CGuardedFileStream::installCompressionFilter(E_StreamCompression filterType)
{
    OFCondition cond = DcmInputFileStream::installCompressionFilter(filterType);
    // Once set, the flag stays set even if a later installation fails.
    m_compressed = m_compressed || cond.good();
    return cond;
}

DcmInputStreamFactory* CGuardedFileStream::newFactory() const
{
    if (m_compressed) {
        NoteRefusedValue();
        return new CRefusedValue();
    }
    return DcmInputFileStream::newFactory();
}

std::string NestedTooDeepText()
{
    return "the data set is nested too deeply to be read";
}

std::optional<std::string> TakeRefusedElements(DcmItem& item, const DcmInputStream& readFrom,
                                               const std::string& available)
{
    return TakeRefusedElements(item, readFrom, [&] { return available; });
}

std::optional<std::string> TakeRefusedElements(DcmItem& item, const DcmInputStream& readFrom,
                                               const std::function<std::string()>& available)
{
    // Any other stream is searched all the same.
    if (const auto* refusals = dynamic_cast<const CValueRefusals*>(&readFrom);
        refusals != nullptr && !refusals->RefusedAnyValue())
        return std::nullopt;
    // Elements are gathered first and removed later, because deleting one during the walk would
    // leave the stack pointing at freed objects.
    std::vector<DcmObject*> refused;
    DcmStack stack;
    while (item.nextObject(stack, OFTrue).good()) {
        auto* element = dynamic_cast<DcmElement*>(stack.top());
        if (element != nullptr && dynamic_cast<const CRefusedValue*>(element->getInputStream()) != nullptr)
            refused.push_back(element);
    }
    if (refused.empty())
        return std::nullopt;
    const DcmTagKey key = refused.front()->getTag();
    const Uint32 length = refused.front()->getLengthField();
    const std::string declared = length == DCM_UndefinedLength
                                     ? std::string("an undefined length")
                                     : boost::str(boost::format("a length of %u bytes") % length);
    std::string text = boost::str(boost::format("element %s declares %s, more than %s") %
                                  DicomTag{key.getGroup(), key.getElement()}.ToString() % declared % available());
    for (DcmObject* element : refused) {
        // Removing only detaches an element, so it must also be deleted here. A pixel fragment's
        // parent is a DcmPixelSequence, which is not a DcmItem and reports success as a condition,
        // hence the second branch.
        DcmObject* parent = element->getParent();
        if (auto* container = dynamic_cast<DcmItem*>(parent))
            delete container->remove(element);
        else if (auto* fragments = dynamic_cast<DcmPixelSequence*>(parent);
                 fragments != nullptr && fragments->remove(static_cast<DcmPixelItem*>(element)).good())
            delete element;
    }
    return text;
}

} // namespace mervok::tarn
