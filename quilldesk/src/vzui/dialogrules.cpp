/*
 * Checks and rewrites text from dialog fields without touching a window. The functions keep no
 * state and call no one but the two helpers below, so they can run in any order, and a null name
 * or text counts as empty.
 */
#include "vzui/dialogrules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool HasControlCharacter(const char* s)
{
    for (; *s; ++s)
        if (std::iscntrl(static_cast<unsigned char>(*s)))
            return true;
    return false;
}

bool HasOuterBlank(const char* s)
{
    // The length test comes first, since an empty string has no last character at s[n - 1].
    std::size_t n = std::strlen(s);
    return n && (std::isspace(static_cast<unsigned char>(s[0])) || std::isspace(static_cast<unsigned char>(s[n - 1])));
}

} // namespace

bool IsValidProgramName(const char* name)
{
    if (!name || !*name || HasControlCharacter(name) || HasOuterBlank(name))
        return false;
    return std::strpbrk(name, "\"*+,./:;<=>?\\|") == nullptr;
}

bool ParseScale(const char* text, long& percent)
{
    if (!text)
        return false;
    std::string s = text;
    // Four characters are enough for "100%". Asking for a leading digit refuses a lone "%", so
    // atol below gets at least one digit.
    if (s.empty() || s.size() > 4 || !std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    bool seenPercent = false;
    for (char c : s) {
        if (c == '%') {
            if (seenPercent)
                return false;
            seenPercent = true;
        } else if (!std::isdigit(static_cast<unsigned char>(c)) || seenPercent) {
            return false; // a digit after '%', or anything else
        }
    }
    if (seenPercent)
        s.pop_back(); // the '%' can only be the last character here
    long value = std::atol(s.c_str());
    if (value < 35 || value > 100)
        return false;
    percent = value;
    return true;
}

std::string TrimBlockName(const char* text)
{
    // The cut comes before the trimming, so leading blanks use up part of the 30 characters.
    std::string s = text ? std::string(text).substr(0, 30) : std::string();
    const char* ws = " \t\n\v\f\r";
    std::size_t first = s.find_first_not_of(ws);
    if (first == std::string::npos)
        return {};
    s = s.substr(first, s.find_last_not_of(ws) - first + 1);
    for (char& c : s)
        if (c == ' ')
            c = '_';
    return s;
}

std::string PageListEntry(const char* name, int kind, bool exported)
{
    if (kind != 1)
        return name ? name : "";
    char line[64];
    // The precision cuts a longer name at 16, so the line is at most 25 characters.
    std::snprintf(line, sizeof line, "%-16.16s\t%s", name ? name : "", exported ? "Export" : "Internal");
    return line;
}

bool IsValidPageName(const char* name)
{
    return name && *name && std::strlen(name) <= 15 && !HasControlCharacter(name) && !HasOuterBlank(name);
}
