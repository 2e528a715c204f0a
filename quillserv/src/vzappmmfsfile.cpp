/*
 * Has the server copy a version's media file by modifying the source file's entry: the entry name
 * and the first three values identify the source, the dest values the target. The media itself
 * does not pass through here.
 */
#include "ldapinterface.h"
#include "vzapplication.h"
#include "vzappmmfs.h"
#include "vzlog.h"
#include "vzresults.h"

namespace quillserv {

int VZAppMMFSFile::Modify(const char* sourceFile, const char* targetFile, int sourceAppId, int sourceVersion,
                          int targetAppId, int targetVersion) {
    // A null path becomes empty text, since the log's %s and the std::string built for the name
    // both need a real pointer.
    const char* source = sourceFile ? sourceFile : "";
    const char* target = targetFile ? targetFile : "";
    LogMessage(kLogTrace, "VZAppMMFSFile::Modify, SourceMISA=%s, SourceApp=%d, SourceVersion=%d\n", source,
               sourceAppId, sourceVersion);
    LogMessage(kLogTrace, "VZAppMMFSFile::Modify, TargetMISA=%s, TargetApp=%d, TargetVersion=%d\n", target,
               targetAppId, targetVersion);
    CLDAP* ldap = CLDAP::Instance();
    std::string dn = JoinDn({{"mmfsfileid", source},
                             {"appprofid", std::to_string(sourceAppId)},
                             {"appvernum", std::to_string(sourceVersion)}},
                            ',', ldap->GetLdapSuffix());
    std::string values;
    // The chain stops at the first value that cannot be appended, and nothing is sent. The last
    // append alone passes true, so a value added behind it has to take that flag over.
    if (!AppendAttrValue(values, "mmfsfileid", source, false) ||
        !AppendAttrValueInt(values, "appprofid", sourceAppId, false) ||
        !AppendAttrValueInt(values, "appvernum", sourceVersion, false) ||
        !AppendAttrValue(values, "destmmfsfileid", target, false) ||
        !AppendAttrValueInt(values, "destappprofid", targetAppId, false) ||
        !AppendAttrValueInt(values, "destappvernum", targetVersion, true))
        return kRcFailed;
    if (FAILED(ldap->Modify(dn, values, 1))) {
        ldap->LogLastError("VZAppMMFSFile::Modify");
        return kRcFailed;
    }
    LogMessage(kLogTrace, "VZAppMMFSFile::Modify OK, SourceMISA=%s, TargetMISA=%s\n", source, target);
    return 0;
}

}  // namespace quillserv
