// The block-type catalogue: every block type with its parameter symbols and outputs, read
// from the readable data file data/blocktypes.qbt (compiled into the engine, or a file named
// by QUILL_BLOCKTYPES) and adapted to the server version.
#pragma once

#include <quillcore/records.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillcore {

enum class Storage { Int16, Int32, Bool, Text };

// Symbol kinds as qpfSDOGetSymbolType answers them.
enum SymbolKind : int {
    KindNumber = 1, KindLong = 2, KindText = 3, KindFlag = 4, KindDate = 5, KindTime = 6,
    KindDigits = 7, KindVariable = 20, KindList = 21, KindLanguage = 22, KindPage = 24,
    KindItem = 35,
};

struct SymbolDef {
    std::string name;
    int kind = KindNumber;
    Storage storage = Storage::Int16;
    int size = 0;          // text capacity including the terminating zero
    std::string initial;   // default value as text
    long initialNumber = 0;  // the default of a number, read once from `initial`
    bool required = false;
    int field = 0;         // field id of the PowerBlock record
    std::string caption;
    int offset = 0;        // in the block's data
};

struct Clause {
    int symbol = -1;       // index into the type's symbols
    enum Op { Set, Unset, Eq, Ne, Lt, Le, Gt, Ge, Has } op = Set;
    long value = 0;
    char ch = 0;
};

struct OutputDef {
    std::string name;
    std::uint8_t flags = 0;   // qpfOutputHeader, qpfOutputExcluded
    std::uint8_t group = 0;
    enum Exit { Required, Optional, System } exit = Required;  // System: the server handles it
    std::string since;        // server version that offers it; empty: all
    std::vector<Clause> rule; // all must hold; empty: always
    std::string text;         // connection text
};

struct BlockType {
    int code = 0;
    std::string name, group, bitmap, since;
    std::string hint;         // the palette's label of the type
    std::string description;  // what a block of the type does, for the catalogue's document
    int record = 0;
    std::vector<SymbolDef> symbols;
    std::vector<OutputDef> outputs;
    int dataSize = 0;
    PowerBlockInfo info{};
    bool available = true;    // offered by the current server version

    const SymbolDef* findSymbol(const char* name) const;
    int engineOutputCount() const;
    const OutputDef* engineOutput(int index) const;  // index among the non-header outputs
    int engineIndexOf(const char* outputName) const; // -1 for a header or unknown name
};

struct GroupDef {
    std::string id, name, hint, bitmap;
    bool obsolete = false;
    bool hidden = false;
};

class Catalogue {
public:
    // Parses catalogue text; on an error, message names the line and the catalogue is empty.
    bool load(const std::string& text, std::string& message);
    static Catalogue& instance();  // loaded on first use

    const BlockType* find(int code) const;
    const std::vector<std::unique_ptr<BlockType>>& types() const { return types_; }
    const std::vector<GroupDef>& groups() const { return groups_; }
    int maxType() const;

    void setServerVersion(const std::string& version);
    bool outputOffered(const OutputDef& out) const;
    IconInfoTable buildTable(int kind, bool includeHidden, bool serverSupported);

private:
    std::vector<std::unique_ptr<BlockType>> types_;
    std::map<int, BlockType*> byCode_;
    std::vector<GroupDef> groups_;
    std::string serverVersion_;
    // Every table handed out stays valid for the run.
    std::deque<std::vector<PowerBlockInfo>> keptInfos_;
    std::deque<std::vector<IconGroupEntry>> keptGroups_;
    std::deque<std::vector<IconGroupEntry*>> keptTables_;
};

// Compares version texts number by number ("1.06 b" < "1.06.04" < "1.06 d"); an empty text is
// newest: without a server version every definition applies.
int compareVersions(const std::string& a, const std::string& b);
// Whether a definition that needs the server version `since` (empty: none) is offered.
bool sinceMet(const std::string& since, const std::string& serverVersion);

}  // namespace quillcore
