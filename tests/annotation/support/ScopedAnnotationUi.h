// Injects a dialog interface for every annotation tool for the length of a test, then puts the previous one
// (normally none, so the null interface) back.
#pragma once

#include "annotation/framework/dialogs/AnnotationUi.h"

namespace mervok::tarn::annotation::testing {

class ScopedAnnotationUi {
public:
    explicit ScopedAnnotationUi(IAnnotationUi& ui) : m_previous(InjectAnnotationUi(&ui)) {}
    ~ScopedAnnotationUi() { InjectAnnotationUi(m_previous); }
    ScopedAnnotationUi(const ScopedAnnotationUi&) = delete;
    ScopedAnnotationUi& operator=(const ScopedAnnotationUi&) = delete;

private:
    IAnnotationUi* m_previous;
};

} // namespace mervok::tarn::annotation::testing
