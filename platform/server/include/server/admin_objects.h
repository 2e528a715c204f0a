// The server's four administration objects, created by ProgID through the object layer.
#pragma once

#include "server/codes.h"
#include "server/config_wizard.h"
#include "server/file_transfer.h"
#include "server/ldap_bean.h"
#include "server/pwd_encoder.h"
