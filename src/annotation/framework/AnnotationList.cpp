/*
 * Searches the filed annotations by the type names the objects themselves report, since Insert can
 * file one under another name.
 */
#include "annotation/framework/AnnotationList.h"

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

bool IsOfTypeOrAlias(const CTarnAnnotation& annotation, const std::string& typeName)
{
    return annotation.GetType() == typeName || annotation.GetAliasTypeName() == typeName;
}

AnnotationList::iterator AnnotationList::Add(const AnnotationPtr& annotation)
{
    // A null annotation is filed under the empty name, ahead of any other name; both searches skip
    // it.
    return Insert(annotation ? annotation->GetType() : std::string(), annotation);
}

AnnotationPtr AnnotationList::FindFirstByType(const std::string& typeName) const
{
    for (const auto& [name, annotation] : m_entries) {
        if (annotation && IsOfTypeOrAlias(*annotation, typeName)) {
            return annotation;
        }
    }
    return {};
}

AnnotationPtr AnnotationList::FindFirstFiledAs(const std::string& typeName) const
{
    // The walk goes on past this name's entries to the end of the map, but does not start when
    // nothing is filed under the name.
    for (auto it = m_entries.find(typeName); it != m_entries.end(); ++it) {
        if (it->second && it->second->GetType() == typeName) {
            return it->second;
        }
    }
    return {};
}

} // namespace mervok::tarn::annotation
