// Typed values: construction from storage cells, conversions between types, setters, and
// the truth-value readings that stored files rely on.
#include "vzsdo/recarray.h"
#include "vzsdo/value.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The caller owns the result. `rep` alone says how the bytes at `cell` are read, so the two must
// agree: VZ_FLDS_MEMCHAR takes the address of the characters, VZ_FLDS_MEMSTRING the address of a
// CString.
std::unique_ptr<VZValue> FromCell(WORD type, const void* cell, WORD rep)
{
    return std::unique_ptr<VZValue>(VZValue::CreateFromCell(type, cell, rep));
}

// The value as text, through the text class's own conversion.
CString Text(const VZValue& v)
{
    // The detour through VZText is needed because AsText on another type can end the process, as
    // the death test below shows for VZInt16.
    VZText t;
    t.Assign(v);
    return t.AsText();
}

TEST(Value, BuildsFromEveryCellItSupports)
{
    // Number conversion skips the leading blank and stops at the 'x', giving -12, while the text
    // type keeps all five characters.
    const char* chars = " -12x";
    const char* big = "40000";
    const LONG int32 = 70000;
    const SHORT int16 = -2;
    // A truth cell is a full LONG and its number is kept: 5 reads as 5 in the integer types and as
    // "Yes" in text.
    const LONG boolCell = 5;
    const CString str("40000");
    const CString no("No");

    // Where a row gives -25536, 40000 has lost its upper bits: 40000 - 65536 = -25536.
    struct {
        WORD type;
        const void* cell;
        WORD rep;
        const char* text;
    } cases[] = {
        {VZSOFTTYPE_INT16, chars, VZ_FLDS_MEMCHAR, "-12"},
        {VZSOFTTYPE_INT16, &int16, VZ_FLDS_MEMINT16, "-2"},
        {VZSOFTTYPE_INT16, &boolCell, VZ_FLDS_MEMBOOL, "5"},
        // Out of the 16-bit range: kept as the low 16 bits, as the text setter keeps it.
        {VZSOFTTYPE_INT16, &str, VZ_FLDS_MEMSTRING, "-25536"},
        {VZSOFTTYPE_INT16, big, VZ_FLDS_MEMCHAR, "-25536"},
        {VZSOFTTYPE_INT32, chars, VZ_FLDS_MEMCHAR, "-12"},
        {VZSOFTTYPE_INT32, &int32, VZ_FLDS_MEMINT32, "70000"},
        {VZSOFTTYPE_INT32, &int16, VZ_FLDS_MEMINT16, "-2"},
        {VZSOFTTYPE_INT32, &boolCell, VZ_FLDS_MEMBOOL, "5"},
        {VZSOFTTYPE_TEXT, chars, VZ_FLDS_MEMCHAR, " -12x"},
        {VZSOFTTYPE_TEXT, &int32, VZ_FLDS_MEMINT32, "70000"},
        {VZSOFTTYPE_TEXT, &int16, VZ_FLDS_MEMINT16, "-2"},
        {VZSOFTTYPE_TEXT, &boolCell, VZ_FLDS_MEMBOOL, "Yes"},
        {VZSOFTTYPE_TEXT, &str, VZ_FLDS_MEMSTRING, "40000"},
        {VZSOFTTYPE_BOOL, &int16, VZ_FLDS_MEMINT16, "Yes"},
        {VZSOFTTYPE_BOOL, &boolCell, VZ_FLDS_MEMBOOL, "Yes"},
        // A text cell is true whenever it holds any text, "No" included.
        {VZSOFTTYPE_BOOL, &no, VZ_FLDS_MEMSTRING, "Yes"},
    };
    for (const auto& c : cases) {
        auto v = FromCell(c.type, c.cell, c.rep);
        EXPECT_EQ(v->GetType(), c.type);
        EXPECT_EQ(v->GetStatus(), 0);
        EXPECT_STREQ(Text(*v), c.text) << "type " << c.type << " rep " << std::hex << c.rep;
    }
    const SHORT zero = 0;
    EXPECT_STREQ(Text(*FromCell(VZSOFTTYPE_BOOL, &zero, VZ_FLDS_MEMINT16)), "No");
    // The truth value holds the cell's own number instead of reducing it to 1, so the sign has to
    // survive the widening from 16 to 32 bits.
    EXPECT_EQ(FromCell(VZSOFTTYPE_BOOL, &int16, VZ_FLDS_MEMINT16)->AsInt32(), -2);  // sign-extended
}

TEST(Value, AssignConvertsBySourceType)
{
    VZInt16 i16;
    i16.SetInt16(-7);
    VZInt32 i32;
    i32.SetInt32(70000);
    VZText text;
    text.SetText(" 12x");
    VZBool b;
    // Any nonzero number is true, and 3 is used so that the assignments below can tell a kept
    // number from a plain 1.
    b.SetInt32(3);
    VZMonthAndDay md;
    md.SetMonth(12);
    md.SetDay(31);
    VZTime time;
    time.SetHour(9);
    time.SetMinute(5);

    VZInt16 toI16;
    toI16.Assign(text);
    EXPECT_EQ(toI16.AsInt16(), 12);
    toI16.Assign(i32);  // 70000 stops at the end of the range instead of wrapping into it
    EXPECT_EQ(toI16.AsInt16(), 32767);
    toI16.Assign(b);
    EXPECT_EQ(toI16.AsInt16(), 3);

    VZInt32 toI32;
    toI32.Assign(i16);
    EXPECT_EQ(toI32.AsInt32(), -7);
    toI32.Assign(text);
    EXPECT_EQ(toI32.AsInt32(), 12);
    toI32.Assign(b);
    EXPECT_EQ(toI32.AsInt32(), 3);

    EXPECT_STREQ(Text(i16), "-7");
    EXPECT_STREQ(Text(b), "Yes");
    EXPECT_STREQ(Text(md), "12/31");
    // Neither part is padded here, unlike the normal form "9:05" that the time normaliser
    // produces.
    EXPECT_STREQ(Text(time), "9:5");
    // Hour 25 and minute 60 both lie outside a real time, so an unset time cannot be mistaken for
    // midnight.
    EXPECT_STREQ(Text(VZTime()), "25:60");  // no time set
    EXPECT_STREQ(Text(VZMonthAndDay()), "0/0");

    VZBool toBool;
    toBool.Assign(i16);
    EXPECT_EQ(toBool.AsInt32(), -7);
    // Assign and SetText differ on this text: assigning a VZText holding "0" gives 1, while
    // SetText("0") in the next test gives 0. Merging the two paths would change how one of them
    // reads it.
    VZText zeroText;
    zeroText.SetText("0");
    toBool.Assign(zeroText);  // Assign reads only "No" as false
    EXPECT_EQ(toBool.AsInt32(), 1);
    VZText noText;
    noText.SetText("No");
    toBool.Assign(noText);
    EXPECT_EQ(toBool.AsInt32(), 0);

    VZText normal;
    normal.SetText("12/25");
    VZMonthAndDay toMd;
    toMd.Assign(normal);
    EXPECT_EQ(toMd.GetMonth(), 12);
    EXPECT_EQ(toMd.GetDay(), 25);
    normal.SetText("9:30");
    VZTime toTime;
    toTime.Assign(normal);
    EXPECT_EQ(toTime.GetHour(), 9);
    EXPECT_EQ(toTime.GetMinute(), 30);
}

TEST(Value, SettersConvertTheirArgument)
{
    // In the last row the 32-bit reading stops at 0x7FFFFFFF, and its low 16 bits, 0xFFFF, are the
    // -1 expected of VZInt16. For truth values only "No" and "0" are false here; even the empty
    // text is true.
    struct {
        const char* text;
        SHORT asInt16;
        LONG asInt32;
        LONG asBool;
    } cases[] = {
        {"40000", -25536, 40000, 1}, {"", 0, 0, 1},     {"abc", 0, 0, 1},       {" 12x", 12, 12, 1},
        {"Yes", 0, 0, 1},            {"No", 0, 0, 0},   {"0", 0, 0, 0},         {"-3", -3, -3, 1},
        {"99999999999", -1, 0x7FFFFFFF, 1},
    };
    for (const auto& c : cases) {
        VZInt16 i16;
        i16.SetText(c.text);
        EXPECT_EQ(i16.AsInt16(), c.asInt16) << c.text;
        VZInt32 i32;
        i32.SetText(c.text);
        EXPECT_EQ(i32.AsInt32(), c.asInt32) << c.text;
        VZBool b;
        b.SetText(c.text);
        EXPECT_EQ(b.AsInt32(), c.asBool) << c.text;
        // The free function and the setter must give the same answer for every row.
        EXPECT_EQ(VZTextToBool(c.text), c.asBool) << c.text;
    }
    // Numbers beyond the 16-bit range stop at its ends; a nonzero truth value stays nonzero.
    const std::pair<LONG, SHORT> numbers[] = {{40000, 32767}, {65537, 32767}, {-40000, -32768},
                                              {0x10000, 32767}, {-0x10000, -32768}, {-5, -5}};
    // Keeping only the low 16 bits would turn 65537 into 1 and 0x10000 into 0, making a true value
    // false. The same limits are checked on three paths: the setter, assignment from a VZBool, and
    // a truth cell.
    for (const auto& [number, expected] : numbers) {
        VZInt16 i16;
        i16.SetInt32(number);
        EXPECT_EQ(i16.AsInt16(), expected) << number;
        VZBool truth;
        truth.SetInt32(number);
        i16.Assign(truth);
        EXPECT_EQ(i16.AsInt16(), expected) << number;
        EXPECT_EQ(FromCell(VZSOFTTYPE_INT16, &number, VZ_FLDS_MEMBOOL)->AsInt16(), expected) << number;
    }
    VZInt32 i32;
    i32.SetInt16(-2);
    EXPECT_EQ(i32.AsInt32(), -2);
    VZText t;
    t.SetInt32(-70000);
    EXPECT_STREQ(t.AsText(), "-70000");
    t.SetInt16(-5);
    EXPECT_STREQ(t.AsText(), "-5");
}

// GoogleTest runs suites whose names end in DeathTest before the others. Each second argument is a
// pattern that must match what the dying process writes to stderr.
TEST(ValueDeathTest, UnsupportedOperationsFailTheInternalCheck)
{
    // This style runs the test binary again for each death check instead of only forking, so
    // threads already running in the parent do no harm.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LONG cell = 1;
    const CString str("x");
    EXPECT_DEATH(VZInt16().AsText(), "AsText");
    VZRecArray array;
    EXPECT_DEATH(VZText().SetRecArray(array), "SetRecArray");
    // A 32-bit integer cell is refused for VZInt16, although a truth cell, also read from a LONG,
    // is accepted and limited to the range.
    EXPECT_DEATH(FromCell(VZSOFTTYPE_INT16, &cell, VZ_FLDS_MEMINT32), "INT16 from");
    EXPECT_DEATH(FromCell(VZSOFTTYPE_INT32, &str, VZ_FLDS_MEMSTRING), "INT32 from");
    EXPECT_DEATH(FromCell(VZSOFTTYPE_TIME, &str, VZ_FLDS_MEMSTRING), "built from a storage cell");
    EXPECT_DEATH(FromCell(VZSOFTTYPE_RECORDSET, &str, VZ_FLDS_MEMSTRING), "wMemRepresentation==0x8800");
    EXPECT_DEATH(VZMonthAndDay().Assign(VZInt16()), "Assertion failed");
    EXPECT_DEATH(VZBool().Assign(VZTime()), "BOOL assigned");
}

} // namespace
