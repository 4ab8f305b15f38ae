#include "platform/DisplayText.h"

#include <QTextDocument>

namespace platform {

namespace {
// A tooltip is for a title cut off in its list: its first lines suffice.
constexpr qsizetype tipCharacters = 1000;
constexpr QChar zeroWidthSpace(0x200B);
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

QString plainTextTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(beginningOf(text, tipCharacters), Qt::WhiteSpaceNormal);
}

} // namespace platform
