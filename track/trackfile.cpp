#include "trackfile.h"

#include "printitems.h"
#include "readablefile.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString LINE_END = QStringLiteral("\r\n");

void fixLine(const Fix &fix, PrintedLines &lines, bool *ok)
{
    const QString x = printedSingle(fix.x), y = printedSingle(fix.y), z = printedSingle(fix.z);
    if (x.isEmpty() || y.isEmpty() || z.isEmpty())
        *ok = false;
    lines.add(x, PrintSeparator::NextZone);
    lines.add(y, PrintSeparator::NextZone);
    lines.add(z, PrintSeparator::EndOfLine);
}

// ---- reading

enum class FieldType { Int32, Int16, Single };

struct Field
{
    FieldType type;
    QString name;
};

class NumberReader
{
public:
    explicit NumberReader(QIODevice &device)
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
        m_tokenLine = m_line;
        if (c < 0)
            return m_failed ? Result::DeviceError : Result::End;
        if (c == ',') {
            // A comma after spaces still ends the number before them; a second one leaves an empty
            // number.
            if (m_lastEndedBySpace) {
                m_lastEndedBySpace = false;
                return next(text);
            }
            return Result::Empty;
        }
        while (c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ',') {
            if (text->size() >= MAX_NUMBER_LENGTH)
                return Result::TooLong;
            text->append(char(c));
            c = get();
        }
        if (m_failed)
            return Result::DeviceError;
        m_lastEndedBySpace = c != ',' && c >= 0;
        return Result::Number;
    }

    int tokenLine() const { return m_tokenLine; }
    int line() const { return m_line; }

private:
    static constexpr int MAX_NUMBER_LENGTH = 64;

    int get()
    {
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
        }
        const int c = static_cast<unsigned char>(m_buffer[m_pos++]);
        countLine(c);
        return c;
    }

    // Lines end at LF, at CR LF and at a lone CR.
    void countLine(int c)
    {
        if (c == '\n' && !m_afterCr)
            ++m_line;
        else if (c == '\r')
            ++m_line;
        m_afterCr = c == '\r';
    }

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    int m_line = 1;
    int m_tokenLine = 1;
    bool m_afterCr = false;
    bool m_lastEndedBySpace = false;
};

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
    return i == t.size();
}

std::optional<qint64> integerValue(const QByteArray &t)
{
    qsizetype i = (t.startsWith('+') || t.startsWith('-')) ? 1 : 0;
    qint64 magnitude = 0;
    for (; i < t.size(); ++i) {
        magnitude = magnitude * 10 + (t[i] - '0');
        if (magnitude > (qint64(1) << 40))
            return std::nullopt;
    }
    return t.startsWith('-') ? -magnitude : magnitude;
}

enum class FloatResult { Ok, Overflow };

FloatResult floatValue(const QByteArray &t, float *value)
{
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
    const auto rd = std::from_chars(begin, end, d, std::chars_format::general);
    bool overflow;
    if (rd.ec == std::errc())
        overflow = std::fabs(d) > 1.0;
    else {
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
    QString s = QString::fromLatin1(text);
    if (s.size() > 24)
        s = s.left(24) + QStringLiteral("…");
    return s;
}

QString fixName(const QString &which, int axis)
{
    static const char *const AXES[] = { "X", "Y", "Z" };
    return QStringLiteral("%1の%2座標").arg(which, QLatin1String(AXES[axis]));
}

} // namespace

bool trackFileBytes(const TrackRecord &track, QByteArray *bytes, QString *reason)
{
    if (track.pointCount > MAX_POINT_INDEX) {
        *reason = QStringLiteral("点の数%1が上限の%2を超えています。")
                      .arg(track.pointCount)
                      .arg(MAX_POINT_INDEX);
        return false;
    }
    PrintedLines lines;
    lines.add(printedInteger(track.pointCount), PrintSeparator::NextZone);
    lines.add(printedInteger(track.sampleInterval), PrintSeparator::NextZone);
    lines.add(printedInteger(track.coordMode), PrintSeparator::NextZone);
    lines.add(printedInteger(track.auxCode), PrintSeparator::EndOfLine);
    bool finite = true;
    QString firstBad;
    auto check = [&](const QString &what) {
        if (!finite && firstBad.isEmpty())
            firstBad = what;
    };
    if (track.coordMode == 1) {
        fixLine(track.originFix, lines, &finite);
        check(QStringLiteral("原点"));
    }
    for (int i = 1; i <= track.pointCount; ++i) {
        fixLine(Fix { track.pointX[i], track.pointY[i], track.pointZ[i] }, lines, &finite);
        check(QStringLiteral("点%1").arg(i));
    }
    if (track.coordMode == 1) {
        fixLine(track.endFix, lines, &finite);
        check(QStringLiteral("終点"));
    }
    if (!finite) {
        *reason
            = QStringLiteral("%1の座標が数値ではありません（無限大または非数）。").arg(firstBad);
        return false;
    }
    *bytes = lines.text(LINE_END).toLatin1();
    return true;
}

bool writeTrackFile(const QString &path, const TrackRecord &track, QString *errorMessage)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &reason) {
        *errorMessage = QStringLiteral("ファイル「%1」に保存できません。%2").arg(shownPath, reason);
        return false;
    };
    QByteArray bytes;
    QString reason;
    if (!trackFileBytes(track, &bytes, &reason))
        return fail(reason);
    if (!saveFileContents(path, bytes, &reason))
        return fail(reason);
    return true;
}

bool readTrack(QIODevice &device, TrackRecord &track, QString *reason)
{
    NumberReader reader(device);
    int ordinal = 0;
    qint64 needed = -1; // total count of numbers, once the header is known

    auto where = [&](const QString &field) {
        return QStringLiteral("%1番目の数値（%2行目、%3）")
            .arg(ordinal)
            .arg(reader.tokenLine())
            .arg(field);
    };

    // Reads one number of the given field into *out; false with *reason set otherwise.
    auto read = [&](const Field &field, qint64 *integer, float *single) {
        ++ordinal;
        QByteArray text;
        switch (reader.next(&text)) {
        case NumberReader::Result::End:
            *reason = QStringLiteral("%1番目の数値（%2）の前でファイルが終わっています（%3行目）。")
                          .arg(ordinal)
                          .arg(field.name)
                          .arg(reader.line());
            if (needed > 0)
                *reason += QStringLiteral("先頭の行によれば数値は%1個必要です。").arg(needed);
            return false;
        case NumberReader::Result::DeviceError:
            *reason = QStringLiteral("%1を読む途中で読み込みエラーが発生しました。")
                          .arg(where(field.name));
            return false;
        case NumberReader::Result::Empty:
            *reason = QStringLiteral("%1が空です（カンマが続いています）。").arg(where(field.name));
            return false;
        case NumberReader::Result::TooLong:
            *reason = QStringLiteral("%1が長すぎて数値として読めません。").arg(where(field.name));
            return false;
        case NumberReader::Result::Number:
            break;
        }
        if (field.type == FieldType::Single) {
            if (!isFloatText(text)) {
                *reason = QStringLiteral("%1「%2」は数値ではありません。")
                              .arg(where(field.name), shown(text));
                return false;
            }
            if (floatValue(text, single) != FloatResult::Ok) {
                *reason = QStringLiteral("%1「%2」は単精度の数値の範囲を超えています。")
                              .arg(where(field.name), shown(text));
                return false;
            }
            return true;
        }
        if (!isIntegerText(text)) {
            *reason = isFloatText(text) ? QStringLiteral("%1「%2」は整数でなければなりません。")
                                              .arg(where(field.name), shown(text))
                                        : QStringLiteral("%1「%2」は数値ではありません。")
                                              .arg(where(field.name), shown(text));
            return false;
        }
        const qint64 low = field.type == FieldType::Int32 ? std::numeric_limits<qint32>::min()
                                                          : std::numeric_limits<qint16>::min();
        const qint64 high = field.type == FieldType::Int32 ? std::numeric_limits<qint32>::max()
                                                           : std::numeric_limits<qint16>::max();
        const std::optional<qint64> value = integerValue(text);
        if (!value || *value < low || *value > high) {
            *reason = QStringLiteral("%1「%2」は%3から%4までの範囲を超えています。")
                          .arg(where(field.name), shown(text))
                          .arg(low)
                          .arg(high);
            return false;
        }
        *integer = *value;
        return true;
    };

    TrackRecord working = track;
    qint64 value = 0;
    float unused = 0.0f;
    if (!read({ FieldType::Int32, QStringLiteral("点の数") }, &value, &unused))
        return false;
    if (value > MAX_POINT_INDEX) {
        *reason = QStringLiteral("%1：点の数%2が上限の%3を超えています。")
                      .arg(where(QStringLiteral("点の数")))
                      .arg(value)
                      .arg(MAX_POINT_INDEX);
        return false;
    }
    working.pointCount = qint32(value);
    if (!read({ FieldType::Int16, QStringLiteral("サンプリング間隔") }, &value, &unused))
        return false;
    working.sampleInterval = qint16(value);
    if (!read({ FieldType::Int16, QStringLiteral("座標モード") }, &value, &unused))
        return false;
    working.coordMode = qint16(value);
    if (!read({ FieldType::Int16, QStringLiteral("補助コード") }, &value, &unused))
        return false;
    working.auxCode = qint16(value);

    const bool fixes = working.coordMode == 1;
    needed = 4 + (fixes ? 6 : 0) + 3 * qint64(std::max(working.pointCount, 0));

    auto readFix = [&](const QString &which, Fix *fix) {
        return read({ FieldType::Single, fixName(which, 0) }, &value, &fix->x)
            && read({ FieldType::Single, fixName(which, 1) }, &value, &fix->y)
            && read({ FieldType::Single, fixName(which, 2) }, &value, &fix->z);
    };
    if (fixes && !readFix(QStringLiteral("原点"), &working.originFix))
        return false;
    for (int i = 1; i <= working.pointCount; ++i) {
        Fix point;
        if (!readFix(QStringLiteral("点%1").arg(i), &point))
            return false;
        working.pointX[i] = point.x;
        working.pointY[i] = point.y;
        working.pointZ[i] = point.z;
    }
    if (fixes && !readFix(QStringLiteral("終点"), &working.endFix))
        return false;
    track = working;
    return true;
}

bool readTrackFile(const QString &path, TrackRecord &track, QString *errorMessage)
{
    QFile file;
    if (!openReadableFile(path, file, errorMessage))
        return false;
    QString reason;
    if (!readTrack(file, track, &reason)) {
        *errorMessage = QStringLiteral("ファイル「%1」を読み出せません。%2")
                            .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return true;
}
