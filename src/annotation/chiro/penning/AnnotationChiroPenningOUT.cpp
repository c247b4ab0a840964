/*
 * Keeps the patient's sex as one flag: a key toggles it, the norm selection and the report heading
 * read it, and the XML carries it.
 */
#include "annotation/chiro/penning/AnnotationChiroPenningOUT.h"

#include "annotation/framework/AnnotationXmlHelpers.h"

namespace mervok::tarn::annotation {

bool CAnnotationChiroPenningOUT::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key == kKeyNorms) {
        m_patientIsMale = !m_patientIsMale;
        return true;
    }
    if (key == kKeyVerbose) {
        m_verbose = !m_verbose;
        return true;
    }
    return false;
}

const PenningNormSet& CAnnotationChiroPenningOUT::SelectedNorms() const
{
    // Both sets are built on the first call and live until the program ends, so the returned
    // reference stays valid when the flag changes.
    static const PenningNormSet male = MaleCervicalNorms();
    static const PenningNormSet female = FemaleCervicalNorms();
    return m_patientIsMale ? male : female;
}

std::string CAnnotationChiroPenningOUT::ComposeReport(CTarnImage& image) const
{
    // Heading and norms come from the same flag, so they cannot disagree.
    return ComposeText(image, m_patientIsMale, m_verbose, SelectedNorms());
}

void CAnnotationChiroPenningOUT::WriteOwnFlags(const xmlcc::ElementPtr& element) const
{
    AddXmlValueChild(element, "patient_is_male", m_patientIsMale ? "true" : "false");
}

void CAnnotationChiroPenningOUT::ReadOwnFlags(const xmlcc::Element& element)
{
    ReadPenningFlag(element, "patient_is_male", m_patientIsMale);
}

} // namespace mervok::tarn::annotation
