// Factories of the standard controls' widgets, one per class, used by the control host.
#pragma once

#include "internal/control_host.h"

#include "win/window.h"

// Declares the functions that supply the Qt widget behind each standard control class. They share
// the signature of ControlFactory, so one pointer type can hold any of them and the caller can
// pick by window class and call without knowing which control it makes.
class QWidget;

namespace win::detail {

using ControlFactory = QWidget* (*)(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);

// Besides the returned widget, a factory can hand back a ControlWidget through control, which is a
// reference to the caller's pointer. A change to this parameter list must be made in
// ControlFactory and in all the factories together.
QWidget* MakeButton(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);
QWidget* MakeStatic(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);
QWidget* MakeEdit(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);
QWidget* MakeListBox(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);
QWidget* MakeComboBox(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);
QWidget* MakeScrollBar(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);
QWidget* MakeListView(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);
QWidget* MakeTabControl(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);
QWidget* MakeUpDown(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);
QWidget* MakeToolTip(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control);

}  // namespace win::detail
