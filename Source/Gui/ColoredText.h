// Colour-coded text: measuring without the codes, splitting with the colour carried on,
// word-wrapping to a pixel width and justifying by doubling blanks.
#pragma once

#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace Fendle {
class Font;
}

// The codes the text writer reads: "^" + six characters + "^" (a colour; "^oldclr^" returns
// to the base colour), "^^" one literal caret, and a caret with fewer than 8 characters left
// a literal caret.
using TextLines = tesk::vector<nstd::string>;
using WordParagraphs = tesk::vector<TextLines>;

// The font's width of the text as drawn: codes take no room, "^^" is one caret. 0 without a font.
int ColoredTextWidth(const Fendle::Font* font, const nstd::string& text);

// Splits at every occurrence of separator. With skipEmpty, empty pieces are dropped; a
// separator that ends the text otherwise gives one more empty piece. With carryColor every
// piece starts with the last colour code met so far (a "^oldclr^" ends it), so a piece
// drawn alone keeps the colour it had in the whole text.
TextLines SplitColoredText(const nstd::string& text, const nstd::string& separator, bool skipEmpty,
                           bool carryColor);
// Each line split into words (no carry).
WordParagraphs SplitLinesIntoWords(const TextLines& lines, const nstd::string& separator, bool skipEmpty);

// Lays the paragraphs out in lines of at most width pixels (a blank counts 1 pixel); a word
// wider than the box is cut between characters. Returns the lines joined by newlines; with
// justify, every line but the last and those before an empty line is widened to the widest.
nstd::string WrapColoredText(const WordParagraphs& paragraphs, const Fendle::Font* font, int width, bool justify);

// Doubles the first blank at or after start; returns the position after the two blanks, or
// -1 when there is no blank there.
int DoubleNextBlank(nstd::string& line, int start);
// Widens the lines to target by doubling blanks from left to right (the last line, lines
// before an empty line and lines without blanks stay), then joins them.
nstd::string JustifyLines(TextLines& lines, const Fendle::Font* font, int target);
// Ends the current line: appends it with a newline (a lone "\n" as it is) and empties it.
// False, with nothing changed, for an empty line.
bool FlushWrappedLine(TextLines& lines, nstd::string& line, int& lineWidth, int& widest);
