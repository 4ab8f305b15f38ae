#include "platform/DisplayText.h"

#include <QTextDocument>

#include <algorithm>

namespace platform {

namespace {
// A tooltip is for a title cut off in its list: its first lines suffice.
constexpr qsizetype tipCharacters = 1000;
constexpr QChar zeroWidthSpace(0x200B);

constexpr QChar ellipsis(0x2026);
constexpr QChar replacementCharacter(0xFFFD);

// Characters that a pane's fonts draw at once: Latin and Arabic letters,
// their marks, and common punctuation. For any other, Qt may search every
// font of the system, once for each character, when none of the pane's own
// fonts has it.
bool drawnAtOnce(char32_t c)
{
    const auto within = [c](char32_t first, char32_t end) { return c >= first && c < end; };
    return c < 0x0250 || within(0x0300, 0x0370) || within(0x0600, 0x0700) || within(0x0750, 0x0780)
        || within(0x08A0, 0x0900) || within(0x2000, 0x2070) || within(0xFB50, 0xFE00) || within(0xFE70, 0xFF00)
        || c == replacementCharacter.unicode();
}

// Characters no font draws: controls other than a line break or a tab,
// surrogates that are not a pair, private and unassigned code points.
bool drawnByNoFont(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
        return c != '\n' && c != '\t';
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return true;
    default:
        return false;
    }
}
} // namespace

QString withBreaksInLongRuns(const QString& text)
{
    QString broken;
    qsizetype run = 0;
    qsizetype copied = 0; // characters of `text` already in `broken`
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            run = 0;
            continue;
        }
        if (++run <= longestUnbrokenRun || text[i].isLowSurrogate())
            continue;
        broken += QStringView(text).sliced(copied, i - copied);
        broken += zeroWidthSpace;
        copied = i;
        run = 1;
    }
    if (copied == 0)
        return text;
    broken += QStringView(text).sliced(copied);
    return broken;
}

QString beginningOf(const QString& text, qsizetype characters)
{
    if (text.size() <= characters)
        return text;
    qsizetype end = characters;
    if (text[end].isLowSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

QString paneText(QString field)
{
    field.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    field.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString shown;
    shown.reserve(std::min(field.size(), longestPaneText) + 1);
    qsizetype lines = 1;
    qsizetype others = 0;
    for (qsizetype i = 0; i < field.size();) {
        char32_t c = field[i].unicode();
        qsizetype width = 1;
        if (field[i].isHighSurrogate() && i + 1 < field.size() && field[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(field[i], field[i + 1]);
            width = 2;
        }
        if (shown.size() + width > longestPaneText || (c == '\n' && ++lines > mostPaneLines)
            || (!drawnAtOnce(c) && ++others > mostOtherCharacters)) {
            shown += ellipsis;
            break;
        }
        if (drawnByNoFont(c))
            shown += replacementCharacter;
        else
            shown.append(field.constData() + i, width);
        i += width;
    }
    return withBreaksInLongRuns(shown);
}

QString plainTextTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(beginningOf(text, tipCharacters), Qt::WhiteSpaceNormal);
}

} // namespace platform
