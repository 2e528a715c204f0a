// The designer's own foundation: root object, collections, strings and internal checks.
#pragma once

#include "vzcommon/vzassert.h"
#include "vzcommon/vzmapwordtoob.h"
#include "vzcommon/vzobarray.h"
#include "vzcommon/vzobject.h"
#include "vzcommon/vzstring.h"
#include "vzcommon/vzwordarray.h"
