// The annotation library's geometry: value types and helpers in one include.
#pragma once

#include "annotation/geometry/Angle.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "annotation/geometry/Matrix3.h"
#include "annotation/geometry/Point.h"
#include "annotation/geometry/Shapes2D.h"
#include "annotation/geometry/Vector3.h"
