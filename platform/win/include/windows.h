// The window layer as the designer's code sees it: one include for every Win32 name it uses.
#pragma once

#include "win/types.h"
