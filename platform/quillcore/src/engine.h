// The engine's inner model: programs with pages, blocks (with their parameter data and
// connections), symbols, variables and imported libraries, plus the live-handle registry
// that lets every call reject a handle it does not know.
#pragma once

#include "catalogue.h"
#include <quillcore/pointer_set.h>

#include <quillcore.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct qpfHandleType {
    enum class Kind { Program, Page, Block, Variable, Symbol } kind;
    explicit qpfHandleType(Kind k) : kind(k) {}
    virtual ~qpfHandleType();
};

namespace quillcore {

struct Program;
struct Page;

constexpr int TypeSuperBlockCall = -101;
constexpr int TypeCustom = -100;
constexpr int TypeBegin = 142;
constexpr int TypeEndBlock = 181;
constexpr int TypeObsolete = 289;
constexpr int TypeEnd = 396;
constexpr int TypeContinue = 401;
constexpr int TypeRotary = 408;
constexpr int TypeImport = 409;

struct Block : qpfHandleType {
    Block() : qpfHandleType(Kind::Block) {}
    ~Block() override;
    Page* page = nullptr;
    std::string name;            // plain name
    int type = 0;
    std::string custom;          // what a -101, -100 or 409 block calls
    const BlockType* def = nullptr;
    std::vector<std::uint8_t> data;
    std::vector<Block*> exits;   // per engine output; null: not connected
    int finished = -1;           // -1: not told by the designer
    bool obsolete = false;
    // Outputs of a block whose outputs are not its type's (a SuperBlock call).
    std::vector<std::string> customOutputs;
    std::string engineName() const;
    // Texts handed out for the block; they stay valid until the block changes them again.
    std::string nameOut;
    std::vector<std::string> connectionOut;
    // Its number in the program part being written, valid while `partWrite` is that writing's
    // own (a block of another program keeps an older one, and counts as 0).
    mutable std::uint64_t partWrite = 0;
    mutable long partNumber = 0;
    int outputCount() const;
    std::string outputName(int index) const;
    int outputIndex(const char* name) const;  // -1 when the name is no engine output
    // Parameter access by symbol, whatever its storage.
    long intValue(const SymbolDef& s) const;
    std::string textValue(const SymbolDef& s) const;
    void setText(const SymbolDef& s, std::string_view text);
    void setInt(const SymbolDef& s, long v);
    void clearText(const SymbolDef& s);
    char* textPtr(const SymbolDef& s) const;
    void initData();             // catalogue defaults
    void freeData();
    void copyDataFrom(const Block& other);
};

struct Page : qpfHandleType {
    Page() : qpfHandleType(Kind::Page) {}
    Program* program = nullptr;
    std::string name;
    int kind = 1;        // 1 main or SuperBlock, 2 verification block
    int flag = 0;        // 1 a clipboard copy
    bool exported = false;
    // Read freely; changed only through addBlock, removeBlock, clearBlocks and renameBlock,
    // which keep the index of names.
    std::vector<std::unique_ptr<Block>> blocks;
    bool isMain() const { return name == "Main"; }
    // The first block of the page with that plain name, or null: one look-up in the index,
    // whatever the size of the page.
    Block* find(const std::string& plain) const;
    // Where the block stands in `blocks`, or blocks.size() when it is not there, another block
    // of its name comes first, or the index waits to be made again.
    std::size_t positionOf(const Block& b) const;
    Block* addBlock(std::unique_ptr<Block> b);
    void removeBlock(const Block* b);
    void clearBlocks();
    void renameBlock(Block& b, const std::string& newName);

private:
    // The first block of each name: blocks appended since the last look-up are added to it
    // then, and any other change has it made again at the next one. An open-addressed table
    // of (hash, position in `blocks` + 1; 0 empty), a power of two of slots at most half full:
    // a look-up reads one slot and one block, where a node-based map chased three pointers.
    struct NameSlot {
        std::uint32_t hash = 0;
        std::uint32_t at = 0;
    };
    void indexBlock(std::size_t position) const;
    void refreshIndex() const;
    std::size_t firstNamed(const std::string& plain) const;  // blocks.size(): none
    mutable std::vector<NameSlot> slots_;
    mutable std::vector<std::uint32_t> hashes_;  // of each indexed block's name, by position
    mutable std::size_t indexed_ = 0;
    mutable std::size_t last_ = 0;  // the position of the last block found
    mutable bool stale_ = false;
    mutable bool duplicates_ = false;  // two indexed blocks share a name
};

struct Variable : qpfHandleType {
    Variable() : qpfHandleType(Kind::Variable) {}
    std::string name, initial;
    qpfVariableInfo info{};
};

struct SymbolNode : qpfHandleType {
    SymbolNode() : qpfHandleType(Kind::Symbol) {}
    ~SymbolNode() override;
    Symbol sym{};
    bool ownsData = true;  // data freed with the node (false after qpfDeleteSymbol)
};

struct Library {
    std::string name;    // "Name.ID"
    std::string path;
    long appId = 0;
    std::vector<std::string> exportedPages;
};

// One definition of a program: a structure, a DLL function or a custom PowerBlock, by name,
// with its text in the plain form the editors write (docs/engine-program-part.md).
enum DefinitionKind : int { DefStructure = 0, DefFunction = 1, DefCustomBlock = 2 };
struct Definition {
    int kind = DefStructure;
    std::string name, text;
    bool operator==(const Definition&) const = default;
};

struct Program : qpfHandleType {
    Program() : qpfHandleType(Kind::Program) {}
    HWND window = nullptr;
    int kind = 0;
    std::vector<std::unique_ptr<Page>> pages;
    std::vector<std::unique_ptr<Variable>> variables;
    std::vector<std::unique_ptr<SymbolNode>> symbols;
    std::list<Library> libraries;  // a list: names handed out stay valid
    std::vector<Definition> definitions;  // by kind, then in the order they were made
    std::vector<const char*> libraryNames;  // null-ended, for qpfGetRLList
    Page* current = nullptr;
    // Read from a file that holds only the engine's part: the designer makes its page
    // "Main" itself, and that creation takes over the page read.
    bool mainUnclaimed = false;
    size_t descCursor = 0;
    std::vector<qpfEngineBlockDesc> descs;

    Page* findPage(const std::string& name) const;
    Page* mainPage() const;
    // A block by engine name ("page$block", or a plain name on the main page).
    Block* findBlock(const std::string& engineName) const;
    bool nameInUse(const std::string& name) const;
    SymbolNode* findSymbol(const std::string& name) const;
    Variable* findVariable(const std::string& name) const;
    const Library* findLibrary(const std::string& name) const;
    void refreshLibraryNames();
    // Takes a block being deleted out of a walk of block descriptions under way.
    void forgetDescription(const Block* b);
    void clear();
};

class Engine {
public:
    static Engine& get();
    ~Engine();

    Program* current = nullptr;
    std::vector<std::unique_ptr<Program>> programs;
    std::unique_ptr<Program> clipboard;   // the engine's clipboard store
    unsigned notifyMessage = 0;
    bool backTypes = false;
    std::string libraryPath;

    // Registry of live handles.
    void add(qpfHandleType* h) { live_.insert(h); }
    void remove(qpfHandleType* h) { live_.erase(h); }
    bool alive(const qpfHandleType* h) const { return h && live_.contains(h); }
    Program* program(qpfHandleType* h) const;
    Page* page(qpfHandleType* h) const;
    Block* block(qpfHandleType* h) const;
    Variable* variable(qpfHandleType* h) const;
    SymbolNode* symbol(const Symbol* s) const;

    void registerTree(Program& p);
    void unregisterTree(Program& p);
    void unregisterPage(Page& p);
    void unregisterBlock(Block& b);

    Page* currentPage() const { return current ? current->current : nullptr; }

private:
    // The block the walk through a page has reached, if `h` is beside it.
    Block* besideWalk(const qpfHandleType* h) const;

    PointerSet live_;
    // A load or a save asks about each block of a page in turn: the page's own list (which
    // holds only live blocks) answers for the blocks just after the last one asked about, read
    // in order, where the registry is read at random. Found again after two misses in a row.
    struct Walk {
        const Page* page = nullptr;
        std::size_t at = 0;
        int misses = 0;
    };
    mutable Walk walk_;
};

// The engine's clipboard program, made on first use.
Program& clipboardStore();
// Drops the clipboard's record of a copy that is being destroyed, so no later paste reads it.
void forgetCopy(const Block& copy);
// Removes connections into the block from every block of its page.
void disconnectIncoming(Block& target);
// A name a symbol can have: 1-30 characters, no "$", ",", control characters or blanks at
// either end.
bool validName(const std::string& name);
bool validPageName(const std::string& name);
// Whether the output applies to the block's current parameters, and its exit flags.
int outputFlags(const Block& b, int engineIndex);
// The flags of a group header: applicable when a member is.
int headerFlags(const Block& b, const char* headerName);
// Checks a definition of the kind against the others of the list and gives its text in plain
// form; false with the reason. `replacing` names the definition it replaces, if any.
bool checkDefinition(const std::vector<Definition>& defs, int kind, const std::string& name,
                     const std::string& text, const std::string& replacing, std::string& plain,
                     std::string& why);
// The custom PowerBlock of the list that calls the DLL function, or null.
const Definition* customBlockCalling(const std::vector<Definition>& defs, const std::string& function);
// The engine's own completeness check.
bool blockComplete(const Block& b, std::string* why = nullptr);
// Creates a block (no name checks) on the page; null for an unknown type. The handle is
// registered unless the block is read into a program that is registered as a whole later.
Block* makeBlock(Page& page, int type, const std::string& name, const std::string& custom, bool registered = true);
void refreshCustomOutputs(Block& b);

// Notification to the program's registered window.
void notify(Program* program, int code, qpfHandleType* block = nullptr);
void notifyText(Program* program, const std::string& text);
void notifyPage(Program* program, const std::string& page);

}  // namespace quillcore
