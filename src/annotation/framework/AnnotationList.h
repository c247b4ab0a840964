// The annotations of an image, filed by type name: walked in ascending type-name order and, within one
// name, in the order they were added.
#pragma once

#include "annotation/framework/AnnotationTypes.h"

#include <map>
#include <string>

namespace mervok::tarn::annotation {

// Whether the annotation's type name or alias type name is the given name: how one kind finds another.
bool IsOfTypeOrAlias(const CTarnAnnotation& annotation, const std::string& typeName);

class AnnotationList {
public:
    using Map = std::multimap<std::string, AnnotationPtr>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    AnnotationList() = default;
    virtual ~AnnotationList() { Clear(); }
    AnnotationList(const AnnotationList&) = default;
    AnnotationList& operator=(const AnnotationList&) = default;

    // Files the annotation under its own type name.
    iterator Add(const AnnotationPtr& annotation);
    iterator Insert(const std::string& typeName, const AnnotationPtr& annotation)
    {
        return m_entries.emplace(typeName, annotation);
    }
    // The first entry filed under the name, or end().
    iterator Find(const std::string& typeName) { return m_entries.find(typeName); }
    const_iterator Find(const std::string& typeName) const { return m_entries.find(typeName); }
    // The first annotation whose type name or alias type name is the given name, or an empty pointer.
    AnnotationPtr FindFirstByType(const std::string& typeName) const;
    // The first annotation, from the first entry filed under the name onwards, whose own type name is exactly
    // that name; an empty pointer when there is none.
    AnnotationPtr FindFirstFiledAs(const std::string& typeName) const;
    // Removes the entry and gives the position after it.
    iterator Erase(const_iterator position) { return m_entries.erase(position); }
    void Clear() { m_entries.clear(); }

    bool Empty() const { return m_entries.empty(); }
    std::size_t Size() const { return m_entries.size(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

private:
    Map m_entries;
};

} // namespace mervok::tarn::annotation
