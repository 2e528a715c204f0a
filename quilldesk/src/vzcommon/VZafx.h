// The designer's own foundation: root object, collections, strings, exceptions, the fault
// report and internal checks.
#pragma once

#include "vzcommon/vzarglist.h"
#include "vzcommon/vzassert.h"
#include "vzcommon/vzexception.h"
#include "vzcommon/vzfault.h"
#include "vzcommon/vzmapwordtoob.h"
#include "vzcommon/vzobarray.h"
#include "vzcommon/vzobject.h"
#include "vzcommon/vzstring.h"
#include "vzcommon/vzwordarray.h"
