/*
 * Keeps one process-wide overlay builder behind a mutex, hands drawing requests to it, and finds
 * an overlay group that is still unused in an element list.
 */
#include "dicom/dicomdir/AnnotationOverlay.h"

#include <mutex>

namespace mervok::tarn {

namespace {

struct BuilderSlot {
    std::mutex mutex;
    AnnotationOverlayBuilder builder;
};

BuilderSlot& Slot()
{
    static BuilderSlot slot;
    return slot;
}

} // namespace

void SetAnnotationOverlayBuilder(AnnotationOverlayBuilder builder)
{
    std::lock_guard<std::mutex> lock(Slot().mutex);
    Slot().builder = std::move(builder);
}

bool BurnAnnotationsToOverlay(CElementList& list, bool burnIntoPixels, const std::string& annotationXml,
                              const BurnSourceImage& source, bool keepGeometry, std::uint16_t overlayGroup)
{
    AnnotationOverlayBuilder builder;
    {
        // The builder is copied under the lock and called after its release, so drawing does not
        // block other callers and a builder may itself install another.
        std::lock_guard<std::mutex> lock(Slot().mutex);
        builder = Slot().builder;
    }
    if (!builder)
        return false;
    return builder(list, burnIntoPixels, annotationXml, source, keepGeometry, overlayGroup);
}

std::uint16_t FreeOverlayGroup(const CElementList& list)
{
    std::uint32_t used = 0; // bit k: group 0x6000 + 2k holds an element
    // Only top-level elements count, not those nested in sequences. Group 0x6004 sets bit 2; if
    // 0x6000 and 0x6004 are used, the result is 0x6002.
    list.ForEach([&](const ElementInfo& element) {
        if (element.depth == 0 && element.tag.group >= 0x6000 && element.tag.group <= 0x601E &&
            element.tag.group % 2 == 0)
            used |= 1u << ((element.tag.group - 0x6000) / 2);
    });
    for (std::uint16_t k = 0; k < 16; ++k)
        if ((used & (1u << k)) == 0)
            return static_cast<std::uint16_t>(0x6000 + 2 * k);
    return 0;
}

} // namespace mervok::tarn
