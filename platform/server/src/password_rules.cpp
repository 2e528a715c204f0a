/*
 * Refuses a new password that contains the user id in any letter case, repeats one character, or
 * steps through the character codes by one, up or down.
 */
#include "password_rules.h"

#include <strings.h>

#include <cctype>

#include "server/codes.h"

namespace quill::server {

long TrivialPasswordCode(const std::string& pw, const std::string& userId)
{
    if (pw.empty()) return 0;
    std::string lower;
    for (char c : pw) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    std::string id;
    for (char c : userId) id.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    if (!id.empty() && lower.find(id) != std::string::npos) return kPasswordTrivial;
    bool repeated = true, ascending = true, descending = true;
    // A single character leaves all three flags true, so the size tests below are what let "a"
    // pass; "ab" is too short to count as a sequence, while "abc" and "321" are refused.
    for (std::size_t i = 1; i < lower.size(); ++i) {
        repeated &= lower[i] == lower[0];
        ascending &= lower[i] == lower[i - 1] + 1;
        descending &= lower[i] == lower[i - 1] - 1;
    }
    if (pw.size() > 1 && repeated) return kPasswordRepeats;
    if (pw.size() > 2 && (ascending || descending)) return kPasswordSequence;
    return 0;
}

}  // namespace quill::server
