/*
 * Flips the verbose flag on its key and composes the report from the image's lumbar films, against
 * a norm set built once on first use.
 */
#include "annotation/chiro/penning/AnnotationChiroPenningLumbarOUT.h"

namespace mervok::tarn::annotation {

bool CAnnotationChiroPenningLumbarOUT::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key == kKeyVerbose) {
        m_verbose = !m_verbose;
    }
    return key == kKeyVerbose || key == kKeyNorms;
}

std::string CAnnotationChiroPenningLumbarOUT::ComposeReport(CTarnImage& image) const
{
    static const PenningNormSet norms = LumbarNorms();
    return ComposeText(image, m_verbose, norms);
}

} // namespace mervok::tarn::annotation
