#include "platform/DisplayText.h"

#include <QTextDocument>

#include <algorithm>

namespace platform {

namespace {
// A tooltip is for a title cut off in its list: its first lines suffice.
constexpr qsizetype tipCharacters = 1000;
constexpr QChar zeroWidthSpace(0x200B);

// Where the `count`th line break of `text` stands; -1 when it has fewer.
qsizetype indexOfLineBreak(QStringView text, qsizetype count)
{
    qsizetype at = -1;
    for (qsizetype found = 0; found < count; ++found) {
        at = text.indexOf(QLatin1Char('\n'), at + 1);
        if (at < 0)
            return -1;
    }
    return at;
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
    qsizetype end = std::min(field.size(), longestPaneText);
    const qsizetype lastLineEnd = indexOfLineBreak(QStringView(field).first(end), mostPaneLines);
    if (lastLineEnd >= 0)
        end = lastLineEnd;
    return withBreaksInLongRuns(beginningOf(field, end));
}

QString plainTextTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(beginningOf(text, tipCharacters), Qt::WhiteSpaceNormal);
}

} // namespace platform
