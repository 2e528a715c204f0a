// The commands of the main frame's response table, one line each, read by the frame's class
// body (declarations), its table of entries and the list of handler names alike.
//
// UIMDIFRAME_COMMANDS(X): X(id, handler) for a handler without arguments.
// UIMDIFRAME_ID_COMMANDS(X): X(first, last, handler) for a handler that receives the id.
// UIMDIFRAME_NO_ACTION_COMMANDS, UIMDIFRAME_NO_ACTION_ID_COMMANDS: the debugger's commands,
//   which the table answers with no action (their items are grayed, their keys issue nothing).
// The frame declares and defines the handlers of its own lists (UIMDIFRAME_OWN_...).
#pragma once

#include "vzui/commandids.h"

// One list of id and handler pairs feeds several tables: a user defines a small macro, passes it
// as X and gets one expansion per line. uimdiframe_commands.cpp does so for the rows behind
// FrameCommandEntries and again for the response table, where a line becomes an EV_COMMAND plus an
// EV_COMMAND_ENABLE that sends the id to CeCommand. Both tables take the lists in the same order,
// single ids before ranges, and the first match wins, so a single id beats a range that contains
// it. The expansions bring their own commas, so the lines here need no separators.
#define UIMDIFRAME_COMMANDS(X)                                                                                         \
    X(CM_DEFINESTRUCTURES, CmDefineStructures)                                                                         \
    X(CM_DEFINEDLLFUNCTIONS, CmDefineDllFunctions)                                                                     \
    X(CM_CUSTOMPOWERBLOCK, CmCustomPowerBlock)                                                                         \
    X(CM_BUILD, CmBuild)                                                                                               \
    X(CM_BUILDLIBRARY, CmBuildLibrary)                                                                                 \
    X(CM_RUNPROGRAM, CmRunProgram)                                                                                     \
    X(CM_SMARTROUTING, CmSmartRouting)                                                                                 \
    X(CM_VIEWSTATUSLINE, CmViewStatusLine)                                                                             \
    X(CM_LABELSTUBGOTOS, CmLabelStubGotos)                                                                             \
    X(CM_SNAPTOGRID, CmSnapToGrid)                                                                                     \
    X(CM_OLDVARIABLETYPES, CmOldVariableTypes)                                                                         \
    X(CM_POWERBLOCKFONT, CmPowerBlockFont)                                                                             \
    X(CM_PALETTEFONT, CmPaletteFont)                                                                                   \
    X(CM_REROUTEALLLINES, CmRerouteAllLines)                                                                           \
    X(CM_CONFIGUREBLOCK, CmConfigureBlock)                                                                             \
    X(CM_SUPERBLOCKCOMMENT, CmSuperBlockComment)                                                                       \
    X(CM_PROGRAMCOMMENT, CmProgramComment)                                                                             \
    X(CM_FILENEW, CmFileNew)                                                                                           \
    X(CM_FILESAVE, CmFileSave)                                                                                         \
    X(CM_FILESAVEAS, CmFileSaveAs)                                                                                     \
    X(CM_FILEIMPORT, CmFileImport)                                                                                     \
    X(CM_FILEREMOVEIMPORT, CmFileRemoveImport)                                                                         \
    X(CM_FILEEXPORT, CmFileExport)                                                                                     \
    X(CM_FILEUNDOEXPORT, CmFileUndoExport)                                                                             \
    X(CM_FILEDELETE, CmFileDelete)                                                                                     \
    X(CM_FILELOCKS, CmFileLocks)                                                                                       \
    X(CM_FILEPROPERTIES, CmFileProperties)                                                                             \
    X(CM_AUTOSAVEOPTIONS, CmAutoSaveOptions)                                                                           \
    X(CM_PRINTSETUP, CmPrintSetup)                                                                                     \
    X(CM_PRINTFLOW, CmPrintFlow)                                                                                       \
    X(CM_PRINTBLOCKDETAILS, CmPrintBlockDetails)                                                                       \
    X(CM_PRINTITEMS, CmPrintItems)                                                                                     \
    X(CM_PRINTSUPERBLOCKS, CmPrintSuperBlocks)                                                                         \
    X(CM_FILEEXIT, CmExit)                                                                                             \
    X(CM_HELPTOPICS, CmHelpTopics)                                                                                     \
    X(CM_HELPOVERVIEW, CmHelpOverview)                                                                                 \
    X(CM_USINGHELP, CmUsingHelp)                                                                                       \
    X(CM_TUTORIAL, CmTutorial)                                                                                         \
    X(CM_ONLINEDOCUMENTATION, CmOnlineDocumentation)                                                                   \
    X(CM_ABOUT, CmAbout)                                                                                               \
    X(CM_NEWSUPERBLOCK, CmNewSuperBlock)                                                                               \
    X(CM_DEFINESUPERBLOCKS, CmDefineSuperBlocks)                                                                       \
    X(CM_DEFINEVERIFICATIONBLOCKS, CmDefineVerificationBlocks)                                                         \
    X(CM_VIEWSUPERBLOCKS, CmViewSuperBlocks)                                                                           \
    X(CM_EDITCUT, CmEditCut)                                                                                           \
    X(CM_EDITCOPY, CmEditCopy)                                                                                         \
    X(CM_EDITPASTE, CmEditPaste)                                                                                       \
    X(CM_EDITDELETE, CmEditDelete)                                                                                     \
    X(CM_VIEWTOOLBAR, CmViewToolBar)                                                                                   \
    X(CM_PAGEGRID, CmPageGrid)                                                                                         \
    X(CM_ZOOMIN, CmZoomIn)                                                                                             \
    X(CM_ZOOMOUT, CmZoomOut)                                                                                           \
    X(CM_ZOOMNORMAL, CmZoomNormal)                                                                                     \
    X(CM_SETZOOM, CmSetZoom)                                                                                           \
    X(CM_PAGEUP, CmPageUp)                                                                                             \
    X(CM_PAGEDOWN, CmPageDown)                                                                                         \
    X(CM_PAGELEFT, CmPageLeft)                                                                                         \
    X(CM_PAGERIGHT, CmPageRight)                                                                                       \
    X(CM_CONFIRMPASTEDELETE, CmConfirmPasteDelete)                                                                     \
    X(CM_PRINTFRAME, CmPrintFrame)                                                                                     \
    X(CM_AUTONAME, CmAutoName)                                                                                         \
    X(CM_ESCAPE, CmEscape)                                                                                             \
    X(CM_LINEUP, CmLineUp)                                                                                             \
    X(CM_LINEDOWN, CmLineDown)                                                                                         \
    X(CM_LINELEFT, CmLineLeft)                                                                                         \
    X(CM_LINERIGHT, CmLineRight)                                                                                       \
    X(CM_SCROLLHOME, CmScrollHome)                                                                                     \
    X(CM_SCROLLTOP, CmScrollTop)                                                                                       \
    X(CM_VIEWPALETTE, CmViewPalette)                                                                                   \
    X(CM_FULLSCREEN, CmFullScreen)                                                                                     \
    X(CM_OLDPOWERBLOCKS, CmOldPowerBlocks)                                                                             \
    X(CM_FILECLOSE, CmFileClose)                                                                                       \
    X(CM_BLOCKPROPERTIES, CmBlockProperties)                                                                           \
    X(CM_REROUTELINE, CmRerouteLine)                                                                                   \
    X(CM_STUBRESTORELINE, CmStubRestoreLine)                                                                           \
    X(CM_CREATETEXTNOTE, CmCreateTextNote)                                                                             \
    X(CM_EDITTEXTNOTE, CmEditTextNote)                                                                                 \
    X(CM_CHANGETEXTNOTEFONT, CmChangeTextNoteFont)                                                                     \
    X(CM_DEFAULTTEXTNOTEFONT, CmDefaultTextNoteFont)                                                                   \
    X(CM_VIEWVERIFICATIONBLOCKS, CmViewVerificationBlocks)                                                             \
    X(CM_VOICEITEMS, CmVoiceItems)                                                                                     \
    X(CM_FAXITEMS, CmFaxItems)

// Both ends are inclusive and the ids between them are caught too, so an unrelated id numbered
// inside a range lands in its handler unless an earlier entry takes it. The handler gets the id as
// its argument, while the enabling goes to CeCommand for the whole range. The output range is a
// special case there: CeCommand tests the same two ends, CM_OUTPUT0 and CM_HIDEALLOUTPUTS, and
// returns without touching the enabler, since those items get their states when their popup is
// built. Change the ends in both places together, or added ids fall under the general enabling
// rule.
#define UIMDIFRAME_ID_COMMANDS(X)                                                                                      \
    X(CM_OUTPUT0, CM_HIDEALLOUTPUTS, CmToggleOutput)                                                                   \
    X(CM_DIAGLOW, CM_DIAGNONE, CmDiagLevel)                                                                            \
    X(CM_LOGLOW, CM_LOGHIGH, CmLogLevel)

// Besides the two tables, this list is expanded a third time to generate an empty body for each
// handler, so a new line needs no definition, and a handwritten one would clash with the generated
// one. Its rows in the name table carry noAction set to true. CeCommand is registered for these
// ids as well, but an id between CM_DEBUGFIRST and CM_DEBUGLAST meets CeDebugCommand first,
// because that range stands at the head of the response table. An id added here from outside that
// range would be enabled or grayed by CeCommand like an ordinary command.
#define UIMDIFRAME_NO_ACTION_COMMANDS(X)                                                                               \
    X(CM_TOGGLEBREAKPOINT, CmToggleBreakpoint)                                                                         \
    X(CM_COMMAND4194, CmCommand4194)

// The debugger's range is split in two so that it leaves out CM_TOGGLEBREAKPOINT, which has its
// own handler in the list above. With a first id of 100, a breakpoint id of 105 and a last id of
// 110, the lines cover 100 to 104 and 106 to 110. This needs the breakpoint id to lie strictly
// between the two ends; equal to the first, it would give a range that ends before it begins. Both
// lines name the same handler, so its empty body is written once by hand: generating one per line,
// as for the single ids, would define it twice.
#define UIMDIFRAME_NO_ACTION_ID_COMMANDS(X)                                                                            \
    X(CM_DEBUGFIRST, CM_TOGGLEBREAKPOINT - 1, CmDebugAttach)                                                           \
    X(CM_TOGGLEBREAKPOINT + 1, CM_DEBUGLAST, CmDebugAttach)

// In the tables these lines are treated just like those of UIMDIFRAME_COMMANDS: same macros,
// noAction false, and CeCommand as the enabler. They are expanded right after that list, so an id
// entered in both would reach the handler named there and the line here would have no effect; keep
// an id in one list. The handler's name is also turned into text for the name table, so renaming a
// handler here changes the string that FrameCommandEntries hands out.
#define UIMDIFRAME_OWN_COMMANDS(X)                                                                                     \
    X(CM_FILEOPEN, CmFileOpen)                                                                                         \
    X(CM_FINDBLOCK, CmFindBlock)                                                                                       \
    X(CM_EDITRENAME, CmEditRename)

// The whole range shares one handler, so the id passed to it is what tells the items apart. A
// range from 10 to 13 would cover four ids, yet give a single name row with first 10 and last 13,
// and one command and one enabling entry in the response table. CeCommand still asks about the
// actual id, so the items can be enabled or grayed separately. This list is expanded after the
// other lists, so an id in this range that also appears in one of them goes to that other handler.
// A second line needs a backslash after the first.
#define UIMDIFRAME_OWN_ID_COMMANDS(X) X(CM_RECENTFILE0, CM_RECENTFILELAST, CmRecentFile)

