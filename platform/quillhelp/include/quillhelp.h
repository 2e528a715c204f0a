// quillhelp: the help contexts of the designer's dialogs. A dialog names its topic by a
// help key; WinHelp takes the context number, the name of the topic's anchor in the help
// page quilldesk.html, installed in the help folder beside where "quilldesk.hlp" would stand.
#pragma once

// The context number of a dialog's help key (exact, case-sensitive); 0 for a key this
// library does not know, which callers show as the help contents.
unsigned long FindHelpID(const char* helpKey);
