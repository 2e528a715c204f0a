/*
 * Creates, deletes and copies the server's entries for single voice and fax blocks. Manipulate
 * chooses New or Delete by operation code, while Modify is called directly and sends its operation
 * on as a value. The requests name their entry through RecordDN, and one the server refuses is
 * logged and becomes kRcFailed.
 */
#include "ldapinterface.h"
#include "vzapplication.h"
#include "vzappmmfs.h"
#include "vzlog.h"
#include "vzresults.h"

#include <com/bstr.h>

namespace quillserv {

namespace {

// File, id and type together form one name component, so the same id can exist once as voice and
// once as fax. File F, id 7 and type 1 give "mmfsfileid=F+mmfsrecid=7+mmfsrectype=1,<suffix>".
std::string RecordDN(const char* file, int recordId, int recordType) {
    return JoinDn({{"mmfsfileid", file ? file : ""},
                   {"mmfsrecid", std::to_string(recordId)},
                   {"mmfsrectype", std::to_string(recordType)}},
                  '+', CLDAP::Instance()->GetLdapSuffix());
}

}  // namespace

int VZAppMMFSRecord::New(int itemId, int mediaType, const char* mmfsFile) {
    LogMessage(kLogTrace, "VZAppMMFSRecord::New, ItemID=%d, MediaType=%d\n", itemId, mediaType);
    CLDAP* ldap = CLDAP::Instance();
    std::string values;
    AppendAttrValueInt(values, "mmfsoperationtype", 0, true);
    BSTR result = nullptr;
    HRESULT hr = ldap->Add(RecordDN(mmfsFile, itemId, mediaType), values, &result, 1);
    // The returned string belongs to this caller and is freed before the result is tested, so the
    // failure path releases it too.
    if (result) SysFreeString(result);
    if (FAILED(hr)) {
        ldap->LogLastError("VZAppMMFSRecord::New");
        return kRcFailed;
    }
    return 0;
}

int VZAppMMFSRecord::Delete(int itemId, int mediaType, const char* mmfsFile) {
    LogMessage(kLogTrace, "VZAppMMFSRecord::Delete, ItemID=%d, MediaType=%d\n", itemId, mediaType);
    CLDAP* ldap = CLDAP::Instance();
    if (FAILED(ldap->Delete(RecordDN(mmfsFile, itemId, mediaType), 1))) {
        ldap->LogLastError("VZAppMMFSRecord::Delete");
        return kRcFailed;
    }
    return 0;
}

int VZAppMMFSRecord::Modify(int operation, const char* sourceFile, const char* targetFile, int sourceItem,
                            int targetItem) {
    LogMessage(kLogTrace, "VZAppMMFSRecord::Modify, Operation=%d, SourceItem=%d, TargetItem=%d\n", operation,
               sourceItem, targetItem);
    CLDAP* ldap = CLDAP::Instance();
    std::string values;
    // The source record is named with record type 0 whatever the item's media type: the server
    // finds it by file and id.
    if (!AppendAttrValue(values, "mmfsfileid", sourceFile, false) ||
        !AppendAttrValueInt(values, "mmfsrecid", sourceItem, false) ||
        !AppendAttrValue(values, "destmmfsfileid", targetFile, false) ||
        !AppendAttrValueInt(values, "destmmfsrecid", targetItem, false) ||
        !AppendAttrValueInt(values, "mmfsoperationtype", operation, true))
        return kRcFailed;
    // The entry name covers the source alone; the target file and item travel in the values.
    if (FAILED(ldap->Modify(RecordDN(sourceFile, sourceItem, 0), values, 1))) {
        ldap->LogLastError("VZAppMMFSRecord::Modify");
        return kRcFailed;
    }
    return 0;
}

// kItemRenewVoicePart ends in the default branch, so a caller that supports it must handle it
// beforehand, as AddFaxItem does.
int VZAppMMFSRecord::Manipulate(int operation, int itemId, int mediaType, const char* mmfsFile) {
    switch (operation) {
    case kItemAdd: return New(itemId, mediaType, mmfsFile);
    case kItemDelete: return Delete(itemId, mediaType, mmfsFile);
    default: return kRcFailed;
    }
}

}  // namespace quillserv
