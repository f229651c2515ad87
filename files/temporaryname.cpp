/*
 * Makes and recognises the names of temporary files. The parser accepts only what the maker can
 * produce, so both must change together.
 */
#include "temporaryname.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>

namespace {

constexpr char PREFIX[] = ".qelvo-";
constexpr int RANDOM_DIGITS = 8;

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

} // namespace

QByteArray temporaryFileName()
{
    // The padding keeps the random part at eight digits, as the parser demands: 0x1a2b becomes
    // 00001a2b.
    return PREFIX + QByteArray::number(QCoreApplication::applicationPid()) + '-'
        + QByteArray::number(QRandomGenerator::global()->generate(), 16)
              .rightJustified(RANDOM_DIGITS, '0');
}

qint64 temporaryFileOwner(const QByteArray &name)
{
    if (!name.startsWith(PREFIX))
        return 0;
    // sizeof counts the closing NUL, hence the minus one.
    const QByteArray rest = name.mid(qsizetype(sizeof PREFIX) - 1);
    const qsizetype dash = rest.indexOf('-');
    const QByteArray pid = rest.left(dash);
    const QByteArray random = rest.mid(dash + 1);
    // Only what temporaryFileName makes: digits without a leading zero, then the hex part.
    if (dash <= 0 || pid.startsWith('0') || random.size() != RANDOM_DIGITS
        || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })
        || !std::all_of(random.begin(), random.end(), isLowerHex))
        return 0;
    bool ok = false;
    const qint64 owner = pid.toLongLong(&ok);
    // A number that overflows, or exceeds the int range, counts as no owner.
    return ok && owner <= std::numeric_limits<int>::max() ? owner : 0;
}
