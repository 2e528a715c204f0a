// What a view pane draws for one model object: the common protocol of every display
// object (its pane, the model object it shows, its rectangle in the pane's logical
// coordinates, its layer, hit tests, anchor and hints). Each object enters itself into the
// display-object list of the model object it shows, and of a second one where its class
// refers to two, and leaves those lists when it goes.
#pragma once

#include <cstdint>

#include <windows.h>

class ObjectChild;
class UIObject;

// Where and for whom an object draws: screen painting passes four zeros; page printing
// the tile origin and the printer's resolution.
struct DrawContext {
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t resolutionX = 0;
    std::int32_t resolutionY = 0;
};

// Mouse events handed to DisplayObject::Action.
enum DisplayAction : int {
    ActionLeftClick = 1,
    ActionRightClick = 2,
    ActionDoubleClick = 3,
    ActionRightDoubleClick = 4,
    ActionCtrlDoubleClick = 7,
};

class DisplayObject {
public:
    DisplayObject(ObjectChild* pane, UIObject* model, const RECT& rect);
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    virtual int isA() const { return 0; }
    virtual const char* nameOf() const { return "QPFOBJECT"; }
    virtual unsigned hashValue() const { return 0; }
    virtual int isEqual(const DisplayObject& other) const { return this == &other; }
    virtual int Action(std::int32_t /*x*/, std::int32_t /*y*/, int /*kind*/) { return 0; }
    virtual void Draw(HDC /*dc*/, const DrawContext& /*context*/, const RECT* /*clip*/) {}
    // True when the object must go when that model object changes or goes.
    virtual bool RefersTo(const UIObject* object) const { return object == model; }
    // A non-empty intersection with the rectangle (right and bottom exclusive).
    virtual bool IntersectsRect(const RECT& r) const;
    // All four edges included.
    virtual bool ContainsPoint(std::int32_t x, std::int32_t y) const;
    virtual int IsMovable() const { return 0; }
    virtual int Layer() const { return 1; }
    virtual RECT AnchorRect() const { return rect; }
    virtual const char* HoverHint() { return nullptr; }
    virtual const char* DragHint() { return nullptr; }
    virtual const char* SelectHint() { return nullptr; }

    // Moves the object (page printing moves it onto a sheet and back); what it holds inside
    // its rectangle moves with it.
    virtual void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

    ObjectChild* pane;
    UIObject* model;
    RECT rect;
    // When the pane took the object in, counted from its first (0 until then): within a layer
    // the objects stand in this order.
    std::uint64_t added = 0;
    // The spatial grid's last walk that met the object (an object of several cells is met
    // once in each).
    mutable std::uint64_t metByWalk = 0;

protected:
    // Enters the object into a second model object's list as well (left when it goes).
    void AlsoRegisterWith(UIObject* other);

private:
    UIObject* also_ = nullptr;
};

// The non-empty intersection of two rectangles, as the window system's test has it.
bool RectsMeet(const RECT& a, const RECT& b);
