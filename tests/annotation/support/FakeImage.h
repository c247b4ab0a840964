// Images for the annotation tests: a settable image (spacing or none, zoom, rotation, flip, output scale,
// conversions that fail on demand, its own annotation lists, recorded SetPixelSpacing calls, a scripted
// edge search) and a patient image that adds an image plane for the 3D tools.
#pragma once

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/OverlayImage.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::annotation::testing {

class FakeImage : public COverlayImage {
public:
    // Conversions that answer false when set.
    struct Failures {
        bool screenToImage = false;
        bool imageToScreen = false;
        bool imageToSource = false;
        bool sourceToImage = false;
        bool patient = false;
    };
    struct SpacingCall {
        double x = 0.0;
        double y = 0.0;
        bool wholeSeries = false;
    };

    // 512 x 512, spacing 1.0 x 1.0, zoom 1, no rotation or flip.
    FakeImage(int width = 512, int height = 512);

    void SetSpacing(double x, double y);
    void ClearSpacing();
    // The same spacing both ways, or none.
    void SetSquareSpacing(std::optional<double> millimetresPerPixel);
    void SetZoom(double x, double y);
    void SetRotation(int degrees);
    void SetFlip(bool flip);
    void SetOutputScale(std::optional<std::array<double, 4>> scale) { m_outputScale = scale; }

    Failures fail;
    std::vector<SpacingCall> spacingCalls;
    std::function<bool(EdgeProfileRequest&)> edgeProfile;
    AnnotationList annotations;
    AnnotationList seriesAnnotations;
    AnnotationList studyAnnotations;

    bool ScreenToImagePoints(std::vector<POINT>& points) override;
    bool ScreenToImage(POINT& point) override;
    bool ImageToScreen(POINT& point) override;
    bool ImageToScreenPoints(std::vector<POINT>& points) override;
    bool ImageToSource(POINT& point) override;
    bool ImageToSourcePoints(std::vector<POINT>& points) override;
    bool SourceToImage(POINT& point) override;
    bool SourceToImagePoints(std::vector<POINT>& points) override;
    void SetPixelSpacing(double x, double y, bool wholeSeries) override;
    bool GetOutputScale(double& o1, double& o2, double& o3, double& o4) override;
    bool FindEdgeProfile(EdgeProfileRequest& request) override;
    AnnotationList& GetAnnotations() override { return annotations; }
    AnnotationList& GetSeriesAnnotations() override { return seriesAnnotations; }
    AnnotationList& GetStudyAnnotations() override { return studyAnnotations; }
    // The annotations of the image's own list with exactly that type name.
    std::vector<AnnotationPtr> FindAnnotations(const std::string& typeName) override;

private:
    std::optional<std::array<double, 4>> m_outputScale;
};

// A slice in patient space: image (x, y) lies at origin + x sx row + y sy column (millimetres; sx, sy the
// pixel spacing, 1 without one). Points off the plane project onto it; the distance is signed along
// row x column.
class FakePatientImage : public FakeImage {
public:
    FakePatientImage(int width = 512, int height = 512);

    CVector3 origin;
    CVector3 rowDirection{1.0, 0.0, 0.0};
    CVector3 columnDirection{0.0, 1.0, 0.0};
    std::optional<double> sliceThickness;

    bool ImageToPatientPoints(const std::vector<POINT>& points, std::vector<CVector3>& out) override;
    bool ImageToPatient(POINT point, CVector3& out) override;
    bool PatientToImagePoints(const std::vector<CVector3>& points, std::vector<POINT>& out,
                              std::vector<double>* distances) override;
    bool PatientToImage(const CVector3& point, POINT& out, double* distance) override;
    bool GetImagePlane(CVector3& row, CVector3& column, CVector3& position) override;
    bool GetSliceThickness(double& thickness) override;

private:
    void Spacing(double& sx, double& sy);
};

} // namespace mervok::tarn::annotation::testing
