#include "dicom/toolkit/BorrowedFileStream.h"

#include <cerrno>
#include <cstring>

namespace mervok::tarn {

offile_off_t CBorrowedFileConsumer::avail() const
{
    // A file takes whatever is written; the toolkit only needs room for an element's header at a time.
    return m_status.good() ? offile_off_t(10 * 1024 * 1024) : 0;
}

offile_off_t CBorrowedFileConsumer::write(const void* buf, offile_off_t buflen)
{
    if (m_status.bad() || buf == nullptr || buflen <= 0)
        return 0;
    const std::size_t written = std::fwrite(buf, 1, std::size_t(buflen), m_file);
    if (written != std::size_t(buflen))
        m_status = makeOFCondition(OFM_dcmdata, OFCondition(EC_InvalidStream).code(), OF_error, std::strerror(errno));
    return offile_off_t(written);
}

} // namespace mervok::tarn
