// The image an annotation is drawn on and asks about geometry and data: conversions between screen, image,
// source and patient coordinates, pixel spacing and zoom, pixel values, region statistics, distances and
// the annotation lists report boxes search. Operations an image cannot answer give false (or their
// neutral value) and leave their outputs as they were.
//
// Coordinate spaces: image (integer pixels of the DICOM image, where annotation points live), screen (the
// drawing surface), source (a second 2D frame some tools compute in; the image frame here) and patient
// (millimetres, for the 3D tools).
#pragma once

#include "annotation/framework/AnnotationTypes.h"
#include "annotation/geometry/Vector3.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::graphics {
class Bitmap;
}

namespace mervok::tarn::annotation {

class AnnotationList;

// Statistics of a region of interest. The caller presets the flags; the image writes the colour and
// calibrated flags, length, area and the value blocks it computes.
struct RegionStatistics {
    // One channel's values, rescaled; the fifth value is not written by every image.
    struct Block {
        double minimum = 0.0;
        double maximum = 0.0;
        double mean = 0.0;
        double standardDeviation = 0.0;
        double fifth = 0.0;
    };
    bool color = false;       // the three blocks are red, green and blue
    bool calibrated = false;  // length and area in millimetres (and square millimetres), else in pixels
    bool secondValue = false; // block 2 carries a second value per line
    bool suv = false;         // the second values are standardised uptake values
    double length = 0.0;      // perimeter of the shape
    double area = 0.0;
    std::array<Block, 3> blocks{};
};

// Statistics of a sphere over the image's series.
struct SphereStatistics {
    double radius = 0.0; // millimetres
    double reserved1 = 0.0;
    double volume = 0.0; // cubic millimetres
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    double standardDeviation = 0.0;
    double reserved2 = 0.0;
    std::int32_t voxelCount = 0;
    std::int32_t slicesUsed = 0;
};

// The search for the left and right edge of a structure in each row of a region of the source image.
struct EdgeProfileRequest {
    int mode = -1;
    int left = 0, top = 0, right = 0, bottom = 0; // source pixels
    std::vector<POINT> polygon;
    std::vector<std::uint16_t> triangles; // indexes into the polygon
    std::vector<POINT> extra;
    float resolution = 1.0f; // rows per source pixel of height
    float threshold = 0.5f;
    std::vector<int> leftEdges; // x of the edge in each row, -1 where the row has none
    std::vector<int> rightEdges;
};

// The format code of enlarged pixels that are shown inverted.
inline constexpr int kZoomedPixelsInverted = 3342344;

// Region shape codes of GetRegionStatistics.
inline constexpr int kRegionShapeEllipse = 11;

class CTarnImage {
public:
    // 1.
    virtual ~CTarnImage() = default;
    virtual bool ScreenToImagePoints(std::vector<POINT>& points) = 0;
    virtual bool ScreenToImage(POINT& point) = 0;
    virtual bool ImageToScreen(POINT& point) = 0;
    virtual bool ImageToScreenPoints(std::vector<POINT>& points) = 0;
    virtual bool ImageToSource(POINT& point) = 0;
    virtual bool ImageToSourcePoints(std::vector<POINT>& points) = 0;
    virtual bool SourceToImage(POINT& point) = 0;
    virtual bool SourceToImagePoints(std::vector<POINT>& points) = 0;
    // 10.
    virtual bool ImageToPatientPoints(const std::vector<POINT>& points, std::vector<CVector3>& out) = 0;
    virtual bool ImageToPatient(POINT point, CVector3& out) = 0;
    // The distances (signed, millimetres from the image plane) are filled when asked for.
    virtual bool PatientToImagePoints(const std::vector<CVector3>& points, std::vector<POINT>& out,
                                      std::vector<double>* distances) = 0;
    virtual bool PatientToImage(const CVector3& point, POINT& out, double* distance) = 0;
    virtual double GetPixelRatio();
    virtual bool ScreenToPatientPoints(const std::vector<POINT>& points, std::vector<CVector3>& out);
    virtual bool ScreenToPatient(POINT point, CVector3& out);
    virtual bool PatientToScreenPoints(const std::vector<CVector3>& points, std::vector<POINT>& out,
                                       std::vector<double>* distances);
    virtual bool PatientToScreen(const CVector3& point, POINT& out, double* distance);
    virtual bool GetImagePlane(CVector3& rowDirection, CVector3& columnDirection, CVector3& position);
    // 20.
    virtual bool GetSliceThickness(double& thickness);
    virtual std::uintptr_t ReservedQuery();
    // Millimetres per image pixel: x between columns, y between rows. False when the image has none.
    virtual bool GetPixelSpacing(double& x, double& y) = 0;
    virtual void SetPixelSpacing(double x, double y, bool wholeSeries) = 0;
    virtual bool GetScreenPixelSpacing(double& x, double& y) = 0;
    // True when pens and fonts are to be sized for an output device; the four values are then set.
    virtual bool GetOutputScale(double& o1, double& o2, double& o3, double& o4);
    virtual void GetZoom(double& x, double& y) = 0;
    virtual void GetImageSize(int& width, int& height, int& bitsPerPixel) = 0;
    // The pixel as 0x00BBGGRR.
    virtual std::uint32_t GetPixelColor(int x, int y) = 0;
    virtual void ReservedNotify(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, std::uintptr_t d,
                                std::uintptr_t e) = 0;
    // 30.
    virtual bool GetRegionStatistics(int shape, POINT a, POINT b, RegionStatistics* statistics) = 0;
    virtual bool GetPolygonStatistics(const std::vector<POINT>& points, RegionStatistics* statistics);
    // In the slot of a reserved test: the edge search some analyses ask of the source image.
    virtual bool FindEdgeProfile(EdgeProfileRequest& request) = 0;
    virtual bool GetSphereStatistics(const CVector3& centre, double radius, SphereStatistics& statistics) = 0;
    // An enlarged copy of the screen area between the two corners.
    virtual bool GetZoomedPixels(POINT topLeft, POINT bottomRight, double magnification,
                                 std::optional<graphics::Bitmap>& out);
    virtual bool ReservedFlag();
    virtual double ScaleValue(double raw);
    virtual std::string GetValueUnits();
    // Millimetres and true with a pixel spacing, otherwise pixels and false.
    virtual bool GetDistance(POINT a, POINT b, double& distance);
    virtual AnnotationList& GetAnnotations() = 0;
    // 40.
    virtual AnnotationList& GetSeriesAnnotations() = 0;
    virtual AnnotationList& GetStudyAnnotations() = 0;
    virtual std::vector<AnnotationPtr> FindAnnotations(const std::string& typeName);
    // The format code of the pixels the last GetZoomedPixels gave: kZoomedPixelsInverted when they are to be
    // shown with red, green and blue inverted; 0 by default.
    virtual int GetZoomedPixelsFormat();
};

// Converts a point of the image's source frame to the screen in place: SourceToImage, then ImageToScreen
// only when that succeeded. True when both succeeded.
bool ViewImageToScreen(CTarnImage& image, POINT& point);

// One answered row of an edge search: its source y and the x of its left and right edge, -1 where the row
// has none.
struct EdgeRow {
    int y = 0;
    int left = -1;
    int right = -1;
};

// Runs the edge search over the request's box (top to bottom, source pixels): resolution rows per pixel of
// height, at least one and at most one per image row (a box read from a file may be far taller than any
// image); the rows the image answered, each at its place in the box; none when the search failed.
std::vector<EdgeRow> SearchEdgeRows(CTarnImage& image, EdgeProfileRequest& request, double resolution);

} // namespace mervok::tarn::annotation
