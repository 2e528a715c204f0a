// The program folder, where the program files of the applications being edited live
// beside their description, run and library files, and the help folder. Both come from
// the product's read-only registry key. Paths are at most VZ_MAX_PATH bytes with the NUL;
// results are 1 for success and 0 otherwise.
#pragma once

inline constexpr int VZ_MAX_PATH = 260;

// "ProgDir", ending with exactly one folder separator. When the key cannot be opened the
// buffer is unchanged; when the value is missing or empty it is emptied; both give 0.
int GetProgDir(char* pszBuffer);
// "HelpDir", ending with one folder separator; the same rules, no result.
void GetHelpDir(char* pszBuffer);
// The folder used when "ProgDir" cannot be read: quillmaker/programs/ in the user's data folder.
void GetDefaultProgDir(char* pszBuffer);

// Program files (".ed" in any letter case) of the program folder, which becomes the
// current directory. The search is program-wide: one enumeration at a time.
int FindFirstProgramFile(char* pszPath);
int FindNextProgramFile(char* pszPath);

// Description files: the program name followed by ".dsc", the text and a NUL.
int ProgramDescriptionExists(const char* pszName);
// Creates the description only when none exists; 0 when one does or the write fails.
int WriteProgramDescription(const char* pszName, const char* pszDescription);

// Deletes every file of the program folder whose name is the program's base name followed
// by one extension. Refuses (0) an empty name or one holding wildcards or separators.
int DeleteProgramFiles(const char* pszProgram);
