// Fonts measured and text drawn on device contexts.
#include "internal/gdi_impl.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win::detail {

// Measures and draws UTF-8 text on device contexts. The calls that measure or draw find the font
// selected in the context through a cache keyed by font description and vertical scale, work in
// device pixels, and convert results back to logical units. Whole-string output reuses the cached
// width and glyphs of a text, while DrawText and per-character spacing lay their text out anew on
// each call. Backgrounds are painted before the text, so the order of the steps inside the drawing
// calls matters.
void FillDeviceRect(DC& dc, const QRect& r, HBRUSH brush, bool useRop2);
QRect DeviceRectOf(DC& dc, int l, int t, int r, int b);

namespace {

// When the selected handle is not found as a font, the stock system font stands in, which must
// itself be found. The reference points into the font object, so it must not outlive that object.
const LOGFONT& CurrentLogFont(DC& dc) {
    GdiObject* f = FindObject(dc.s.font, OBJ_FONT);
    if (!f) f = FindObject(GetStockObject(SYSTEM_FONT), OBJ_FONT);
    return f->logFont;
}

// A scale of zero becomes 1, because the conversions to logical units divide by this value.
double AbsScaleY(DC& dc) { return std::abs(ScaleY(dc.s)) > 0 ? std::abs(ScaleY(dc.s)) : 1.0; }
double AbsScaleX(DC& dc) { return std::abs(ScaleX(dc.s)) > 0 ? std::abs(ScaleX(dc.s)) : 1.0; }

// A font as text is drawn and measured with it on a device: made once per font and scale
// (a QFont made anew for every call goes through Qt's font matching again), with the widths
// of the texts measured in it (a page draws the same names over and over).
class DeviceFontEntry {
public:
    DeviceFontEntry(const LOGFONT& lf, double scale)
        : logFont(lf), scale(scale), font(MakeQFont(lf, scale)), metrics(font), ascent(metrics.ascent()),
          descent(metrics.descent()) {}
    // Compares raw bytes, so bytes after the face name's terminator count too. Two descriptions of
    // one font that differ there get separate entries, which costs a second entry but gives no
    // wrong match.
    bool Is(const LOGFONT& lf, double s) const { return s == scale && std::memcmp(&lf, &logFont, sizeof lf) == 0; }
    // What a text is in this font: its characters, its width, and once drawn on a surface its
    // glyphs (shaped once: shaping costs more than drawing) with the ascent they are placed
    // from. Found by the text's bytes, so a text met again is not converted again.
    struct TextInFont {
        QString characters;
        int width = 0;
        // Shaped glyphs give the pixels the painter's text gives for plain text left to
        // right: no decorations, no control characters, no right-to-left script.
        bool plain = false;
        bool shaped = false;
        QList<QGlyphRun> runs;
        qreal ascent = 0;
    };
    // The entry stays valid until the next text new to this font.
    TextInFont& TextOf(std::string_view bytes) {
        // The transparent hash and comparison let the lookup use the caller's bytes directly, so a
        // hit builds no std::string.
        if (auto it = texts_.find(bytes); it != texts_.end()) return it->second;
        // The whole table is dropped at 1024 texts rather than one entry evicted, which ends every
        // reference handed out earlier by this font.
        if (texts_.size() >= 1024) texts_.clear();
        TextInFont t;
        t.characters = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        t.width = metrics.horizontalAdvance(t.characters);
        // An empty text in an undecorated font counts as plain. A single character outside 0x20 to
        // 0x058F sends the whole text to the painter's own text drawing.
        t.plain = !font.underline() && !font.strikeOut() && !font.overline();
        for (QChar c : t.characters)
            if (c.unicode() < 0x20 || c.unicode() >= 0x0590) t.plain = false;
        // The key is an owned copy, since the view points into memory that belongs to the caller.
        return texts_.emplace(std::string(bytes), std::move(t)).first->second;
    }
    // Lays the text out as one unwrapped line and stores the result in the entry itself, so the
    // work is repeated only after the table has been cleared.
    const TextInFont& Shaped(TextInFont& t) {
        if (t.shaped) return t;
        QTextLayout layout(t.characters, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        t.runs = layout.glyphRuns();
        t.ascent = line.ascent();
        t.shaped = true;
        return t;
    }

    // Members are initialised in declaration order: metrics is built from font, and ascent and
    // descent from metrics, so this order must be kept.
    const LOGFONT logFont;
    const double scale;
    const QFont font;
    const QFontMetrics metrics;
    const int ascent, descent;

private:
    struct BytesHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
    };
    std::unordered_map<std::string, TextInFont, BytesHash, std::equal_to<>> texts_;
};

// Returns the entry for the context's current font and scale, creating it on a miss. Entries sit
// behind unique_ptr, so reordering the vector does not move them, and a reference holds until its
// entry is evicted.
DeviceFontEntry& DeviceFontOf(DC& dc) {
    static std::vector<std::unique_ptr<DeviceFontEntry>> fonts;
    const LOGFONT& lf = CurrentLogFont(dc);
    const double scale = AbsScaleY(dc);
    for (auto it = fonts.begin(); it != fonts.end(); ++it)
        if ((*it)->Is(lf, scale)) {
            // The most recent first.
            if (it != fonts.begin()) std::rotate(fonts.begin(), it, it + 1);
            return *fonts.front();
        }
    // With 64 fonts held, the last one goes, which is the least recently used.
    if (fonts.size() >= 64) fonts.pop_back();
    fonts.insert(fonts.begin(), std::make_unique<DeviceFontEntry>(lf, scale));
    return *fonts.front();
}

// Returns a copy, which remains usable after the cache entry is evicted.
QFont DeviceFont(DC& dc) { return DeviceFontOf(dc).font; }

// The bytes of a text (a negative length: up to its end).
std::string_view Bytes(LPCSTR text, int length) {
    if (!text) return {};
    if (length < 0) length = static_cast<int>(std::strlen(text));
    return std::string_view(text, static_cast<std::size_t>(length));
}

// Rounds to nearest with halves away from zero: 15 device pixels at scale 2 give 7.5, hence 8.
int ToLogicalX(DC& dc, double device) { return static_cast<int>(std::lround(device / AbsScaleX(dc))); }
int ToLogicalY(DC& dc, double device) { return static_cast<int>(std::lround(device / AbsScaleY(dc))); }

// Device metrics of a font: the cell is ascent + descent; the internal leading is the part
// of the cell above the character height (the em size).
struct Metrics {
    int ascent, descent, height, internalLeading, externalLeading, aveWidth, maxWidth;
};

Metrics Measure(const QFont& f) {
    QFontMetrics fm(f);
    Metrics m{};
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = m.ascent + m.descent;
    // A cell of 19 pixels with a pixel size of 16 has an internal leading of 3. The clamp keeps it
    // between zero and the cell height for fonts whose cell is smaller than their size.
    m.internalLeading = std::clamp(m.height - f.pixelSize(), 0, m.height);
    m.externalLeading = std::max(0, fm.leading());
    m.aveWidth = std::max(1, fm.averageCharWidth());
    // The maximum is never reported below the average, which is itself at least 1.
    m.maxWidth = std::max(m.aveWidth, fm.maxWidth());
    return m;
}

void DrawRun(DC& dc, DeviceFontEntry& font, QPoint baseline, const QString& text, const QRect* clip) {
    DrawOnSurface(dc, [&](QPainter& p) {
        // Intersecting keeps whatever clip the painter already has; the rectangle can only narrow
        // it.
        if (clip) p.setClipRect(*clip, Qt::IntersectClip);
        p.setFont(font.font);
        p.setPen(ToQColor(dc.s.textColor));
        p.drawText(baseline, text);
    }, false);
}

// A text drawn from its glyphs where that gives the same pixels; a printer's page keeps
// the text as text.
void DrawKnownRun(DC& dc, DeviceFontEntry& font, QPoint baseline, DeviceFontEntry::TextInFont& text,
                  const QRect* clip) {
    if (dc.recording || !text.plain) {
        DrawRun(dc, font, baseline, text.characters, clip);
        return;
    }
    const DeviceFontEntry::TextInFont& shaped = font.Shaped(text);
    DrawOnSurface(dc, [&](QPainter& p) {
        if (clip) p.setClipRect(*clip, Qt::IntersectClip);
        p.setPen(ToQColor(dc.s.textColor));
        // Glyph positions count from the top of the laid-out line, so its ascent is taken off to
        // put the baseline in place: baseline 100 with ascent 12.5 starts at 87.5.
        const QPointF at(baseline.x(), baseline.y() - shaped.ascent);
        for (const QGlyphRun& run : shaped.runs) p.drawGlyphRun(at, run);
    }, false);
}

} // namespace
} // namespace win::detail

using namespace win::detail;

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    DC* dc = FindDC(hdc);
    if (!dc || !tm) return FALSE;
    const LOGFONT& lf = CurrentLogFont(*dc);
    QFont f = DeviceFont(*dc);
    Metrics m = Measure(f);
    *tm = TEXTMETRIC{};
    // Logical units: the parts are converted one by one and the height kept as their sum.
    tm->tmAscent = ToLogicalY(*dc, m.ascent);
    tm->tmDescent = ToLogicalY(*dc, m.descent);
    // With ascent 13 and descent 5 at scale 2, the parts round to 7 and 3, so the height is 10,
    // where converting 18 at once would give 9. GetTextExtentPoint32 sums the same way, so both
    // report the same height.
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = std::min<LONG>(ToLogicalY(*dc, m.internalLeading), tm->tmHeight);
    tm->tmExternalLeading = ToLogicalY(*dc, m.externalLeading);
    tm->tmAveCharWidth = ToLogicalX(*dc, m.aveWidth);
    tm->tmMaxCharWidth = ToLogicalX(*dc, m.maxWidth);
    // A weight of 0 means the font's creator expressed no preference, and is reported as normal.
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmFirstChar = ' ';
    tm->tmLastChar = static_cast<CHAR>(0x7E);
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    // The low bit set means a variable-pitch font (the flag's name says the opposite).
    tm->tmPitchAndFamily = static_cast<BYTE>((QFontInfo(f).fixedPitch() ? 0 : 1) | 0x06 | (lf.lfPitchAndFamily & 0xF0));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR face) {
    DC* dc = FindDC(hdc);
    if (!dc) return 0;
    const LOGFONT& lf = CurrentLogFont(*dc);
    // The search is bounded because a name may fill the array without a terminator.
    std::size_t len = strnlen(lf.lfFaceName, LF_FACESIZE);
    // Asked without a buffer, the result counts the terminator; after a copy it does not. "Arial"
    // gives 6 here, while a buffer of 5 receives "Aria" and the result is 4.
    if (!face) return static_cast<int>(len + 1);
    if (size <= 0) return 0;
    std::size_t n = std::min<std::size_t>(len, static_cast<std::size_t>(size - 1));
    std::memcpy(face, lf.lfFaceName, n);
    face[n] = 0;
    return static_cast<int>(n);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, SIZE* size) {
    DC* dc = FindDC(hdc);
    if (!dc || !size) return FALSE;
    DeviceFontEntry& f = DeviceFontOf(*dc);
    size->cx = ToLogicalX(*dc, f.TextOf(Bytes(text, length)).width);
    size->cy = ToLogicalY(*dc, f.ascent) + ToLogicalY(*dc, f.descent);
    return TRUE;
}

// The range includes both ends, so widths must have room for last - first + 1 values: 'A' to 'C'
// writes three.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) {
    DC* dc = FindDC(hdc);
    if (!dc || !widths || last < first) return FALSE;
    QFontMetrics fm(DeviceFont(*dc));
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = ToLogicalX(*dc, fm.horizontalAdvance(QChar(static_cast<char16_t>(c))));
    return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const int* dx) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    DeviceFontEntry& font = DeviceFontOf(*dc);
    // A null text counts as empty whatever the length says, so a call can still fill its
    // rectangle. The reference is used until the end of the call, so no other text may be looked
    // up in this font meanwhile.
    DeviceFontEntry::TextInFont& known = font.TextOf(Bytes(text ? text : "", text ? static_cast<int>(length) : 0));
    const QString& s = known.characters;
    const UINT align = dc->s.textAlign;
    // With TA_UPDATECP the current position replaces x and y, which are then ignored.
    POINT ref = (align & TA_UPDATECP) ? dc->s.current : POINT{x, y};
    QPoint p = ToDevice(dc->s, ref.x, ref.y);
    int width = 0;
    if (dx) {
        // Spacing is in logical units and needs one value per UTF-16 unit of the converted text.
        // Each step is rounded by itself, exactly as in the drawing loop, so the width equals the
        // distance drawn: two steps of 3 at scale 1.5 give 5 + 5 = 10, not 9.
        for (int i = 0; i < s.size(); ++i) width += static_cast<int>(std::lround(dx[i] * AbsScaleX(*dc)));
    } else {
        width = known.width;
    }
    int left = p.x();
    // TA_CENTER contains the bit of TA_RIGHT, so it must be tested first and as a whole mask. For
    // x 100 and width 41, centring starts at 80 and right alignment at 59.
    if ((align & TA_CENTER) == TA_CENTER) left -= width / 2;
    else if (align & TA_RIGHT) left -= width;
    // By default the reference point is the top of the cell. With y 50, ascent 12 and descent 3
    // the baseline is 62, or 50 for TA_BASELINE and 47 for TA_BOTTOM. TA_BASELINE contains the bit
    // of TA_BOTTOM, hence the masked test first.
    int baseline = p.y() + font.ascent;
    if ((align & TA_BASELINE) == TA_BASELINE) baseline = p.y();
    else if (align & TA_BOTTOM) baseline = p.y() - font.descent;
    QRect cell(left, baseline - font.ascent, width, font.ascent + font.descent);

    QRect box;
    if (rect) box = DeviceRectOf(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (rect && (options & ETO_OPAQUE)) {
        HBRUSH bk = CreateSolidBrush(dc->s.bkColor);
        FillDeviceRect(*dc, box, bk, false);
        DeleteObject(bk);
    }
    if (!s.isEmpty()) {
        // The cell gets its own background only if the opaque rectangle was not already filled
        // above.
        if (dc->s.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
            HBRUSH bk = CreateSolidBrush(dc->s.bkColor);
            QRect fill = (rect && (options & ETO_CLIPPED)) ? (cell & box) : cell;
            FillDeviceRect(*dc, fill, bk, false);
            DeleteObject(bk);
        }
        const QRect* clip = (rect && (options & ETO_CLIPPED)) ? &box : nullptr;
        // Spaced characters are drawn one at a time at their own positions, so the stored glyphs
        // of the whole text serve only the other branch.
        if (dx) {
            int at = left;
            for (int i = 0; i < s.size(); ++i) {
                DrawRun(*dc, font, QPoint(at, baseline), s.mid(i, 1), clip);
                at += static_cast<int>(std::lround(dx[i] * AbsScaleX(*dc)));
            }
        } else {
            DrawKnownRun(*dc, font, QPoint(left, baseline), known, clip);
        }
    }
    if (align & TA_UPDATECP) {
        int advance = ToLogicalX(*dc, width);
        // Right-aligned text moves the current position left, left-aligned text moves it right,
        // and centred text leaves it alone.
        if ((align & TA_CENTER) != TA_CENTER) dc->s.current.x += (align & TA_RIGHT) ? -advance : advance;
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length) {
    // Negative lengths must become 0 here: -1 would survive the casts to UINT and back and be read
    // as "up to the terminator".
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(length, 0)), nullptr);
}

namespace {

struct Line {
    QString text;     // as drawn (prefix characters kept for the mnemonic underline)
    QString measured; // without prefix characters
};

// Removes single ampersands and turns a doubled one into one: "Save && E&xit" becomes "Save &
// Exit". An ampersand at the very end is dropped.
QString StripPrefix(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

QString ExpandTabs(const QString& s, int tabChars) {
    QString out;
    for (QChar c : s) {
        // Pads to the next multiple of tabChars, which must be above zero: after "ab" with 8 a tab
        // adds 6 spaces, and at a multiple of 8 it adds a full 8.
        if (c == '\t') out += QString(tabChars - (out.size() % tabChars), ' ');
        else out += c;
    }
    return out;
}

} // namespace

// Splits the text into lines, measures them, then either reports the bounds (DT_CALCRECT) or
// draws. Layout is done in device pixels; only the results are logical.
int DrawText(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format) {
    DC* dc = FindDC(hdc);
    if (!dc || !rect) return 0;
    QFont f = DeviceFont(*dc);
    QFontMetrics fm(f);
    const std::string_view bytes = Bytes(text, length);
    QString all = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (format & DT_EXPANDTABS) all = ExpandTabs(all, 8);
    const bool prefix = !(format & DT_NOPREFIX);
    // Widths leave out the prefix characters, since the painter does not show them either.
    auto width = [&](const QString& s) { return fm.horizontalAdvance(prefix ? StripPrefix(s) : s); };
    QRect box = DeviceRectOf(*dc, rect->left, rect->top, rect->right, rect->bottom);
    const int maxWidth = box.width();
    int lineHeight = fm.ascent() + fm.descent();
    if (format & DT_EXTERNALLEADING) lineHeight += std::max(0, fm.leading());

    std::vector<QString> lines;
    if (format & DT_SINGLELINE) {
        QString one = all;
        // The pair goes first, so that a Windows line end becomes one space rather than two.
        one.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
        lines.push_back(one);
    } else {
        QString normal = all;
        normal.replace("\r\n", "\n").replace('\r', '\n');
        // Empty parts are kept, so blank lines take up height and an empty text still counts as
        // one line.
        for (const QString& para : normal.split('\n')) {
            if (!(format & DT_WORDBREAK)) {
                lines.push_back(para);
                continue;
            }
            // Word wrap: break between words; with DT_EDITCONTROL a word wider than the
            // rectangle is broken too.
            QString current;
            const QStringList words = para.split(' ');
            for (int i = 0; i < words.size(); ++i) {
                QString candidate = current.isEmpty() ? words[i] : current + ' ' + words[i];
                // The first word of a line is accepted even if too wide. With 50 pixels, words of
                // 20 and spaces of 5, two words fit at 45, and the third would make 70, so it
                // starts a new line.
                if (current.isEmpty() || width(candidate) <= maxWidth) {
                    current = candidate;
                } else {
                    lines.push_back(current);
                    current = words[i];
                }
                // At least one character is taken per round, so the loop ends even in a very
                // narrow rectangle. With 35 pixels and characters of 10, "abcdefgh" becomes "abc"
                // and "def", with "gh" left to be joined by later words.
                while ((format & DT_EDITCONTROL) && width(current) > maxWidth && current.size() > 1) {
                    int n = current.size() - 1;
                    while (n > 1 && width(current.left(n)) > maxWidth) --n;
                    lines.push_back(current.left(n));
                    current = current.mid(n);
                }
            }
            lines.push_back(current);
        }
    }

    int textWidth = 0;
    for (const QString& l : lines) textWidth = std::max(textWidth, width(l));
    int textHeight = lineHeight * static_cast<int>(lines.size());

    if (format & DT_CALCRECT) {
        // Nothing is drawn in this mode, and the left and top edges stay as the caller gave them.
        QPoint tl = ToDevice(dc->s, rect->left, rect->top);
        // The rectangle becomes the text's bounds: the widest line (narrower or wider than
        // before) and every line's height.
        QPoint br = ToLogical(dc->s, tl.x() + textWidth, tl.y() + textHeight);
        rect->right = br.x();
        rect->bottom = br.y();
        return ToLogicalY(*dc, textHeight);
    }

    int top = box.top();
    if (format & DT_SINGLELINE) {
        // A line of 16 in a box of 40 starts 12 below the top when centred. At the bottom it
        // starts at 24: QRect::bottom() is the last row inside, hence the + 1.
        if (format & DT_VCENTER) top = box.top() + (box.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM) top = box.bottom() + 1 - lineHeight;
    }
    const bool clip = !(format & DT_NOCLIP);
    if (dc->s.bkMode == OPAQUE) {
        HBRUSH bk = CreateSolidBrush(dc->s.bkColor);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            int w = width(lines[i]);
            // DT_CENTER wins if DT_RIGHT is set too. A centred or right-aligned line wider than
            // the box begins left of it.
            int left = (format & DT_CENTER) ? box.left() + (box.width() - w) / 2 : (format & DT_RIGHT) ? box.right() + 1 - w : box.left();
            QRect r(left, top + static_cast<int>(i) * lineHeight, w, lineHeight);
            FillDeviceRect(*dc, clip ? (r & box) : r, bk, false);
        }
        DeleteObject(bk);
    }
    DrawOnSurface(*dc, [&](QPainter& p) {
        if (clip) p.setClipRect(box, Qt::IntersectClip);
        p.setFont(f);
        p.setPen(ToQColor(dc->s.textColor));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            // Shortening happens only while drawing and applies to each line that is too wide; the
            // position is then worked out from the shortened width.
            if ((format & DT_END_ELLIPSIS) && width(line) > maxWidth) line = fm.elidedText(line, Qt::ElideRight, maxWidth);
            int w = width(line);
            int left = (format & DT_CENTER) ? box.left() + (box.width() - w) / 2 : (format & DT_RIGHT) ? box.right() + 1 - w : box.left();
            // The minimum width of 1 keeps the rectangle of an empty line from being empty.
            QRect r(left, top + static_cast<int>(i) * lineHeight, std::max(w, 1), lineHeight);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | (prefix ? Qt::TextShowMnemonic : 0), line);
        }
    }, false);
    int result = ToLogicalY(*dc, textHeight);
    // For centred or bottom-aligned single lines the result runs from the top of the box to the
    // bottom of the line: offset 12 plus height 16 gives 28 before conversion.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) result = ToLogicalY(*dc, top - box.top() + lineHeight);
    return result;
}
