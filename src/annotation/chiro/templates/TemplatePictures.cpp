/*
 * Registers the embedded pictures on first use and passes the given id through unchanged.
 */
#include "annotation/chiro/templates/TemplatePictures.h"

#include "annotation/general/picture/PictureResources.h"

namespace mervok::tarn::annotation {

int TemplatePictureResource(int resourceId)
{
    // A local static is initialised once, even with several threads calling, so repeated
    // constructions do not register again.
    static const bool registered = [] {
        RegisterPictureResource(kFclPictureResource, embedded::FclTemplatePicture());
        RegisterPictureResource(kCabPictureResource, embedded::CabTemplatePicture());
        RegisterPictureResource(kVslPictureResource, embedded::VslTemplatePicture());
        return true;
    }();
    (void)registered;
    return resourceId;
}

} // namespace mervok::tarn::annotation
