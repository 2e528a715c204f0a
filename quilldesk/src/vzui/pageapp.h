// The active application as the command rules see it when no application controller runs
// (a program opened from its file): the frame's active page window and its page pane.
#pragma once

class VZActiveApp;

// Null when the active MDI child is not a page window.
VZActiveApp* ActivePageWindowApp();
// Whether the clipboard program holds something to paste.
bool PageClipboardHoldsObjects();
