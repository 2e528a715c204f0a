/*
 * Adds WS_BORDER to whatever style the base constructor left in Attr.
 */
#include "vzui/divider.h"

Divider::Divider(TWindow* parent, const LayoutEntry& entry) : ChildWindow(parent, entry)
{
    Attr.Style |= WS_BORDER;
}
