#include "model/vzvlsfld.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kEnter = "^Enter^";
constexpr std::size_t kEnterLength = 7;

// The decimal value of a text: leading blanks, an optional sign, digits up to the first
// other character; no digits give 0. Values beyond the 32-bit range stop at its ends, as a
// 32-bit strtol does.
std::int64_t DecimalValue(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (v <= std::int64_t(1) << 32)
            v = v * 10 + (*p - '0');
    }
    v = negative ? -v : v;
    return std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

// A floating value read up to the first character that cannot continue it (the "d" that
// the writer appends), independent of the process locale.
double FloatingValue(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+')
        ++p;
    double v = 0;
    auto r = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
    return r.ec == std::errc() ? v : 0.0;
}

// "%fd": six decimals and the letter d, written the same in every locale.
std::string FloatingText(double v)
{
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return "0.000000d";
    *r.ptr = 'd';
    return std::string(buf, r.ptr + 1);
}

template <class T> T Load(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

AbstrField::AbstrField(const char* name, std::uint16_t width, std::int32_t kind) : value_(width, 0)
{
    element_.width = width;
    element_.kind = kind;
    std::strncpy(element_.name, name ? name : "", sizeof element_.name - 1);
}

AbstrField::AbstrField(const AbstrField& other)
    : element_(other.element_), value_(other.value_), secret_(other.secret_)
{
}

void AbstrField::Assign(const void* source) { std::memcpy(value_.data(), source, value_.size()); }

void AbstrField::GetValue(void* destination) const { std::memcpy(destination, value_.data(), value_.size()); }

const char* AbstrField::KeepText(std::string text)
{
    text_ = std::move(text);
    return text_.c_str();
}

const char* AbstrField::KeepInteger(std::int64_t v)
{
    // Straight into the kept text, whose room stays from one record to the next.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    text_.assign(buf, r.ptr);
    return text_.c_str();
}

char* AbstrField::PutInteger(char* out, std::int32_t v)
{
    if (v >= 0 && v < 10) { // flags, bits and most colours
        *out = char('0' + v);
        return out + 1;
    }
    return std::to_chars(out, out + kMostIntegerText, v).ptr;
}

char* AbstrField::PutText(char* out)
{
    ToText();
    std::memcpy(out, text_.data(), text_.size());
    return out + text_.size();
}

const char* UCHAR_Field::ToText() { return KeepInteger(Get()); }
void UCHAR_Field::FromText(const char* text) { Set(std::uint8_t(DecimalValue(text) & 0xff)); }

std::int16_t SHORT_Field::Get() const { return Load<std::int16_t>(Data()); }
const char* SHORT_Field::ToText() { return KeepInteger(Get()); }
void SHORT_Field::FromText(const char* text)
{
    std::int64_t v = DecimalValue(text);
    if (v < -32768 || v > 65536)
        v = 0;
    Set(std::int16_t(std::uint16_t(v & 0xffff)));
}

std::int32_t LONG_Field::Get() const { return Load<std::int32_t>(Data()); }
const char* LONG_Field::ToText() { return KeepInteger(Get()); }
void LONG_Field::FromText(const char* text) { Set(std::int32_t(std::uint32_t(DecimalValue(text) & 0xffffffff))); }

std::int32_t BOOL_Field::Get() const { return Load<std::int32_t>(Data()); }
const char* BOOL_Field::ToText() { return KeepInteger(std::int16_t(std::uint16_t(Get() & 0xffff))); }
void BOOL_Field::FromText(const char* text) { Set((DecimalValue(text) & 0xffff) != 0 ? 1 : 0); }

float FLOAT_Field::Get() const { return Load<float>(Data()); }
const char* FLOAT_Field::ToText() { return KeepText(FloatingText(Get())); }
void FLOAT_Field::FromText(const char* text) { Set(float(FloatingValue(text))); }

double DOUBLE_Field::Get() const { return Load<double>(Data()); }
const char* DOUBLE_Field::ToText() { return KeepText(FloatingText(Get())); }
void DOUBLE_Field::FromText(const char* text) { Set(FloatingValue(text)); }

void STRING_Field::Assign(const void* source)
{
    std::uint8_t* v = MutableData();
    const char* text = static_cast<const char*>(source);
    const std::size_t n = text && Width() > 0 ? strnlen(text, Width() - 1) : 0;
    if (n > 0)
        std::memmove(v, text, n);
    // What lies past the old text is zero already: only the rest of the old text is cleared.
    if (length_ > n)
        std::memset(v + n, 0, length_ - n);
    length_ = n;
}

void STRING_Field::GetValue(void* destination) const
{
    std::memset(destination, 0, Width());
    std::memcpy(destination, Data(), strnlen(Get(), Width()));
}

const char* STRING_Field::ToText()
{
    // Into the kept text, whose room stays from one record to the next.
    std::string& text = KeptText();
    text.clear();
    AppendEscapedFieldText(text, Get());
    return text.c_str();
}

std::size_t STRING_Field::MostTextLength() const { return Width() > 0 ? MostEscapedLength(Width() - 1u) : 0; }

char* STRING_Field::PutText(char* out) { return PutEscapedFieldText(out, Get(), length_); }

void STRING_Field::FromText(const char* text)
{
    // Most texts hold no line break: they are taken as they stand.
    if (!std::strstr(text, kEnter))
        Assign(text);
    else
        Assign(UnescapeFieldText(text).c_str());
}

char* PutEscapedFieldText(char* out, const char* text, std::size_t length)
{
    const char* const end = text + length;
    while (text < end) {
        // The plain run up to the next comma or line break goes over at once.
        const char* p = text;
        while (p < end && *p != ',' && *p != '\r' && *p != '\n')
            ++p;
        std::memcpy(out, text, std::size_t(p - text));
        out += p - text;
        if (p == end)
            break;
        if (*p == ',') {
            *out++ = '~';
            *out++ = ',';
            ++p;
        } else {
            // A bare line break would split the record line; it is kept as a CR LF pair.
            std::memcpy(out, kEnter, kEnterLength);
            out += kEnterLength;
            p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
        }
        text = p;
    }
    // A text that ends in "~" would escape the separator after it.
    if (length > 0 && end[-1] == '~') {
        *out++ = '~';
        *out++ = ',';
    }
    return out;
}

void AppendEscapedFieldText(std::string& out, const char* text)
{
    const std::size_t start = out.size();
    const std::size_t length = std::strlen(text);
    out.resize(start + MostEscapedLength(length));
    char* end = PutEscapedFieldText(out.data() + start, text, length);
    out.resize(std::size_t(end - out.data()));
}

std::string EscapeFieldText(const char* text)
{
    std::string out;
    AppendEscapedFieldText(out, text);
    return out;
}

std::string UnescapeFieldText(const char* text)
{
    std::string out;
    const std::size_t n = std::strlen(kEnter);
    for (const char* p = text; *p;) {
        if (std::strncmp(p, kEnter, n) == 0) {
            out += "\r\n";
            p += n;
        } else {
            out += *p++;
        }
    }
    return out;
}

namespace {

struct KindRow {
    const char* begin;
    const char* end;
    delimiter marks;
};

constexpr delimiter kSquare{",", "[", "]"};
constexpr delimiter kAngle{",", "<", ">"};
constexpr delimiter kRound{",", "(", ")"};
constexpr delimiter kNone{"", "", ""};

constexpr KindRow kKinds[] = {
    {"{Segments}", "{EndofSegments}", kSquare},
    {"{Gotos}", "{EndofGotos}", kSquare},
    {"{GotoBlocks}", "{EndofGotoBlocks}", kSquare},
    {"{PowerBlocks}", "{EndofPowerBlocks}", kSquare},
    {"{Pages}", "{EndofPages}", kSquare},
    {"{Program}", "{EndofProgram}", kSquare},
    {"{Symbols}", "{EndofSymbols}", kSquare},
    {"{SymbolsPointers}", "{EndofSymbolPointers}", kAngle},
    {"{PowerBlocks}", "{EndofPowerBlocks}", kSquare},
    {"", "", kAngle},
    {"{FileHeader}", "{EndofFileHeader}", kSquare},
    {"{VERSION}", "{EndofVersion}", kSquare},
    {"", "", kRound},
    {"{Structures}", "{EndofStructures}", kSquare},
    {"{Members}", "{LastMember}", kAngle},
    {"{VoiceSegment}", "{EndOfVoiceSegment}", kRound},
    {"{VoiceSegItem}", "{EndOfVoiceSegItem}", kAngle},
    {"{VoiceSegItem}", "{EndOfVoiceSegItem}", kAngle},
    {"{DLLs}", "{EndOfDLLs}", kSquare},
    {"{CustomPowerblocks}", "{EndOfCustomPowerblocks}", kSquare},
    {"{DiskDefaults}", "{EndofDiskDefaults}", kNone},
    {"{VerifyTables}", "{EndofVerifyTables}", kRound},
    {"{TextNotes}", "{EndOfTextNotes}", kSquare},
    {"{CommentSection}", "{EndOfCommentSection}", kNone},
};
constexpr int kKindCount = int(sizeof kKinds / sizeof kKinds[0]);

const KindRow* Row(int kind) { return kind >= 0 && kind < kKindCount ? &kKinds[kind] : nullptr; }

} // namespace

const char* SectionKeywordText(int kind, int end)
{
    const KindRow* row = Row(kind);
    if (!row || kind == 11) // the version keywords are only ever written
        return "";
    return end ? row->end : row->begin;
}

int SectionKeyword(int kind, int end)
{
    const KindRow* row = Row(kind);
    if (!row || kind == 17 || !*row->begin) // the second voice-item kind is only ever looked up
        return 0;
    return WriteLoadSaveLine(end ? row->end : row->begin);
}

delimiter SectionDelimiter(int kind)
{
    const KindRow* row = Row(kind);
    return row ? row->marks : kNone;
}

std::uint16_t AbstrRecord::TotalWidth() const
{
    std::uint16_t total = 0;
    for (const auto& f : fields_)
        total = std::uint16_t(total + f->Width());
    return total;
}

void AbstrRecord::Pack(std::uint8_t* buffer) const
{
    for (const auto& f : fields_) {
        f->GetValue(buffer);
        buffer += f->Width();
    }
}

void AbstrRecord::Unpack(const std::uint8_t* buffer)
{
    for (auto& f : fields_) {
        f->SetValue(buffer);
        buffer += f->Width();
    }
}

namespace {

// The marks are one character mostly: no call for those.
std::size_t MarkLength(const char* mark) { return !mark[0] ? 0 : !mark[1] ? 1 : std::strlen(mark); }

} // namespace

std::size_t AbstrRecord::MostLineLength(const delimiter& marks)
{
    if (mostText_ == kUnknownLength) {
        mostText_ = 0;
        for (const auto& f : fields_)
            mostText_ += f->MostTextLength();
    }
    return MarkLength(marks.opening) + mostText_ + fields_.size() * MarkLength(marks.separator) +
           MarkLength(marks.closing);
}

char* AbstrRecord::PutLine(char* out, const delimiter& marks)
{
    auto put = [&out](const char* text) {
        const std::size_t n = MarkLength(text);
        if (n == 1) {
            *out++ = *text;
        } else {
            std::memcpy(out, text, n);
            out += n;
        }
    };
    put(marks.opening);
    for (auto& f : fields_) {
        out = f->PutText(out);
        put(marks.separator);
    }
    put(marks.closing);
    return out;
}

const std::string& AbstrRecord::FormatLine(const delimiter& marks)
{
    line_.resize(MostLineLength(marks));
    line_.resize(std::size_t(PutLine(line_.data(), marks) - line_.data()));
    return line_;
}

void AbstrRecord::AppendLine(LineBuffer& lines, const delimiter& marks)
{
    lines.EndLine(PutLine(lines.Room(MostLineLength(marks) + 2), marks));
}

namespace {

// The record's line straight into the shared stream; false when it cannot be written.
bool WriteRecordLine(AbstrRecord& record, const delimiter& marks)
{
    LoadSaveStream& stream = SharedLoadSaveStream();
    char* line = stream.BeginLine(record.MostLineLength(marks));
    if (!line)
        return false;
    stream.EndLine(record.PutLine(line, marks));
    return true;
}

} // namespace

int AbstrRecord::WriteLine(int kind)
{
    delimiter marks = SectionDelimiter(kind);
    if (!*marks.separator)
        return 0;
    return WriteRecordLine(*this, marks);
}

int AbstrRecord::WriteLineWith(const char* opening, const char* separator, const char* closing)
{
    WriteRecordLine(*this, delimiter{separator, opening, closing});
    return 1;
}

namespace {

// The next place of a character: fields are a few characters long, shorter than the set-up
// of a library search.
std::size_t FindChar(const std::string& line, char c, std::size_t from)
{
    const char* d = line.data();
    for (std::size_t i = from; i < line.size(); ++i)
        if (d[i] == c)
            return i;
    return std::string::npos;
}

} // namespace

int AbstrRecord::ParseLine(std::string& line, const delimiter& marks, const char* endKeyword, bool openingRequired)
{
    // The section's end keyword, looked at only where the line starts as it does.
    if (endKeyword && *endKeyword && !line.empty() && line[0] == endKeyword[0] && line == endKeyword)
        return 2;
    const std::string_view sep = marks.separator;
    if (sep.empty())
        return 0;
    // Nearly every line opens with its mark, and the marks are one character: no search then.
    const char* open = marks.opening;
    std::size_t start = open[0] && !open[1] && !line.empty() && line[0] == open[0] ? 0 : line.find(open);
    if (start == std::string::npos) {
        if (openingRequired)
            return 0;
        start = 0;
    } else {
        start += std::strlen(marks.opening);
    }
    // Each field's text is cut out in place: the line is ours, its separator becomes the
    // field's end.
    for (auto& f : fields_) {
        std::size_t from = start;
        std::size_t hit;
        for (;;) {
            hit = sep.size() == 1 ? FindChar(line, sep[0], from) : line.find(sep.data(), from, sep.size());
            if (hit == std::string::npos)
                return 0;
            if (hit > 0 && line[hit - 1] == '~') {
                line.erase(hit - 1, 1); // "~," becomes ","
                from = hit - 1 + sep.size();
                continue;
            }
            break;
        }
        const char kept = line[hit];
        line[hit] = '\0';
        f->FromText(line.c_str() + start);
        line[hit] = kept;
        start = hit + sep.size();
    }
    return line.compare(start, std::strlen(marks.closing), marks.closing) == 0 ? 1 : 0;
}

int AbstrRecord::ReadLine(int kind)
{
    static std::string line; // one buffer for every record line of a load
    ReadLoadSaveLine(line);
    return ParseLine(line, SectionDelimiter(kind), SectionKeywordText(kind, 1), true);
}

int AbstrRecord::ReadLineWith(const char* opening, const char* separator, const char* closing, const char* endKeyword)
{
    static std::string line;
    ReadLoadSaveLine(line);
    return ParseLine(line, delimiter{separator, opening, closing}, endKeyword, false);
}

void AbstrRecord::Dump()
{
    for (auto& f : fields_)
        std::printf("%s = %s ;\n", f->Name(), f->IsSecret() ? "****" : f->ToText());
}
