// Root of everything a view can show, and of the program's own objects with their owner
// and id.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

class Buffer;
class DisplayObject;
class Program;
class Page;

// Class ids of the model's classes.
enum ModelClassId : int {
    ProgramClassId = 356,
    PageClassId = 357,
    PowerBlockClassId = 358,
    GotoClassId = 359,
    SegmentClassId = 360,
    GroupIconClassId = 361,
    PowerBlockIconClassId = 362,
    GotoBlockClassId = 363,
    TextNoteClassId = 368,
};

class UIObject {
public:
    using IterFunc = void (*)(UIObject& object, void* args);
    using CondFunc = int (*)(const UIObject& object, void* args);

    UIObject() = default;
    virtual ~UIObject() = default;
    UIObject(const UIObject&) = delete;
    UIObject& operator=(const UIObject&) = delete;

    virtual int isA() const = 0; // the class id
    virtual const char* nameOf() const { return "QPFOBJECT"; }
    virtual unsigned hashValue() const { return 0; }
    virtual int isEqual(const UIObject& other) const { return this == &other; }
    virtual int isSortable() const { return 0; }
    virtual int isAssociation() const { return 0; }
    virtual void forEach(IterFunc f, void* args) { f(*this, args); }
    virtual UIObject* firstThat(CondFunc test, void* args) { return test(*this, args) ? this : nullptr; }
    virtual UIObject* lastThat(CondFunc test, void* args) { return firstThat(test, args); }
    virtual void printOn(std::ostream&) const {}
    virtual int IsSelectable() { return 1; }
    virtual int IsDraggable() { return 1; }
    virtual int IsShown() { return 1; }
    virtual int IsProgramObject() { return 0; }

    // The display objects that currently show this object; not owned.
    std::vector<DisplayObject*> displayObjects;
};

class ProgramObject : public UIObject {
public:
    int IsProgramObject() override { return 1; }
    virtual Program* GetProgram();
    virtual Page* GetPage();
    // Write and read the object's record of the text program file: 1 go on, 0 stop;
    // reading also 2 at the end of the section. The base writes and reads nothing.
    virtual int WriteText() { return 0; }
    virtual int ReadText() { return 0; }
    // Reads the object's record of an older binary program file: 1 read, 0 failed. The
    // base reads the id (a long); Page, PowerBlock and Goto start with it.
    virtual int ReadBinary(Buffer& buffer);

    // The id, handed out from the program's counter on first use.
    std::int32_t GetId();
    void SetModified();

    ProgramObject* owner = nullptr;
    std::int32_t id = 0; // -1 while the object is being destroyed
};
