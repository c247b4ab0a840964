// The toolkit's output stream over a file the caller opened and keeps: the toolkit writes into it but never
// opens, reopens or closes it, so the caller writes a file once through the handle it created it with and
// flushes, syncs and closes it itself. Only files of this layer include this header.
#pragma once

#include "dicom/toolkit/pch.h"

#include <cstdio>

namespace mervok::tarn {

// Writes what the toolkit hands it with fwrite; a short write makes the status bad with the system's reason.
class CBorrowedFileConsumer : public DcmConsumer {
public:
    explicit CBorrowedFileConsumer(std::FILE* file) : m_file(file) {}

    OFBool good() const override { return m_status.good(); }
    OFCondition status() const override { return m_status; }
    // Whatever was handed over is with the file; its own buffer is the caller's to flush.
    OFBool isFlushed() const override { return OFTrue; }
    offile_off_t avail() const override;
    offile_off_t write(const void* buf, offile_off_t buflen) override;
    void flush() override {}

private:
    std::FILE* m_file;
    OFCondition m_status = EC_Normal;
};

class CBorrowedFileStream : public DcmOutputStream {
public:
    // `file` must stay open while the stream lives.
    explicit CBorrowedFileStream(std::FILE* file) : DcmOutputStream(&m_consumer), m_consumer(file) {}
    CBorrowedFileStream(const CBorrowedFileStream&) = delete;
    CBorrowedFileStream& operator=(const CBorrowedFileStream&) = delete;

private:
    CBorrowedFileConsumer m_consumer;
};

} // namespace mervok::tarn
