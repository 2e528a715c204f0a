// The Find PowerBlock search: its settings and history for the whole run, the name pattern,
// and the query over the engine's blocks of the active program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct qpfHandleType;
class TFindPBDialog;

// A symbol name against a find pattern: '*' stands for any text (a lone one for every name),
// letters compare without case; a name "page$block" is matched by its block part.
bool MatchBlockPattern(const char* symbolName, const char* pattern);

enum PBSearchType : std::int16_t {
    SearchAllBlocks = 0,
    SearchIncomplete = 1,
    SearchSuperBlockCalls = 2,
    SearchBlockType = 3,
    SearchVariable = 4,
    SearchVoiceSentence = 5,
};

class TPBSearchInfo {
public:
    static constexpr int MaxPages = 250;
    static constexpr int HistorySize = 10;
    static constexpr int NameSize = 40;

    // The text goes to the top of the history unless it is there already (exact); the
    // oldest of ten drops out. True when it was added.
    bool AddToHistory(const std::string& text);
    // The blocks of the engine's current program that pass the filters, as the list shows
    // them: without their page prefix when stripPage.
    std::vector<std::string> Query(bool stripPage);
    // The current program's page names (copied); true when it has more than MaxPages.
    bool FetchPageNames();
    // The type index of a type name among the engine's type names, or -1.
    static int TypeIndexOf(const char* typeName);

    std::vector<std::string> pageNames;
    std::int32_t typeIndex = -1;
    std::string pattern = "*";
    std::vector<std::string> history; // most recent first, at most HistorySize
    std::string variableName;
    std::string voiceSentenceName;
    std::string scopePageName = "Main";
    std::string superBlockName;
    std::int16_t searchType = SearchAllBlocks;
    std::int16_t scope = 0; // 0 all pages, 1 the scope page
    std::uint16_t blockCount = 0;
    TFindPBDialog* findDialog = nullptr;
    // The program whose page overflow was reported, so it is reported once.
    qpfHandleType* overflowReported = nullptr;
};

// The one search state of the run.
TPBSearchInfo& PBSearchInfo();

// Texts from the dialog's fields into the 40-character members are cut to 39 characters.
std::string CutToField(const std::string& text);
