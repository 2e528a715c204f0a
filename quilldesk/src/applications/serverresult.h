// Server results the way every application and list operation shows them: 62, 63 and 64 are
// the server's full disk, database and MISA space wherever they come back (messages 8063 to
// 8065); any other failure shows the operation's own message.
#pragma once

// 8063, 8064 or 8065 for 62, 63 or 64; 0 for any other result.
int VZServerSpaceMessage(int nResult);
// Shows the space message or nOtherwise through the fault report (server cause, OK button) with
// the severity given (0 stop, 1 exclamation). Returns the result.
int VZReportServerFailure(int nResult, int nOtherwise, int nSeverity = 1);
