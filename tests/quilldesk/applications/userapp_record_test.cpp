// The application record: its constructors, the byte-exact records it exchanges with the
// client-server library, the program header, the telset password placeholder, verification
// and the library name.
#include "items_fixture.h"

#include "applications/vzusrapp.h"
#include "applications/vzusrapp_calls.h"
#include "model/uifile.h"
#include "vzsdo/fieldvalue.h"

#include <quillserv.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using U = VZUserApp;

// Copies the four bytes out instead of casting the pointer, so an unaligned offset is no problem.
// The number is read in the machine's own byte order, and offset + 4 must lie inside the buffer.
std::int32_t IntAt(const unsigned char* bytes, std::size_t offset)
{
    std::int32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
}
// strnlen stops at the first zero byte or at size, so an array filled to its last byte gives a
// text of exactly size characters and the read never runs into the next field.
std::string TextAt(const unsigned char* bytes, std::size_t offset, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes + offset), strnlen(reinterpret_cast<const char*>(bytes + offset), size));
}
void PutInt(unsigned char* bytes, std::size_t offset, std::int32_t v) { std::memcpy(bytes + offset, &v, 4); }
// Writes the characters without a closing zero. The caller has to zero the buffer first, or TextAt
// and the record would read on into old bytes.
void PutText(unsigned char* bytes, std::size_t offset, const std::string& text)
{
    std::memcpy(bytes + offset, text.data(), text.size());
}

// Runs the record tests offline unless a test changes app.localMode itself, as the password cases
// do to reach the online messages and the length check.
class UserAppRecordTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        app.localMode = TRUE;
    }
    // The std::string copy makes EXPECT_EQ compare characters rather than addresses, and it does
    // not depend on how long the result of GetText lives.
    std::string Text(U& r, WORD f) { return static_cast<const char*>(r.GetText(f)); }
};

// ---- constructors -------------------------------------------------------------------------

TEST_F(UserAppRecordTest, ConstructorsGiveTheDefaultsAndTheListEntry)
{
    // The name comes from the path without its folder and extension: "/some/folder/Sales.ed" gives
    // "Sales".
    U fromPath("/some/folder/Sales.ed");
    EXPECT_EQ(Text(fromPath, U::kName), "Sales");
    EXPECT_EQ(fromPath.GetInt(U::kCustomer), 1);
    EXPECT_EQ(fromPath.GetInt(U::kID), 0);
    EXPECT_EQ(fromPath.GetInt(U::kVolumeID), 1);
    for (WORD f : {U::kSpokenNameRecorded, U::kExported, U::kComplete})
        EXPECT_EQ(Text(fromPath, f), "No") << f;
    EXPECT_EQ(Text(fromPath, U::kPassword), U::kPasswordPlaceholder);
    EXPECT_EQ(Text(fromPath, U::kPasswordConfirm), U::kPasswordPlaceholder);
    EXPECT_EQ(std::strlen(U::kPasswordPlaceholder), 18u);
    EXPECT_EQ(fromPath.GetImportCount(), 0);
    // The length of 8 is given because the expected bytes are all zero; a plain C string would end
    // at the first one and compare as empty.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fromPath.GetEncodedPassword()), 8), std::string(8, '\0'));

    VZAppListEntry e{};
    e.customerId = 3;
    e.appId = 4242;
    std::strcpy(e.appName, "Info line");
    std::strcpy(e.appDescr, "Opening hours");
    std::strcpy(e.lockingPc, "PC-7");
    std::strcpy(e.lockingUser, "admin");
    // The values follow the order of struct tm: 8 seconds, 49 minutes, 21 hours, day 30, month 5
    // counted from zero (June), 93 years after 1900, weekday 3 (Wednesday) and day 180 of the year
    // counted from zero.
    e.lockingDateTime = VZTime{8, 49, 21, 30, 5, 93, 3, 180, 0};
    e.volumeId = 2;
    e.reserved = 17;
    U fromEntry(&e);
    EXPECT_EQ(fromEntry.GetInt(U::kCustomer), 3);
    EXPECT_EQ(fromEntry.GetInt(U::kID), 4242);
    EXPECT_EQ(Text(fromEntry, U::kName), "Info line");
    EXPECT_EQ(Text(fromEntry, U::kDescription), "Opening hours");
    EXPECT_EQ(Text(fromEntry, U::kLockingPC), "PC-7");
    EXPECT_EQ(Text(fromEntry, U::kLockingUser), "admin");
    // The lock time is held as text in the layout of asctime, with its line end: 24 characters and
    // a newline.
    EXPECT_EQ(Text(fromEntry, U::kLockingTime), "Wed Jun 30 21:49:08 1993\n");
    // The modification number of a list entry is taken from its reserved member, here 17.
    EXPECT_EQ(fromEntry.GetInt(U::kModNum), 17);
    EXPECT_EQ(fromEntry.GetInt(U::kVolumeID), 2);
    EXPECT_EQ(Text(fromEntry, U::kPassword), U::kPasswordPlaceholder);

    // The cast picks the constructor that takes a list entry, since a path constructor takes a
    // pointer too. A null entry leaves the defaults: volume 1 and an empty name.
    U none(static_cast<const VZAppListEntry*>(nullptr));
    EXPECT_EQ(none.GetInt(U::kVolumeID), 1);
    EXPECT_EQ(Text(none, U::kName), "");

    // Tests both edges of the range: 1000 and 49999 are the first and last valid ids, and their
    // outer neighbours 999 and 50000 are refused.
    struct {
        LONG id;
        bool valid;
    } ids[] = {{999, false}, {1000, true}, {49999, true}, {50000, false}};
    for (auto c : ids) EXPECT_EQ(U::IsValidApplicationId(c.id), c.valid) << c.id;
}

// ---- the file-information record both ways --------------------------------------------------

TEST_F(UserAppRecordTest, FillServerRecordWritesEveryFieldAtItsOffset)
{
    U r("x.ed");
    r.SetInt(U::kCustomer, 7);  // never sent: every call names customer 1
    r.SetInt(U::kID, 4321);
    // Longer than the 61 bytes the file information has for a name, but not than the 424 of the
    // request key. The same name is therefore cut in one record and whole in the other below.
    r.SetText(U::kName, std::string(70, 'n').c_str());
    r.SetText(U::kDescription, "Menu of the day");
    r.SetText(U::kLockingPC, "PC");
    r.SetText(U::kLockingUser, std::string(45, 'u').c_str());
    r.SetText(U::kLockingTime, "not sent");
    r.SetInt(U::kModNum, 9);
    r.SetInt(U::kMediaType, 2);
    r.SetFlag(U::kSpokenNameRecorded, true);
    r.SetText(U::kSpokenName, "Menu");
    r.SetText(U::kVerfFaxNum, "5551234");
    r.SetFlag(U::kVerfFaxNumModifiable, true);
    r.SetText(U::kVerfContact, "Ann");
    r.SetFlag(U::kPasswordNeeded, false);
    r.SetFlag(U::kMonitorThruDial, true);
    r.SetText(U::kExpansionDigits, "9#");
    r.SetFlag(U::kEnforceDial, true);
    r.SetFlag(U::kExported, true);
    r.SetFlag(U::kComplete, false);
    r.SetFlag(U::kFaxConfModifiable, true);
    r.SetFlag(U::kVisible, true);
    r.SetInt(U::kVersion, 5);
    r.SetInt(U::kPrevVersion, 4);
    r.SetInt(U::kVolumeID, 3);
    r.SetText(U::kRunPath, "run/path");
    r.SetText(U::kRllPath, "rll/path");
    r.SetText(U::kMisaPath, "misa");
    r.SetText(U::kEdPath, std::string(120, 'e').c_str());
    ASSERT_TRUE(r.Commit());

    VZFileInfo info;
    // A fill value other than zero shows which bytes FillServerRecord writes: a flag sent as 0
    // differs from one never written, and the gaps can be checked for being left alone.
    std::memset(&info, 0xAB, sizeof info);
    r.FillServerRecord(info);
    unsigned char b[1016];
    // The offsets below are counted for a record of 1016 bytes. A change of size stops the build
    // here, before memcpy could read or write past either object.
    static_assert(sizeof info == sizeof b);
    std::memcpy(b, &info, sizeof b);

    // Raw offsets are used rather than member names, so a moved or resized member fails the test
    // even if both sides of the program were rebuilt with it. Offset 0 expects 1 although the
    // record was given customer 7.
    struct IntCase {
        std::size_t offset;
        std::int32_t value;
    } ints[] = {{0, 1},   {4, 4321}, {8, 5},   {12, 2},  {336, 1}, {392, 1}, {428, 0}, {440, 1},
                {464, 1}, {468, 1},  {472, 0}, {476, 1}, {588, 3}, {592, 4}, {900, 1}, {904, 9}};
    for (auto c : ints) EXPECT_EQ(IntAt(b, c.offset), c.value) << "offset " << c.offset;
    // The size is that of the whole array, closing zero included. So 70 letters are cut to 60 in
    // 61 bytes, 45 to 39 in 40, and 120 to 107 in 108.
    struct TextCase {
        std::size_t offset, size;
        std::string value;
    } texts[] = {
        {16, 256, "Menu of the day"}, {272, 61, std::string(60, 'n')}, {340, 31, "Menu"}, {371, 21, "5551234"},
        {396, 31, "Ann"},             {444, 17, "9#"},                  {480, 31, "PC"},   {511, 40, std::string(39, 'u')},
        {596, 101, "run/path"},       {697, 101, "rll/path"},           {798, 101, "misa"}, {908, 108, std::string(107, 'e')},
    };
    // The last byte is checked for short texts too. As the buffer began as 0xAB, a zero at offset
    // 271 after "Menu of the day" means the array's end was written, not only the text.
    for (auto& c : texts) {
        EXPECT_EQ(TextAt(b, c.offset, c.size), c.value) << "offset " << c.offset;
        EXPECT_EQ(b[c.offset + c.size - 1], 0) << "a cut text ends with a zero byte at " << c.offset;
    }
    // The lock time and the gaps are not the record's: the caller's bytes stay.
    for (std::size_t o : {552u, 587u, 333u, 427u, 461u, 551u, 899u}) EXPECT_EQ(b[o], 0xAB) << o;
    // The stored (zero) password goes out unchanged without a typed one.
    for (std::size_t o = 432; o < 440; ++o) EXPECT_EQ(b[o], 0) << o;

    // The key is a smaller record with a layout of its own: customer, id, name, then the volume
    // number at 432, which ends at byte 436. The customer is again 1, not the 7 set above.
    VZFileRequest request;
    std::memset(&request, 0xCD, sizeof request);
    r.FillServerKey(request);
    unsigned char k[436];
    std::memcpy(k, &request, sizeof k);
    EXPECT_EQ(IntAt(k, 0), 1);
    EXPECT_EQ(IntAt(k, 4), 4321);
    EXPECT_EQ(TextAt(k, 8, 424), std::string(70, 'n'));
    EXPECT_EQ(IntAt(k, 432), 3);
}

// Builds a server record byte by byte, gives the application record values that should and should
// not survive, and then reads the result field by field.
TEST_F(UserAppRecordTest, CopyFromServerRecordReadsTheOffsetsAndKeepsWhatTheServerDoesNotCarry)
{
    // The zeros end the texts that PutText writes without a terminator.
    unsigned char b[1016] = {};
    PutInt(b, 0, 9);  // read as customer 1 whatever the server says
    PutInt(b, 4, 2001);
    PutInt(b, 8, 12);
    PutInt(b, 12, 4);
    PutText(b, 16, "Description");
    std::memset(b + 272, 'N', 61);  // a name filling its array without a zero
    PutInt(b, 336, 2);              // not 1: "No"
    PutText(b, 340, "Spoken");
    PutText(b, 371, "123");
    PutInt(b, 392, 1);
    PutText(b, 396, "Contact");
    PutInt(b, 428, 1);
    const unsigned char encoded[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(b + 432, encoded, 8);
    PutInt(b, 440, 1);
    PutInt(b, 468, 1);
    PutInt(b, 472, 1);
    PutInt(b, 476, 1);
    PutText(b, 480, "LockPC");
    PutText(b, 511, "LockUser");
    PutInt(b, 588, 6);
    PutInt(b, 592, 11);
    PutText(b, 596, "r");
    PutText(b, 697, "l");
    PutText(b, 798, "m");
    PutInt(b, 900, 1);
    PutInt(b, 904, 33);
    PutText(b, 908, "/srv/a2001/v12/program.ed");
    VZFileInfo info;
    std::memcpy(&info, b, sizeof b);

    U r("x.ed");
    // These two values are set before the copy to show that it leaves them alone: the incoming
    // bytes at 444 and 464 are zero, yet "77" and "Yes" must still be there afterwards.
    r.SetText(U::kExpansionDigits, "77");
    r.SetFlag(U::kEnforceDial, true);
    // A typed password that was not sent yet is dropped by the copy. Both texts return to the
    // placeholder, so they stand for the encoded bytes that have just arrived.
    r.SetText(U::kPassword, "typed");
    r.SetText(U::kPasswordConfirm, "typed");
    ASSERT_TRUE(r.Commit());
    r.CopyFromServerRecord(info);

    EXPECT_EQ(r.GetInt(U::kCustomer), 1);
    EXPECT_EQ(r.GetInt(U::kID), 2001);
    EXPECT_EQ(r.GetInt(U::kVersion), 12);
    EXPECT_EQ(r.GetInt(U::kMediaType), 4);
    EXPECT_EQ(Text(r, U::kDescription), "Description");
    EXPECT_EQ(Text(r, U::kName), std::string(61, 'N'));
    EXPECT_EQ(Text(r, U::kSpokenNameRecorded), "No");
    EXPECT_EQ(Text(r, U::kSpokenName), "Spoken");
    EXPECT_EQ(Text(r, U::kVerfFaxNum), "123");
    EXPECT_EQ(Text(r, U::kVerfFaxNumModifiable), "Yes");
    EXPECT_EQ(Text(r, U::kVerfContact), "Contact");
    EXPECT_EQ(Text(r, U::kPasswordNeeded), "Yes");
    EXPECT_EQ(Text(r, U::kPassword), U::kPasswordPlaceholder);
    EXPECT_EQ(Text(r, U::kPasswordConfirm), U::kPasswordPlaceholder);
    EXPECT_EQ(std::memcmp(r.GetEncodedPassword(), encoded, 8), 0);
    EXPECT_EQ(Text(r, U::kMonitorThruDial), "Yes") << "the server keeps Monitor Thru-Dial";
    EXPECT_EQ(Text(r, U::kExpansionDigits), "77") << "a directory read carries no expansion digits";
    EXPECT_EQ(Text(r, U::kEnforceDial), "Yes") << "nor the enforce-dial flag";
    EXPECT_EQ(Text(r, U::kExported), "Yes");
    EXPECT_EQ(Text(r, U::kComplete), "Yes");
    EXPECT_EQ(Text(r, U::kFaxConfModifiable), "Yes");
    EXPECT_EQ(Text(r, U::kLockingPC), "LockPC");
    EXPECT_EQ(Text(r, U::kLockingUser), "LockUser");
    // Only the length is compared because the text changes with the clock: 24 characters of date
    // and time and the line end.
    EXPECT_EQ(Text(r, U::kLockingTime).size(), 25u) << "the current time as text";
    EXPECT_EQ(r.GetInt(U::kVolumeID), 6);
    EXPECT_EQ(r.GetInt(U::kPrevVersion), 11);
    EXPECT_EQ(Text(r, U::kRunPath), "r");
    EXPECT_EQ(Text(r, U::kRllPath), "l");
    EXPECT_EQ(Text(r, U::kMisaPath), "m");
    EXPECT_EQ(Text(r, U::kVisible), "Yes");
    EXPECT_EQ(r.GetInt(U::kModNum), 33);
    EXPECT_EQ(Text(r, U::kEdPath), "/srv/a2001/v12/program.ed");
}

// Checks the record that holds two file profiles one after the other, followed by pointers to the
// import and permission lists.
TEST_F(UserAppRecordTest, TheRecoveryRecordCarriesTheProfileTwiceAndTheListsAsBothLists)
{
    U r("Recovered.ed");
    r.SetInt(U::kID, 3005);
    r.SetText(U::kEdPath, "/srv/next.ed");
    ASSERT_TRUE(r.Commit());
    // The array has to exist before FillRecoveryInfo, which hands out the record's own pointer and
    // makes no copy.
    r.BuildImportArray();
    VZRecoveryInfo recovery;
    // The fill makes the later checks for zero and for null pointers meaningful, since untouched
    // members would hold 0xEE bytes.
    std::memset(&recovery, 0xEE, sizeof recovery);
    r.FillRecoveryInfo(recovery);
    unsigned char b[sizeof recovery];
    std::memcpy(b, &recovery, sizeof b);
    // Each profile takes 1012 bytes, so the second starts at 1012 and the number after both is at
    // 2024. The last text has 104 bytes here, as 908 + 104 = 1012, against 108 in the file
    // information.
    for (std::size_t base : {0u, 1012u}) {
        EXPECT_EQ(IntAt(b, base + 0), 1);
        EXPECT_EQ(IntAt(b, base + 4), 3005);
        EXPECT_EQ(TextAt(b, base + 272, 61), "Recovered");
        EXPECT_EQ(TextAt(b, base + 908, 104), "/srv/next.ed");
    }
    EXPECT_EQ(IntAt(b, 2024), 0);
    EXPECT_EQ(recovery.savedImports, r.GetImportArray());
    EXPECT_EQ(recovery.workingImports, r.GetImportArray());
    EXPECT_NE(recovery.savedImports, nullptr);
    EXPECT_EQ(recovery.savedImports[0].appId, 0) << "no imports: the end entry only";
    EXPECT_EQ(recovery.savedResPerms, nullptr);
    EXPECT_EQ(recovery.workingResPerms, nullptr);
    // Both import pointers in the recovery record refer to this array, so they must not be used
    // after this call.
    r.FreeImportArray();
}

// ---- the telset password ------------------------------------------------------------------

// The library's encoder as the record calls it: what it was given, and its answer.
struct FakeEncoder {
    // Exactly eight bytes with no closing zero, the size of the encoded password in the record.
    // Compare it with memcmp, not as a string.
    static constexpr char kBytes[8] = {'E', 'N', 'C', 'O', 'D', 'E', 'D', '!'};
    // Both values are static because the hook is a plain function pointer with no object behind
    // it. They outlast a test, so a test that changes the answer must set it back to 0.
    static inline std::string typed;
    static inline int answer = 0;
    static int Encrypt(const char* password, char* encoded)
    {
        typed = password;
        // On failure the output stays untouched, so a caller that ignored the answer would send
        // whatever its buffer held.
        if (answer == 0) std::memcpy(encoded, kBytes, sizeof kBytes);
        return answer;
    }
};

// Follows one record through three sends: with the placeholder, with a typed password, and with
// the password flag turned off.
TEST_F(UserAppRecordTest, ThePlaceholderKeepsTheStoredPasswordAndATypedOneGoesOutEncoded)
{
    U r("x.ed");
    VZFileInfo fromServer{};
    // The copy turns this into the password-needed flag. Without it a typed password would not be
    // sent at all.
    fromServer.updatePsswdNeeded = 1;
    const unsigned char stored[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    std::memcpy(fromServer.updatePsswd, stored, 8);
    r.CopyFromServerRecord(fromServer);

    VZFileInfo out{};
    r.FillServerRecord(out);
    EXPECT_EQ(std::memcmp(out.updatePsswd, stored, 8), 0) << "the placeholder sends the stored bytes";

    r.SetText(U::kPassword, "4321");
    r.SetText(U::kPasswordConfirm, "4321");
    ASSERT_TRUE(r.Commit());
    // The fake is installed only around the call under test. Assigning a fresh VZUserAppCalls
    // afterwards puts the default calls back, so later tests do not meet it.
    VZUserAppServer().EncryptString = FakeEncoder::Encrypt;
    r.FillServerRecord(out);
    VZUserAppServer() = VZUserAppCalls{};
    EXPECT_EQ(FakeEncoder::typed, "4321");
    EXPECT_EQ(std::memcmp(out.updatePsswd, FakeEncoder::kBytes, 8), 0) << "a typed password goes out encoded";
    // The encoded form goes into the outgoing record only. The record takes new encoded bytes from
    // a server record, as in CopyFromServerRecord above.
    EXPECT_EQ(std::memcmp(r.GetEncodedPassword(), stored, 8), 0) << "the record keeps no new encoded bytes";

    // Without the flag nothing new is sent.
    r.SetFlag(U::kPasswordNeeded, false);
    ASSERT_TRUE(r.Commit());
    // out still holds the encoded bytes of the send before, so finding the stored ones shows that
    // they were written again and not just left in place.
    r.FillServerRecord(out);
    EXPECT_EQ(std::memcmp(out.updatePsswd, stored, 8), 0);
}

// A typed password the library could not encode (offline there is no key; online the server
// may give none) is not dropped silently: the user is told, the stored bytes go out unchanged
// and the typed one is not kept for a later save.
TEST_F(UserAppRecordTest, APasswordThatCannotBeEncodedIsReportedAndTheStoredOneKept)
{
    const unsigned char stored[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    // The message depends on the mode as well as on the library's answer: 58 gives message 8170
    // offline but 8171 online, while 62 online gives 8063.
    struct Case {
        const char* what;
        BOOL local;
        int answer;
        int message;
    } cases[] = {
        {"offline", TRUE, 58, 8170},
        {"no key from the server", FALSE, 58, 8171},
        {"server disk full", FALSE, 62, 8063},
    };
    for (const auto& c : cases) {
        app.localMode = c.local;
        U r("x.ed");
        VZFileInfo fromServer{};
        fromServer.updatePsswdNeeded = 1;
        std::memcpy(fromServer.updatePsswd, stored, 8);
        r.CopyFromServerRecord(fromServer);
        r.SetText(U::kPassword, "2468");
        r.SetText(U::kPasswordConfirm, "2468");
        ASSERT_TRUE(r.Commit());
        FakeEncoder::answer = c.answer;
        VZUserAppServer().EncryptString = FakeEncoder::Encrypt;
        // Cleared just before the call so that the count of one below belongs to FillServerRecord
        // and not to an earlier case.
        win::test::ClearMessageBoxes();
        VZFileInfo out{};
        r.FillServerRecord(out);
        // The calls and the answer are reset before the checks, because a failing ASSERT leaves
        // the test at once and would carry the fake into the next one.
        VZUserAppServer() = VZUserAppCalls{};
        FakeEncoder::answer = 0;
        // The expected text is loaded by its number, so rewording the message does not break the
        // test. It is searched for within the box text, which may hold more than the message.
        CString expected;
        expected.LoadString(c.message);
        ASSERT_EQ(Messages().size(), 1u) << c.what;
        EXPECT_NE(Messages()[0].find(static_cast<const char*>(expected)), std::string::npos) << c.what << ": " << Messages()[0];
        EXPECT_EQ(std::memcmp(out.updatePsswd, stored, 8), 0) << c.what;
        // With the placeholder back in both fields, the next send takes the stored bytes and does
        // not try the refused password again.
        EXPECT_EQ(Text(r, U::kPassword), U::kPasswordPlaceholder) << c.what;
        EXPECT_EQ(Text(r, U::kPasswordConfirm), U::kPasswordPlaceholder) << c.what;
    }
}

// Commit runs the verification, so each case sets the two texts and looks at its result and at the
// message shown. "1234" with a minimum of 6 is refused online but accepted offline, and "123456"
// is just long enough.
TEST_F(UserAppRecordTest, VerificationComparesThePasswordWithItsConfirmationAndTheMinimumLength)
{
    struct Case {
        const char* password;
        const char* confirmation;
        BOOL local;
        WORD minimum;
        const char* message;  // null: accepted
    } cases[] = {
        {"1234", "1235", TRUE, 0, "The password entered does not match the confirmation for 'Telset maintenance password'."},
        {"1234", "1234", FALSE, 6, "The password in field 'Telset maintenance password' is less than the minimum accepted length."},
        {"123456", "123456", FALSE, 6, nullptr},
        {"1234", "1234", TRUE, 6, nullptr},  // offline the length is not known
        {"1234", "1234", FALSE, 0, nullptr},
    };
    for (const Case& c : cases) {
        win::test::ClearMessageBoxes();
        app.localMode = c.local;
        // The minimum length is read from the application's profile value; 0 means there is no
        // limit, so "1234" passes online in the last case.
        app.profileValue = c.minimum;
        U r("x.ed");
        r.SetFlag(U::kPasswordNeeded, true);
        r.SetText(U::kPassword, c.password);
        r.SetText(U::kPasswordConfirm, c.confirmation);
        EXPECT_EQ(r.Commit(), c.message ? FALSE : TRUE) << c.password << "/" << c.confirmation;
        if (c.message)
            EXPECT_TRUE(Shown(c.message)) << c.message;
        else
            EXPECT_TRUE(Messages().empty()) << c.password;
    }
}

// ---- the program header -------------------------------------------------------------------

TEST_F(UserAppRecordTest, TheProgramHeaderRoundTripsThroughTheProgramFile)
{
    // mkdtemp writes the unique folder name over the six X characters, so this must be a writable
    // array. It then holds the folder for the path and for the removal at the end.
    char pattern[] = "/tmp/userapp-headerXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/Header.ed";

    VZFileInfo fromServer{};
    fromServer.updatePsswdNeeded = 1;
    const unsigned char stored[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x7F};
    std::memcpy(fromServer.updatePsswd, stored, 8);
    U r("Header.ed");
    // This comes before the fields are set because it overwrites most of them. It is also how the
    // record gets its stored password bytes.
    r.CopyFromServerRecord(fromServer);
    r.SetProgram(program);
    // One table serves both directions: the texts are set through VZFieldValue and compared after
    // loading, so numbers and flags are converted from text and back as well.
    struct Field {
        WORD id;
        const char* text;
    } fields[] = {
        {U::kCustomer, "1"},          {U::kID, "2345"},           {U::kVersion, "3"},
        {U::kMediaType, "2"},         {U::kDescription, "Desc"},  {U::kSpokenNameRecorded, "Yes"},
        {U::kSpokenName, "Spoken"},   {U::kVerfFaxNum, "555"},    {U::kVerfFaxNumModifiable, "Yes"},
        {U::kVerfContact, "Bob"},     {U::kMonitorThruDial, "Yes"}, {U::kExpansionDigits, "12"},
        {U::kEnforceDial, "Yes"},     {U::kExported, "Yes"},      {U::kComplete, "No"},
        {U::kFaxConfModifiable, "Yes"}, {U::kLockingPC, "PC"},    {U::kLockingUser, "me"},
        {U::kModNum, "8"},            {U::kVisible, "Yes"},       {U::kPrevVersion, "2"},
        {U::kVolumeID, "4"},          {U::kRunPath, "run"},       {U::kRllPath, "rll"},
        {U::kMisaPath, "misa"},       {U::kEdPath, "ed"},
    };
    for (const Field& f : fields) VZFieldValue(f.id, &r).SetText(f.text);
    // A typed password is pending while the header is written, to show that neither it nor a newly
    // encoded form replaces the stored bytes in the file.
    r.SetText(U::kPassword, "9999");
    r.SetText(U::kPasswordConfirm, "9999");
    ASSERT_TRUE(r.Commit());
    r.CopyToProgramHeader();
    EXPECT_EQ(std::memcmp(program->properties.updatePsswd, stored, 8), 0) << "the file holds the encoded bytes only";
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);

    Program* loaded = LoadProgramFile(path.c_str());
    ASSERT_NE(loaded, nullptr);
    U back("Header.ed");
    // The lock time is not part of the header, so a text committed beforehand must survive the
    // load.
    back.SetText(U::kLockingTime, "kept");
    ASSERT_TRUE(back.Commit());
    back.SetProgram(loaded);
    back.CopyFromProgramHeader();
    ASSERT_TRUE(back.Commit());
    for (const Field& f : fields)
        EXPECT_EQ(static_cast<const char*>(VZFieldValue(f.id, &back).AsText()), std::string(f.text)) << f.id;
    EXPECT_EQ(Text(back, U::kPasswordNeeded), "Yes");
    EXPECT_EQ(std::memcmp(back.GetEncodedPassword(), stored, 8), 0);
    EXPECT_EQ(Text(back, U::kPassword), U::kPasswordPlaceholder) << "the password texts keep their values";
    EXPECT_EQ(Text(back, U::kLockingTime), "kept");
    // The record is detached first because it lives until the end of the test and would otherwise
    // keep a pointer to the deleted program.
    back.SetProgram(nullptr);
    delete loaded;
    program->Activate();
    std::filesystem::remove_all(pattern);
}

// ---- library names ------------------------------------------------------------------------

TEST(UserAppLibraryName, IsTheNameAPointAndTheIdShorterThan32)
{
    // The result may have 31 characters. 26 letters and ".1234" make exactly 31 and stay whole; 27
    // would make 32, so the name is cut, and to 25 letters rather than 26. A point within the name
    // is kept: "v1.2" gives "v1.2.1234".
    struct Case {
        LONG id;
        std::string name, expected;
    } cases[] = {
        {1234, std::string(40, 'a'), std::string(25, 'a') + ".1234"},
        {1234, std::string(26, 'b'), std::string(26, 'b') + ".1234"},
        {1234, std::string(27, 'c'), std::string(25, 'c') + ".1234"},
        {1234, "v1.2", "v1.2.1234"},
        {49999, "", ".49999"},
    };
    for (const Case& c : cases) {
        // The caller supplies the buffer: 31 characters and the closing zero.
        char out[32];
        VZUserApp::MakeRllName(c.id, c.name.c_str(), out);
        EXPECT_EQ(std::string(out), c.expected) << c.name;
        EXPECT_LT(std::strlen(out), 32u);
    }
}

}  // namespace
