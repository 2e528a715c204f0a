/*
 * Ties display objects to the model objects they show and gives the default hit tests and move.
 * Construction enters an object in its model's list, a derived class may add one more, and
 * destruction removes it from both. The model objects must still exist then, because their lists
 * are edited.
 */
#include "canvas/dispobj.h"

#include <algorithm>
#include <cstdint>

#include "model/uiobject.h"

namespace {

void Leave(UIObject* object, DisplayObject* shown)
{
    if (!object)
        return;
    auto& list = object->displayObjects;
    list.erase(std::remove(list.begin(), list.end(), shown), list.end());
}

} // namespace

bool RectsMeet(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

DisplayObject::DisplayObject(ObjectChild* owner, UIObject* shown, const RECT& r) : pane(owner), model(shown), rect(r)
{
    if (model)
        model->displayObjects.push_back(this);
}

DisplayObject::~DisplayObject()
{
    Leave(model, this);
    Leave(also_, this);
}

void DisplayObject::AlsoRegisterWith(UIObject* other)
{
    if (!other || other == also_)
        return;
    // Only one second object is remembered, so the old list is left before the new one is joined.
    Leave(also_, this);
    also_ = other;
    also_->displayObjects.push_back(this);
}

bool DisplayObject::IntersectsRect(const RECT& r) const { return RectsMeet(rect, r); }

bool DisplayObject::ContainsPoint(std::int32_t x, std::int32_t y) const
{
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

void DisplayObject::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    // A left of 2147483000 and a width of 1000 give 2147483647 instead of wrapping to a negative
    // edge.
    auto saturated = [](std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    rect = RECT{left, top, saturated(std::int64_t(left) + width), saturated(std::int64_t(top) + height)};
}
