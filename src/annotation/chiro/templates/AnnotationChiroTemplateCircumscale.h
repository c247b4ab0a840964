// The circumscale: rings in quarter-inch steps around a centre on the template's lower edge, the major ones
// numbered at both ends for the AO or the NUCCA reading of an atlas or axis diameter.
#pragma once

#include "annotation/chiro/templates/AnnotationChiroTemplate.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroTemplateCircumscale : public CAnnotationChiroTemplate {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_T_CIRCUMSCALE";
    // How the rings are numbered.
    static constexpr int kAONumbers = 0;
    static constexpr int kNUCCANumbers = 1;

    explicit CAnnotationChiroTemplateCircumscale(double rotation = 0.0, int kind = kNUCCANumbers);
    CAnnotationChiroTemplateCircumscale(const CAnnotationChiroTemplateCircumscale&) = default;

    void PaintTemplate(CTarnImage& image, graphics::Canvas& canvas) override;
    // The numbering is all the painting reads besides the frame.
    std::optional<std::string> PaintedState() const override { return std::to_string(m_kind); }
    // Three by six inches.
    void GetTemplateSize(double& width, double& height) const override;

    int Kind() const { return m_kind; }

protected:
    CAnnotationChiroTemplateCircumscale(std::string typeName, double rotation, int kind);

private:
    int m_kind;
};

} // namespace mervok::tarn::annotation
