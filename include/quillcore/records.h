// Records that the engine fills and the designer reads (or fills and hands back). They
// keep named fields in natural alignment, so they are the same size on every build of one
// platform; copy them with sizeof, never with a fixed byte count. Texts that a record
// points at stay the engine's unless a field says otherwise.
#pragma once

#include <cstdint>

struct qpfHandleType;  // opaque engine object: program, page, PowerBlock, symbol

constexpr int qpfMaxOutputs = 40;

// Output entry flags.
constexpr std::uint8_t qpfOutputHeader = 0x01;    // group header: stands for its group's members
constexpr std::uint8_t qpfOutputExcluded = 0x02;  // never visible by default, left out of group gotos

// Output flags answered by qpfSDOIsOutputOptionalApplicable.
constexpr int qpfOutputApplicable = 0x1000;  // applies to the block's configuration
constexpr int qpfOutputOptional = 0x0001;    // may stay unconnected (optional, or the server handles it)
constexpr int qpfOutputConnected = 0x0010;   // has its connection

struct PowerBlockOutput {
    const char* name;     // output name, null for an unused entry
    std::uint8_t flags;   // qpfOutputHeader, qpfOutputExcluded
    std::uint8_t bit;     // 1..40: position in the block's visible and expanded sets
    std::uint8_t group;   // group number a header and its members share; 0: no group
};

// The engine's description of a block type (or of one block) with its outputs. Outputs
// that are not headers are the engine's outputs, numbered from 0 in this order.
struct PowerBlockInfo {
    const char* name;     // type name; for an imported application, the library name
    const char* hint;     // descriptive text
    const char* bitmap;   // palette bitmap name
    std::uint8_t numOutputs;
    std::int16_t type;    // block type code
    PowerBlockOutput outputs[qpfMaxOutputs];
};

// One group of the palette table: its infos end with an info whose name is null.
struct IconGroupEntry {
    const char* name;
    std::int32_t reserved;     // not used by the designer
    const char* hint;
    const char* bitmap;
    std::uint8_t hidden;       // nonzero: the palette does not show the group
    PowerBlockInfo* infos;
};

// The palette table: pointers to group entries, ended by a null pointer. The engine keeps
// every table it hands out for the whole run.
using IconInfoTable = IconGroupEntry**;

// One symbol of the engine's clipboard (Paste and import conflict resolution). The engine
// owns the records; the designer writes skip, replace, newName and newId before pasting.
struct TClipInfo {
    char name[128];        // the symbol's name as copied
    std::int16_t kind;     // 1 PowerBlock, 2 page, 3 item, 4 list, 5 library, 6 variable
    std::int16_t pageKind; // for a page: 1 SuperBlock, 2 verification block
    std::int16_t reserved;
    std::int16_t endMark;  // set to 1 for the End block, which is never asked about
    std::int16_t skip;     // 1: do not paste this symbol
    char newName[128];     // name to paste under; empty when none was chosen
    std::int32_t itemId;   // the item's id as copied
    std::int32_t newId;    // id to paste under; -1 when none was chosen
    std::int32_t media;    // 0 voice item, 3 fax item, -1 anything else
    std::uint8_t replace;  // 1: replaces the existing item of the same name and id
};

// A list of clipboard records (owned by the engine) handed to the designer.
struct TClipInfoList {
    TClipInfo** items = nullptr;
    int count = 0;
};

// One entry of a list for block printing; a list ends with the id qpfComboEnd. The text is
// owned by the list (allocated with malloc by whoever builds it).
struct ComboStruct {
    std::int16_t id;
    char* text;
};
constexpr std::int16_t qpfComboEnd = 0x7FFF;

// What the engine prints needs from the report: the part of the designer's report state
// from the page number on.
struct qpfReportState {
    std::int32_t pageNumber;
    void* bodyFont;                  // HFONT
    ComboStruct* languages;
    ComboStruct* prompts;
    ComboStruct* resPermLists;
    ComboStruct* voiceItems;
    ComboStruct* faxItems;
};

// An engine symbol as the item records read and write it. Voice items, fax items and
// sentences are of kind 35, restriction and permission lists of kind 21.
struct Symbol {
    char name[42];
    std::int16_t RefCnt;       // how many PowerBlocks use the item
    std::int32_t EngineFlag;   // nonzero: a symbol the designer does not load as an item
    std::int16_t EngineFlag2;  // likewise
    void* Variable;            // the first data block (ItemDataBlock, ResPermData)
    std::int16_t ItemID;       // item or list id; for sentences the scope
    std::int16_t Kind;         // symbol kind
};

constexpr int qpfSymVoiceFaxItem = 35;
constexpr int qpfSymResPermList = 21;

// Data block of a voice or fax item and of a sentence segment. Allocated zeroed with
// malloc or calloc by the designer and handed to the engine with qpfAddSymbol; texts and
// next blocks are malloc'ed too. The caller frees the blocks before qpfDeleteSymbol;
// blocks still linked when the program is removed are freed by the engine.
struct ItemDataBlock {
    std::int16_t segmentType;  // 0 for an item
    char reserved[130];
    ItemDataBlock* next;       // for a fax item its confirmation block
    void* filePart;            // file part of a sentence segment; null for an item
    char* description;
    std::int16_t media;        // 0 voice, 3 fax
};

// Data of a restriction and permission list symbol (kind 21): 8 bytes, malloc'ed.
struct ResPermData {
    std::int32_t listId;
    std::int32_t count;
};

// Answer of qpfGetVariableInfo: the second member points to the variable's name.
struct qpfVariableInfo {
    std::int32_t type;     // 1 number, 2 text, 3 date, 4 time, 5 flag
    const char* name;
    const char* initial;   // initial value as text
};

// One block as qpfGetPowerBlockInfo(program) hands it out (engine-only program files).
struct qpfEngineBlockDesc {
    qpfHandleType* handle;
    const char* name;          // engine name
    std::int16_t type;
    const char* customName;    // what a block of type -100, -101 or 409 calls
    std::int16_t column;       // layout position in the engine's flow order
    std::int16_t row;
};

// Notification message records (lParam of the engine's notification message). The engine
// keeps every record it posts until it is shut down.
enum qpfNotifyCode : int {
    qpfNotifyBlockChanged = 1,    // qpfNotifyBlock
    qpfNotifyBusy = 3,            // no record
    qpfNotifyIdle = 4,            // no record
    qpfNotifyStatusText = 5,      // zero-terminated text
    qpfNotifyPalette = 6,         // qpfNotifyPaletteRecord
    qpfNotifyRefresh = 7,         // lParam is the program handle
    qpfNotifyBlockDefinition = 8, // qpfNotifyBlock
    qpfNotifyShowMain = 9,        // lParam is the program handle
    qpfNotifyShowPage = 10,       // qpfNotifyPageRecord
    qpfNotifyImports = 11,        // qpfNotifyProgramRecord
};

struct qpfNotifyBlock {
    qpfHandleType* program;
    qpfHandleType* block;
};
struct qpfNotifyPaletteRecord {
    qpfHandleType* program;
    std::int16_t code;
};
struct qpfNotifyPageRecord {
    qpfHandleType* program;
    char page[86];
};
struct qpfNotifyProgramRecord {
    qpfHandleType* program;
};
