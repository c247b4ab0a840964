// The pixel data of one DICOM image: where its bytes are, its image description, its frame table, decoding of
// one frame into the image container, and building new pixel data frame by frame to write into an element list.
#pragma once

#include "dicom/codec/PixelImage.h"
#include "dicom/pixel/ByteStream.h"
#include "dicom/pixel/ImageInfo.h"
#include "dicom/toolkit/ElementList.h"
#include "dicom/toolkit/FileMetaInfo.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace mervok::tarn {

class dcm_pixdata_t {
public:
    using filter_t = pixel_filter_t;
    enum J2KDECODER { J2K_IPP = 1, J2K_OPENJPEG = 2, J2K_IPP_OPENJPEG = 4 };

    // One frame: its bytes at `offset` (`size` of them), or, for a frame split over several fragments,
    // the fragments in order (then `size` is their sum and `offset` that of the first).
    struct FrameEntry {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> fragments;
    };

    static constexpr std::uint64_t kWholeFile = ~std::uint64_t{0};

    // New pixel data written into a spool file (created, truncated) that this object removes when destroyed.
    dcm_pixdata_t(const std::string& spoolPath, const std::string& transferSyntax);
    // New pixel data appended to the caller's vector, which must outlive this object.
    dcm_pixdata_t(std::vector<std::uint8_t>& bytes, const std::string& transferSyntax);
    // The pixel data of an element list, in memory or left in its file.
    dcm_pixdata_t(const FileMetaInfo& meta, const CElementList& list);
    // A window of an existing file; `start` kWholeFile means the whole file. A file that does not open sets
    // `error` (raised by _throw).
    dcm_pixdata_t(const FileMetaInfo& meta, const CElementList& list, const std::string& path, std::uint64_t start,
                  std::uint64_t length);
    virtual ~dcm_pixdata_t();
    dcm_pixdata_t(const dcm_pixdata_t&) = delete;
    dcm_pixdata_t& operator=(const dcm_pixdata_t&) = delete;

    void _throw() const;
    std::uint64_t streamLength();
    void readImageInfo(const FileMetaInfo& meta, const CElementList& list);
    bool parse(bool firstOnly);
    std::shared_ptr<std::vector<std::uint8_t>> getFrame(int n);
    void getFrame(int n, CPixelImage& image, const filter_t& filter, J2KDECODER decoder);
    void addFrame(const std::vector<std::uint8_t>& bytes);
    // Writes the image pixel module and the pixel data into `list`, the transfer syntax into `meta` (if given).
    void add(CElementList& list, FileMetaInfo* meta);
    // The graphics overlays a native single-frame 16-bit source keeps in unused high bits of its pixels, their
    // bitmaps filled from frame 0 (parse must have run). Logs the overlays that conversion must lose.
    dcm_pixdata_overlay_list extractOverlays(const CElementList& list);
    // Each overlay that has a bitmap becomes a separate 1-bit overlay plane of its group in `list`.
    void writeOverlays(CElementList& list, const dcm_pixdata_overlay_list& overlays);

    std::shared_ptr<CByteStream> stream;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    bool compressed = false;
    bool bareJpeg = false;
    std::string transferSyntax;
    bool video = false;
    std::string spoolPath;
    std::int32_t frameCount = 1;
    std::deque<FrameEntry> frames;
    dcm_image_info_t info;
    std::string error;

private:
    enum class Origin { Spool, Vector, ElementList, FileWindow };
    void finishReadingSetup(const FileMetaInfo& meta, const CElementList& list);
    void parseFileUncompressed(bool firstOnly);
    // The bytes of frame n into `out` (resized to fit), as stored.
    void readFrame(unsigned n, std::vector<std::uint8_t>& out);
    bool parseFileEncapsulated(bool firstOnly);
    Origin m_origin;
    std::vector<std::uint8_t> m_frameBuffer; // reused by decoding, frame after frame
};

// Transfer syntax of a bare JPEG stream from its start-of-frame marker (lossless SV1 when none is recognised).
std::string JpegTransferSyntaxFromStream(const std::uint8_t* bytes, std::size_t count);

} // namespace mervok::tarn
