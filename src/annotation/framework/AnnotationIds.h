// Annotation ids: the generator of new ids and the process-wide registry from id to the annotation that
// last took it (kept current by CTarnAnnotation::SetId; nothing in this program looks ids up in it).
#pragma once

#include "annotation/framework/AnnotationTypes.h"

#include <memory>
#include <string>

namespace mervok::tarn::annotation {

// 8 to 16 lower-case hexadecimal digits: four values of 0 to 32767, each "%02x". The generator is the
// library's own, so the C runtime's rand() sequence is left alone, and no call waits.
std::string MakeAnnotationId();

class AnnotationIdRegistry {
public:
    // Stores the reference under the id, replacing any entry there.
    static void Put(const std::string& id, std::weak_ptr<CTarnAnnotation> annotation);
    // Removes the entry under the id, whichever annotation it names.
    static void Remove(const std::string& id);
    static bool Contains(const std::string& id);
    // The annotation under the id while it lives, else an empty pointer.
    static AnnotationPtr Find(const std::string& id);
    static std::size_t Size();
};

} // namespace mervok::tarn::annotation
