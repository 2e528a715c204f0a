// The APPSERVICE entry: an application's assignment to system service 3, with the run-file path
// of its current version as the parameter.
#pragma once

#include <cstdint>
#include <string>

namespace quillserv {

class VZAppProfile;

struct VZAppServiceRec {
    std::int32_t appId = 0;
    std::int32_t sysServiceId = 3;
    std::int32_t customerId = 0;
    std::string appName;
    std::int32_t mediaType = 0;
    std::int32_t paramLength = 0;
    char param[256] = {};
    std::int32_t hidden = 0;
    std::int32_t customBuilt = 1;
    std::string serviceIdText = "QVRX";
    std::string description;

    void CopyFrom(const VZAppServiceRec& other) { *this = other; }
    // Application id, customer id, name, media type plus 1, description and, as the parameter,
    // the run-file path; every other field keeps its value.
    void FillFrom(const VZAppProfile& profile);
    bool operator==(const VZAppServiceRec& other) const;
};

class VZAppService {
public:
    // 0 found; 65 no entry (record untouched); 60 read failed; 62, 63, 64 or 44 search failed.
    static int Search(int customerId, int appId, std::int16_t serviceId, VZAppServiceRec* record);
    static int Add(const VZAppServiceRec& record);                                   // 0 or 36
    static int Delete(const VZAppServiceRec& record);                                // 0; 62, 63, 64 or 42
    static int Update(VZAppServiceRec* record, const VZAppProfile& profile, const char* notRead);  // 0; 62-64, 45
    // The parameter is written as hexadecimal text; false when a text holds a separator.
    static bool CreateAttrValList(const VZAppServiceRec& record, std::string* values);
    // 62, 63 or 64 for the first space error among the last directory errors, else fallback.
    static int MapSpaceErrors(int fallback);
};

}  // namespace quillserv

namespace quillserv {

// Undoes one change of an APPSERVICE entry made during a save that then failed, so the saved
// version keeps its assignment as it was.
class VZServiceChange {
public:
    void Added(const VZAppServiceRec& record) { kind_ = kAdded, record_ = record; }
    void Modified(const VZAppServiceRec& old) { kind_ = kModified, record_ = old; }
    void Deleted(const VZAppServiceRec& old) { kind_ = kDeleted, record_ = old; }
    void Undo();

private:
    enum { kNone, kAdded, kModified, kDeleted } kind_ = kNone;
    VZAppServiceRec record_;
};

}  // namespace quillserv
