/*
 * Turns the analysis key into a typed value and a holder made by the derived class. The rotation
 * is read at the moment of the key press, so a template turned since it was made yields the holder
 * of its present position.
 */
#include "annotation/chiro/templates/ChiroCATemplate.h"

#include "annotation/chiro/templates/TemplateValueEntry.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr double kHalfTurnThreshold = 90.0;
constexpr double kHalfTurn = 180.0;

} // namespace

CChiroCATemplate::CChiroCATemplate(std::string typeName, bool turned, int kind)
    : CAnnotationChiroTemplateCircumscale(std::move(typeName), turned ? kHalfTurn : 0.0, kind)
{}

bool CChiroCATemplate::OnKeyDown(CTarnImage& image, KeyCode key, int step)
{
    if (key != kTemplateAnalysisKey) {
        return CAnnotationBitmap::OnKeyDown(image, key, step);
    }
    if (const std::optional<double> value = AskDiscoveredValue()) {
        // The absolute value makes -180 count as turned just like 180; exactly 90 still gives the
        // A holder.
        HandOverCopyOf(MakeHolder(*value, std::abs(GetRotation()) > kHalfTurnThreshold));
    }
    return true;
}

} // namespace mervok::tarn::annotation
