// The window layer as the designer's code sees it: one include for every Win32 name it uses.
#pragma once

#include "win/types.h"
#include "win/messages.h"
#include "win/assert.h"
#include "win/window.h"
#include "win/gdi.h"
#include "win/menu.h"
#include "win/cursor.h"
#include "win/dialog_box.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/dialog.h"
#include "win/controls.h"
#include "win/commctrl.h"
#include "win/propsheet.h"
#include "win/commdlg.h"
#include "win/system.h"
