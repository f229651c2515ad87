/*
 * Decodes a transfer as a state machine: feed() cuts the bytes into groups of the size the current
 * stage calls for, takeGroup() stores each, and enterNextStage() moves on. m_stage and
 * m_recordIndex together give a group its meaning, so a record is stored before the index
 * advances. m_held stays as constructed, which lets partialTrack() put back what arrived
 * incomplete. Leaving State::Reading is final, so each transfer needs a new reader.
 */
#include "trackstream.h"

#include <algorithm>
#include <cmath>

namespace {

QString coordinateName(const QString &which, int axis)
{
    static const char *const AXES[] = { "X", "Y", "Z" };
    return QStringLiteral("%1の%2座標").arg(which, QLatin1String(AXES[axis]));
}

} // namespace

TrackStreamReader::TrackStreamReader(const TrackRecord &heldTrack)
    : m_held(std::make_unique<TrackRecord>(heldTrack))
    , m_track(std::make_unique<TrackRecord>(heldTrack))
{ }

TrackStreamReader::~TrackStreamReader() = default;

int TrackStreamReader::groupSize() const
{
    // The stages up to Word stand in the same order as the table, so the stage serves as its
    // index.
    if (m_stage <= Stage::Word)
        return HEADER_GROUP_SIZES[size_t(m_stage)];
    return DecimalRecord::SIZE;
}

void TrackStreamReader::feed(QByteArrayView bytes)
{
    qsizetype next = 0;
    while (next < bytes.size() && m_state == State::Reading) {
        const qsizetype size = groupSize();
        // Takes no more than the group still lacks: with one byte of the two-byte count pending,
        // one byte is taken and the rest waits for the next round, where the size may differ.
        const qsizetype taken = std::min(size - m_pending.size(), bytes.size() - next);
        const QByteArrayView piece = bytes.sliced(next, taken);
        next += taken;
        m_bytesTaken += taken;
        // A group that lies whole in these bytes is read where it lies; only one cut by the
        // line is gathered.
        if (m_pending.isEmpty() && taken == size) {
            takeGroup(piece);
            continue;
        }
        m_pending.append(piece);
        if (m_pending.size() < size)
            break;
        takeGroup(m_pending);
        // takeGroup() reads through a view into m_pending, so the buffer may be emptied only after
        // it returns.
        m_pending.resize(0);
    }
    if (m_state == State::Complete)
        m_leftover += bytes.size() - next;
}

void TrackStreamReader::takeGroup(QByteArrayView group)
{
    // Going through an unsigned type keeps bytes from 128 up positive: 0x01 0x90 reads as 256 +
    // 144 = 400.
    const auto byteAt = [&](int i) { return int(std::uint8_t(group[i])); };
    TrackRecord &track = *m_track;
    switch (m_stage) {
    case Stage::Count:
        m_rawCount = byteAt(0) * 256 + byteAt(1);
        track.pointCount = m_rawCount;
        break;
    case Stage::Interval:
        track.sampleInterval = std::int16_t(byteAt(0));
        break;
    case Stage::Mode:
        track.coordMode = std::int16_t(byteAt(0));
        // In mode 1 the count sent is two above the number of points: 12 means 10. A count of 0 or
        // 1 goes negative, which enterNextStage() treats as no points.
        m_pointTotal = track.coordMode == 1 ? m_rawCount - 2 : m_rawCount;
        track.pointCount = m_pointTotal;
        m_modeReceived = true;
        // Refused as soon as the count is known: points above the capacity could never be stored.
        if (m_pointTotal > MAX_POINT_INDEX) {
            m_state = State::TooManyPoints;
            return;
        }
        break;
    case Stage::Aux:
        track.auxCode = std::int16_t(byteAt(0));
        break;
    case Stage::Word:
        track.headerWord = byteAt(0) * 256 + byteAt(1);
        break;
    case Stage::Origin:
    case Stage::Points:
    case Stage::End:
        if (!storeRecord(group))
            return;
        ++m_recordIndex;
        // A point counts once its third coordinate is stored: after 7 records 2 points are
        // complete and the third has only its X.
        if (m_stage == Stage::Points && m_recordIndex % 3 == 0)
            m_completePoints = m_recordIndex / 3;
        if (m_recordIndex < (m_stage == Stage::Points ? 3 * m_pointTotal : 3))
            return;
        break;
    case Stage::Done:
        return;
    }
    enterNextStage();
}

bool TrackStreamReader::storeRecord(QByteArrayView group)
{
    const DecimalRecord record = DecimalRecord::fromBytes(group);
    // Such a record is counted but still decoded and stored, so reading goes on at the next group.
    if (std::any_of(record.digits.begin(), record.digits.end(), [](auto d) { return d > 9; })) {
        if (m_outOfStepRecords++ == 0)
            m_firstOutOfStep = recordName();
    }
    const double value = decodeDecimalRecord(record, m_signs);
    const float stored = float(value);
    // A magnitude beyond float's range, such as 1e39, turns infinite when narrowed. The index has
    // not moved yet, so recordName() names this very record.
    if (std::isinf(stored)) {
        m_state = State::ValueOutOfRange;
        m_stoppedAt = recordName();
        m_stoppedValue = value;
        return false;
    }
    const int coordinate = m_recordIndex % 3;
    TrackRecord &track = *m_track;
    if (m_stage == Stage::Points) {
        // Points are stored from index 1: record index 7 is the Y of point 3.
        const int index = m_recordIndex / 3 + 1;
        TrackRecord::PointArray &array
            = coordinate == 0 ? track.pointX : (coordinate == 1 ? track.pointY : track.pointZ);
        array[size_t(index)] = stored;
    } else {
        Fix &fix = m_stage == Stage::Origin ? track.originFix : track.endFix;
        (coordinate == 0 ? fix.x : (coordinate == 1 ? fix.y : fix.z)) = stored;
    }
    return true;
}

QString TrackStreamReader::recordName() const
{
    const int axis = m_recordIndex % 3;
    switch (m_stage) {
    case Stage::Origin:
        return coordinateName(QStringLiteral("原点"), axis);
    case Stage::End:
        return coordinateName(QStringLiteral("終点"), axis);
    default:
        return coordinateName(QStringLiteral("点%1").arg(m_recordIndex / 3 + 1), axis);
    }
}

void TrackStreamReader::enterNextStage()
{
    const bool fixes = m_track->coordMode == 1;
    m_recordIndex = 0;
    // Passes over stages that have no records, which would otherwise wait for bytes that do not
    // come. A count of 2 in mode 1 leads from Origin straight to End.
    do {
        m_stage = Stage(int(m_stage) + 1);
    } while ((m_stage == Stage::Origin && !fixes) || (m_stage == Stage::Points && m_pointTotal < 1)
        || (m_stage == Stage::End && !fixes));
    if (m_stage == Stage::Done)
        m_state = State::Complete;
}

TrackRecord TrackStreamReader::partialTrack() const
{
    TrackRecord kept = *m_track;
    const TrackRecord &held = *m_held;
    kept.endFix = held.endFix;
    if (m_stage <= Stage::Origin)
        kept.originFix = held.originFix;
    // Only the point after the last complete one can be partly overwritten, so restoring that one
    // slot is enough.
    if (m_stage == Stage::Points) {
        const size_t partial = size_t(m_completePoints + 1);
        kept.pointX[partial] = held.pointX[partial];
        kept.pointY[partial] = held.pointY[partial];
        kept.pointZ[partial] = held.pointZ[partial];
    }
    // By now pointCount holds the announced number, so it is replaced by the points that arrived
    // whole.
    if (m_stage > Stage::Mode)
        kept.pointCount = m_completePoints;
    return kept;
}
