// The bean's error list: the errors of the last failed call, and the values the server
// hands back through error records.
#pragma once

#include <string>
#include <vector>

#include "server/ldap_bean.h"

namespace quill::server {

struct ErrorRecord {
    long code = 0;
    long level = 1;
    std::string attribute;
    std::string text1;
    std::string text2;
};

using ErrorRecords = std::vector<ErrorRecord>;

// A COM snapshot of the records; the bean keeps collecting into its own list.
ILDAPErrorList* MakeErrorList(const ErrorRecords& records);

}  // namespace quill::server
