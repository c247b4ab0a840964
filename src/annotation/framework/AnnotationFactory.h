// The one place where a type name becomes an annotation object: CreateAnnotation makes a new annotation of
// an accepted name, or a copy of a given source, and CreateAnnotationFromXml reads one from its element.
// Each folder of annotation kinds registers the constructors of its names in one table; an accepted name
// whose class is not registered gives an empty result, as an unknown name does.
#pragma once

#include "annotation/framework/AnnotationTypes.h"
#include "annotation/framework/TarnAnnotation.h"

#include "common/TarnException.h"
#include "common/xml/Element.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mervok::tarn::annotation {

// How the factory makes the object of one name: the class's default constructor with the name's arguments,
// and its copy constructor from a source of the same class.
struct AnnotationConstructors {
    std::function<std::unique_ptr<CTarnAnnotation>()> create;
    std::function<std::unique_ptr<CTarnAnnotation>(const CTarnAnnotation& source)> copy;

    explicit operator bool() const { return static_cast<bool>(create); }
};

// One row of a folder's registration table.
struct AnnotationRegistration {
    std::string_view typeName;
    AnnotationConstructors constructors;
};

// The source must be of the class the name selects (or derived from it); anything else is refused with an
// exception naming both, which the factory logs, instead of being copied as the wrong class.
template <class T>
const T& AnnotationSourceAs(const CTarnAnnotation& source)
{
    const T* typed = dynamic_cast<const T*>(&source);
    if (!typed) {
        throw Exception("CreateAnnotation: a source of type " + source.GetType() +
                        " cannot be copied as the class of the requested name");
    }
    return *typed;
}

// The constructors of class T, created with the given arguments.
template <class T, class... Args>
AnnotationConstructors ConstructorsOf(Args... args)
{
    return {[args...]() -> std::unique_ptr<CTarnAnnotation> { return std::make_unique<T>(args...); },
            [](const CTarnAnnotation& source) -> std::unique_ptr<CTarnAnnotation> {
                return std::make_unique<T>(AnnotationSourceAs<T>(source));
            }};
}

using AnnotationRegistrationTable = std::span<const AnnotationRegistration>;

// The registration tables of every folder of annotation kinds; the factory fills its registry from them
// once, before its first use. Defined with the list of folders, so the static library keeps every table.
std::vector<AnnotationRegistrationTable> AnnotationKindTables();

// Registers (or replaces) the constructors of an accepted name after start-up and gives those it replaces,
// so a caller can put them back. Not locked: call it before creating annotations on other threads.
// A name the factory does not accept throws Exception, as a misspelt name in a folder's table does.
AnnotationConstructors RegisterAnnotationType(std::string_view typeName, AnnotationConstructors constructors);
// True when the name is accepted and its class is registered.
bool IsAnnotationTypeAvailable(std::string_view typeName);

// A new annotation of the name, or a copy of the source when one is given and the name does not ignore it.
// Empty for a name that is not accepted (exactly, case-sensitive) or not available, and when creation
// fails; a failure is logged by the catch ladder.
AnnotationPtr CreateAnnotation(const std::string& typeName, const AnnotationPtr& source = nullptr);

// A new annotation of the element's "type" read from the element; empty without an element or a "type", when
// the factory gives nothing or when the annotation's FromXML refuses the element.
AnnotationPtr CreateAnnotationFromXml(const xmlcc::ElementPtr& element);

} // namespace mervok::tarn::annotation
