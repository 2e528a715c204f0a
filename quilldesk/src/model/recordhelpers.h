// What the readers of the text and the older binary program files share.
#pragma once

#include <list>
#include <string>

#include "model/loadsavestream.h"
#include "model/uifile.h"
#include "model/uiprog.h"

// The engine block of a block of the page, by its engine name.
qpfHandleType* FindEngineBlock(Page* page, const std::string& name);
// The engine's block of that name on the page: `held` when it still is, else looked up by name.
qpfHandleType* CheckedEngineBlock(Page* page, qpfHandleType* held, const std::string& name);
// The first output of the block with that bit number, or null.
const PowerBlockOutput* OutputWithBit(const PowerBlock* block, std::int32_t bit);
// The record line the object's writer would write, with its CR LF, appended to `lines` when
// writing it needs nothing else (no id given out, nothing to report); false and nothing done
// otherwise. A box's `entry`, when the caller knows it, is the output its name finds first.
bool PutPlainLine(GotoBlock& box, LineBuffer& lines, const PowerBlockOutput* entry = nullptr);
bool PutPlainLine(Goto& g, LineBuffer& lines);
bool PutPlainLine(Segment& s, LineBuffer& lines);
// Asks the user through the load/save problem report: 1 go on, 0 stop.
int ReportLoadProblem(const std::string& text, int kind);
// The text that ends a record's question when it may be dropped.
extern const char* const kRecordDropped;

// Another record of this load already stands for the engine object: a second record of it
// must not share the handle, or deleting either would leave the other's dangling. Claims the
// handle for the record otherwise; constant time, so a load stays linear in its records.
template <class T> bool SharesHandle(const std::list<T*>&, const T* self)
{
    return !FileState().index.ClaimHandle(self->handle);
}
