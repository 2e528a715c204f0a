// quillcore, the engine: the symbol table of every program the designer registers
// (pages, PowerBlocks with their parameter data, goto connections, items, variables,
// imported libraries), the block-type catalogue, the engine's part of the program file,
// the clipboard of symbols, the build of run and library files, and block printing.
//
// Conventions:
// - Handles (qpfHandleType*) are opaque; null means none or refused. Every call checks a
//   handle it is given and answers "none" or an error code for one it does not know.
// - Texts passed in are zero-terminated and owned by the caller for the call; texts the
//   engine returns stay the engine's and remain valid until the object they name is removed.
// - Calls without a program or page argument act on the current ones (qpfActivateProgram,
//   qpfActivatePage). A PowerBlock's engine name is its own name on the main page and
//   "page$block" elsewhere.
// - Calls that can be refused answer 0 for done, else one of the codes below.
// Formats: docs/engine-program-part.md (program file part), docs/engine-run-file.md (run
// and library files), docs/engine-printing.md (block printing),
// platform/quillcore/data/blocktypes.md (block-type catalogue).
#pragma once

#include <cstdint>
#include <cstdio>

#include <quillcore/linestream.h>
#include <quillcore/records.h>
#include <win/types.h>

class PrintState;

// Result codes.
enum qpfResult : int {
    qpfOK = 0,
    qpfErrNoProgram = 1,      // no (current) program, or an unknown program handle
    qpfErrNoPage = 2,         // no current page, or an unknown page
    qpfErrBadHandle = 3,      // an unknown or removed handle
    qpfErrBadName = 4,        // empty, too long, or holding characters a name cannot hold
    qpfErrNameInUse = 5,      // another symbol has the name
    qpfErrBadType = 6,        // a block type the catalogue does not know
    qpfErrBadOutput = 7,      // no such output of the block
    qpfErrOtherPage = 8,      // a connection between blocks of different pages
    qpfErrReserved = 9,       // a reserved name used for the wrong block type, or a fixed block
    qpfErrInUse = 10,         // still used by a block
    qpfErrNotFound = 11,      // no such symbol, page or library
    qpfErrFormat = 12,        // a damaged program part, run file or library file
    qpfErrIO = 13,            // a file could not be read or written
    qpfErrIncomplete = 14,    // the build refuses a program with unfinished blocks
    qpfErrClipboard = 15,     // nothing (suitable) on the clipboard
    qpfErrUnsupported = 16,   // a command this engine does not offer
    qpfErrNoBegin = 17,       // the build finds no Begin block on the main page
    qpfErrNoChange = 18,      // an editor was closed without changing anything
};

constexpr int qpfMaxNameLength = 30;   // block, page and symbol names
// The program file keeps a page name in 16 bytes, so a longer one could not be read back.
constexpr int qpfMaxPageNameLength = 15;
constexpr int qpfMaxPageNames = 250;

// ---- start-up, catalogue, notification -------------------------------------------------
const char* qpfGetProductName();
int qpfLoadUserDefINI();
void qpfFreeUserDefINI();
// Fills table with the palette groups: kind 0 the current block types, kind 1 the
// obsolete ones. includeHidden 1 also lists the hidden group of fixed blocks (Begin, End,
// Continue, Rotary Dial, Imported Application). serverSupported 0 leaves out the types that
// need a newer server. The two reserved flags are accepted and ignored.
int qpfGetPowerBlockList(IconInfoTable& table, int kind, int includeHidden, int reserved1,
                         int reserved2, int serverSupported);
int qpfSetNotificationMessage(unsigned message);
void qpfToggleBackTypes();            // shows or hides the obsolete variable types
int qpfUpdatePowerblockDefinitions(const char* serverVersion);
int qpfMaxPowerBlockType();           // one more than the highest block type code
const char* qpfGetPowerBlockName(int type);  // null for a code without a block type

// ---- programs and pages -----------------------------------------------------------------
// kind 0 a program, 1 the clipboard program (one for the run); either becomes current.
qpfHandleType* qpfAddProgram(HWND window, int kind);
int qpfRemoveProgram(qpfHandleType* program);
int qpfActivateProgram(qpfHandleType* program);
int qpfActivatePage(qpfHandleType* page);
// kind 1 main page or SuperBlock, 2 verification block; the main page is the one named
// "Main". pageFlag 1 marks a clipboard copy. The new page becomes current.
qpfHandleType* qpfCreatePage(const char* name, int kind, int pageFlag);
int qpfRemovePage(qpfHandleType* page, int pageFlag);
qpfHandleType* qpfFindPage(const char* name);
int qpfRenamePage(qpfHandleType* page, const char* newName, int kind, int flag);
int qpfGetPageType(qpfHandleType* program, const char* pageName);  // 1 exported SuperBlock
int qpfSetPageType(qpfHandleType* program, const char* pageName, int exported);
int qpfPageInUse(qpfHandleType* page);  // 1 when a block calls the page
int qpfGetAllPageNames(const char** names, int max);

// ---- PowerBlocks and connections -----------------------------------------------------------
// Creates a block on the current page. retry becomes 1 when another name may succeed.
// infoName names what a block of type -101, -100 or 409 calls.
qpfHandleType* qpfCreatePowerBlock(int type, const char* name, int& retry, const char* infoName);
int qpfRenamePowerBlock(qpfHandleType* block, const char* newName, int& retry);
int qpfDeletePowerBlock(qpfHandleType* block, int flag);
// fullName 1: "page$block" names a block of that page; a plain name is looked up on the
// current page when that is a SuperBlock or verification page (a paste onto it finds its
// blocks by their plain new names), else on the main page. A caller resolving the engine
// name of a main-page block makes the main page current first. fullName 0: a block of that
// name on any page. clipboard 1: look in the engine's clipboard instead of the program.
qpfHandleType* qpfFindPowerBlock(const char* name, int fullName, int clipboard);
int qpfCreateGoto(qpfHandleType* from, qpfHandleType* to, int outputIndex);
int qpfDeleteGoto(qpfHandleType* from, const char* outputName);
qpfHandleType* qpfGetGotoConnection(qpfHandleType* block, int outputIndex);
int qpfGetPowerBlockInfo(qpfHandleType* block, PowerBlockInfo* info);
// The next block of the program on every call, null after the last (then it starts again).
const qpfEngineBlockDesc* qpfGetPowerBlockInfo(qpfHandleType* program);
int qpfUsesDefaultPowerBlockInfo(qpfHandleType* block);
int qpfTurnObsoletePBPink(qpfHandleType* block);
int qpfVerifyPBEntries(qpfHandleType* block);
int qpfIsPowerBlockFinished(qpfHandleType* block);
int qpfIsPBComplete(qpfHandleType* block);
int qpfUpdatePBInfo(qpfHandleType* block);
int qpfItsAReservedPB(const char* name);
int qpfGetNumPBs();
int qpfGetAllPBSymbols(qpfHandleType** handles);  // room for qpfGetNumPBs handles
const char* qpfGetSymbolName(qpfHandleType* handle);
const char* qpfGetSBName(qpfHandleType* block);
int qpfGetPBType(qpfHandleType* block);
int qpfIsPBUseVariable(qpfHandleType* block, const char* variable);
int qpfIsPBUseVSentence(qpfHandleType* block, const char* sentence);
int qpfIsPBInPage(qpfHandleType* block, const char* pageName);  // null page: "Main"
// Whether `block` is a block of the current program named `name` on the page named `pageName`
// (null: "Main"): a caller that holds the handle checks it so, without a look-up by name.
int qpfIsPowerBlockNamed(qpfHandleType* block, const char* pageName, const char* name);

// ---- block data (the PowerBlock record) ----------------------------------------------------
std::int16_t qpfSDOGetSymbolOffset(int type, const char* name);  // -1: no such symbol
void* qpfSDOGetSymbolPtr(int type, const char* name, qpfHandleType* block, std::int16_t offset);
int qpfSDOGetSymbolType(int type, const char* name);
// Fresh, zeroed text memory now held by the symbol, of qpfSDOGetSymbolSize bytes; the
// engine frees the text the symbol held before. The memory stays the engine's.
char* qpfSDOAllocateMem(int type, const char* name, qpfHandleType* block, std::int16_t offset);
// Bytes of a text symbol's memory, its terminating zero included (the longest text it holds
// is one less); the bytes of its value for any other symbol; 0 for no such symbol.
int qpfSDOGetSymbolSize(int type, const char* name);
const char* qpfSDOGetOutputDataName(int type, int output, qpfHandleType* block);
const char* qpfSDOGetOutputDataConnection(int type, int output, qpfHandleType* block);
// qpfOutputApplicable when the output applies to the block's parameters, with
// qpfOutputOptional when it may stay unconnected and qpfOutputConnected when it is connected.
int qpfSDOIsOutputOptionalApplicable(int type, qpfHandleType* block, const char* outputName);
int qpfSDOSetIconFinished(qpfHandleType* block, int finished);

// ---- symbols ---------------------------------------------------------------------------------
// Adds a symbol of the current program: kind 35 or 21 (scope, readonly, reserved as the
// callers pass them: 1, 1, 0). data becomes the engine's (see ItemDataBlock). 1 on success.
int qpfAddSymbol(Symbol*& symbol, const char* name, int kind, int scope, int id, int readonly,
                 int reserved, void* data);
int qpfDeleteSymbol(const char* name, int kind);
int qpfGetTreeSize(int kind);
int qpfGetATypeOfSymbols(Symbol** symbols, int kind);
int qpfRenameVoiceFaxItem(Symbol* symbol, const char* newName);
Symbol* qpfFindSymbol(const char* name);
int qpfIsNameInUse(const char* name);
// 1 when a voice or fax item may have the name (what qpfAddSymbol takes for kind 35, whether or
// not another symbol has it), else 0.
int qpfIsValidItemName(const char* name);
int qpfReferenceVariable(const char* name, int delta);  // delta -1 recounts the uses
// Variables of the current program.
qpfHandleType* qpfAddVariable(const char* name, int type, const char* initial);
int qpfDeleteVariable(const char* name);
const qpfVariableInfo* qpfGetVariableInfo(qpfHandleType* variable);
qpfHandleType* qpfSelectVariable(const char* filter, int a, int b, int c, HWND owner);
qpfHandleType* qpfPickVoiceSentence(HWND owner, const char* filter);

// ---- clipboard -------------------------------------------------------------------------------
int qpfEmptyClipboard();
int qpfSetClipType(int type);  // 1 blocks, 2 a page
int qpfCopyPowerblocks(const char* engineName);
int qpfAddSymToClipboard(const char* name);
// 1 when the block calls a page of its program; pageName (128 bytes) gets its name.
int qpfCheckForSuperVerInCopy(const char* engineName, char* pageName);
int qpfPageToCopy(const char* pageName, int start);
int qpfCanIPaste(int kind);  // kind 0 blocks, 1 a copied page
int qpfSetupPasteSuperVerBlock(int on);
int qpfPastePowerblocks(int mode, long applicationId);
// The name a copied page or block is (or will be) pasted under; empty when it keeps its
// name. A block the last paste left out (skipped, or the End the target page has already)
// answers a name no block has, so looking it up finds nothing. newName: 128 bytes.
int qpfWhatIsNewName(const char* name, char* newName);
int qpfIsSuperBeingPasted(const char* pageName);
int qpfGetAllNameConflicts(TClipInfoList& list);
TClipInfoList* qpfGetClipboardList();

// ---- libraries ---------------------------------------------------------------------------------
// Imports a library file (a path, a file name, or a library name "Name.ID") into the
// program; the library's name, or null when it was not imported.
const char* qpfImportRLL(qpfHandleType* program, const char* library, std::FILE* log);
int qpfImportAllRLLs(qpfHandleType* program, std::FILE* log);
int qpfRLLInUse(qpfHandleType* program, const char* library);
int qpfRemoveRLL(qpfHandleType* program, const char* library);
int qpfGetRLList(qpfHandleType* program, const char*** names);  // the count; null-ended list
void qpfSetLibraryPath(const char* folders);  // ':'-separated folders searched for libraries

// ---- program file part, build ----------------------------------------------------------------
// With a stream: the text part through the stream. Without: the binary part at the file's
// position; a part at the start of the file is a file holding nothing else, whose page
// "Main" the next qpfCreatePage("Main") takes over. Both act on the current program; 0 on
// success, and a damaged part leaves the program as it was.
int qpfWriteProgram(std::FILE* file, qpfLineStream* stream, int mode);
int qpfReadProgram(std::FILE* file, qpfLineStream* stream, int mode, void* reserved);
// Builds the current program into the run file beside the program file (extension "run").
int qpfBuildProgram(const char* programPath, long customerId, long applicationId, int reserved1,
                    std::FILE* log, int reserved2, int reserved3, int reserved4);
// Builds the current program into the library file beside the program file (extension "rll").
int qpfBuildLibrary(const char* programPath);

// ---- printing and commands -------------------------------------------------------------------
int qpfSetupComboString(int kind, ComboStruct* languages, ComboStruct* prompts,
                        ComboStruct* resPermLists, ComboStruct* voiceItems, ComboStruct* faxItems);
// Prints the block's lines from y on and advances y past them. With a print state, a line
// that would pass the sheet's lowest allowed bottom (page height less four line heights)
// ends the sheet with the report's frame and "Page N" footer (the report's page number
// grows) and starts the next one at four line heights; qpfErrIO when it could not.
int qpfPrintAppPB(const char* symbolName, HDC dc, PrintState* printState, int& y,
                  qpfReportState* report);
// The lines qpfPrintAppPB prints for a block ("Caption: value"), for callers that lay out
// text themselves; null-ended, the engine's.
const char* const* qpfGetPBPrintLines(const char* symbolName);

// ---- definitions -------------------------------------------------------------------------------
// The engine's editors of the current program's definitions, modal over the program's window:
// structures (named sets of typed members), DLL functions (what a program may call in a
// shared library) and custom PowerBlocks (a DLL function with the outputs its answers lead
// to). The program part keeps them. qpfOK when the definitions changed, qpfErrNoChange when
// the editor was cancelled or changed nothing, qpfErrNoProgram without a current program.
int qpfDefineStructureCommand();
int qpfDefineDLLProtoCommand();
int qpfCustomPowerBlockCommand();
// The custom PowerBlocks' editor on the definition of that name (what a block of type -100
// calls); the answers are the editor's.
int qpfOpenCustomPB(const char* typeName);
