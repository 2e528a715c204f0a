// The designer's services around the window system: message boxes and the program and
// help folders.
#pragma once

#include "vzcommon/msgbox.h"
#include "vzcommon/progdir.h"
