// APPIMP entries (which applications a version imports) and APPRPL entries (which restriction
// and permission lists a version uses, and how often), kept in step with an open application's
// lists.
#pragma once

#include "vzapplists.h"

namespace quillserv {

class VZAppImpInterface {
public:
    // Delete all of the version's entries, then add one per element; 0 or 60.
    static int Update(int customerId, int appId, int version, const ImportRecs& list);
    static int Delete(int customerId, int appId, int version);
    static int Add(int customerId, int appId, int version, const ImportRecs& list);
    // 0 when every listed application exists, is importable and visible; else 104.
    static int CheckImportedApps(const ImportRecs& list);
};

class VZAppRPLInterface {
public:
    static int Update(int customerId, int appId, int version, const ResPermRecs& list);
    static int Delete(int customerId, int appId, int version);
    static int Add(int customerId, int appId, int version, const ResPermRecs& list);
};

}  // namespace quillserv
