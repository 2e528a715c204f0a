// The definition catalogue the designer carries: every resource of it present, every
// definition agreeing with the templates, records, strings and block types it names, and a
// broken script reported at the line of each fault.
#include "catalogue_check.h"

#include "catalogue.h"
#include "../vzsdo/soft_fixture.h"
#include "vzsdo/softobjdef.h"
#include "vzcommon/vzexception.h"

#include <win/resformat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Scripts and the include folder are both found relative to this root. Without QUILL_SOURCE_DIR
// the current folder stands in, so the tests then have to be started from the source root.
std::string SourceDir()
{
    const char* dir = std::getenv("QUILL_SOURCE_DIR");
    return dir ? dir : ".";
}

// Every script of the designer's own resources (the two resource libraries are separate).
std::vector<std::string> DesignerScripts()
{
    std::vector<std::string> scripts;
    // The two libraries are skipped by file name, so a new .rc file put in this folder joins the
    // compiled set without any change here.
    for (const auto& entry : fs::directory_iterator(SourceDir() + "/quilldesk/resources"))
        if (entry.path().extension() == ".rc" && entry.path().filename() != "quilldlg.rc" &&
            entry.path().filename() != "quillbmp.rc")
            scripts.push_back(entry.path().string());
    // A directory iterator gives entries in no defined order. Findings follow the order of the
    // scripts, so sorting keeps the failure text the same from run to run.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// The extra include folder is what lets a script write a path such as "vzsdo/sdotokens.h", even
// when the script itself lies in a temporary folder.
quillrc::Compiled Compile(const std::vector<std::string>& scripts)
{
    return quillrc::compile(scripts, {SourceDir() + "/quilldesk/src"});
}

// What code opens over records of its choosing, and the two dialogs that records name
// although nothing opens them.
CatalogueCheckOptions DesignerOptions()
{
    CatalogueCheckOptions o;
    // The keys are text because a dialog may be stored under a number or a name; numbered dialogs
    // are written as decimal digits. Several dialogs may share one record: 14502, 14503 and 14504
    // are all opened over 22801.
    o.openedByCode = {
        {"14501", {22004}}, {"14505", {22004}}, {"14502", {22801}}, {"14503", {22801}}, {"14504", {22801}},
        {"14506", {22802}}, {"14507", {22802}}, {"14508", {22802}}, {"14509", {22803}}, {"14510", {22803}},
        {"14511", {22803}}, {"14512", {22803}}, {"14513", {22803}}, {"14514", {22803}}, {"14515", {22803}},
        {"14520", {22809}}, {"SOFTDLG_TST_SENTENCE", {22002}}, {"SOFTDLG_TST_SERVERREC", {22803}},
        {"SOFTDLG_TST_USERAPP", {22004}}, {"SOFTDLG_TST_USERFUNC", {22003}},
    };
    // Each pair excuses one record and one dialog together, so another record naming 14004 would
    // still be a finding. MissingDialogTest below holds the other half of this exception: the two
    // dialogs really cannot be loaded.
    o.allowedMissingDialogs = {{22004, 14004}, {22803, 14005}};
    o.blockTypes = &quillcore::Catalogue::instance();
    return o;
}

// One finding per line, so that a failed expectation prints the complete list.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

TEST(CatalogueCheck, TheDesignersCatalogueHasNoFault)
{
    const auto findings = CheckCatalogue(Compile(DesignerScripts()), DesignerOptions());
    EXPECT_TRUE(findings.empty()) << Joined(findings);
}

// Both ends are included, so Range(14501, 14520) gives 20 ids and Range(20002, 20002) gives one. A
// start above the end gives an empty list.
std::vector<int> Range(int from, int to)
{
    std::vector<int> ids;
    for (int id = from; id <= to; ++id)
        ids.push_back(id);
    return ids;
}

TEST(CatalogueCheck, EveryDefinitionAndTemplateIsCarried)
{
    const auto compiled = Compile(DesignerScripts());
    // The type must be numeric before its id is compared, so a resource whose type is a name
    // cannot match by its id. The name is compared as a whole ResourceId, which covers numbered
    // and named resources alike.
    auto has = [&](std::uint16_t type, const quillrc::ResourceId& name) {
        return std::any_of(compiled.resources.begin(), compiled.resources.end(), [&](const quillrc::Resource& r) {
            return r.type.numeric && r.type.id == type && r.name == name;
        });
    };
    auto numbered = [](int id) {
        quillrc::ResourceId r;
        r.id = static_cast<std::uint16_t>(id);
        return r;
    };
    // The ids are written out here rather than taken from the scripts, so a definition dropped
    // from a script is noticed. A resource added to the scripts but not listed here does not fail
    // the test.
    std::vector<int> definitions;
    for (auto range : {Range(14501, 14520), Range(15001, 15003), Range(15101, 15113), Range(16001, 16005),
                       Range(18001, 18002), Range(19001, 19002), Range(19101, 19125), Range(20002, 20002),
                       Range(22001, 22004), Range(22801, 22809), Range(23001, 23026), Range(24001, 24003)})
        definitions.insert(definitions.end(), range.begin(), range.end());
    // Guards the list itself against a mistyped range: 20+3+13+5+2+2+25+1+4+9+26+3 = 113.
    EXPECT_EQ(definitions.size(), 113u);  // and the four stored under names
    for (int id : definitions)
        EXPECT_TRUE(has(quill::res::kTypeRcData, numbered(id))) << id;
    for (const char* name : {"SOFTDLG_TST_SENTENCE", "SOFTDLG_TST_SERVERREC", "SOFTDLG_TST_USERAPP", "SOFTDLG_TST_USERFUNC"}) {
        quillrc::ResourceId r;
        r.numeric = false;
        r.name = name;
        EXPECT_TRUE(has(quill::res::kTypeRcData, r)) << name;
    }
    // 10002 and 11013 are left out of the ranges. The total is 1+13+12+3+6 = 35, the same number
    // that the rendering test expects of its own list; a new template has to be added to both.
    std::vector<int> templates = {10001};
    for (auto range : {Range(10003, 10015), Range(11001, 11012), Range(11014, 11016), Range(12001, 12006)})
        templates.insert(templates.end(), range.begin(), range.end());
    EXPECT_EQ(templates.size(), 35u);
    for (int id : templates)
        EXPECT_TRUE(has(quill::res::kTypeDialog, numbered(id))) << id;
}

// Adds nothing to SoftRecTest; it reuses that fixture's set-up under a suite name of its own.
class MissingDialogTest : public SoftRecTest {};

// Records 22004 and 22803 name dialogs that do not exist; nothing opens them, and asking
// for them is the reader's "Cannot load resource".
TEST_F(MissingDialogTest, AskingForTheTwoMissingDialogsRaisesCannotLoadResource)
{
    for (WORD id : {14004, 14005}) {
        try {
            // The delete matters only when the load unexpectedly succeeds: the definition is freed
            // before the failure is recorded. An exception of another type is not caught here and
            // fails the test through the framework.
            delete VZSoftDlgDef::Create(id);
            ADD_FAILURE() << id << " loaded";
        } catch (const VZException& e) {
            EXPECT_EQ(e.GetDescription(), 1553) << id;
        }
    }
}

// A small script with one fault of each kind on a marked line: the check names that line.
TEST(CatalogueCheck, ABrokenScriptIsReportedAtTheLineOfEachFault)
{
    const std::string script = R"(#include "vzsdo/sdotokens.h"
STRINGTABLE
BEGIN
    8055, "The field '%1' cannot be left blank."
    29051, "TransferPrompt"
    29052, "TransferOption"
    29053, "Extension"
    28111, "Name"
    28112, "Connection"
    28114, "Visible"
    23007, "Call Transfer"
END
23007 RCDATA
BEGIN
    SD_REFERENCES, SD_BEGIN
        SD_PROPSHEET, 19102
    SD_ENDBLOCK
    SD_DATA, SD_SRVERSION, 1, 1, SD_BEGIN
        SD_FIELD, 28051, SD_INT16, 0x8031, 29051
        SD_FIELD, 28052, SD_INT16, 0x8011, 29052
        SD_FIELD, 28053, SD_TEXT, 0x8031, 29053
        SD_FIELD, 28116, SD_TEXT, 0x8021
        SD_FIELD, 28115, SD_RECORDSET, 0x8005, 23024
        SD_FIELD, 28090, SD_TIME, 0x8001                  // FAULT time
        SD_FIELD, 28091, 9, 0x8001                        // FAULT unknown-type
    SD_ENDBLOCK
    SD_VERIFICATION, SD_SRVERSION, 1, 1, SD_SRSTYLE, 0x2201, SD_BEGIN
        SD_MSGBOX, 0x8000, 8055, 0x8101, 28053            // FAULT no-cond
        SD_COND, 28052, 0x8001, 0                         // FAULT no-test
            SD_MSGBOX, 0x8000, 8055, 0x8101, 28053
        SD_COND, 28099, 0x8040                            // FAULT undeclared
            SD_MSGBOX, 0x8000, 8055, 0x8101, 28053
        SD_COND, 28052, 0x8011, 5, 1                      // FAULT range
            SD_MSGBOX, 0x8000, 8055, 0x8101, 28053
        SD_COND, 28053, 0x8040
            SD_MSGBOX, 0x8000, 8055, 0x8000               // FAULT no-arguments
        SD_COND, 28053, 0x8080, 0                         // FAULT reserved
            SD_MSGBOX, 0x8000, 8055, 0x8101, 28053
        SD_COND, 28053, 0x8040
            SD_MSGBOX, 0x8000, 8999, 0x8101, 28053        // FAULT unknown-message
    SD_ENDBLOCK
END
23024 RCDATA
BEGIN
    SD_REFERENCES, SD_BEGIN
    SD_ENDBLOCK
    SD_DATA, SD_SRVERSION, 1, 1, SD_BEGIN
        SD_FIELD, 28111, SD_TEXT, 0x8001
        SD_FIELD, 28112, SD_TEXT, 0x8001
        SD_FIELD, 28114, SD_BOOL, 0x8101
    SD_ENDBLOCK
END
19102 RCDATA
BEGIN
    SD_REFERENCES, SD_BEGIN
        SD_SOFTDLG, 15102, 10210
    SD_ENDBLOCK
END
15102 RCDATA
BEGIN
    SD_REFERENCES, SD_BEGIN, SD_DLGRES, 11009, SD_ENDBLOCK
    SD_SOFTCONTROL, SD_BEGIN
        SD_PLAINCTRL, 307, SD_EDIT, 0x8001, 40
        SD_PLAINCTRL, 309, SD_EDIT, 0x8001, 4             // FAULT missing-control
        SD_PLAINCTRL, 308, SD_COMBOBOX, 0x8004, 2312, 25372, 25371
    SD_ENDBLOCK
    SD_DLGDATALINK, SD_SRVERSION, 1, 1, SD_BEGIN
        SD_DATALINK, 307, 28053, 0x8000                   // FAULT limit
        SD_DATALINK, 308, 28077, 0x8000                   // FAULT unknown-field
    SD_ENDBLOCK
    SD_NOTIFICATION, SD_NOTIF, 15102, SD_N_INIT, SD_BEGIN
        SD_REACTION, 307, SD_R_SETTEXT, 0x8000, 8998      // FAULT unknown-string
    SD_ENDBLOCK
END
11009 DIALOG 0, 0, 200, 100
STYLE WS_CHILD | WS_CAPTION
CAPTION "Parameters"
BEGIN
    EDITTEXT 307, 10, 10, 80, 12
    EDITTEXT 308, 10, 30, 80, 12                          // FAULT wrong-class
END
)";
    // The process id keeps test processes running side by side out of each other's folder.
    const fs::path dir = fs::path(testing::TempDir()) / ("catalogue_check_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "broken.rc";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the compiler reads it.
    std::ofstream(file) << script;

    const auto findings = CheckCatalogue(Compile({file.string()}), DesignerOptions());
    const std::string all = Joined(findings);
    // Pairs a marker in the script with a part of the message expected on that line. The words
    // carry the values from the script where they can: the range fault has bounds 5 and 1, and the
    // reserved style 0x8080 is reported as 0x080. A new fault needs both a marked line and an
    // entry here, since a marker without an entry is not checked.
    struct Expected {
        const char* marker;
        const char* words;
    } expected[] = {
        {"time", "time or date without a storage style"},
        {"unknown-type", "unknown type 9"},
        {"no-cond", "no COND above it"},
        {"no-test", "has no test"},
        {"undeclared", "field 28099, which the record does not declare"},
        {"range", "lower bound is not below"},
        {"no-arguments", "no arguments"},
        {"reserved", "reserved style 0x080"},
        {"unknown-message", "string 8999, which does not exist"},
        {"missing-control", "control 309 is not in template 11009"},
        {"limit", "takes 40 characters, symbol Extension of record 23007 holds 18"},
        {"unknown-field", "field 28077 is not in record 23007"},
        {"unknown-string", "string 8998, which does not exist"},
        {"wrong-class", "control 308 must be a drop-down list"},
    };
    std::istringstream lines(script);
    std::string line;
    std::map<std::string, int> lineOf;
    // Counting starts at 1 to agree with the line numbers in the findings. "// FAULT " is 9
    // characters long, so the rest of the line after it is the marker's name.
    for (int n = 1; std::getline(lines, line); ++n)
        if (auto at = line.find("// FAULT "); at != std::string::npos)
            lineOf[line.substr(at + 9)] = n;
    for (const Expected& e : expected) {
        ASSERT_TRUE(lineOf.count(e.marker)) << e.marker;
        const std::string place = file.string() + ":" + std::to_string(lineOf[e.marker]) + ": ";
        const bool found = std::any_of(findings.begin(), findings.end(), [&](const std::string& f) {
            // rfind with position 0 tests only the start of the finding, so the place must be its
            // prefix while the words may stand anywhere. Findings beyond the expected ones do not
            // fail the test.
            return f.rfind(place, 0) == 0 && f.find(e.words) != std::string::npos;
        });
        EXPECT_TRUE(found) << e.marker << ": no finding \"" << place << "... " << e.words << "\" in\n" << all;
    }
    // Reached only when no assertion above has returned early; after such a failure the folder and
    // its script stay behind.
    fs::remove_all(dir);
}

} // namespace
