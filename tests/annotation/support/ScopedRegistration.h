// Registers constructors for a factory name for the length of a test, then puts the previous ones back.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

#include <string>
#include <string_view>

namespace mervok::tarn::annotation::testing {

class ScopedRegistration {
public:
    ScopedRegistration(std::string_view name, AnnotationConstructors constructors)
        : m_name(name),
          m_previous(RegisterAnnotationType(name, std::move(constructors)))
    {}
    ~ScopedRegistration() { RegisterAnnotationType(m_name, std::move(m_previous)); }
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;

private:
    std::string m_name;
    AnnotationConstructors m_previous;
};

} // namespace mervok::tarn::annotation::testing
