// The flat texts exchanged with the directory bean: attribute-value strings for add and modify,
// result strings of a search, attribute lists and filters, and the hexadecimal form of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ldapvalues.h"

namespace quillserv {

// Appenders: name, "~{value}~", value, and "~{attrib}~" unless last. A text holding a separator
// is refused: nothing is appended and the result is false, so the caller fails without sending.
bool AppendAttrValue(std::string& values, const char* name, const char* value, bool last);
bool AppendAttrValueRec(std::string& values, const char* name, const std::string& value, bool last);
bool AppendAttrValueInt(std::string& values, const char* name, std::int32_t value, bool last);
bool AppendAttrValueTime(std::string& values, const char* name, std::time_t value, bool last);

// The attributes a search asks for, joined by ",", at most 1023 characters.
class CAttrList {
public:
    CAttrList();
    // Replaces the list; a name that no longer fits is logged and ends the list there.
    void Add(std::initializer_list<const char*> names);
    const char* Text() const { return buffer_; }

private:
    char buffer_[1024];
};

// Comparison operators of filter conditions.
enum LdapOp { kOpEqual = 1, kOpGreaterOrEqual = 2, kOpLessOrEqual = 3, kOpLess = 4, kOpGreater = 5 };

// A search filter "(&(objectclass=X)...)" to which conditions are added before its final ")".
// Text values are escaped. A condition that cannot be built (an unknown operator, or a value that
// holds a separator) makes the filter invalid, and the directory client refuses an invalid filter
// rather than run a broader search than the caller asked for.
class CLDAPFilter {
public:
    CLDAPFilter() = default;
    explicit CLDAPFilter(const char* objectClass) { SetObjectClass(objectClass); }

    void SetObjectClass(const char* objectClass);
    void AddIntCondition(const char* name, std::int32_t value, int op);
    void AddStringCondition(const char* name, std::string_view value, int op);
    void InsertBeforeLast(std::string_view text);
    // Inserts a group built with Group(); an invalid group makes this filter invalid too.
    void InsertBeforeLast(const CLDAPFilter& group);

    // "(|)" for kind 1, "(&)" for any other kind.
    static CLDAPFilter Group(int kind);

    const std::string& Text() const { return text_; }
    bool IsValid() const { return valid_; }

private:
    void AddCondition(const char* name, std::string_view value, int op);

    std::string text_;
    bool valid_ = true;
};

// Two upper-case hex digits per byte, high half first, then a NUL: out holds 2n+1 characters.
void HexEncode(const std::uint8_t* bytes, char* out, std::size_t n);
// Reads n hex characters (either case) into n/2 bytes; 0 at the first character that is not a
// hex digit (bytes decoded before it stay), else 1. Writes exactly n/2 bytes and no terminator.
int HexDecode(const char* text, std::uint8_t* bytes, std::size_t n);

}  // namespace quillserv
