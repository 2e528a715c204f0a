// The server's administration objects as the library calls them.
#pragma once

#include <server/admin_objects.h>
