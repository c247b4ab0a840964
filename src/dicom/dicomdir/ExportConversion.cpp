/*
 * Picks a target transfer syntax and frame encoder from the format number and the source syntax,
 * then re-encodes the pixel data frame by frame and puts the result into the list and the file
 * meta information. A separate path decodes the first frame and passes it to the annotation
 * drawing, which adds an overlay group to the list. The two paths share no state of their own:
 * both work on the caller's list, and the plan is recomputed for each image.
 */
#include "dicom/dicomdir/ExportConversion.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/dicomdir/AnnotationOverlay.h"
#include "dicom/dicomdir/ExportEncoders.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <algorithm>
#include <initializer_list>

namespace mervok::tarn {

namespace {

constexpr const char* kJpegLsLossy = "1.2.840.10008.1.2.4.81";

// Compares whole strings, so a UID with padding or a longer UID with the same start does not
// match.
bool OneOf(const std::string& uid, std::initializer_list<const char*> uids)
{
    return std::any_of(uids.begin(), uids.end(), [&](const char* candidate) { return uid == candidate; });
}

} // namespace

ExportConversionPlan PlanExportConversion(int format, const std::string& source)
{
    ExportConversionPlan plan;
    // Checked before the format, so the plan leaves with no encoder and the conversion below stops
    // after its warning.
    if (source == ts::Jpeg2000 || source == kJpegLsLossy) {
        plan.lossySourceKept = true;
        return plan;
    }
    switch (format) {
    case 0:
        if (source != ts::ImplicitLittle) {
            plan.targetTransferSyntax = ts::ImplicitLittle;
            plan.encoder = RawFrameEncoder();
        }
        break;
    case 1:
        if (source != ts::ExplicitLittle) {
            plan.targetTransferSyntax = ts::ExplicitLittle;
            plan.encoder = RawFrameEncoder();
        }
        break;
    // An explicit little endian source gets the lossless target here, while a baseline JPEG source
    // leaves the plan empty and its frames are not decoded.
    case 2:
        if (!OneOf(source, {ts::JpegLosslessSv1, ts::JpegBaseline, ts::JpegExtended})) {
            plan.targetTransferSyntax = ts::JpegLosslessSv1;
            plan.encoder = JpegLosslessFrameEncoder();
        }
        break;
    case 3:
        if (!OneOf(source, {ts::Jpeg2000Lossless, ts::JpegBaseline, ts::JpegExtended})) {
            plan.targetTransferSyntax = ts::Jpeg2000Lossless;
            plan.encoder = Jpeg2000LosslessFrameEncoder();
        }
        break;
    // Differs from format 1 for implicit little endian sources: format 1 converts them to
    // explicit, format 7 would keep them.
    default:
        if (!OneOf(source, {ts::ImplicitLittle, ts::ExplicitLittle})) {
            plan.targetTransferSyntax = ts::ExplicitLittle;
            plan.encoder = RawFrameEncoder();
        }
        break;
    }
    return plan;
}

std::unique_ptr<ConvertedPixelData> ConvertPixelDataForExport(const TElemListDicomDir& state, CElementList& list,
                                                              FileMetaInfo& meta)
{
    const ExportConversionPlan plan = PlanExportConversion(state.format, meta.transferSyntax);
    if (plan.lossySourceKept)
        LogMessage(
            "WARNING: Image is originally in a Lossy format - skipping image conversion, saving to CD as Lossy.\n");
    // An empty encoder means the plan keeps the source; null tells the caller that the list and
    // `meta` still describe the original pixels.
    if (!plan.encoder || !list.Has(tags::PixelData))
        return nullptr;

    dcm_pixdata_t source(meta, list);
    source._throw();
    if (source.streamLength() == 0)
        return nullptr;
    source.parse(false);
    const dcm_pixdata_overlay_list overlays = source.extractOverlays(list);

    auto converted = std::make_unique<ConvertedPixelData>();
    std::string spool;
    // Only a multi-frame image whose value lies in a file takes the spool; a single frame, or a
    // value not held in a file, is collected in `converted->bytes`.
    if (source.frames.size() > 1) {
        const PixelValueSource where = list.PixelValue(meta.transferSyntax);
        if (where.kind == PixelValueSource::Kind::File)
            spool = where.path.string() + ".cpix";
    }
    if (!spool.empty())
        converted->pixels = std::make_unique<dcm_pixdata_t>(spool, plan.targetTransferSyntax);
    else
        converted->pixels = std::make_unique<dcm_pixdata_t>(converted->bytes, plan.targetTransferSyntax);
    dcm_pixdata_t& target = *converted->pixels;
    target._throw();

    // One decoded and one encoded frame at a time.
    CPixelImage image;
    std::vector<std::uint8_t> encoded;
    dcm_pixdata_t::filter_t filter;
    filter.clamp = false;
    // The target is handed the list and `meta` only after this loop, so a frame that fails to
    // decode or encode throws before the new pixel data replaces the old.
    for (std::size_t n = 0; n < source.frames.size(); ++n) {
        source.getFrame(static_cast<int>(n), image, filter, dcm_pixdata_t::J2K_IPP_OPENJPEG);
        encoded.clear();
        plan.encoder(encoded, image);
        target.addFrame(encoded);
    }
    target.info = source.info;
    target.writeOverlays(list, overlays);
    target.add(list, &meta);
    return converted;
}

// `image` must outlive the returned description, which keeps a pointer to it.
BurnSourceImage DecodeBurnSource(const FileMetaInfo& meta, const CElementList& list, CPixelImage& image)
{
    dcm_pixdata_t source(meta, list);
    source._throw();
    source.parse(false);
    dcm_pixdata_t::filter_t filter;
    filter.clamp = false;
    source.getFrame(0, image, filter, dcm_pixdata_t::J2K_IPP_OPENJPEG);
    BurnSourceImage burn;
    burn.pixels = &image;
    burn.rows = source.info.rows;
    burn.columns = source.info.columns;
    // 16 allocated bits give 1, 8 give 0.
    burn.pixelType = source.info.bitsAllocated > 8 ? 1 : 0;
    burn.isSigned = source.info.isSigned;
    // Pixel Spacing holds the row spacing first: 0.5\0.25 gives rowSpacing 0.5 and columnSpacing
    // 0.25. A missing value becomes 0.0.
    burn.columnSpacing = list.GetDouble(tags::PixelSpacing, 1).value_or(0.0);
    burn.rowSpacing = list.GetDouble(tags::PixelSpacing, 0).value_or(0.0);
    burn.rescaleIntercept = source.info.rescaleIntercept;
    burn.rescaleSlope = source.info.rescaleSlope;
    return burn;
}

bool BurnOverlaysIntoPixelData(const TElemListDicomDir& state, CElementList& list, const FileMetaInfo& meta)
{
    if (!state.annotationOverlay || !list.Has(tags::PixelData))
        return true;
    // Nothing to draw without annotations: the image is not decoded at all.
    if (list.Has(tags::TarnAnnotation)) {
        try {
            CPixelImage image;
            const BurnSourceImage burn = DecodeBurnSource(meta, list, image);
            const std::uint16_t group = FreeOverlayGroup(list);
            if (group == 0)
                LogMessage("WARNING: No free overlay group, image exported without its annotation overlay\n");
            else
                BurnAnnotationsToOverlay(list, false, std::string(), burn, false, group);
        } catch (...) {
            LogCurrentException();
            LogMessage("WARNING: Annotations could not be drawn, image exported without its annotation overlay\n");
        }
    }
    // Reached after a failed drawing too, so a second call on the same list finds no annotations
    // and decodes nothing.
    list.Remove(tags::TarnAnnotation);
    return true;
}

} // namespace mervok::tarn
