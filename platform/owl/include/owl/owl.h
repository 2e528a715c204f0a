// The window framework as the designer sees it: one include for all of it.
#pragma once

#include "windows.h"

#include "owl/applicat.h"
#include "owl/control.h"
#include "owl/dialog.h"
#include "owl/except.h"
#include "owl/framewin.h"
#include "owl/geometry.h"
#include "owl/listbox.h"
#include "owl/mdi.h"
#include "owl/propsht.h"
#include "owl/module.h"
#include "owl/restable.h"
#include "owl/splashwin.h"
#include "owl/window.h"
