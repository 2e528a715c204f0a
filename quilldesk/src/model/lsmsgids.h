// Control ids of the load and save problem dialog (template "QDLM_LS_MSG"), shared by its
// resource script and its code. Continue, Abort and Help are the ids 1, 2 and 9.
#pragma once

#define IDC_LSMSG_TEXT 501
#define IDC_LSMSG_NOMORE 441
