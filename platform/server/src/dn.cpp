/*
 * Takes distinguished names apart with libldap and rebuilds them in one comparable spelling.
 * ParseDn splits both the name and the suffix, compares their tails in that spelling and hands
 * back just the RDNs in front of the suffix, which the ParsedDn methods then search. Attribute
 * types are lowered while splitting; values keep their case until Canonical lowers them for a
 * comparison.
 */
#include "dn.h"

#include <ldap.h>

#include <algorithm>
#include <cctype>

namespace quill::server {

namespace {

std::string Lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::optional<std::vector<Rdn>> Split(const std::string& dn)
{
    LDAPDN parsed = nullptr;
    if (ldap_str2dn(dn.c_str(), &parsed, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS) return std::nullopt;
    std::vector<Rdn> out;
    // An empty DN parses successfully but leaves `parsed` null, so it comes out as zero RDNs.
    for (int i = 0; parsed && parsed[i]; ++i) {
        Rdn rdn;
        for (int k = 0; parsed[i][k]; ++k) {
            LDAPAVA* ava = parsed[i][k];
            // A value given in the "#hex" form is BER data rather than text, so the whole DN is
            // refused.
            if (ava->la_flags & LDAP_AVA_BINARY) {
                ldap_dnfree(parsed);
                return std::nullopt;
            }
            rdn.emplace_back(Lower(std::string(ava->la_attr.bv_val, ava->la_attr.bv_len)),
                             std::string(ava->la_value.bv_val, ava->la_value.bv_len));
        }
        out.push_back(std::move(rdn));
    }
    ldap_dnfree(parsed);
    return out;
}

std::string Canonical(const std::vector<Rdn>& rdns, std::size_t from)
{
    std::string s;
    for (std::size_t i = from; i < rdns.size(); ++i) {
        if (i > from) s += ',';
        for (std::size_t k = 0; k < rdns[i].size(); ++k) {
            if (k) s += '+';
            s += rdns[i][k].first + "=" + Lower(rdns[i][k].second);
        }
    }
    return s;
}

}  // namespace

std::string NormalizeSuffix(const std::string& dn)
{
    auto rdns = Split(dn);
    return rdns ? Canonical(*rdns, 0) : Lower(dn);
}

std::optional<std::string> ParsedDn::Value(const std::string& type, bool anyRdn) const
{
    // Stored types are lower case, so `type` must be too. The alias works one way: asking for
    // "uid" also finds "userid", not the reverse.
    for (std::size_t i = 0; i < rdns.size() && (anyRdn || i == 0); ++i)
        for (const auto& [t, v] : rdns[i])
            if (t == type || (type == "uid" && t == "userid")) return v;
    return std::nullopt;
}

bool ParsedDn::FirstRdnHas(std::initializer_list<const char*> types) const
{
    // With the sizes equal, {"cn"} does not match "cn=a+uid=b".
    if (rdns.empty() || rdns.front().size() != types.size()) return false;
    for (const char* t : types)
        if (!std::any_of(rdns.front().begin(), rdns.front().end(), [&](const auto& ava) { return ava.first == t; }))
            return false;
    return true;
}

std::optional<ParsedDn> ParseDn(const std::string& dn, const std::string& suffix)
{
    auto rdns = Split(dn);
    auto suffixRdns = Split(suffix);
    // The suffix itself is refused as well, so a result has at least one RDN and the subtraction
    // below cannot wrap.
    if (!rdns || !suffixRdns || rdns->size() <= suffixRdns->size()) return std::nullopt;
    std::size_t keep = rdns->size() - suffixRdns->size();
    if (Canonical(*rdns, keep) != Canonical(*suffixRdns, 0)) return std::nullopt;
    ParsedDn out;
    out.rdns.assign(rdns->begin(), rdns->begin() + long(keep));
    return out;
}

}  // namespace quill::server
