/*
 * Reads numbers one at a time from a device and reports the first thing that goes wrong with its
 * place. Numbers cuts the byte stream into texts and counts lines; nextText takes one text and
 * records its ordinal, line and field; the typed readers check its grammar and range and convert
 * it. The first error is stored in m_error, and from then on each read returns nothing, so callers
 * may make several reads and test afterwards. ReadError::message turns the stored facts into a
 * sentence.
 */
#include "trackreader.h"

#include "visibletext.h"

#include <QIODevice>

#include <charconv>
#include <cmath>
#include <limits>

// The texts of the numbers, after spaces and line ends, with the line each starts on.
class TrackReader::Numbers
{
public:
    explicit Numbers(QIODevice &device)
        : m_device(device)
    { }

    enum class Result { Number, End, Empty, TooLong, DeviceError };

    // The next number's text, after spaces and line ends; a comma that ends it is consumed.
    Result next(QByteArray *text)
    {
        text->clear();
        int c = get();
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            c = get();
        // Taken once the blanks are skipped and the first character is read, so it is the line the
        // number starts on and not the one the last number ended on.
        m_tokenLine = m_line;
        if (c < 0)
            return m_failed ? Result::DeviceError : Result::End;
        if (c == ',') {
            // A comma after spaces still ends the number before them; a second one leaves an empty
            // number.
            if (m_lastEndedBySpace) {
                // In "1 ,2" the space has ended the 1, so the comma is passed over and 2 comes
                // next; "1,,2" gives Empty. Clearing the flag makes a second comma count, and
                // limits the recursion to one step.
                m_lastEndedBySpace = false;
                return next(text);
            }
            return Result::Empty;
        }
        while (c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ',') {
            // Bounds the memory a file without separators can take: 64 characters are accepted and
            // the next one gives TooLong.
            if (text->size() >= MAX_NUMBER_LENGTH)
                return Result::TooLong;
            text->append(char(c));
            c = get();
        }
        // The digits gathered so far may be just the front part of the number, so they are not
        // handed out after a device error.
        if (m_failed)
            return Result::DeviceError;
        // True for a blank or a line end, false for a comma or the end of the input.
        m_lastEndedBySpace = c != ',' && c >= 0;
        return Result::Number;
    }

    int tokenLine() const { return m_tokenLine; }
    int line() const { return m_line; }

private:
    static constexpr int MAX_NUMBER_LENGTH = 64;

    int get()
    {
        // Refills the buffer when it is used up. Once the end or an error is met, m_atEnd makes
        // further calls return -1 without touching the device again.
        if (m_pos >= m_buffer.size()) {
            if (m_atEnd)
                return -1;
            m_buffer.resize(64 * 1024);
            const qint64 n = m_device.read(m_buffer.data(), m_buffer.size());
            if (n <= 0) {
                m_failed = n < 0;
                m_atEnd = true;
                m_buffer.clear();
                return -1;
            }
            m_buffer.resize(n);
            m_pos = 0;
            // Some text editors begin a file with a UTF-8 byte-order mark.
            if (m_atStart && m_buffer.startsWith("\xEF\xBB\xBF"))
                m_pos = 3;
            m_atStart = false;
            // The first block may hold nothing but the mark; more is then read instead of
            // reporting the end.
            if (m_pos >= m_buffer.size())
                return get();
        }
        // The unsigned step matters: as a signed char, byte FF would become -1 and look like the
        // end.
        const int c = static_cast<unsigned char>(m_buffer[m_pos++]);
        countLine(c);
        return c;
    }

    // Lines end at LF, at CR LF and at a lone CR.
    void countLine(int c)
    {
        // In CR LF the CR has already counted the line, so the LF after it is skipped; CR LF CR LF
        // moves on two lines.
        if (c == '\n' && !m_afterCr)
            ++m_line;
        else if (c == '\r')
            ++m_line;
        m_afterCr = c == '\r';
    }

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atStart = true;
    bool m_atEnd = false;
    bool m_failed = false;
    int m_line = 1;
    int m_tokenLine = 1;
    bool m_afterCr = false;
    bool m_lastEndedBySpace = false;
};

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// [sign] digits
bool isIntegerText(const QByteArray &t)
{
    qsizetype i = (t.startsWith('+') || t.startsWith('-')) ? 1 : 0;
    if (i >= t.size())
        return false;
    for (; i < t.size(); ++i)
        if (!isDigit(t[i]))
            return false;
    return true;
}

// [sign] (digits [. digits] | . digits) [E|D [sign] digits]
bool isFloatText(const QByteArray &t)
{
    // Digits on both sides of the point are counted together, so "1." and ".5" pass while "." and
    // "E5" do not.
    qsizetype i = (t.startsWith('+') || t.startsWith('-')) ? 1 : 0;
    qsizetype mantissaDigits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++mantissaDigits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over, as in "1.5x", makes the whole text not a number.
    return i == t.size();
}

// Expects text that isIntegerText has accepted, since each character after the sign is taken as a
// digit.
std::optional<qint64> integerValue(const QByteArray &t)
{
    qsizetype i = (t.startsWith('+') || t.startsWith('-')) ? 1 : 0;
    qint64 magnitude = 0;
    for (; i < t.size(); ++i) {
        magnitude = magnitude * 10 + (t[i] - '0');
        // Stopping past 2^40 keeps the next multiplication by 10 well inside qint64, while the
        // limit is still far above the 32-bit values wanted here.
        if (magnitude > (qint64(1) << 40))
            return std::nullopt;
    }
    return t.startsWith('-') ? -magnitude : magnitude;
}

enum class FloatResult { Ok, Overflow };

FloatResult floatValue(const QByteArray &t, float *value)
{
    // std::from_chars takes neither a leading plus nor a D exponent, so "+1D3" is handed over as
    // "1e3".
    QByteArray s = t.startsWith('+') ? t.mid(1) : t;
    for (char &c : s)
        if (c == 'D' || c == 'd')
            c = 'e';
    const char *begin = s.constData(), *end = begin + s.size();
    float f = 0.0f;
    const auto r = std::from_chars(begin, end, f, std::chars_format::general);
    if (r.ec == std::errc()) {
        if (!std::isfinite(f))
            return FloatResult::Overflow;
        *value = f;
        return FloatResult::Ok;
    }
    // Out of range either way: too large is an error, too small is zero.
    double d = 0.0;
    // The wider type tells which side was missed: 1E39 is above 1 as a double and overflows, while
    // 1E-60 is tiny and becomes zero.
    const auto rd = std::from_chars(begin, end, d, std::chars_format::general);
    bool overflow;
    if (rd.ec == std::errc())
        overflow = std::fabs(d) > 1.0;
    else {
        // Beyond double as well, the exponent's sign decides: 1E-400 becomes zero and 1E400 is an
        // overflow. Both letters are looked for because only D was rewritten above.
        const qsizetype e = s.indexOf('e') >= 0 ? s.indexOf('e') : s.indexOf('E');
        overflow = !(e >= 0 && e + 1 < s.size() && s[e + 1] == '-');
    }
    if (overflow)
        return FloatResult::Overflow;
    *value = t.startsWith('-') ? -0.0f : 0.0f;
    return FloatResult::Ok;
}

QString shown(const QByteArray &text)
{
    return visibleBytes(text, 24);
}

} // namespace

QString ReadError::message() const
{
    const QString where
        = QStringLiteral("%1番目の数値（%2行目、%3）")
              .arg(QString::number(place.ordinal), QString::number(place.line), place.field);
    const QString quoted = shown(text);
    switch (kind) {
    case Kind::EndOfFile: {
        QString ended
            = QStringLiteral("%1番目の数値（%2）の前でファイルが終わっています（%3行目）。")
                  .arg(QString::number(place.ordinal), place.field, QString::number(place.line));
        // The total is added only when one has been set; an end inside the header comes before the
        // count of numbers is known.
        if (needed > 0)
            ended += QStringLiteral("先頭の行によれば数値は%1個必要です。").arg(needed);
        return ended;
    }
    case Kind::DeviceError:
        return QStringLiteral("%1を読む途中で読み込みエラーが発生しました。").arg(where);
    case Kind::Empty:
        return QStringLiteral("%1が空です（カンマが続いています）。").arg(where);
    case Kind::TooLong:
        return QStringLiteral("%1が長すぎて数値として読めません。").arg(where);
    case Kind::NotANumber:
        return QStringLiteral("%1「%2」は数値ではありません。").arg(where, quoted);
    case Kind::NotAnInteger:
        return QStringLiteral("%1「%2」は整数でなければなりません。").arg(where, quoted);
    case Kind::OutOfRange:
        return QStringLiteral("%1「%2」は%3から%4までの範囲を超えています。")
            .arg(where, quoted, QString::number(low), QString::number(high));
    case Kind::OutOfSingleRange:
        return QStringLiteral("%1「%2」は単精度の数値の範囲を超えています。").arg(where, quoted);
    case Kind::TooManyPoints:
        return QStringLiteral("%1：%2").arg(where, tooManyPointsReason(count));
    case Kind::ImpossibleCount:
        return QStringLiteral("%1：%2").arg(where, impossibleCountReason(count, coordMode));
    }
    // Reached only for a kind that has no case above; the place alone is then the message.
    return where;
}

TrackReader::TrackReader(QIODevice &device)
    : m_numbers(std::make_unique<Numbers>(device))
{ }

// Defined here because destroying the unique_ptr needs the complete Numbers class, which this file
// holds.
TrackReader::~TrackReader() = default;

// Keeps the first error, since later ones may just follow from it. The result is false so that
// callers can return it directly.
bool TrackReader::refuse(const ReadError &error)
{
    if (!m_error)
        m_error = error;
    return false;
}

bool TrackReader::fail(ReadError::Kind kind, const QByteArray &text)
{
    ReadError error;
    error.kind = kind;
    error.place = m_place;
    error.text = text;
    error.needed = m_needed;
    return refuse(error);
}

std::optional<QByteArray> TrackReader::nextText(const QString &field)
{
    // After an error the stream may stand in the middle of a number, so nothing more is taken from
    // it.
    if (m_error)
        return std::nullopt;
    QByteArray text;
    const Numbers::Result result = m_numbers->next(&text);
    // The ordinal goes up before the result is judged, so an error names the number that was being
    // read, counted from 1.
    m_place = { m_place.ordinal + 1, m_numbers->tokenLine(), field };
    switch (result) {
    case Numbers::Result::Number:
        return text;
    case Numbers::Result::End:
        m_place.line = m_numbers->line();
        fail(ReadError::Kind::EndOfFile);
        break;
    case Numbers::Result::DeviceError:
        fail(ReadError::Kind::DeviceError);
        break;
    case Numbers::Result::Empty:
        fail(ReadError::Kind::Empty);
        break;
    case Numbers::Result::TooLong:
        fail(ReadError::Kind::TooLong);
        break;
    }
    return std::nullopt;
}

template <typename T> std::optional<T> TrackReader::readInteger(const QString &field)
{
    const std::optional<QByteArray> text = nextText(field);
    if (!text)
        return std::nullopt;
    if (!isIntegerText(*text)) {
        // "1.5" and "1E3" are numbers but not integers, and "abc" is neither; the message differs
        // accordingly.
        fail(isFloatText(*text) ? ReadError::Kind::NotAnInteger : ReadError::Kind::NotANumber,
            *text);
        return std::nullopt;
    }
    const std::optional<qint64> value = integerValue(*text);
    // No value means integerValue gave up past 2^40, which is out of range for either type. The
    // test is made in qint64 before narrowing: 40000 fits qint32 but exceeds the 32767 of qint16.
    if (!value || *value < std::numeric_limits<T>::min()
        || *value > std::numeric_limits<T>::max()) {
        fail(ReadError::Kind::OutOfRange, *text);
        // nextText gave a text, so no earlier error was stored and m_error is the one just made;
        // the limits go into its message.
        m_error->low = std::numeric_limits<T>::min();
        m_error->high = std::numeric_limits<T>::max();
        return std::nullopt;
    }
    return T(*value);
}

std::optional<qint32> TrackReader::readInt32(const QString &field)
{
    return readInteger<qint32>(field);
}

std::optional<qint16> TrackReader::readInt16(const QString &field)
{
    return readInteger<qint16>(field);
}

std::optional<float> TrackReader::readSingle(const QString &field)
{
    const std::optional<QByteArray> text = nextText(field);
    if (!text)
        return std::nullopt;
    if (!isFloatText(*text)) {
        fail(ReadError::Kind::NotANumber, *text);
        return std::nullopt;
    }
    float value = 0.0f;
    if (floatValue(*text, &value) != FloatResult::Ok) {
        fail(ReadError::Kind::OutOfSingleRange, *text);
        return std::nullopt;
    }
    return value;
}

bool TrackReader::readFix(const QString &which, Fix *fix)
{
    // All three reads run, but after a failure the later ones return nothing, so the error names
    // the first bad coordinate. fix is written only when all three are good.
    const auto x = readSingle(QStringLiteral("%1のX座標").arg(which));
    const auto y = readSingle(QStringLiteral("%1のY座標").arg(which));
    const auto z = readSingle(QStringLiteral("%1のZ座標").arg(which));
    if (!x || !y || !z)
        return false;
    *fix = Fix { *x, *y, *z };
    return true;
}
