// The AO atlas plane line: the upper-cervical PL line under its own name, still found as the PL line by its
// alias. It and the NUCCA PL line take the side of their reference points from the FCL line, which the
// frontal film of both analyses carries.
#pragma once

#include "annotation/chiro/uc/AnnotationChiroUCPL.h"

namespace mervok::tarn::annotation {

// A PL line whose reference points change roles against the first FCL line of the image.
class CChiroFCLSidedPL : public CAnnotationChiroUCPL {
public:
    bool CheckCSLSide(CTarnImage& image) override;

protected:
    using CAnnotationChiroUCPL::CAnnotationChiroUCPL;
};

class CAnnotationChiroAOAFP : public CChiroFCLSidedPL {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_AFP";

    CAnnotationChiroAOAFP() : CChiroFCLSidedPL(kTypeName) {}
};

} // namespace mervok::tarn::annotation
