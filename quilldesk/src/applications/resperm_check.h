// The program's blocks checked against the server's restriction/permission lists and
// languages. The application record (VZUserApp) calls these from its CheckResPermReferences
// and CheckLanguageReferences; the lists come fresh from the controller's server-lists record.
#pragma once

#include "vzsdo/softrec.h"

class Program;

// Names (message 8102) the Thru-Dial blocks whose list the server lacks and drops the
// application's used lists the server lacks (field "Used Res/Perm list"; their engine symbols
// go with them). When the server cannot give its lists nothing is named or dropped and 8070
// is shown once instead.
void VZCheckResPermReferences(VZSoftRec* pApp, Program* pProgram);
// Names (8103) the Language Select blocks whose language the server lacks; changes nothing.
// When the server cannot give its languages, 8069 is shown once instead.
void VZCheckLanguageReferences(Program* pProgram);
