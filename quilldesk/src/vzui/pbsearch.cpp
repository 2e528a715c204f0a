/*
 * Finds blocks of the engine's current program by kind, page and name pattern, and keeps the
 * settings that steer the search. The settings live in one shared object, which callers fill
 * before they run Query. Query takes the block handles from the engine, applies the chosen filter,
 * then the page scope, then MatchBlockPattern, and returns copied names. Page names are a separate
 * fetch that replaces the stored list.
 */
#include "vzui/pbsearch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include <quillcore.h>

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// s from its start equals p's first n characters, letters without case.
bool StartsWithFolded(const char* s, const char* p, std::size_t n)
{
    // The test of s[i] stops at the end of a short name, so s may be shorter than n; p must hold
    // at least n characters.
    for (std::size_t i = 0; i < n; ++i)
        if (!s[i] || Fold(s[i]) != Fold(p[i]))
            return false;
    return true;
}

} // namespace

bool MatchBlockPattern(const char* symbolName, const char* pattern)
{
    // Null counts as empty, and the part after the first '$' is what gets compared. Pattern
    // "ab*cd" against "page$ABxxCD" compares "AB" first, then tries "cd" from position 2 on and
    // finds it at 4, where the name also ends.
    const char* s = symbolName ? symbolName : "";
    if (const char* dollar = std::strchr(s, '$'))
        s = dollar + 1;
    const char* p = pattern ? pattern : "";
    std::size_t i = 0;
    for (; p[i] && p[i] != '*'; ++i)
        if (!s[i] || Fold(s[i]) != Fold(p[i]))
            return false;
    // Without a star both texts must end together, so an empty pattern matches only an empty name.
    if (!p[i])
        return !s[i];
    const char* rest = p + i + 1;
    std::size_t restLength = std::strlen(rest);
    if (restLength == 0)
        return true;
    // A closing star lifts the demand that the name ends with the match, and is left out of the
    // comparison.
    const bool openEnd = rest[restLength - 1] == '*';
    const std::size_t compared = openEnd ? restLength - 1 : restLength;
    const std::size_t sLength = std::strlen(s);
    for (std::size_t j = i; j <= sLength; ++j)
        if (StartsWithFolded(s + j, rest, compared) && (openEnd || s[j + compared] == '\0'))
            return true;
    return false;
}

bool TPBSearchInfo::AddToHistory(const std::string& text)
{
    if (std::find(history.begin(), history.end(), text) != history.end())
        return false;
    // A text that is already listed keeps its old place; only new ones are put in front.
    history.insert(history.begin(), text);
    if (history.size() > std::size_t(HistorySize))
        history.resize(HistorySize);
    return true;
}

int TPBSearchInfo::TypeIndexOf(const char* typeName)
{
    if (!typeName)
        return -1;
    for (int i = 0; i < qpfMaxPowerBlockType(); ++i)
        if (const char* name = qpfGetPowerBlockName(i); name && std::strcmp(name, typeName) == 0)
            return i;
    return -1;
}

std::vector<std::string> TPBSearchInfo::Query(bool stripPage)
{
    std::vector<std::string> found;
    const int type = searchType == SearchBlockType ? typeIndex : -1;
    const char* page = scopePageName == "Main" ? nullptr : scopePageName.c_str();
    const int room = qpfGetNumPBs();
    if (room <= 0) {
        blockCount = 0;
        return found;
    }
    auto handles = std::make_unique<qpfHandleType*[]>(std::size_t(room));
    const int count = std::min(room, qpfGetAllPBSymbols(handles.get()));
    // Counts the blocks looked at, not those found; a negative count from the engine becomes 0.
    blockCount = std::uint16_t(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        qpfHandleType* h = handles[std::size_t(i)];
        bool keep = false;
        switch (searchType) {
        case SearchAllBlocks: keep = true; break;
        case SearchIncomplete: keep = !qpfIsPBComplete(h); break;
        case SearchSuperBlockCalls: {
            const char* called = qpfGetSBName(h);
            // An empty super block name finds nothing rather than every block without a call.
            keep = !superBlockName.empty() && called && superBlockName == called;
            break;
        }
        case SearchBlockType: keep = qpfGetPBType(h) == type; break;
        case SearchVariable: keep = qpfIsPBUseVariable(h, variableName.c_str()) != 0; break;
        case SearchVoiceSentence: keep = qpfIsPBUseVSentence(h, voiceSentenceName.c_str()) != 0; break;
        default: break;
        }
        if (keep && scope == 1)
            keep = qpfIsPBInPage(h, page) != 0;
        const char* name = qpfGetSymbolName(h);
        if (!keep || !name || !MatchBlockPattern(name, pattern.c_str()))
            continue;
        std::string shown = name;
        if (stripPage)
            if (std::size_t d = shown.find('$'); d != std::string::npos)
                shown.erase(0, d + 1);
        found.push_back(shown);
    }
    return found;
}

bool TPBSearchInfo::FetchPageNames()
{
    // One slot more than MaxPages lets the engine show an overflow: a count of 251 answers true
    // while only 250 names are kept.
    const char* names[MaxPages + 1] = {};
    int n = qpfGetAllPageNames(names, MaxPages + 1);
    pageNames.clear();
    for (int i = 0; i < n && i < MaxPages; ++i)
        pageNames.emplace_back(names[i] ? names[i] : "");
    return n > MaxPages;
}

TPBSearchInfo& PBSearchInfo()
{
    static TPBSearchInfo info;
    return info;
}

std::string CutToField(const std::string& text) { return text.substr(0, TPBSearchInfo::NameSize - 1); }
