#include "annotation/chiro/penning/AnnotationChiroPenning.h"

#include "annotation/chiro/penning/PenningModel.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>
#include <limits>

namespace mervok::tarn::annotation {

namespace {

// The two ends of each level's orientation line above the five vertebrae with four corners: C2 edge,
// C1 marrow line ("MarrowP" to "MarrowA") and McGregor's line ("Occiput" to "PDurum").
constexpr std::size_t kLineEnds[3][2] = {{20, 21}, {22, 23}, {26, 27}};
constexpr std::size_t kCornerLevels = 5;

double Distance(CTarnImage& image, POINT a, POINT b)
{
    double d = 0.0;
    image.GetDistance(a, b, d);
    return d;
}

} // namespace

void CAnnotationChiroPenning::ComputeResults(CTarnImage& image)
{
    if (m_points.size() < kPointCount) {
        return;
    }
    const std::vector<POINT>& p = m_points;
    const ToolSpacing spacing = ReadToolSpacing(image);
    for (std::size_t k = 0; k < kCornerLevels; ++k) {
        const POINT c1 = p[4 * k], c2 = p[4 * k + 1], c3 = p[4 * k + 2], c4 = p[4 * k + 3];
        // From the midpoint of corners 1 and 3 to the midpoint of corners 2 and 4.
        m_orientations[k] = PenningOrientation((double(c2.x) + c4.x) * 0.5 - (double(c1.x) + c3.x) * 0.5,
                                               (double(c2.y) + c4.y) * 0.5 - (double(c1.y) + c3.y) * 0.5);
        m_depths[k] = (Distance(image, c1, c2) + Distance(image, c3, c4)) * 0.5;
    }
    for (std::size_t l = 0; l < 3; ++l) {
        const POINT a = p[kLineEnds[l][0]], b = p[kLineEnds[l][1]];
        m_orientations[kCornerLevels + l] = PenningOrientation(double(b.x) - a.x, double(b.y) - a.y);
        m_depths[kCornerLevels + l] = Distance(image, a, b);
    }
    // Each level's inclination against the horizontal direction C7 runs in, positive when it points up
    // the image.
    const bool rightwards = m_orientations[0].x > 0.0;
    const CVector3 reference(rightwards ? 1.0 : -1.0, 0.0, 0.0);
    for (std::size_t k = 0; k < kLevels; ++k) {
        const CVector3& o = m_orientations[k];
        if (o.Length() == 0.0) {
            m_angles[k] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        const double angle = AngleBetweenVectors(CVector3(o.x, -o.y, 0.0), reference);
        const bool up = rightwards ? o.y < 0.0 : o.y <= 0.0;
        m_angles[k] = SignedAngle(angle, up);
    }
    for (std::size_t i = 0; i + 1 < kLevels; ++i) {
        m_interAngles[i] = InterAngle(i);
    }
    // Only a film of exactly 28 points has a model; without one no segment is measured.
    const std::unique_ptr<PenningModel> model = CreatePenningModel(this, spacing.x, spacing.y);
    for (std::size_t i = 0; i < kSegments; ++i) {
        m_translations[i] = model ? model->GetTranslation(PenningModel::kLastSegment - static_cast<int>(i))
                                  : std::numeric_limits<double>::quiet_NaN();
    }
}

void CAnnotationChiroPenning::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (m_state != kStateCreating) {
            ComputeResults(image);
        }
        if (m_showConstruction) {
            const ToolSpacing spacing = ReadToolSpacing(image);
            if (const std::unique_ptr<PenningModel> model = CreatePenningModel(this, spacing.x, spacing.y)) {
                model->DrawLandmarks(image, canvas);
                return;
            }
        }
        DrawHandles(canvas, style, screen);
        if (m_state != kStateCreating && screen.size() == kPointCount) {
            DrawFilmLabel(canvas, style, screen);
        }
    });
}

} // namespace mervok::tarn::annotation
