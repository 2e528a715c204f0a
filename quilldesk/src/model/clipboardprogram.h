// The program behind cut, copy and paste: its page "Clipboard" holds copied blocks and text
// notes, further pages the copied SuperBlock and verification pages. The engine keeps its own
// copies of the same blocks; this side keeps positions, descriptions, output visibility,
// notes and the gotos between copied blocks, and rebuilds them in the target on paste.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "model/uiprog.h"

// Where pasted blocks and notes are selected: the page view of the paste (the canvas).
class PasteView {
public:
    virtual ~PasteView() = default;
    virtual void AddToSelection(UIObject* object) = 0;
};

class ClipboardProgram : public Program {
public:
    // Registers with the engine as the run's clipboard program, with its page "Clipboard".
    ClipboardProgram();
    ~ClipboardProgram() override;

    int Empty();
    // Copies the blocks of the page (and the page's "End", which leaves the list again);
    // 0 or the engine's error code.
    int CopyBlocks(std::vector<PowerBlock*>& blocks, Page* page);
    int CopyTextNotes(const std::vector<UIObject*>& objects, Page* page, int afterBlocks);
    int CopySuperBlockPage(Page* page, Page* startPage);
    int RestoreGotos(Page* startPage);
    // Pastes at the paste point; 0, or the engine's refusal (then nothing was pasted).
    int Paste(Page* target, PasteView* view, int mode);
    int PasteSuperBlockPage(Page* page, const char* copiedName, Page* target, std::vector<PowerBlock*>& pasted);
    int PasteTextNotes(Page* target, PasteView* view);

    Page* ClipboardPage() const { return clipboardPage_; }

    std::int32_t sourceProgramId = -1;
    Page* copiedPage = nullptr; // a page of the source program
    std::int32_t pasteX = 0, pasteY = 0;
    std::int32_t originX = 0, originY = 0;
    std::int16_t holdsVerificationEnd = 0;
    std::int32_t clipboardKind = 0;

private:
    PowerBlockInfo* CopyInfo(const PowerBlockInfo* info);
    PowerBlock* MakeCopy(Page* on, const PowerBlock* b, const std::string& name, qpfHandleType* h, bool keepShown);
    bool ImportLibraryOfCall(const std::string& callName, Program* source);
    void TrackOrigin(std::int32_t x, std::int32_t y, bool& first);
    void CopyNotesOfPage(Page* from, Page* to);

    Page* clipboardPage_ = nullptr;
    // The clipboard's own copies of the blocks' infos; the blocks never free them.
    std::list<std::unique_ptr<PowerBlockInfo>> infos_;
};

// The name a copied page or block is pasted under (the old one when it keeps its name).
std::string ClipboardNewName(const std::string& name);
// A library name that names a file in the library folder and nowhere else.
bool IsSafeLibraryName(const std::string& name);
