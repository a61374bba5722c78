// Colour-coded text layout: splitting, measuring, wrapping and justifying.
#include "Gui/ColoredText.h"

#include "tesk/_fendle/Font.h"

#include <algorithm>
#include <string_view>

namespace {

// Breaks colour-coded text into lines that fit a pixel width. SplitColoredText cuts text at a
// separator, and SplitLinesIntoWords uses it to turn lines into words. WrapColoredText measures
// the words, fills lines with them, hands words that are too wide to CutOverWideWord and finishes
// through JustifyLines. Measuring, splitting and cutting read carets through CaretUnit, so they
// agree on what a code is. Finished lines carry their own newline, and a lone newline stands for
// an empty paragraph.
constexpr int kCodeLength = 8;
constexpr std::string_view kOldColor = "^oldclr^";

// How many bytes the caret at `at` takes and whether they are a colour code.
int CaretUnit(std::string_view text, size_t at, bool& isCode)
{
    isCode = false;
    // Tested first: two carets with six more bytes behind them would otherwise pass for a code.
    if (at + 1 < text.size() && text[at + 1] == '^')
        return 2;
    // The length alone decides: with eight bytes left the caret opens a code, with seven it is a
    // plain character.
    if (text.size() - at >= kCodeLength) {
        isCode = true;
        return kCodeLength;
    }
    return 1;
}

nstd::string Str(std::string_view view) { return nstd::string(view.data(), view.size()); }

} // namespace

int ColoredTextWidth(const Fendle::Font* font, const nstd::string& text)
{
    if (!font)
        return 0;
    const std::string_view view = text.view();
    nstd::string plain;
    for (size_t at = 0; at < view.size();) {
        if (view[at] != '^') {
            plain.PushBack(view[at++]);
            continue;
        }
        bool isCode = false;
        const int unit = CaretUnit(view, at, isCode);
        if (!isCode)
            plain.PushBack('^');
        at += unit;
    }
    return font->StringWidth(plain);
}

TextLines SplitColoredText(const nstd::string& text, const nstd::string& separator, bool skipEmpty,
                           bool carryColor)
{
    const std::string_view view = text.view();
    const std::string_view sep = separator.view();
    TextLines pieces;
    nstd::string piece;
    nstd::string code;
    size_t at = 0;
    while (at < view.size()) {
        // An empty separator would match everywhere without moving on, so it is never looked for.
        if (!sep.empty() && view.substr(at, sep.size()) == sep) {
            if (!(skipEmpty && piece.empty())) {
                pieces.push_back(code + piece);
                piece = nstd::string();
            }
            at += sep.size();
            // No later character would push the last empty piece: split at commas, "a,b," gives a,
            // b and an empty piece, or just a and b with skipEmpty.
            if (at == view.size() && !skipEmpty)
                pieces.push_back(code);
            continue;
        }
        size_t unit = 1;
        if (carryColor && view[at] == '^') {
            bool isCode = false;
            unit = CaretUnit(view, at, isCode);
            if (isCode) {
                const std::string_view found = view.substr(at, unit);
                code = found == kOldColor ? nstd::string() : Str(found);
            }
        }
        piece.Append(view.substr(at, unit));
        at += unit;
        if (at >= view.size())
            pieces.push_back(code + piece);
    }
    return pieces;
}

WordParagraphs SplitLinesIntoWords(const TextLines& lines, const nstd::string& separator, bool skipEmpty)
{
    WordParagraphs paragraphs;
    for (const nstd::string& line : lines)
        paragraphs.push_back(SplitColoredText(line, separator, skipEmpty, false));
    return paragraphs;
}

bool FlushWrappedLine(TextLines& lines, nstd::string& line, int& lineWidth, int& widest)
{
    if (line.empty())
        return false;
    widest = std::max(widest, lineWidth);
    if (!(line == "\n"))
        line += '\n';
    lines.push_back(line);
    line = nstd::string();
    lineWidth = 0;
    return true;
}

namespace {

// Cuts a word wider than the box into lines between characters.
void CutOverWideWord(const nstd::string& word, const Fendle::Font& font, int width, TextLines& lines,
                     int& widest)
{
    const std::string_view view = word.view();
    nstd::string fragment;
    int fragmentWidth = 0;
    uint32_t previous = 0;
    for (size_t at = 0; at < view.size();) {
        int bytes = 1;
        int charWidth = 0;
        // A code leaves the previous character as it was, so the font measures the next one as if
        // the code were not there.
        uint32_t character = previous;
        if (view[at] == '^') {
            bool isCode = false;
            bytes = CaretUnit(view, at, isCode);
            if (!isCode) {
                charWidth = font.CharWidth('^', previous);
                character = '^';
            }
        } else {
            charWidth = font.GetCharWidthAt(view.data() + at, previous, bytes, character);
            bytes = std::max(bytes, 1);
        }
        if (charWidth > width)
            charWidth = 0;
        const std::string_view unit = view.substr(at, bytes);
        // An exact fit ends the line at once. In a box of 10, characters 4 wide break after two:
        // 4, 8, then 12 is too much and the third opens a new line.
        if (fragmentWidth + charWidth == width) {
            fragment.Append(unit);
            fragmentWidth += charWidth;
            FlushWrappedLine(lines, fragment, fragmentWidth, widest);
        } else if (fragmentWidth + charWidth > width) {
            FlushWrappedLine(lines, fragment, fragmentWidth, widest);
            fragment = Str(unit);
            fragmentWidth = charWidth;
        } else {
            fragment.Append(unit);
            fragmentWidth += charWidth;
        }
        previous = character;
        at += bytes;
    }
    if (fragmentWidth != 0)
        FlushWrappedLine(lines, fragment, fragmentWidth, widest);
}

} // namespace

nstd::string WrapColoredText(const WordParagraphs& paragraphs, const Fendle::Font* font, int width, bool justify)
{
    TextLines lines;
    nstd::string line;
    int lineWidth = 0;
    bool lineEmpty = true;
    int widest = 0;
    for (const TextLines& words : paragraphs) {
        // Every paragraph starts on an empty line, so its first word takes no blank before it.
        lineEmpty = true;
        if (words.empty()) {
            line = "\n";
            FlushWrappedLine(lines, line, lineWidth, widest);
            continue;
        }
        for (const nstd::string& word : words) {
            const int w = ColoredTextWidth(font, word);
            // The extra 1 is the blank, kept free even for the first word: in a box of 100 with 60
            // used, a word of 38 fits (99) and one of 39 does not (100).
            if (w < width && w + lineWidth + 1 < width) {
                if (!lineEmpty) {
                    line += ' ';
                    lineWidth += 1;
                }
                line += word;
                lineWidth += w;
                lineEmpty = false;
            } else if (w < width) {
                // When a line was ended this is true although the new line holds a word: the blank
                // already stands behind that word, so the next one must not add another.
                lineEmpty = FlushWrappedLine(lines, line, lineWidth, widest);
                line = word + ' ';
                lineWidth = w + 1;
            } else {
                if (lineWidth != 0)
                    FlushWrappedLine(lines, line, lineWidth, widest);
                // Without a font words measure 0 and get here only when width is 0 or less.
                if (font)
                    CutOverWideWord(word, *font, width, lines, widest);
                // The cut word's last piece ended its line: the next word opens a new one.
                line = nstd::string();
                lineWidth = 0;
                lineEmpty = true;
            }
        }
        FlushWrappedLine(lines, line, lineWidth, widest);
    }
    if (!lines.empty() && lines.back().EndsWith("\n"))
        lines.back() = lines.back().SubString(0, lines.back().size() - 1);
    // A target of 0 turns the widening off and leaves only the joining.
    return JustifyLines(lines, font, justify ? widest : 0);
}

int DoubleNextBlank(nstd::string& line, int start)
{
    const size_t found = line.find(' ', static_cast<size_t>(std::max(start, 0)));
    if (found == nstd::string::npos)
        return -1;
    // "a b" gets a second blank and the result is 3, the new place of b, so the same blank is not
    // doubled twice in one pass.
    line = line.SubString(0, found) + " " + line.SubString(found);
    return static_cast<int>(found) + 2;
}

nstd::string JustifyLines(TextLines& lines, const Fendle::Font* font, int target)
{
    auto widthOf = [font](const nstd::string& text) { return font ? font->StringWidth(text) : 0; };
    for (size_t i = 0; i < lines.size(); ++i) {
        nstd::string& line = lines[i];
        if (target <= 0 || widthOf(line) >= target || i + 1 == lines.size() || lines[i + 1] == "\n")
            continue;
        // Each pass from the left doubles every blank once; a pass that does not widen the
        // line (a font whose blank has no width) would never reach the target.
        int passStartWidth = widthOf(line);
        int position = 0;
        // The width is checked after each added blank, so left gaps fill first: if "a b c" needs
        // three more blanks, the first pass adds one to each gap and the second pass one to the
        // left gap.
        while (widthOf(line) < target) {
            const int next = DoubleNextBlank(line, position);
            if (next >= 0) {
                position = next;
                continue;
            }
            const int width = widthOf(line);
            // position is still 0 only if the pass found no blank at all.
            if (position == 0 || width <= passStartWidth)
                break;
            passStartWidth = width;
            position = 0;
        }
    }
    nstd::string joined;
    for (const nstd::string& line : lines)
        joined += line;
    return joined;
}
