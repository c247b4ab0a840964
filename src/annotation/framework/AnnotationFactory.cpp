/*
 * Turns annotation type names into objects through a map from name to constructors. The map is
 * filled from the folders' tables at the first call that needs it, then shared by registration,
 * lookup and creation without a lock. Creation from an element picks the class by its type
 * attribute and lets the new object read the rest.
 */
#include "annotation/framework/AnnotationFactory.h"

#include "annotation/framework/AnnotationTypeNames.h"

#include "common/Log.h"

#include <map>

namespace mervok::tarn::annotation {

namespace {

using Registry = std::map<std::string_view, AnnotationConstructors>;

// The table's own copy of the name, which lives as long as the program.
std::string_view AcceptedName(std::string_view typeName)
{
    // The map's keys are string_views, so a key taken from the caller's text would dangle once
    // that text is gone.
    const AnnotationTypeName* entry = FindAnnotationTypeName(typeName);
    if (!entry) {
        throw Exception("RegisterAnnotationType: " + std::string(typeName) + " is not an annotation type name");
    }
    return entry->name;
}

Registry BuildRegistry()
{
    Registry registry;
    for (const AnnotationRegistrationTable& table : AnnotationKindTables()) {
        for (const AnnotationRegistration& row : table) {
            registry[AcceptedName(row.typeName)] = row.constructors;
        }
    }
    return registry;
}

Registry& FilledRegistry()
{
    // When a table holds a refused name, the exception leaves the static unset and the next call
    // builds it again.
    static Registry registry = BuildRegistry();
    return registry;
}

} // namespace

AnnotationConstructors RegisterAnnotationType(std::string_view typeName, AnnotationConstructors constructors)
{
    // A name without an entry gets an empty slot here, so previous comes back empty; registering
    // that again makes the name unavailable, as it was.
    AnnotationConstructors& slot = FilledRegistry()[AcceptedName(typeName)];
    AnnotationConstructors previous = std::move(slot);
    slot = std::move(constructors);
    return previous;
}

bool IsAnnotationTypeAvailable(std::string_view typeName)
{
    const Registry& registry = FilledRegistry();
    const auto found = registry.find(typeName);
    return found != registry.end() && found->second;
}

AnnotationPtr CreateAnnotation(const std::string& typeName, const AnnotationPtr& source)
{
    try {
        const AnnotationTypeName* entry = FindAnnotationTypeName(typeName);
        if (!entry) {
            return nullptr;
        }
        const Registry& registry = FilledRegistry();
        const auto found = registry.find(entry->name);
        if (found == registry.end() || !found->second) {
            LogMessage("DEBUG: Annotation type %s is not available in this program", typeName.c_str());
            return nullptr;
        }
        const AnnotationConstructors& constructors = found->second;
        std::unique_ptr<CTarnAnnotation> made =
            source && !entry->ignoresSource ? constructors.copy(*source) : constructors.create();
        return AnnotationPtr(std::move(made));
    } catch (...) {
        LogCurrentException();
        return nullptr;
    }
}

AnnotationPtr CreateAnnotationFromXml(const xmlcc::ElementPtr& element)
{
    if (!element) {
        return nullptr;
    }
    const xmlcc::AttributePtr type = element->FindAttribute("type");
    if (!type) {
        return nullptr;
    }
    AnnotationPtr annotation = CreateAnnotation(type->GetValue());
    // A shared_ptr already owns the object here, so when the base FromXML sets the id, the id
    // registry receives a reference it can lock.
    if (!annotation || annotation->FromXML(element) == 0) {
        return nullptr;
    }
    return annotation;
}

} // namespace mervok::tarn::annotation
