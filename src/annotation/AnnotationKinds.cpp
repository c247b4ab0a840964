// The folders of annotation kinds whose classes the factory can create. Each folder registers its names in
// one table; a folder that comes with new kinds adds its table here.
#include "annotation/chiro/ao/AOKinds.h"
#include "annotation/chiro/blair/BlairKinds.h"
#include "annotation/chiro/common/ChiroCommonKinds.h"
#include "annotation/chiro/curves/CurveKinds.h"
#include "annotation/chiro/epic/EpicKinds.h"
#include "annotation/chiro/ilium/IliumKinds.h"
#include "annotation/chiro/lines/ChiroLineKinds.h"
#include "annotation/chiro/loc/LocKinds.h"
#include "annotation/chiro/measure/ChiroMeasureKinds.h"
#include "annotation/chiro/nucca/NuccaKinds.h"
#include "annotation/chiro/penning/PenningKinds.h"
#include "annotation/chiro/plumb/PlumbLineKinds.h"
#include "annotation/chiro/relative/ChiroRelativeKinds.h"
#include "annotation/chiro/templates/TemplateKinds.h"
#include "annotation/chiro/uc/UpperCervicalKinds.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/general/FigureToolKinds.h"
#include "annotation/general/MeasurementToolKinds.h"
#include "annotation/general/ViewToolKinds.h"
#include "annotation/general/measure/MeasureKinds.h"
#include "annotation/general/podiatry/PodiatryKinds.h"
#include "annotation/general/roi/RoiKinds.h"
#include "annotation/general/shapes/ShapeKinds.h"
#include "annotation/general/space3d/Space3DKinds.h"
#include "annotation/general/spine/SpineMarkerKinds.h"

namespace mervok::tarn::annotation {

// Collects the registration rows of the annotation folders by calling one function per folder and
// returning their tables together. The vector is built anew on each call and belongs to the
// caller, with the tables in the order written here. This function creates no annotation itself;
// it only hands over the rows that pair type names with constructors.
std::vector<AnnotationRegistrationTable> AnnotationKindTables()
{
    // A folder's rows are part of the result only if its function is called in this list;
    // including its header adds nothing by itself. The braces build an initializer list whose
    // elements are copied into the vector, so the table type has to stay copyable.
    return {
        ShapeKinds(),
        MeasureKinds(),
        FigureToolKinds(),
        MeasurementToolKinds(),
        ViewToolKinds(),
        RoiKinds(),
        SpineMarkerKinds(),
        PodiatryKinds(),
        Space3DKinds(),
        ChiroCommonKinds(),
        ChiroRelativeKinds(),
        ChiroMeasureKinds(),
        PlumbLineKinds(),
        ChiroLineKinds(),
        BlairKinds(),
        UpperCervicalKinds(),
        PenningKinds(),
        CurveKinds(),
        AOKinds(),
        NuccaKinds(),
        LocKinds(),
        IliumKinds(),
        TemplateKinds(),
        EpicKinds(),
    };
}

} // namespace mervok::tarn::annotation
