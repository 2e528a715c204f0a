// The server library's own text and file handling, without a server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "directory_session.h"
#include "directory_strings.h"
#include "dn.h"
#include "escape.h"
#include "file_store.h"
#include "filter_conditions.h"
#include "password_rules.h"
#include "session_upkeep.h"
#include "stuck_store.h"
#include "server/codes.h"

using namespace quill::server;

TEST(Escaping, FilterAndDnValues)
{
    // The explicit length of 11 keeps the NUL byte and the f after it in the string; built from
    // the bare literal it would end at the e.
    EXPECT_EQ(EscapeFilterValue(std::string("a*b(c)d\\e\0f", 11)), "a\\2ab\\28c\\29d\\5ce\\00f");
    // A space is escaped only at the ends. The # stays bare here because it comes second, after
    // the space; the next check has it first, where it needs its backslash.
    EXPECT_EQ(EscapeDnValue(" #a,b+c=d\"e<f>g;h\\i "), "\\ #a\\,b\\+c\\=d\\\"e\\<f\\>g\\;h\\\\i\\ ");
    EXPECT_EQ(EscapeDnValue("#x"), "\\#x");
    std::string back;
    ASSERT_TRUE(UnescapeFilterValue("x\\2a\\29\\5C", back));
    EXPECT_EQ(back, "x*)\\");
    // A special character standing bare is refused, and so is an escape with fewer than two hex
    // digits or with other letters.
    for (const char* bad : {"a*", "a(b", "x\\2", "x\\zz"}) EXPECT_FALSE(UnescapeFilterValue(bad, back)) << bad;
}

TEST(FilterConditions, OnlySimpleEqualityAnds)
{
    // Backslash escapes are undone after the filter is split, so the \29 in the last value becomes
    // a parenthesis of the value and does not close the condition.
    auto c = ParseConditions("(&(objectclass=APPLICATION)(volumeid=1)(lockingpc=1.1.1.1)(lockinguser=Bob\\29))");
    ASSERT_TRUE(c);
    EXPECT_EQ((*c)["lockinguser"], "Bob)");
    EXPECT_EQ((*c)["volumeid"], "1");
    // In turn: an OR, a wildcard, an ordering match, a missing closing parenthesis, a negation, no
    // parentheses at all, and an empty attribute name.
    for (const char* bad : {"(|(a=1)(b=2))", "(&(a=*))", "(&(a>=1))", "(&(a=1)", "(&(!(a=1)))", "a=1", "(&(=1))"})
        EXPECT_FALSE(ParseConditions(bad)) << bad;
}

TEST(DirectoryStrings, AttributeValuesAndResults)
{
    std::vector<AttributeValues> v;
    // {attrib} parts one attribute from the next, {value} parts a name from its values, and {mv}
    // parts the values of one attribute.
    ASSERT_TRUE(ParseAttributeValues("volumeid~{value}~1~{attrib}~appname~{value}~Sales~{attrib}~tqmappid~{value}~1~{mv}~32~{attrib}~appdescr~{value}~", v));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1].values, (std::vector<std::string>{"Sales"}));
    EXPECT_EQ(v[2].values, (std::vector<std::string>{"1", "32"}));
    EXPECT_TRUE(v[3].values.empty());  // an empty value removes the attribute
    EXPECT_FALSE(ParseAttributeValues("novalue", v));
    EXPECT_FALSE(ParseAttributeValues("~{value}~x", v));
    EXPECT_EQ(ParseAttributeList(" a, b,,c "), (std::vector<std::string>{"a", "b", "c"}));
    // Each inner list is one attribute's values. An empty one still keeps its place, seen as the
    // two adjacent ~ signs, so later results do not shift forward.
    EXPECT_EQ(JoinResult({{"1"}, {}, {"x", "y"}}), "1~{value}~~{value}~x~{mv}~y");
}

TEST(Dn, KindsAndSuffixConfinement)
{
    // The suffix matches whatever its case, and the + joins two attributes into one first RDN,
    // whose names may then be asked for in either order.
    auto dn = ParseDn("appid=1000+customerid=1,O=Tessavone", "o=tessavone");
    ASSERT_TRUE(dn);
    EXPECT_TRUE(dn->FirstRdnHas({"customerid", "appid"}));
    EXPECT_EQ(dn->Value("appid"), "1000");
    EXPECT_FALSE(ParseDn("appid=1,o=other", "o=tessavone"));
    EXPECT_FALSE(ParseDn("o=tessavone", "o=tessavone"));
    EXPECT_FALSE(ParseDn("not a dn", "o=tessavone"));
    auto user = ParseDn("userid=abc,o=tessavone", "o=tessavone");
    ASSERT_TRUE(user);
    // userid and uid are two names of one attribute, so a value written under the first is found
    // under the second.
    EXPECT_EQ(user->Value("uid"), "abc");
    // The escaped comma belongs to the uid value; only the unescaped one after the session ID ends
    // the first RDN.
    EXPECT_EQ(ParentDn("quillsessionid=1,uid=a\\,b,o=x"), "uid=a\\,b,o=x");
}

TEST(FileStorePaths, ConfinedToTheRoot)
{
    std::vector<std::string> parts;
    struct Case {
        std::string path;
        std::vector<std::string> parts;
    } good[] = {
        {"d:\\apps\\c1\\a1\\v1\\program.ed", {"apps", "c1", "a1", "v1", "program.ed"}},
        {"D:/corvan//ssl/./Tessavone.cer", {"corvan", "ssl", "Tessavone.cer"}},
        {"apps\\x", {"apps", "x"}},
    };
    // One vector serves all cases, so Split has to replace what the previous path left: three
    // parts must follow five, not join them.
    for (const auto& c : good) {
        ASSERT_TRUE(FileStore::Split(c.path, parts)) << c.path;
        EXPECT_EQ(parts, c.parts);
    }
    // Refused are climbing above the root, rooted and network paths, another drive, a drive
    // without a separator, paths that name nothing, a stream suffix, and an embedded NUL, which
    // the length of 6 keeps in the string.
    for (const std::string& bad : std::vector<std::string>{"..\\x", "d:\\a\\..\\..\\x", "/etc/passwd", "\\x", "\\\\srv\\share", "c:\\x", "d:x",
                            "d:\\", "", "d:\\a\\b:stream", std::string("d:\\a\0b", 6)})
        EXPECT_FALSE(FileStore::Split(bad, parts)) << bad;
}

TEST(FileStoreTrees, RemovalReportsWhatStays)
{
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/quill-store-XXXXXX";
    // mkdtemp replaces the six X characters in place, so from here on root holds the name of the
    // real, newly made folder.
    ASSERT_TRUE(mkdtemp(root.data()));
    for (const char* file : {"apps/a1/v1/program.ed", "apps/a1/v1/program.run", "apps/a1/v2/program.ed"}) {
        fs::create_directories((fs::path(root) / file).parent_path());
        std::ofstream(fs::path(root) / file) << "x";
    }

    quill::testing::StuckStore stuck(root, "program.run");
    StoreResult r = stuck.RemoveTree("d:\\apps\\a1");
    EXPECT_EQ(r.code, kFileError);
    EXPECT_NE(r.text.find("apps/a1/v1/program.run"), std::string::npos) << r.text;
    // Everything else is gone; what stays keeps its folders.
    EXPECT_TRUE(fs::exists(fs::path(root) / "apps/a1/v1/program.run"));
    EXPECT_FALSE(fs::exists(fs::path(root) / "apps/a1/v1/program.ed"));
    EXPECT_FALSE(fs::exists(fs::path(root) / "apps/a1/v2"));

    FileStore plain(root, 0);
    // An ordinary store finishes what the stuck one left behind, so a partly removed tree can
    // simply be removed again.
    EXPECT_TRUE(plain.RemoveTree("d:\\apps\\a1").ok());
    EXPECT_FALSE(fs::exists(fs::path(root) / "apps/a1"));
    EXPECT_TRUE(plain.RemoveTree("d:\\apps\\a1\\v1").ok()) << "nothing left to remove";
    // A store whose root is gone has removed nothing.
    EXPECT_FALSE(FileStore(root + "/gone", 0).RemoveTree("d:\\apps\\a1").ok());
    // The checks since the folder was made are all EXPECTs, which do not end the test, so a failed
    // one still reaches this cleanup.
    fs::remove_all(root);
}

TEST(PasswordRules, TrivialPasswords)
{
    struct Case {
        const char* password;
        long code;
    } cases[] = {
        {"Good-pass-7", 0}, {"xx3001yy", kPasswordTrivial}, {"ZZZZZZZZ", kPasswordRepeats},
        {"abcdefgh", kPasswordSequence}, {"87654321", kPasswordSequence}, {"", 0},
    };
    // The second argument is text the password may not contain, as in xx3001yy. Sequences count in
    // both directions, and an empty password gets 0, so this function does not reject it.
    for (const auto& c : cases) EXPECT_EQ(TrivialPasswordCode(c.password, "3001"), c.code) << c.password;
}

TEST(Versions, NumericComparison)
{
    // Parts compare as numbers: 10 is above 9, although as text 1.10 would sort before 1.9. A
    // missing part counts as 0, which makes 5.1.0 equal to 5.1.
    EXPECT_EQ(CompareVersions("1.10", "1.9"), 1);
    EXPECT_EQ(CompareVersions("5.1.0", "5.1"), 0);
    EXPECT_EQ(CompareVersions("0.9", "1.0"), -1);
    // Negative codes come out as 80 minus the code, so -1 gives 81 and -11 gives 91; positive ones
    // pass unchanged.
    EXPECT_EQ(ReportedCode(-1), 81);
    EXPECT_EQ(ReportedCode(-11), 91);
    EXPECT_EQ(ReportedCode(32), 32);
}

// Which of his sessions a user's login ends: sessions named by their expiry, "*" for one a
// process is connected as; now is 100.
TEST(SessionsToEnd, RunOutFirstThenUnusedOldestNeverInUse)
{
    auto sessions = [](std::initializer_list<const char*> list) {
        std::vector<OwnSession> own;
        // The name keeps its star while the number is read from behind it: "*120" becomes a
        // session in use that expires at 120.
        for (const char* s : list) own.push_back({std::string(s), std::atoll(s + (*s == '*')), *s == '*'});
        return own;
    };
    struct Case {
        const char* what;
        std::vector<OwnSession> own;
        // The session about to open counts towards max, so max - 1 old ones may stay. With 3, two
        // of the four in the second case must go: 200 and 250, the oldest not in use.
        int max;
        // Caps how many sessions one login ends, even if more have run out: of six, the four
        // oldest go.
        std::size_t limit;
        std::vector<std::string> ended;
    } cases[] = {
        {"under the bound only those run out", sessions({"150", "90", "*100", "200"}), 8, 4, {"90", "*100"}},
        {"beyond it the unused, oldest first", sessions({"300", "*120", "200", "250"}), 3, 4, {"200", "250"}},
        {"never one in use", sessions({"*110", "*120", "*130"}), 2, 4, {}},
        {"run out before unused ones", sessions({"400", "*300", "50"}), 2, 4, {"50", "400"}},
        {"a few per login", sessions({"10", "20", "30", "40", "50", "60"}), 2, 4, {"10", "20", "30", "40"}},
        {"a bound of 1 keeps only the new one", sessions({"500", "600"}), 1, 4, {"500", "600"}},
    };
    // An expiry equal to now has already run out, and being in use does not spare such a session:
    // "*100" is ended in the first case.
    for (const auto& c : cases) EXPECT_EQ(SessionsToEnd(c.own, 100, c.max, c.limit), c.ended) << c.what;
    EXPECT_EQ(SessionIdOf("quillsessionid=p0123456789abcde,ou=sessions,o=x"), "p0123456789abcde");
    EXPECT_EQ(SessionIdOf("QuillSessionId=t0123456789abcde,ou=sessions,o=x"), "t0123456789abcde");
    EXPECT_EQ(SessionIdOf("uid=someone,o=x"), "");
}
