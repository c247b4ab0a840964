// The pictures compiled into the program.
#pragma once

#include <QIcon>

// The service's icon (tray icon and about box).
QIcon ServiceIcon();
