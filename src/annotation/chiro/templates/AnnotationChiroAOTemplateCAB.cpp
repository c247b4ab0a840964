/*
 * Shows a protractor picture and, on the analysis key, asks for the angle read from it. A given
 * value is handed over as a new annotation; without one nothing is handed over.
 */
#include "annotation/chiro/templates/AnnotationChiroAOTemplateCAB.h"

#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/chiro/templates/TemplatePictures.h"
#include "annotation/chiro/templates/TemplateValueEntry.h"

namespace mervok::tarn::annotation {

CAnnotationChiroAOTemplateCAB::CAnnotationChiroAOTemplateCAB()
    : CAnnotationBitmap(kTypeName, TemplatePictureResource(kCabPictureResource))
{}

graphics::SizeF CAnnotationChiroAOTemplateCAB::GetPixelSize() const
{
    // The literals are single precision widened to double, so the sizes differ slightly from the
    // decimals written here.
    return {double(0.2542f), double(0.2544f)};
}

bool CAnnotationChiroAOTemplateCAB::OnKeyDown(CTarnImage& image, KeyCode key, int step)
{
    if (key != kTemplateAnalysisKey) {
        return CAnnotationBitmap::OnKeyDown(image, key, step);
    }
    if (const std::optional<double> value = AskDiscoveredValue()) {
        HandOverCopyOf(std::make_shared<CAnnotationChiroAO_CAB>(*value));
    }
    return true;
}

} // namespace mervok::tarn::annotation
