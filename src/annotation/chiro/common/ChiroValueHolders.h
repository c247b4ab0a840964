// Invisible annotations that carry one number the user read off a template (a C or A value in inches, the
// CAB angle in degrees) into the image's list, where the report boxes find them by type name.
#pragma once

#include "annotation/framework/MeasurementRanges.h"
#include "annotation/framework/TarnAnnotation.h"

#include <string>

namespace mervok::tarn::annotation {

// The one body of every holder: idle from construction, no points, drawn as nothing, its value in the XML
// child "value".
class CChiroValueHolder : public CTarnAnnotation {
public:
    bool IsAnalysisMember() const override { return true; }
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    // The value as written (a negative C or A included); "value" text that is no number gives 0.0, a missing
    // child or attribute keeps the value. A value no reading of its kind can have is not read (0, with one
    // WARNING): such a holder is no value at all, so no report takes it.
    int FromXML(xmlcc::ElementPtr element) override;
    double GetValue(CTarnImage& image) override;

    double Value() const { return m_value; }

protected:
    CChiroValueHolder(std::string typeName, double value, const MeasurementRange& range);

private:
    double m_value = 0.0;
    MeasurementRange m_range; // the values a reading of the kind can take
};

// The AO C and A values are diameters, stored without sign.
class CAnnotationChiroAO_C : public CChiroValueHolder {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_C";
    explicit CAnnotationChiroAO_C(double value = 0.0);
};

class CAnnotationChiroAO_A : public CChiroValueHolder {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_A";
    explicit CAnnotationChiroAO_A(double value = 0.0);
};

// A signed angle.
class CAnnotationChiroAO_CAB : public CChiroValueHolder {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_CAB";
    explicit CAnnotationChiroAO_CAB(double value = 0.0) : CChiroValueHolder(kTypeName, value, kDegreesRange) {}
};

class CAnnotationChiroNUCCA_C : public CChiroValueHolder {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_C";
    explicit CAnnotationChiroNUCCA_C(double value = 0.0) : CChiroValueHolder(kTypeName, value, kInchesRange) {}
};

class CAnnotationChiroNUCCA_A : public CChiroValueHolder {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_A";
    explicit CAnnotationChiroNUCCA_A(double value = 0.0) : CChiroValueHolder(kTypeName, value, kInchesRange) {}
};

} // namespace mervok::tarn::annotation
