// The object layer as the system's code sees it: one include for every COM name it uses.
#pragma once

#include "com/types.h"
#include "com/unknown.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/classes.h"
