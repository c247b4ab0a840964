// The geometric part of the image interface over a bitmap of its own, which is the drawing surface (the
// "screen"): rotation, left-right flip, zoom and pixel spacing, and the conversions between image and
// screen coordinates they define. The series and study lists are left to the concrete image.
#pragma once

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/Matrix3.h"
#include "graphics/Bitmap.h"
#include "graphics/CairoCanvas.h"

#include <memory>
#include <optional>

namespace mervok::tarn::annotation {

struct OverlayGeometry {
    int rotation = 0;  // degrees
    bool flip = false; // mirrored left to right
    double zoomX = 1.0;
    double zoomY = 1.0;
    // Millimetres per image pixel (x between columns, y between rows); none when the image has none.
    std::optional<double> spacingX;
    std::optional<double> spacingY;
};

class COverlayImage : public CTarnImage {
public:
    // A black RGB bitmap of the size with a canvas on it. Throws when the bitmap cannot be made.
    COverlayImage(int width, int height, const OverlayGeometry& geometry);
    ~COverlayImage() override;

    bool ScreenToImagePoints(std::vector<POINT>& points) override;
    bool ScreenToImage(POINT& point) override;
    bool ImageToScreen(POINT& point) override;
    bool ImageToScreenPoints(std::vector<POINT>& points) override;
    bool ImageToSource(POINT& point) override;
    bool ImageToSourcePoints(std::vector<POINT>& points) override;
    bool SourceToImage(POINT& point) override;
    bool SourceToImagePoints(std::vector<POINT>& points) override;
    bool ImageToPatientPoints(const std::vector<POINT>& points, std::vector<CVector3>& out) override;
    bool ImageToPatient(POINT point, CVector3& out) override;
    bool PatientToImagePoints(const std::vector<CVector3>& points, std::vector<POINT>& out,
                              std::vector<double>* distances) override;
    bool PatientToImage(const CVector3& point, POINT& out, double* distance) override;
    bool GetPixelSpacing(double& x, double& y) override;
    void SetPixelSpacing(double x, double y, bool wholeSeries) override;
    bool GetScreenPixelSpacing(double& x, double& y) override;
    void GetZoom(double& x, double& y) override;
    void GetImageSize(int& width, int& height, int& bitsPerPixel) override;
    std::uint32_t GetPixelColor(int x, int y) override;
    void ReservedNotify(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) override;
    // No statistics here: false, so a tool never shows an unfilled record.
    bool GetRegionStatistics(int shape, POINT a, POINT b, RegionStatistics* statistics) override;
    bool FindEdgeProfile(EdgeProfileRequest& request) override;
    bool GetSphereStatistics(const CVector3& centre, double radius, SphereStatistics& statistics) override;
    // The image's own list, empty unless a tool adds to it: images drawn at the same time on other threads
    // never share one.
    AnnotationList& GetAnnotations() override;

    virtual void ReservedSetter(std::uintptr_t, std::uintptr_t, std::uintptr_t);

    // Centred unit coordinates onto the bitmap: T(W/2, H/2) S(+-W, H) R(rotation).
    CMatrix3 GetImageMatrix() const;
    // Centred unit coordinates onto the image frame: T(m/2, o/2) S(m, o), the frame turned by the rotation.
    CMatrix3 GetDisplayMatrix() const;

    graphics::Bitmap& GetBitmap() { return m_bitmap; }
    graphics::Canvas& GetCanvas() { return *m_canvas; }
    const OverlayGeometry& GetGeometry() const { return m_geometry; }

protected:
    // For images whose view changes (and for test images).
    OverlayGeometry& MutableGeometry() { return m_geometry; }

private:
    // The point through the matrix and the zoom, rounded half up; nothing when it lands on no pixel.
    std::optional<POINT> Convert(const CMatrix3& m, POINT p, bool toScreen) const;
    // Every point converted, or false and the points unchanged when the matrix or any point fails.
    bool ConvertPoints(const std::optional<CMatrix3>& m, std::vector<POINT>& points, bool toScreen) const;
    // Nothing when the view cannot be inverted (a turn that lays the frame on a line).
    std::optional<CMatrix3> ImageToScreenMatrix() const;
    std::optional<CMatrix3> ScreenToImageMatrix() const;

    graphics::Bitmap m_bitmap;
    std::unique_ptr<graphics::CairoCanvas> m_canvas;
    OverlayGeometry m_geometry;
    AnnotationList m_annotations;
};

} // namespace mervok::tarn::annotation
