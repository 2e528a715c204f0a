// The libraries' framework as their code sees it: one include for the application object,
// the module state and the window layer beneath them.
#pragma once

#include "windows.h"

#include "mfc/module_state.h"
#include "mfc/winapp.h"
#include "mfc/dialog.h"
#include "mfc/object.h"
#include "mfc/property_sheet.h"
