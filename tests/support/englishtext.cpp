/*
 * Looks for English left in Japanese text, line by line and token by token. A token counts only if
 * the whole of it fits the word pattern, which is what keeps paths, options and placeholders out.
 */
#include "englishtext.h"

#include <QRegularExpression>

bool hasJapanese(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF)
            || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

QString englishLine(const QString &text, const QStringList &names)
{
    static const QRegularExpression word(QStringLiteral("^(?:[A-Z]?[a-z]+)[.,:;!?]?$"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool previous = false;
        bool any = false;
        for (const QString &token : tokens) {
            // SkipEmptyParts guarantees that back() has a character to return. A closing mark is
            // not counted: "failed." has 7 characters but 6 letters, and "failed" is what is
            // looked up in names.
            const qsizetype letters = token.size() - (token.back().isLetter() ? 0 : 1);
            const bool english = letters >= 2 && word.match(token).hasMatch()
                && !names.contains(token.left(letters));
            if (english && previous)
                return line;
            previous = english;
            any = any || english;
        }
        // A lone English word is accepted beside Japanese, but not on a line without any.
        if (any && !hasJapanese(line))
            return line;
    }
    return {};
}
