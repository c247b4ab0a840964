// A two-colour picture laid over the image: anchored at point 0 (its centre), moved, turned and scaled with
// keys, painted in the annotation's colour with its second colour left out. Picture templates derive from
// it with their own type name and picture; classes that allow it lock the picture to an axis through a
// second point.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "graphics/Bitmap.h"
#include "graphics/Types.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mervok::tarn::annotation {

// The key codes the picture reacts to (virtual-key values).
namespace PictureKeys {
inline constexpr KeyCode kLeft = 37;
inline constexpr KeyCode kUp = 38;
inline constexpr KeyCode kRight = 39;
inline constexpr KeyCode kDown = 40;
inline constexpr KeyCode kZero = 48;
inline constexpr KeyCode kA = 65;
inline constexpr KeyCode kF = 70;
// A lower-case "f" as some hosts pass it; among virtual keys the same value is the keypad's 6.
inline constexpr KeyCode kLowerF = 102;
inline constexpr KeyCode kPlus = 187;
inline constexpr KeyCode kComma = 188;
inline constexpr KeyCode kMinus = 189;
inline constexpr KeyCode kPeriod = 190;
} // namespace PictureKeys

class CAnnotationBitmap : public CTarnAnnotation {
public:
    static constexpr int kHitAnchor = 1;
    static constexpr int kHitAxisPoint = kHitHandle + 1;
    // Screen pixels around the anchor and the axis point that hit them (boundary included).
    static constexpr double kHitRadius = 10.0;
    // Image pixels below the anchor where the axis point is created.
    static constexpr int kAxisPointOffset = 40;
    static constexpr double kSmallestScale = 0.05;
    // A template whose key made an annotation waits in this state with it as its linked annotation, until
    // the host takes it over.
    static constexpr int kStateLinkedReady = 7;

    // The picture of the program's resource id; passive (5) when it does not load as a two-colour picture.
    CAnnotationBitmap(std::string typeName, int resourceId);
    // The picture of the file; nothing is loaded for an empty path, and a picture that does not load as a
    // two-colour picture leaves the annotation passive (5).
    CAnnotationBitmap(std::string typeName, const std::string& path);
    // Shares the picture; the palette is the copy's own.
    CAnnotationBitmap(const CAnnotationBitmap&) = default;

    // With the axis lock on only the anchor moves.
    void Offset(int dx, int dy) override;
    void SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint) override;
    // 101 on the axis point (tested first), 1 on the anchor, else 0; no handle codes.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Arrows move the anchor by step screen pixels, "," and "." turn by 0.1 step degrees, "0" turns back,
    // "+" and "-" scale by 0.05, "A" toggles the axis lock, "F" the flip.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int step) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    // The picture (when one is loaded), the 11 x 11 handle square and the label "rotation x scale".
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    bool IsSavable() const override { return false; }

    // 66.
    virtual bool CanLockAxis() const { return false; }
    virtual bool IsScalable() const { return true; }
    // Picture pixels; (1, 1) without a picture.
    virtual graphics::SizeF GetImageDimension() const;
    // Millimetres per picture pixel.
    virtual graphics::SizeF GetPixelSize() const { return {1.0, 1.0}; }
    // Millimetres; (1, 1) without a picture.
    virtual graphics::SizeF GetDisplaySize() const;
    // True when the file holds a two-colour picture, which replaces the current one; false (and no picture)
    // otherwise. The state does not change.
    virtual bool LoadImageFile(const std::string& path);
    virtual bool LoadImageResource(int resourceId);

    double GetRotation() const { return m_rotation; }
    void SetRotation(double degrees) { m_rotation = degrees; }
    bool IsFlipped() const { return m_flip; }
    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    bool IsAxisLocked() const { return m_axisLock; }
    bool HasPicture() const { return m_picture != nullptr; }
    std::optional<std::array<graphics::Color, 2>> GetPalette() const { return m_palette; }

protected:
    // Makes the annotation the linked one (the previous one is released) and enters kStateLinkedReady.
    void HandOverLinked(AnnotationPtr made);
    // The same with the factory's copy of the source; nothing changes when the factory gives none.
    void HandOverCopyOf(const AnnotationPtr& source);
    // Moves point 1 onto the axis through point 0, or point 0 onto the axis through point 1.
    void SnapSecondPointToAxis(CTarnImage& image);
    void SnapFirstPointToAxis(CTarnImage& image);

private:
    // Takes the picture when it is a two-colour one; logs why not otherwise.
    bool TakePicture(const std::function<graphics::Bitmap()>& load);
    void SnapToAxis(CTarnImage& image, std::size_t fixed, std::size_t moving);
    // The rotation after a turn by the given degrees, brought back inside one turn.
    void Turn(double degrees);

    double m_rotation = 0.0;
    bool m_flip = false;
    double m_scale = 1.0;
    bool m_axisLock = false;
    std::shared_ptr<graphics::Bitmap> m_picture;
    std::optional<std::array<graphics::Color, 2>> m_palette;
};

} // namespace mervok::tarn::annotation
