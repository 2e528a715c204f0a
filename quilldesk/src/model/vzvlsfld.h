// The record and field text format of program files: typed fields written as one delimited
// line per record, section keywords, and the line stream that reads and writes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/loadsavestream.h"

// Kind codes of the field classes.
enum FieldKindCode : std::int32_t {
    FieldKindUChar = 1,
    FieldKindShort = 2,
    FieldKindLong = 3, // also BOOL_Field
    FieldKindString = 4,
    FieldKindFloat = 6,
    FieldKindDouble = 7,
};

// The descriptor of a field; names longer than 32 characters are cut.
struct tagELEMENT {
    std::uint16_t width = 0;
    std::int32_t kind = 0;
    char name[33] = {};
};

class AbstrField {
public:
    AbstrField(const char* name, std::uint16_t width, std::int32_t kind);
    virtual ~AbstrField() = default;
    AbstrField(const AbstrField& other);
    AbstrField& operator=(const AbstrField&) = delete;

    // Copies a value in from caller memory (exactly width bytes; texts see STRING_Field).
    virtual void Assign(const void* source);
    // Copies the value out to caller memory: width bytes.
    virtual void GetValue(void* destination) const;
    virtual void SetValue(const void* source) { Assign(source); }
    // The value as text; also kept as the field's text form.
    virtual const char* ToText() = 0;
    // Sets the value from a text.
    virtual void FromText(const char* text) = 0;
    // The most characters PutText can give, whatever the value.
    virtual std::size_t MostTextLength() const { return kMostFloatingText; }
    // Puts the value as text at `out`, which has room for MostTextLength characters, and
    // returns its end (a number goes straight in, not kept).
    virtual char* PutText(char* out);
    virtual AbstrField* Clone() const { return nullptr; }

    const tagELEMENT& Element() const { return element_; }
    const char* Name() const { return element_.name; }
    std::uint16_t Width() const { return element_.width; }
    const std::uint8_t* Data() const { return value_.data(); }
    const std::string& TextForm() const { return text_; }

    // A secret field (an encoded password byte) is never shown by Dump.
    void MarkSecret() { secret_ = true; }
    bool IsSecret() const { return secret_; }

protected:
    std::uint8_t* MutableData() { return value_.data(); }
    // The longest text of a float or a double ("%fd" of the largest double).
    static constexpr std::size_t kMostFloatingText = 400;
    // The longest text of an integer field's value ("-2147483648").
    static constexpr std::size_t kMostIntegerText = 11;

    const char* KeepText(std::string text);
    const char* KeepInteger(std::int64_t value);
    static char* PutInteger(char* out, std::int32_t value);
    // The kept text itself, to be written in place.
    std::string& KeptText() { return text_; }

private:
    tagELEMENT element_;
    std::vector<std::uint8_t> value_;
    std::string text_;
    bool secret_ = false;
};

class UCHAR_Field final : public AbstrField {
public:
    explicit UCHAR_Field(const char* name) : AbstrField(name, 1, FieldKindUChar) {}
    const char* ToText() override;
    void FromText(const char* text) override;
    AbstrField* Clone() const override { return new UCHAR_Field(*this); }
    std::size_t MostTextLength() const override { return kMostIntegerText; }
    char* PutText(char* out) override { return PutInteger(out, Get()); }
    std::uint8_t Get() const { return Data()[0]; }
    void Set(std::uint8_t v) { std::memcpy(MutableData(), &v, sizeof v); }
};

class SHORT_Field final : public AbstrField {
public:
    explicit SHORT_Field(const char* name) : AbstrField(name, 2, FieldKindShort) {}
    const char* ToText() override;
    void FromText(const char* text) override;
    AbstrField* Clone() const override { return new SHORT_Field(*this); }
    std::size_t MostTextLength() const override { return kMostIntegerText; }
    char* PutText(char* out) override { return PutInteger(out, Get()); }
    std::int16_t Get() const;
    void Set(std::int16_t v) { std::memcpy(MutableData(), &v, sizeof v); }
};

class LONG_Field final : public AbstrField {
public:
    explicit LONG_Field(const char* name) : AbstrField(name, 4, FieldKindLong) {}
    const char* ToText() override;
    void FromText(const char* text) override;
    AbstrField* Clone() const override { return new LONG_Field(*this); }
    std::size_t MostTextLength() const override { return kMostIntegerText; }
    char* PutText(char* out) override { return PutInteger(out, Get()); }
    std::int32_t Get() const;
    void Set(std::int32_t v) { std::memcpy(MutableData(), &v, sizeof v); }
};

class BOOL_Field final : public AbstrField {
public:
    explicit BOOL_Field(const char* name) : AbstrField(name, 4, FieldKindLong) {}
    const char* ToText() override;
    void FromText(const char* text) override;
    AbstrField* Clone() const override { return new BOOL_Field(*this); }
    std::size_t MostTextLength() const override { return kMostIntegerText; }
    char* PutText(char* out) override { return PutInteger(out, std::int16_t(std::uint16_t(Get() & 0xffff))); }
    std::int32_t Get() const;
    void Set(std::int32_t v) { std::memcpy(MutableData(), &v, sizeof v); }
};

class STRING_Field final : public AbstrField {
public:
    STRING_Field(const char* name, std::uint16_t width) : AbstrField(name, width, FieldKindString) {}
    // A zero-terminated text, cut to width - 1 characters; the rest is cleared.
    void Assign(const void* source) override;
    void GetValue(void* destination) const override;
    const char* ToText() override;
    void FromText(const char* text) override;
    AbstrField* Clone() const override { return new STRING_Field(*this); }
    std::size_t MostTextLength() const override;
    char* PutText(char* out) override;
    const char* Get() const { return reinterpret_cast<const char*>(Data()); }
    void Set(const char* text) { Assign(text); }

private:
    // The text's length: every byte after it is zero.
    std::size_t length_ = 0;
};

class FLOAT_Field final : public AbstrField {
public:
    explicit FLOAT_Field(const char* name) : AbstrField(name, 4, FieldKindFloat) {}
    const char* ToText() override;
    void FromText(const char* text) override;
    AbstrField* Clone() const override { return new FLOAT_Field(*this); }
    float Get() const;
    void Set(float v) { Assign(&v); }
};

class DOUBLE_Field final : public AbstrField {
public:
    explicit DOUBLE_Field(const char* name) : AbstrField(name, 8, FieldKindDouble) {}
    const char* ToText() override;
    void FromText(const char* text) override;
    AbstrField* Clone() const override { return new DOUBLE_Field(*this); }
    double Get() const;
    void Set(double v) { Assign(&v); }
};

// The marks of one section kind; a kind without marks has three empty texts.
struct delimiter {
    const char* separator;
    const char* opening;
    const char* closing;
};

// Section kinds of the program file and of the engine's part of it.
enum SectionKind : int {
    KindSegments = 0,
    KindGotos = 1,
    KindGotoBlocks = 2,
    KindPowerBlocks = 3,
    KindPages = 4,
    KindProgram = 5,
    KindFileHeader = 10,
    KindTextNotes = 22,
};

// Writes the kind's begin (end == 0) or end keyword as one line; 0 for a kind without one.
int SectionKeyword(int kind, int end);
// The keyword as text; empty for a kind without one.
const char* SectionKeywordText(int kind, int end);
delimiter SectionDelimiter(int kind);

// An ordered list of fields that the record owns.
class AbstrRecord {
public:
    AbstrRecord() = default;
    virtual ~AbstrRecord() { DeleteFields(); }
    AbstrRecord(const AbstrRecord&) = delete;
    AbstrRecord& operator=(const AbstrRecord&) = delete;

    // Appends the field; the record owns it from then on. Returns the field.
    template <class F> F* Add(F* field)
    {
        fields_.emplace_back(field);
        mostText_ = kUnknownLength;
        return field;
    }
    std::uint16_t TotalWidth() const;
    void Pack(std::uint8_t* buffer) const;
    void Unpack(const std::uint8_t* buffer);

    // 1 written; 0 when the kind has no marks or the line could not be written.
    int WriteLine(int kind);
    // 2 at the kind's end keyword, 1 a record was read, 0 the line is no valid record.
    int ReadLine(int kind);
    int WriteLineWith(const char* opening, const char* separator, const char* closing);
    int ReadLineWith(const char* opening, const char* separator, const char* closing, const char* endKeyword);

    // Parses one line that has already been read (ReadLine without the stream).
    // Takes the line apart in place (it is changed).
    int ParseLine(std::string& line, const delimiter& marks, const char* endKeyword, bool openingRequired);
    // The record as one line with the given marks, valid until the record formats its next
    // line (the record keeps the room of its lines).
    const std::string& FormatLine(const delimiter& marks);
    // The most characters the record's line can take with these marks.
    std::size_t MostLineLength(const delimiter& marks);
    // Puts the line at `out`, which has room for MostLineLength characters; returns its end.
    char* PutLine(char* out, const delimiter& marks);
    // Adds the line and its CR LF to the lines.
    void AppendLine(LineBuffer& lines, const delimiter& marks);

    void DeleteFields()
    {
        fields_.clear();
        mostText_ = kUnknownLength;
    }
    // Each field as "name = text ;" on the console; secret fields are masked.
    void Dump();
    // Visits every field and does nothing.
    virtual void VisitFields() {}

    std::size_t FieldCount() const { return fields_.size(); }
    AbstrField& Field(std::size_t i) { return *fields_[i]; }

private:
    static constexpr std::size_t kUnknownLength = ~std::size_t(0);

    std::vector<std::unique_ptr<AbstrField>> fields_;
    std::string line_;
    // The sum of the fields' MostTextLength, worked out at the first line after a change.
    std::size_t mostText_ = kUnknownLength;
};

// Escaping of texts in record lines.
std::string EscapeFieldText(const char* text);
// Appends the text escaped.
void AppendEscapedFieldText(std::string& out, const char* text);
// The most characters the escape of a text of `length` characters can take.
constexpr std::size_t MostEscapedLength(std::size_t length) { return 7 * length + 2; }
// Puts the escape of the text's first `length` characters at `out`, which has room for
// MostEscapedLength(length); returns its end.
char* PutEscapedFieldText(char* out, const char* text, std::size_t length);
std::string UnescapeFieldText(const char* text);
