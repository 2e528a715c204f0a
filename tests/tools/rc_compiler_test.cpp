// The resource compiler on scripts held in memory: the bytes each statement gives, and the
// file and line of every error.
#include "compiler.h"

#include <win/resformat.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using quillrc::CompileError;
using quillrc::Compiled;
using Bytes = std::vector<std::uint8_t>;

// Compiles against a map that stands for the disk: a path the map lacks reads as a missing file.
// Keys must be spelled exactly as the compiler asks for them, which is the folder of the script or
// /inc joined with the name in the statement.
Compiled compileFiles(const std::map<std::string, std::string>& files, const std::string& main = "/src/main.rc") {
    auto reader = [files](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    return quillrc::compile({main}, {"/inc"}, reader);
}

// For scripts that need no other file: the map holds nothing but the script, so an #include in it
// cannot be found.
Compiled compileScript(const std::string& script) { return compileFiles({{"/src/main.rc", script}}); }

// With an empty `name` the resource is looked up by its numeric id; otherwise `id` is ignored, and
// callers pass 0. The name is compared with case, so it has to be given in the upper case the
// compiler stores. The result points into `c`, which must outlive it; null when nothing matches.
const quillrc::Resource* find(const Compiled& c, std::uint16_t type, std::uint16_t id, const std::string& name = "") {
    for (const auto& r : c.resources)
        if (r.type.numeric && r.type.id == type && (name.empty() ? r.name.numeric && r.name.id == id : r.name.name == name))
            return &r;
    return nullptr;
}

// Lays words out low byte first whatever the host's byte order: 0x1234 becomes 34 12.
Bytes words(std::initializer_list<std::uint16_t> w) {
    Bytes b;
    for (std::uint16_t v : w) {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8);
    }
    return b;
}

// The bytes of `s` and a terminating zero, without padding, so an odd length shifts what follows
// to an odd offset.
Bytes text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// Joins the parts with no alignment between them; padding a format needs has to be a part of its
// own.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// The token names live in a header that the program's code includes as well.
const char* kTokenHeader = R"(#pragma once
// Definition tokens.
#define REFERENCES 0x1001
#define DATA 0x1002
#define VERIFICATION 0x1004
#define DLGDATALINK 0x1006
#define SOFTCONTROL 0x1007
#define NOTIFICATION 0x1008
#define SRVERSION 0x2001
#define SRSTYLE 0x2002
#define NOTIF 0x2301
#define COND 0x3001
#define REACTION 0x3102
#define MSGBOX 0x3103
#define SOFTDLG 0x3201
#define DLGRES 0x3202
#define FIELD 0x3203
#define DATALINK 0x3204
#define PLAINCTRL 0x3206
#define GROUPCTRL 0x3207
#define SUBCTRL 0x3208
#define BSTART 0x0001
#define BEND 0x0002
#define T_BOOL 4
#define T_INT32 2
inline constexpr int kNotAScriptLine = 'x';  /* C++ lines of a header are skipped */
)";

// Checks that a definition becomes a plain run of 16-bit words in source order, with the token
// names replaced by their header values. Commas between items are optional and leave no trace, and
// neither do comments.
TEST(ResourceCompiler, DefinitionWordsComeOutExactly) {
    // Record definition 22809 and its dialog definition 14520 as the catalogue gives them.
    Compiled c = compileFiles({{"/inc/sdotokens.h", kTokenHeader}, {"/src/main.rc", R"(
#include "sdotokens.h"
22809 RCDATA
BEGIN
    REFERENCES BSTART  SOFTDLG 14520 11163  BEND
    DATA SRVERSION 1 1 BSTART
        FIELD 25402 T_BOOL 0x8001
        FIELD 25403 T_INT32 0x8001
    BEND
    VERIFICATION SRVERSION 1 1 SRSTYLE 0x2201 BSTART
        COND 25403 0x8000 | 0x301, 1     // below 1
        MSGBOX 0x8000 8118 0x8101 25403
        COND 25403 0x8200 60             /* above 60 */
        MSGBOX 0x8000 8118 0x8101 25403
    BEND
END
14520 RCDATA { REFERENCES BSTART DLGRES 10015 BEND SOFTCONTROL BSTART
    PLAINCTRL 103 0x4004 0x8001 2 GROUPCTRL 1002 0x4078 0x8000 1 60 BSTART SUBCTRL 102 SUBCTRL 103 BEND BEND
    DLGDATALINK SRVERSION 1 1 BSTART DATALINK 101 25402 0x8000 DATALINK 1002 25403 0x8000 BEND
    NOTIFICATION NOTIF 101 1030 BSTART REACTION 1002 1126 0x8000 BEND
    NOTIFICATION NOTIF 101 1029 BSTART REACTION 1002 1125 0x8000 BEND }
)"}});
    // SOFTDLG 14520 11163 gives 0x3201, 0x38B8, 0x2B9B. In the first COND the expression 0x8000 |
    // 0x301 folds to the one word 0x8301, and the 1 after the comma is a word of its own.
    EXPECT_EQ(find(c, quill::res::kTypeRcData, 22809)->data,
              words({0x1001, 0x0001, 0x3201, 0x38B8, 0x2B9B, 0x0002, 0x1002, 0x2001, 0x0001, 0x0001, 0x0001, 0x3203,
                     0x633A, 0x0004, 0x8001, 0x3203, 0x633B, 0x0002, 0x8001, 0x0002, 0x1004, 0x2001, 0x0001, 0x0001,
                     0x2002, 0x2201, 0x0001, 0x3001, 0x633B, 0x8301, 0x0001, 0x3103, 0x8000, 0x1FB6, 0x8101, 0x633B,
                     0x3001, 0x633B, 0x8200, 0x003C, 0x3103, 0x8000, 0x1FB6, 0x8101, 0x633B, 0x0002}));
    // The braces stand for BEGIN and END and give no words, while BSTART and BEND are ordinary
    // macros that give 1 and 2. So the closing 0x0002 comes from the last BEND, not from the
    // brace.
    EXPECT_EQ(find(c, quill::res::kTypeRcData, 14520)->data,
              words({0x1001, 0x0001, 0x3202, 0x271F, 0x0002, 0x1007, 0x0001, 0x3206, 0x0067, 0x4004, 0x8001,
                     0x0002, 0x3207, 0x03EA, 0x4078, 0x8000, 0x0001, 0x003C, 0x0001, 0x3208, 0x0066, 0x3208,
                     0x0067, 0x0002, 0x0002, 0x1006, 0x2001, 0x0001, 0x0001, 0x0001, 0x3204, 0x0065, 0x633A,
                     0x8000, 0x3204, 0x03EA, 0x633B, 0x8000, 0x0002, 0x1008, 0x2301, 0x0065, 0x0406, 0x0001,
                     0x3102, 0x03EA, 0x0466, 0x8000, 0x0002, 0x1008, 0x2301, 0x0065, 0x0405, 0x0001, 0x3102,
                     0x03EA, 0x0465, 0x8000, 0x0002}));
    // The script comes first, then the header under the path where it was found, /inc, not the
    // bare name the #include gave.
    EXPECT_EQ(c.files, (std::vector<std::string>{"/src/main.rc", "/inc/sdotokens.h"}));
}

// Each case is the body of one RCDATA block, compared byte for byte, since strings and numbers
// differ in width and padding.
TEST(ResourceCompiler, DataItemsOfEveryForm) {
    struct Case {
        const char* items;
        Bytes bytes;
    };
    // A word takes the signed and the unsigned range, so -1 and 65535 both give 0xFFFF. The
    // expression is 16 + 6 = 22. An L suffix makes two words, the low one first. "ab" with its
    // zero is 3 bytes and is padded to 4, while "abc" with its zero is 4 already, so the 7 follows
    // at once. An L string turns the UTF-8 bytes C3 A9 into the single word 0x00E9 and ends in a
    // zero word. An empty block still makes a resource, with no data.
    const Case cases[] = {
        {"-1, 65535, 0x7fff", words({0xFFFF, 0xFFFF, 0x7FFF})},
        {"(1 << 4) + 2 * 3, ~0 & 0xF0", words({22, 0xF0})},
        {"0x12345678L", words({0x5678, 0x1234})},
        {"\"ab\"", {'a', 'b', 0, 0}},
        {"\"abc\" 7", {'a', 'b', 'c', 0, 7, 0}},
        {"L\"\xC3\xA9\"", words({0x00E9, 0})},
        {"", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.items);
        Compiled c = compileScript(std::string("7 RCDATA BEGIN ") + k.items + " END");
        EXPECT_EQ(find(c, quill::res::kTypeRcData, 7)->data, k.bytes);
    }
}

// Covers three statements whose entries have different layouts; in the last two an entry's flags
// also mark the end of its list.
TEST(ResourceCompiler, StringsMenusAndAccelerators) {
    Compiled c = compileScript(R"(
STRINGTABLE
BEGIN
    1553, "Cannot load resource"
    8055 "The field '%1' cannot be left blank.\n"
    3 "say ""yes"""
END
MainMenu MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...", 101
        MENUITEM SEPARATOR
        MENUITEM "E&xit", 102, GRAYED CHECKED
    END
    MENUITEM "&Help", 9
END
KEYS ACCELERATORS
BEGIN
    "^C", 200
    VK_DELETE, 201, VIRTKEY, SHIFT, CONTROL
    "a", 202, ALT
END
)");
    // Unlike text(), adds no terminating zero: a string resource holds just its characters.
    auto raw = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    // A string is its own resource under its own id. The comma after the id is optional, the
    // script's \n becomes one newline byte, the doubled quotes become one, and %1 passes through
    // untouched.
    EXPECT_EQ(find(c, quill::res::kTypeString, 1553)->data, raw("Cannot load resource"));
    EXPECT_EQ(find(c, quill::res::kTypeString, 8055)->data, raw("The field '%1' cannot be left blank.\n"));
    EXPECT_EQ(find(c, quill::res::kTypeString, 3)->data, raw("say \"yes\""));

    using namespace quill::res;
    // MainMenu is stored as MAINMENU. After two zero words an item is flags, id and text, but a
    // popup has no id, and its items follow its text directly. The last item of each level carries
    // kMenuEnd: Exit ends the popup and Help ends the menu, while File, with Help after it, has no
    // end flag. The separator has id 0 and an empty text, which is still one zero byte.
    EXPECT_EQ(find(c, kTypeMenu, 0, "MAINMENU")->data,
              cat({words({0, 0, kMenuPopup}), text("&File"), words({0, 101}), text("&Open..."),
                   words({kMenuSeparator, 0}), text(""), words({kMenuGrayed | kMenuChecked | kMenuEnd, 102}),
                   text("E&xit"), words({kMenuEnd, 9}), text("&Help")}));
    // Four words an entry: flags, key, command and a zero. "^C" becomes control code 3, as C is
    // the third letter; VK_DELETE is 0x2E; and the last entry adds kAccelEnd to its own flags.
    EXPECT_EQ(find(c, kTypeAccelerator, 0, "KEYS")->data,
              words({0, 3, 200, 0, kAccelVirtKey | kAccelShift | kAccelControl, 0x2E, 201, 0, kAccelAlt | kAccelEnd,
                     'a', 202, 0}));
}

// Pins the byte layout of a dialog: the header, then the controls in source order, with no
// alignment padding between them.
TEST(ResourceCompiler, DialogTemplateLayout) {
    Compiled c = compileScript(R"(
#define IDC_NAME 101
NAMEPB DIALOG 10, 20, 180, 60
STYLE DS_MODALFRAME | WS_POPUP
CAPTION "Add block"
FONT 8, "Sans"
BEGIN
    LTEXT "Enter block name:", IDC_STATIC, 5, 5, 80, 8
    EDITTEXT IDC_NAME, 5, 16, 170, 12, ES_AUTOHSCROLL | NOT WS_BORDER
    CONTROL "", 301, "SysListView32", LVS_REPORT | WS_BORDER, 5, 30, 90, 20, WS_EX_CLIENTEDGE
END
)");
    // Splits a 32-bit value into two words, low one first: 0x50020000 becomes 0x0000, 0x5002.
    auto u32 = [](std::uint32_t v) { return words({static_cast<std::uint16_t>(v), static_cast<std::uint16_t>(v >> 16)}); };
    // The script names just DS_MODALFRAME (0x80) and WS_POPUP; CAPTION adds 0x00C00000 and FONT
    // adds 0x40 to the style. The 3 is the number of controls and must match the entries that
    // follow. A control is style, extended style, position and size, 32-bit id, class, text and a
    // zero word. The list view, given through CONTROL, gets 0x50000000 (child and visible) besides
    // its own 0x00800001, but no tab stop, which the edit field has by default (0x00010000).
    Bytes expected = cat({u32(0x80 | 0x80000000 | 0x00C00000 | 0x40), u32(0), words({3, 10, 20, 180, 60}), text(""),
                          text(""), text("Add block"), words({8, 0}), Bytes{0, 0}, text("Sans"),
                          // static: WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, id -1
                          u32(0x50020000), u32(0), words({5, 5, 80, 8}), u32(0xFFFFFFFF), text("Static"),
                          text("Enter block name:"), words({0}),
                          // edit: the default border removed, AUTOHSCROLL added
                          u32(0x50010080), u32(0), words({5, 16, 170, 12}), u32(101), text("Edit"), text(""), words({0}),
                          u32(0x50800001), u32(0x200), words({5, 30, 90, 20}), u32(301), text("SysListView32"),
                          text(""), words({0})});
    EXPECT_EQ(find(c, quill::res::kTypeDialog, 0, "NAMEPB")->data, expected);
}

// One resource must survive all the conditions, so a branch wrongly taken shows as a second
// resource, a wrong value or an error.
TEST(ResourceCompiler, PreprocessorSectionsAndHeaders) {
    // The second #include adds nothing because of the header's guard, and the C++ function in it
    // is skipped. BASE is 100, so the #if branch is taken and NEXT gives 100 + 1 = 101. The #elif
    // is true as well but comes after a taken branch, and the #error in the #else must stay
    // silent.
    Compiled c = compileFiles({{"/inc/ids.h", "#ifndef IDS_H\n#define IDS_H\n#define BASE 100\n"
                                              "#define NEXT (BASE + 1)\nint unused(int a) { return a; }\n#endif\n"},
                               {"/src/main.rc", "#include \"ids.h\"\n#include \"ids.h\"\n"
                                                "#if defined(BASE) && BASE > 50\n1 RCDATA { NEXT }\n"
                                                "#elif 1\n1 RCDATA { 0 }\n#else\n#error not here\n#endif\n"
                                                "#ifdef MISSING\n2 RCDATA { 1 }\n#endif\n"}});
    ASSERT_EQ(c.resources.size(), 1u);
    EXPECT_EQ(c.resources[0].data, words({101}));
}

TEST(ResourceCompiler, BitmapsAndIconsFromFiles) {
    // "BM" and 12 zeros make the 14-byte file header of a bitmap; what follows is filler that has
    // to come through unchanged.
    std::string bmp = std::string("BM") + std::string(12, '\0') + std::string(40, '\x11') + "pixels";
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    std::string ico = std::string("\0\0\1\0\1\0", 6) + "icon";
    Compiled c = compileFiles({{"/src/img/tool.bmp", bmp}, {"/inc/app.ico", ico},
                               {"/src/main.rc", "1000 BITMAP \"img/tool.bmp\"\nQPFICON ICON \"app.ico\"\n"}});
    // A bitmap resource leaves out the 14-byte file header, while an icon file is kept whole, its
    // 6 header bytes included.
    EXPECT_EQ(find(c, quill::res::kTypeBitmap, 1000)->data, Bytes(bmp.begin() + 14, bmp.end()));
    EXPECT_EQ(find(c, quill::res::kTypeGroupIcon, 0, "QPFICON")->data, Bytes(ico.begin(), ico.end()));
    // The bitmap is found beside the script and the icon, absent there, in the include folder.
    // Data files are listed too, in the order of the statements.
    EXPECT_EQ(c.files, (std::vector<std::string>{"/src/main.rc", "/src/img/tool.bmp", "/inc/app.ico"}));
}

// A case passes when compiling throws, the text starts with the expected place, and the message
// appears somewhere after it.
TEST(ResourceCompiler, ErrorsNameFileAndLine) {
    struct Case {
        const char* script;
        const char* where;
        const char* message;
    };
    const Case cases[] = {
        {"D DIALOG 0,0,10,10\nBEGIN\n  CONTROL \"x\", 5, \"Spinner\", 0, 1,1,1,1\nEND\n", "/src/main.rc:3",
         "unknown control class 'Spinner'"},
        {"D DIALOG 0,0,10,10\nBEGIN\n  PUSHBUTTON \"a\", 5, 1,1,1,1\n  EDITTEXT 5, 1,1,1,1\nEND\n", "/src/main.rc:4",
         "control id 5 is already used in this dialog at /src/main.rc:3"},
        {"1 RCDATA\nBEGIN\n  FIELD 1\nEND\n", "/src/main.rc:3", "unknown name 'FIELD'"},
        {"1 RCDATA { 1\n 70000 }\n", "/src/main.rc:2", "does not fit a 16-bit word"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "/src/main.rc:4", "string 1 is already defined"},
        {"1 RCDATA { 1 }\n\n1 RCDATA { 2 }\n", "/src/main.rc:3", "resource 1 of this type is already defined"},
        {"M MENU\nBEGIN\n  MENUITEM \"a\", 1\n", "/src/main.rc:3", "has no END"},
        {"X FOO { }\n", "/src/main.rc:1", "unknown resource type 'FOO'"},
        {"STRINGTABLE { 1 \"open\n}\n", "/src/main.rc:1", "string is not closed"},
        {"#include \"nowhere.h\"\n", "/src/main.rc:1", "cannot find include file"},
        {"\n#ifdef A\n", "/src/main.rc:2", "#if without #endif"},
        {"#define A 1\n#define A 2\n", "/src/main.rc:2", "'A' redefined"},
        {"K ACCELERATORS { \"a\", 1, SHIFT }\n", "/src/main.rc:1", "SHIFT and CONTROL need VIRTKEY"},
        {"1 RCDATA { 1 /* open\n\n", "/src/main.rc:1", "comment is not closed"},
        {"1 BITMAP \"main.rc\"\n", "/src/main.rc:1", "not a bitmap file"},
        {"1 RCDATA { (1 }\n", "/src/main.rc:1", "expected ')'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        try {
            compileScript(k.script);
            ADD_FAILURE() << "no error";
        } catch (const CompileError& e) {
            std::string what = e.what();
            // rfind with position 0 can match at the start alone, so a result of 0 means the text
            // begins with the place.
            EXPECT_EQ(what.rfind(std::string(k.where) + ": error: ", 0), 0u) << what;
            EXPECT_NE(what.find(k.message), std::string::npos) << what;
        }
    }
}

// The scripts nest far deeper than a recursive parser's stack could be relied on to hold, so the
// compiler has to count depth and stop with an ordinary error.
TEST(ResourceCompiler, RunawayNestingIsAnErrorNotACrash) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Each macro is the one before it twice, so A39 would expand to 2^39 tokens from 40 short
    // lines. The nesting is a mere 40 deep, which leaves the token count as the limit that has to
    // stop it.
    std::string doubling = "#define A0 1\n";
    for (int i = 1; i < 40; ++i)
        doubling += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
    // The opposite shape: 50,000 macros deep but a single token wide, so a limit on tokens would
    // not notice it.
    std::string chain = "#define M0 1\n";
    for (int i = 1; i <= 50000; ++i) chain += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "\n";
    struct Case {
        std::string script;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"1 RCDATA { " + repeat("(", 100000) + "1" + repeat(")", 100000) + " }\n", 1, "expression nested too deeply"},
        {"1 RCDATA { " + repeat("-~", 100000) + "1 }\n", 1, "expression nested too deeply"},
        {doubling + "1 RCDATA { A39 }\n", 41, "expands to too many tokens"},
        {chain + "1 RCDATA { M50000 }\n", 50002, "macros nested too deeply"},
        {"M MENU\nBEGIN\n" + repeat("POPUP \"p\" BEGIN\n", 100000) + "MENUITEM \"x\", 1\n" + repeat("END\n", 100001), 67,
         "popups nested too deeply"},
    };
    for (const Case& k : cases) {
        // The message labels the case here, since the scripts run to hundreds of kilobytes.
        SCOPED_TRACE(k.message);
        try {
            compileScript(k.script);
            ADD_FAILURE() << "no error";
        } catch (const CompileError& e) {
            EXPECT_EQ(e.where().file, "/src/main.rc");
            EXPECT_EQ(e.where().line, k.line);
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

// Limits on a single nesting or a single macro use do not bound the total work, so these two
// inputs stay modest at every step and grow by repetition.
TEST(ResourceCompiler, IncludeBombsAndMacroFloodsStopWithFileAndLine) {
    // Each level includes the next twice: 2^40 inclusions unless counted.
    std::map<std::string, std::string> bomb{{"/src/main.rc", "// top\n#include \"l0.h\"\n"}};
    // The headers have no guard, so l0.h is read once, l1.h twice, l2.h four times and so on.
    for (int i = 0; i < 40; ++i) {
        std::string next = "l" + std::to_string(i + 1) + ".h";
        bomb["/src/l" + std::to_string(i) + ".h"] = "#include \"" + next + "\"\n#include \"" + next + "\"\n";
    }
    bomb["/src/l40.h"] = "#define X 1\n";
    // A macro of 60,000 tokens used over and over: each use stays under the per-use limit.
    std::string flood = "#define B0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n";
    // Eleven doublings make B11 2^11 = 2048 copies of B0.
    for (int i = 1; i <= 11; ++i)
        flood += "#define B" + std::to_string(i) + " B" + std::to_string(i - 1) + " B" + std::to_string(i - 1) + "\n";
    flood += "1 RCDATA {\n";
    // 200 uses of about 60,000 tokens come to some 12 million, so the count has to run across uses
    // and not start again at each.
    for (int i = 0; i < 200; ++i) flood += "B11\n";
    flood += "}\n";
    struct Case {
        std::map<std::string, std::string> files;
        const char* message;
    };
    const Case cases[] = {{bomb, "files included"}, {{{"/src/main.rc", flood}}, "macros expand to too much"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        try {
            compileFiles(k.files);
            ADD_FAILURE() << "no error";
        } catch (const CompileError& e) {
            // The bomb may be stopped inside any of its headers, so the test asks for some file
            // and line, not for particular ones.
            EXPECT_FALSE(e.where().file.empty());
            EXPECT_GT(e.where().line, 0);
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

// A data file must be named by a relative path that, once its ".." steps are resolved, still lies
// in the source tree or an include folder.
TEST(ResourceCompiler, DataFilesStayInsideTheSourceTree) {
    const std::string bmp = std::string("BM") + std::string(12, '\0') + std::string(40, '\x11');
    // The forbidden files do exist in the map, so a refusal cannot come from a file that is merely
    // missing.
    const std::map<std::string, std::string> disk{
        {"/etc/shadow", "root:secret"}, {"/secret.bmp", bmp}, {"/src/img/ok.bmp", bmp}, {"/inc/ok.bmp", bmp}};
    struct Case {
        const char* statement;
        const char* error;  // null: compiles
    };
    // What counts is where the path ends up, not whether it holds "..": img/../../secret.bmp
    // leaves /src and is refused, img/../img/ok.bmp comes back to /src/img and compiles. The last
    // case finds no /src/ok.bmp and falls back to /inc.
    const Case cases[] = {
        {"1 RCDATA \"/etc/shadow\"", "must be named relative"},
        {"1 RCDATA \"../etc/shadow\"", "outside the source tree"},
        {"1 BITMAP \"../../secret.bmp\"", "outside the source tree"},
        {"1 ICON \"img/../../secret.bmp\"", "outside the source tree"},
        {"1 BITMAP \"img/ok.bmp\"", nullptr},
        {"1 BITMAP \"img/../img/ok.bmp\"", nullptr},
        {"1 BITMAP \"ok.bmp\"", nullptr},  // from the include folder
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.statement);
        std::map<std::string, std::string> files = disk;
        files["/src/main.rc"] = std::string(k.statement) + "\n";
        try {
            Compiled c = compileFiles(files);
            // Reached when nothing was thrown, which is right just for the cases without an
            // expected error.
            EXPECT_EQ(k.error, nullptr) << "compiled";
            for (const std::string& f : c.files) EXPECT_EQ(f.find("secret"), std::string::npos) << f;
        } catch (const CompileError& e) {
            // Stops the test here on an unexpected error, as the search below needs a non-null
            // text.
            ASSERT_NE(k.error, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("/src/main.rc:1: error: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(k.error), std::string::npos) << e.what();
        }
    }
}

TEST(ResourceCompiler, ErrorInsideAnIncludedFileNamesThatFile) {
    try {
        compileFiles({{"/inc/part.rc", "\n\n1 RCDATA { UNKNOWN }\n"}, {"/src/main.rc", "#include \"part.rc\"\n"}});
        ADD_FAILURE() << "no error";
    } catch (const CompileError& e) {
        EXPECT_EQ(e.where().file, "/inc/part.rc");
        EXPECT_EQ(e.where().line, 3);
    }
}

TEST(ResourceCompiler, DeclaredControlClassesAreAccepted) {
    // The declaration makes BITBUTTON a known class; without one, a class such as Spinner in the
    // error cases above is refused. It matches BitButton regardless of case. The second control
    // gives its class without quotes.
    Compiled c = compileScript("CONTROLCLASS \"BITBUTTON\"\nD DIALOG 0,0,10,10\nBEGIN\n"
                               "  CONTROL \"\", 1, \"BitButton\", 0, 1,1,1,1\n  CONTROL \"\", 2, button, 0, 1,1,1,1\nEND\n");
    const Bytes& d = find(c, quill::res::kTypeDialog, 0, "D")->data;
    std::string all(d.begin(), d.end());
    // The template keeps the spelling of the CONTROL statement, not that of the declaration. The
    // length of 10 takes in the terminating zero, so the class name has to end there.
    EXPECT_NE(all.find(std::string("BitButton\0", 10)), std::string::npos);
    EXPECT_NE(all.find(std::string("Button\0", 7)), std::string::npos);  // standard spelling
}

}  // namespace
