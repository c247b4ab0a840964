// The names the annotation factory accepts: every TA_ANNO_ name that can be asked for, with the class it
// creates, the type name the created object carries and its alias. The table is fixed; which classes are
// built into this program is the factory's registry's business.
#pragma once

#include <span>
#include <string_view>

namespace mervok::tarn::annotation {

struct AnnotationTypeName {
    std::string_view name;
    std::string_view className;
    // Empty when the object carries the name it was created by.
    std::string_view ownTypeNameIfDifferent;
    // What GetAliasTypeName gives beside the own type name; empty when the class has no alias.
    std::string_view aliasTypeName;
    // The name always makes a new object, even when the factory is given a source to copy.
    bool ignoresSource = false;

    std::string_view OwnTypeName() const { return ownTypeNameIfDifferent.empty() ? name : ownTypeNameIfDifferent; }
};

// All accepted names, in the order the factory tries them.
std::span<const AnnotationTypeName> AnnotationTypeNames();
// The entry of exactly that name (case-sensitive, no trimming), or nullptr.
const AnnotationTypeName* FindAnnotationTypeName(std::string_view name);

} // namespace mervok::tarn::annotation
