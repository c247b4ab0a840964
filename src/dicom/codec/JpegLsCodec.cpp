#include "dicom/codec/JpegLsCodec.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/codec/JpegCodec.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/pch.h"

#include <dcmtk/dcmjpls/djcodecd.h>
#include <dcmtk/dcmjpls/djcparam.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mervok::tarn {

namespace {
constexpr std::chrono::seconds kChildTimeLimit{20};
} // namespace

void DecodeJpegLsFrame(std::span<const std::uint8_t> stream, CPixelImage& image, bool nearLossless)
{
    InitDicomToolkit();
    const auto header = ReadJpegFrameHeader(stream);
    if (!header || header->marker != 0xF7 || header->precision < 2 || header->precision > 16 || header->width == 0 ||
        header->height == 0 || (header->components != 1 && header->components != 3) || stream.size() > 0xFFFFFFF0u ||
        !image.Alloc(header->width, header->height, header->components, header->precision))
        TARN_THROW("failed to uncompress jpeg-ls image");

    // The toolkit's codec decodes frames of a data set: a one-frame data set describes this stream to it.
    const Uint16 bitsAllocated = header->precision > 8 ? 16 : 8;
    DcmDataset dataset;
    bool ok = dataset.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(header->height)).good() &&
              dataset.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(header->width)).good() &&
              dataset.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(header->components)).good() &&
              dataset.putAndInsertUint16(DCM_BitsAllocated, bitsAllocated).good() &&
              dataset.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(header->precision)).good() &&
              dataset.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(header->precision - 1)).good() &&
              dataset.putAndInsertUint16(DCM_PixelRepresentation, 0).good() &&
              dataset.putAndInsertString(DCM_PhotometricInterpretation, header->components == 3 ? "RGB" : "MONOCHROME2")
                  .good() &&
              dataset.putAndInsertString(DCM_NumberOfFrames, "1").good();
    if (header->components == 3)
        ok = ok && dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0).good();
    if (!ok)
        TARN_THROW("failed to uncompress jpeg-ls image");

    DcmPixelSequence sequence(DCM_PixelSequenceTag);
    auto offsetTable = std::make_unique<DcmPixelItem>(DcmTag(DCM_Item, EVR_OB));
    auto fragment = std::make_unique<DcmPixelItem>(DcmTag(DCM_Item, EVR_OB));
    // An item's value is even: a stream of odd length gets the pad byte that a file would carry.
    std::vector<Uint8> padded(stream.begin(), stream.end());
    if (padded.size() % 2 != 0)
        padded.push_back(0);
    if (fragment->putUint8Array(padded.data(), static_cast<unsigned long>(padded.size())).bad() ||
        sequence.insert(offsetTable.get()).bad())
        TARN_THROW("failed to uncompress jpeg-ls image");
    offsetTable.release();
    if (sequence.insert(fragment.get()).bad())
        TARN_THROW("failed to uncompress jpeg-ls image");
    fragment.release();

    const DJLSCodecParameter parameters(EJLSUC_never, EJLSPC_restore);
    const auto size = static_cast<Uint32>(image.ByteSize());
    auto decode = [&](void* out) {
        Uint32 startFragment = 0;
        OFString colourModel;
        if (nearLossless)
            return DJLSNearLosslessDecoder().decodeFrame(nullptr, &sequence, &parameters, &dataset, 0, startFragment,
                                                         out, size, colourModel);
        return DJLSLosslessDecoder().decodeFrame(nullptr, &sequence, &parameters, &dataset, 0, startFragment, out, size,
                                                 colourModel);
    };

    // The toolkit's JPEG-LS library stops the whole process (a failed assertion) on some damaged streams, so it
    // decodes in a child process that writes into memory shared with us; a child that dies or hangs only fails
    // this frame.
    void* shared = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        TARN_THROW("failed to uncompress jpeg-ls image");
    std::unique_ptr<void, std::function<void(void*)>> unmap(shared, [size](void* p) { ::munmap(p, size); });
    const pid_t child = ::fork();
    if (child < 0)
        TARN_THROW("failed to uncompress jpeg-ls image");
    if (child == 0) {
        // The child dies of its own faults quietly: none of the parent's handlers runs in it.
        for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE})
            std::signal(signal, SIG_DFL);
        ::_exit(decode(shared).good() ? 0 : 1);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kChildTimeLimit;
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 || (done < 0 && errno == EINTR)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            LogMessage("WARNING: JPEG-LS decoder stopped after %d s", static_cast<int>(kChildTimeLimit.count()));
            TARN_THROW("failed to uncompress jpeg-ls image");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (done != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (done == child && WIFSIGNALED(status))
            LogMessage("WARNING: JPEG-LS decoder ended by signal %d", WTERMSIG(status));
        TARN_THROW("failed to uncompress jpeg-ls image");
    }
    std::memcpy(image.Data(), shared, size);
    image.SetColor(header->components == 3 ? ColorModel::RGB : ColorModel::Grey);
    image.SetSampling(Sampling::S444);
}

} // namespace mervok::tarn
