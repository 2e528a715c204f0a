// Record lines of the engine's part: texts escaped into them, split again in place as a plain
// reference parser parses them, and the texts a read hands to its blocks.
#include "engine_fixture.h"
#include "memory_stream.h"
#include "records_text.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The record format read the plain way, a string per field: the reference that the split in
// place must agree with.
bool ReferenceParse(const std::string& line, char open, char close, std::vector<std::string>& fields) {
    if (line.size() < 2 || line.front() != open || line.back() != close) {
        fields.clear();
        return false;
    }
    // A zero byte would end the text on its way through the line stream.
    if (line.find('\0') != std::string::npos) {
        fields.clear();
        return false;
    }
    // The strings of the vector are filled again, keeping their room from one line to the next.
    std::size_t count = 0;
    auto next = [&]() -> std::string& {
        if (count == fields.size()) fields.emplace_back();
        std::string& f = fields[count++];
        f.clear();
        return f;
    };
    const std::size_t last = line.size() - 1;  // the closing mark
    std::size_t i = 1;
    bool pending = false;  // a field is open (text since the last separator)
    std::string* cur = nullptr;
    while (i < last) {
        if (!pending) {
            cur = &next();
            pending = true;
        }
        // The plain run up to the next mark is taken whole.
        std::size_t stop = i;
        while (stop < last && line[stop] != '~' && line[stop] != ',') ++stop;
        cur->append(line, i, stop - i);
        i = stop;
        if (i >= last) break;
        if (line[i] == ',') {
            pending = false;
            ++i;
            continue;
        }
        // "~" and the character it escapes.
        if (i + 2 >= line.size()) {
            fields.resize(count);
            return false;
        }
        switch (line[i + 1]) {
        case '~': *cur += '~'; break;
        case ',': *cur += ','; break;
        case 'r': *cur += '\r'; break;
        case 'n': *cur += '\n'; break;
        default: fields.resize(count); return false;
        }
        i += 2;
    }
    // A field opened and not ended by its separator is no field.
    if (pending) --count;
    fields.resize(count);
    // Every field ends with its separator: nothing may follow the last one.
    return !pending;
}

// Every line splits as the reference parser parses it: the same answer and, for a record, the
// same fields, each followed in the line by the zero byte that lets it be read as a C string.
TEST(RecordSplit, AgreesWithTheReferenceParser) {
    struct Case {
        std::string line;
        char open, close;
    };
    const Case cases[] = {
        {"[12,Main,0,]", '[', ']'},
        {"[]", '[', ']'},
        {"[,]", '[', ']'},
        {"[,,,]", '[', ']'},
        {"<Extension,,>", '<', '>'},
        {"<Extension,a~,b~~c~r~nd,>", '<', '>'},
        {"<T,~~,~,,~r,~n,>", '<', '>'},
        {"<T,~~~~~,~r~n,x~,~,~,y,>", '<', '>'},
        {"<T,plain~,then plain again and a long run of it,>", '<', '>'},
        {"[" + std::string(300, 'x') + "~n" + std::string(300, 'y') + ",]", '[', ']'},
        {"<0,Start,9223372036854775807,>", '<', '>'},
        {"<0,Start,-9223372036854775808,>", '<', '>'},
        // Damaged records.
        {"", '[', ']'},
        {"[", '[', ']'},
        {"]", '[', ']'},
        {"[12,Main,0]", '[', ']'},
        {"[12,Main,0,]x", '[', ']'},
        {"x[12,Main,0,]", '[', ']'},
        {"<12,Main,0,>", '[', ']'},
        {"[12,Main,0,>", '[', ']'},
        {"[a~x,]", '[', ']'},
        {"[a~,]", '[', ']'},
        {"[a,~]", '[', ']'},
        {"[a,b~]", '[', ']'},
        {"[~", '[', ']'},
        {"[a,~~]", '[', ']'},
        {"[a,~,]", '[', ']'},
        {"[a,~r]", '[', ']'},
        {std::string("[a,b\0c,]", 8), '[', ']'},
        {std::string("[a,\0,]", 6), '[', ']'},
        {std::string("[a~\0,]", 6), '[', ']'},
        {std::string("[a,\0]", 5), '[', ']'},
        {std::string("[a~~,\0", 6), '[', ']'},
        {std::string("[a\0n,]", 6), '[', ']'},
        {std::string("[\0~,]", 5), '[', ']'},
    };
    for (const Case& c : cases) {
        std::vector<std::string> parsed;
        const bool expected = ReferenceParse(c.line, c.open, c.close, parsed);
        std::string line = c.line;
        std::vector<std::string_view> split{"stale"};
        ASSERT_EQ(quillcore::splitRecord(line, c.open, c.close, split), expected) << c.line;
        if (!expected) continue;
        ASSERT_EQ(split.size(), parsed.size()) << c.line;
        for (std::size_t i = 0; i < split.size(); ++i) {
            EXPECT_EQ(split[i], parsed[i]) << c.line << " field " << i;
            EXPECT_EQ(split[i].data()[split[i].size()], '\0') << c.line << " field " << i;
        }
    }
}

// A text goes into a record line escaped as the format says and comes back whole through
// both readers, whatever it holds.
TEST(RecordSplit, EscapedTextsComeBackWhole) {
    struct Case {
        std::string text, escaped;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"~", "~~"},
        {",", "~,"},
        {"\r\n", "~r~n"},
        {"a,b~c\r\nd", "a~,b~~c~r~nd"},
        {"~~,,", "~~~~~,~,"},
        {"\n~r", "~n~~r"},
        {"\xff\x80~\t", "\xff\x80~~\t"},
        {"," + std::string(200, 'x') + "\n", "~," + std::string(200, 'x') + "~n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quillcore::escapeField(c.text), c.escaped) << c.text;
        std::string line = quillcore::RecordLine('<', '>').add(c.text).add(7L).add(c.text).str();
        EXPECT_EQ(line, "<" + c.escaped + ",7," + c.escaped + ",>");
        std::vector<std::string> parsed;
        ASSERT_TRUE(ReferenceParse(line, '<', '>', parsed)) << line;
        EXPECT_EQ(parsed, (std::vector<std::string>{c.text, "7", c.text}));
        std::vector<std::string_view> split;
        ASSERT_TRUE(quillcore::splitRecord(line, '<', '>', split)) << c.text;
        EXPECT_EQ(split, (std::vector<std::string_view>{c.text, "7", c.text}));
    }
}

using PartTextsTest = EngineTest;

// A text read from a part is the text written, over the type's default as over no text; an
// empty one leaves no memory (not the default), and one longer than its room is cut to it.
TEST_F(PartTextsTest, ReadBackAsWrittenEmptyWithoutMemoryAndCutToTheirRoom) {
    auto* menu = block(402, "Menu1");
    setText(menu, 402, "ValidKeys", "");
    auto* shorter = block(402, "Menu2");  // a text shorter than the type's default
    setText(shorter, 402, "ValidKeys", "9");
    auto* transfer = block(394, "Transfer");
    setText(transfer, 394, "Extension", "a,b~c\r\nd");
    auto* other = block(394, "Other");
    setText(other, 394, "Extension", "short");
    const auto room = std::size_t(qpfSDOGetSymbolSize(394, "Extension"));
    ASSERT_GT(room, 2u);

    MemoryLineStream out;
    ASSERT_EQ(qpfWriteProgram(nullptr, &out, 0), qpfOK);
    // The second block's text made longer than its room, with escapes on either side of the cut.
    std::string longText;
    for (std::size_t n = 0; n < room + 8; n += 2) longText += "x~,";
    bool replaced = false;
    for (auto& l : out.lines)
        if (l == "<Extension,short,>" && !replaced) {
            l = "<Extension," + longText + ",>";
            replaced = true;
        }
    ASSERT_TRUE(replaced);

    auto* copy = qpfAddProgram(nullptr, 0);
    MemoryLineStream in;
    in.lines = out.lines;
    ASSERT_EQ(qpfReadProgram(nullptr, &in, 0, nullptr), qpfOK);
    auto text = [](const char* name, int type, const char* symbol) -> const char* {
        auto* b = qpfFindPowerBlock(name, 1, 0);
        EXPECT_NE(b, nullptr) << name;
        return b ? static_cast<const char*>(qpfSDOGetSymbolPtr(type, symbol, b, qpfSDOGetSymbolOffset(type, symbol)))
                 : nullptr;
    };
    EXPECT_EQ(text("Menu1", 402, "ValidKeys"), nullptr);
    const char* keys = text("Menu2", 402, "ValidKeys");
    ASSERT_NE(keys, nullptr);
    EXPECT_STREQ(keys, "9");
    const char* t = text("Transfer", 394, "Extension");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "a,b~c\r\nd");
    t = text("Other", 394, "Extension");
    ASSERT_NE(t, nullptr);
    std::string expected;
    while (expected.size() < room - 1) expected += "x,";
    expected.resize(room - 1);
    EXPECT_EQ(std::string(t), expected);
    qpfRemoveProgram(copy);
}

}  // namespace
