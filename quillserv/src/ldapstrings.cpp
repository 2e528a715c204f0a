/*
 * Builds the attribute-value strings, attribute lists and search filters sent to the directory,
 * and converts bytes to and from hexadecimal. Text values are checked for separators before they
 * are joined, because a separator inside a value would shift all that follows it. A filter stays a
 * closed expression after each step: a new condition goes in before the last parenthesis. Failed
 * steps leave the filter text as it was and clear a flag, which stays cleared until the object
 * class is set again.
 */
#include "ldapstrings.h"

#include "vzlog.h"

#include <cstring>

namespace quillserv {
namespace {

// Two calls give, for example, "appname~{value}~Demo~{attrib}~modnum~{value}~1". The value is not
// checked here, so callers with free text must do that first.
bool Append(std::string& values, const char* name, std::string_view value, bool last) {
    values += name;
    values += kValueSep;
    values += value;
    if (!last) values += kAttribSep;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool AppendAttrValue(std::string& values, const char* name, const char* value, bool last) {
    std::string_view text = value ? value : "";
    if (HoldsSeparator(text)) {
        LogMessage(kLogError, "AppendAttrValue - value of %s holds a separator, refused\n", name);
        return false;
    }
    return Append(values, name, text, last);
}

bool AppendAttrValueRec(std::string& values, const char* name, const std::string& value, bool last) {
    return AppendAttrValue(values, name, value.c_str(), last);
}

bool AppendAttrValueInt(std::string& values, const char* name, std::int32_t value, bool last) {
    // Digits and a minus sign cannot form a separator, so numbers need no check.
    return Append(values, name, std::to_string(value), last);
}

bool AppendAttrValueTime(std::string& values, const char* name, std::time_t value, bool last) {
    return Append(values, name, std::to_string(static_cast<long long>(value)), last);
}

CAttrList::CAttrList() { std::memset(buffer_, 0, sizeof buffer_); }

void CAttrList::Add(std::initializer_list<const char*> names) {
    std::memset(buffer_, 0, sizeof buffer_);
    std::size_t length = 0;
    std::size_t index = 0;
    for (const char* name : names) {
        ++index;
        std::size_t n = std::strlen(name);
        // One byte is kept back for the NUL that the cleared buffer already holds.
        if (length + n > sizeof buffer_ - 1) {
            LogMessage(kLogError, "CAttrList::Add - could not add attribute: %s to list", name);
            return;
        }
        std::memcpy(buffer_ + length, name, n);
        length += n;
        if (index < names.size() && length < sizeof buffer_ - 1) buffer_[length++] = ',';
    }
}

void CLDAPFilter::SetObjectClass(const char* objectClass) {
    valid_ = true;
    text_.clear();
    if (objectClass) text_ = std::string("(&(objectclass=") + objectClass + "))";
}

CLDAPFilter CLDAPFilter::Group(int kind) {
    CLDAPFilter group;
    group.text_ = kind == 1 ? "(|)" : "(&)";
    return group;
}

void CLDAPFilter::AddCondition(const char* name, std::string_view value, int op) {
    // The tables are indexed by operator, and slot 0 is unused. LDAP filters have no strict
    // comparison, so "less" and "greater" negate the opposite one: appprofid greater than 500
    // becomes "(!(appprofid<=500))".
    static const char* const kOpen[] = {"", "(", "(", "(", "(!(", "(!("};
    static const char* const kOp[] = {"", "=", ">=", "<=", ">=", "<="};
    static const char* const kClose[] = {"", "))", "))", "))", ")))", ")))"};
    if (op < kOpEqual || op > kOpGreater || text_.empty()) {
        valid_ = false;
        return;
    }
    // The filter's own closing parenthesis is taken off here, and the last one in kClose puts it
    // back.
    text_.pop_back();
    text_ += kOpen[op];
    text_ += name;
    text_ += kOp[op];
    text_ += value;
    text_ += kClose[op];
}

void CLDAPFilter::AddIntCondition(const char* name, std::int32_t value, int op) {
    AddCondition(name, std::to_string(value), op);
}

void CLDAPFilter::AddStringCondition(const char* name, std::string_view value, int op) {
    if (HoldsSeparator(value)) {
        LogMessage(kLogError, "CLDAPFilter - value of %s holds a separator, refused\n", name);
        valid_ = false;
        return;
    }
    // Escaping keeps parentheses and asterisks in a value from being read as filter syntax.
    AddCondition(name, EscapeFilterValue(value), op);
}

void CLDAPFilter::InsertBeforeLast(std::string_view text) {
    if (text_.empty()) {
        valid_ = false;
        return;
    }
    text_.insert(text_.size() - 1, text);
}

void CLDAPFilter::InsertBeforeLast(const CLDAPFilter& group) {
    if (!group.valid_) valid_ = false;
    InsertBeforeLast(std::string_view(group.text_));
}

void HexEncode(const std::uint8_t* bytes, char* out, std::size_t n) {
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 15];
    }
    out[2 * n] = '\0';
}

int HexDecode(const char* text, std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i + 2 <= n; i += 2) {
        int high = HexDigit(text[i]);
        if (high < 0) return 0;
        // Read only after the first digit was accepted, so a text that ends early stops at its
        // NUL.
        int low = HexDigit(text[i + 1]);
        if (low < 0) return 0;
        bytes[i / 2] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return 1;
}

}  // namespace quillserv
