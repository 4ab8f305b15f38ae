#pragma once
// A book's text as a control shows it: never read as markup, and never more
// at once than a control can lay out quickly. Laying a paragraph out costs
// Qt time that grows with the square of its longest unbroken run, and a
// tooltip or label lays out all of its text each time it shows.

#include <QString>

namespace platform {

// The longest run of characters without a space that a pane lays out as
// it stands; a longer run gets a break opportunity (a zero-width space)
// after every this many characters. No word of a real text is that long.
constexpr qsizetype longestUnbrokenRun = 1000;

// The most characters of a title that its list cell and its title text lay
// out; titles of a few thousand characters are shown whole.
constexpr qsizetype longestShownTitle = 10000;

// The most characters and lines of a field that a pane lays out, and of
// those the most outside the Latin and Arabic scripts and common
// punctuation. Laying text out costs Qt time and memory for every
// character, far more for every line, and most for a character none of the
// pane's fonts has. An answer of a megabyte, of thousands of paragraphs, or
// with words of other scripts is shown whole.
constexpr qsizetype longestPaneText = 2'000'000;
constexpr qsizetype mostPaneLines = 20'000;
constexpr qsizetype mostOtherCharacters = 5'000;

// `text` with a zero-width space after every `longestUnbrokenRun`
// characters of a run without a space; the text itself when it has no
// such run.
QString withBreaksInLongRuns(const QString& text);

// The first `characters` characters of `text` followed by an ellipsis when
// it is longer, never cutting a character in two.
QString beginningOf(const QString& text, qsizetype characters);

// A field's text as a pane shows it: each stored line break (CR LF, LF or
// CR) is one line break; a character that no font draws is shown as U+FFFD;
// a text beyond one of the bounds above shows its beginning up to that
// bound, followed by an ellipsis; and long runs get their break
// opportunities.
QString paneText(QString field);

// A tooltip that shows a book's text as plain text, whatever marks it
// holds, and only its beginning.
QString plainTextTip(const QString& text);

} // namespace platform
