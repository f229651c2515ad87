/*
 * Turns the error of Qt's XML reader into one Japanese sentence. The error kind chooses the
 * sentence. For a document that is not well-formed or an unexpected element, the reader's text is
 * also matched against a table of known messages, and the Japanese wording found there goes in
 * parentheses with the quoted parts carried over. A text that matches no row still gives a
 * sentence, only without the parentheses.
 */
#include "libraryreasons.h"

#include "visibletext.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// The two texts are tied by place number, not by position, and the Japanese one may leave a place
// out, as the row for "Expected %1, but got '%2'." does with %1. Only %1 and %2 are recognised as
// places.
struct XmlReason
{
    // Also the key for looking up Qt's translation, so it must match Qt's source text letter for
    // letter, down to a missing full stop.
    const char *qtText; // as Qt 6 raises it, %1 and %2 standing for what it quotes
    const char *japanese; // the same places
};

// Every reason Qt's XML reader gives for a document that is not well-formed.
const XmlReason XML_REASONS[] = {
    { "Opening and ending tag mismatch.", "開始タグと終了タグが対応していません" },
    { "Extra content at end of document.", "文書の終わりのあとに続きがあります" },
    { "Invalid document.", "文書として正しくありません" },
    { "Start tag expected.", "ここには開始タグが必要です" },
    { "Expected %1, but got '%2'.", "ここに「%2」は書けません" },
    { "Unexpected '%1'.", "ここに「%1」は書けません" },
    { "Expected character data.", "ここには文字データが必要です" },
    { "Attribute '%1' redefined.", "属性「%1」が二度書かれています" },
    { "Invalid XML character.", "XML に使えない文字があります" },
    { "Invalid XML name.", "XML の名前として正しくありません" },
    { "Invalid character reference.", "文字参照が正しくありません" },
    { "Entity '%1' not declared.", "実体「%1」が宣言されていません" },
    { "Invalid entity value.", "実体の値が正しくありません" },
    { "Recursive entity detected.", "実体が自分自身を参照しています" },
    { "Reference to unparsed entity '%1'.", "解析対象外実体「%1」を参照しています" },
    { "Reference to external entity '%1' in attribute value.",
        "属性値で外部実体「%1」を参照しています" },
    { "NDATA in parameter entity declaration.", "パラメータ実体の宣言に NDATA があります" },
    { "Namespace prefix '%1' not declared", "名前空間の接頭辞「%1」が宣言されていません" },
    { "Illegal namespace declaration.", "名前空間の宣言が正しくありません" },
    { "Encountered incorrectly encoded content.", "文字コードの正しくない内容があります" },
    { "Sequence ']]>' not allowed in content.", "内容に「]]>」は書けません" },
    { "XML declaration not at start of document.", "XML 宣言が文書の先頭にありません" },
    { "Invalid XML version string.", "XML の版の書き方が正しくありません" },
    { "Unsupported XML version.", "この版の XML は読めません" },
    { "Encoding %1 is unsupported", "文字コード「%1」は読めません" },
    { "%1 is an invalid encoding name.", "「%1」は文字コードの名前として正しくありません" },
    { "Standalone accepts only yes or no.", "standalone には yes か no しか書けません" },
    { "The standalone pseudo attribute must appear after the encoding.",
        "standalone は encoding のあとに書きます" },
    { "Invalid attribute in XML declaration.", "XML 宣言に正しくない属性があります" },
    { "%1 is an invalid processing instruction name.",
        "「%1」は処理命令の名前として正しくありません" },
    { "Invalid processing instruction name.", "処理命令の名前が正しくありません" },
    { "%1 is an invalid PUBLIC identifier.", "「%1」は公開識別子として正しくありません" },
    { "Unexpected character '%1' in public id literal.",
        "公開識別子に使えない文字「%1」があります" },
};

// Our words for the reader's reason, or empty where it is none of the above. The reader gives
// its reason through Qt's translation, if one is installed: it is matched in that form.
QString detail(const QString &given)
{
    static const QRegularExpression place(QStringLiteral("%([12])"));
    // The first row that matches wins.
    for (const XmlReason &reason : XML_REASONS) {
        // Gives the English text back unchanged where no translation is installed.
        const QString pattern = QCoreApplication::translate("QXmlStream", reason.qtText);
        QString expression = QStringLiteral("^");
        QList<int> places;
        qsizetype from = 0;
        // Builds an anchored expression: "Expected %1, but got '%2'." becomes a pattern with two
        // groups, and places becomes {1, 2}. The text between the places is escaped because it
        // holds characters such as "." and "]" that mean something else in an expression.
        for (const QRegularExpressionMatch &m : place.globalMatch(pattern)) {
            expression += QRegularExpression::escape(pattern.mid(from, m.capturedStart() - from))
                + QStringLiteral("(.*)");
            // Groups are numbered by where they stand, but a translation may put %2 before %1, so
            // the place number of each group is kept.
            places.append(m.captured(1).toInt());
            from = m.capturedEnd();
        }
        expression += QRegularExpression::escape(pattern.mid(from)) + QStringLiteral("$");
        // What the reader quotes may hold a line break, which "." would not match without this
        // option.
        const QRegularExpressionMatch match
            = QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption)
                  .match(given);
        if (!match.hasMatch())
            continue;
        // Indexed by place number, so slot 0 stays unused.
        QString quoted[3];
        for (int i = 0; i < places.size(); ++i)
            quoted[places[i]] = visibleText(match.captured(i + 1));
        const QString japanese = QString::fromUtf8(reason.japanese);
        QString text;
        from = 0;
        // Filled in a single pass over the Japanese text, so a quoted part that itself contains
        // "%1" is not taken for a place. With "Expected x, but got 'y'." the result is
        // ここに「y」は書けません.
        for (const QRegularExpressionMatch &m : place.globalMatch(japanese)) {
            text += japanese.mid(from, m.capturedStart() - from) + quoted[m.captured(1).toInt()];
            from = m.capturedEnd();
        }
        return text + japanese.mid(from);
    }
    // Empty tells xmlReason to leave out the parentheses.
    return {};
}

} // namespace

QString xmlReaderReason(const QXmlStreamReader &reader)
{
    return xmlReason(reader.error(), reader.errorString());
}

QString xmlReason(QXmlStreamReader::Error error, const QString &readerText)
{
    const QString why = detail(readerText);
    switch (error) {
    // The sentence says it all here, so the detail is not used.
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("XML の途中でファイルが終わっています。");
    case QXmlStreamReader::NotWellFormedError:
        return why.isEmpty() ? QStringLiteral("XML として正しくありません。")
                             : QStringLiteral("XML として正しくありません（%1）。").arg(why);
    case QXmlStreamReader::UnexpectedElementError:
        return why.isEmpty() ? QStringLiteral("ここに要素は書けません。")
                             : QStringLiteral("ここに要素は書けません（%1）。").arg(why);
    // Includes CustomError, whose text comes from whoever raised it, and NoError, so a caller gets
    // a sentence in these cases too.
    default:
        return QStringLiteral("読み込みエラーが発生しました。");
    }
}
