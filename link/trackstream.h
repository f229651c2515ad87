#pragma once

#include "decimalrecord.h"
#include "trackrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <array>
#include <memory>

// The header of a transfer in the order sent: count (2 bytes, big-endian), sampling interval,
// coordinate mode, auxiliary code, word (2 bytes, big-endian). The receiver and the fake logger
// both cut the header by this table.
inline constexpr std::array<int, 5> HEADER_GROUP_SIZES { 2, 1, 1, 1, 2 };
inline constexpr int HEADER_SIZE = 7;

// Reads one transfer's bytes as one stream and takes the groups from it in order: header, the
// origin fix in mode 1, the points, the end fix in mode 1. Bytes come in pieces of any size, as
// the line delivers them; a byte that arrives ahead of its group waits for it. Knows nothing of
// ports or time, so the same bytes cut anywhere give the same track and the same report.
// Decodes into its own copy of the held track.
class TrackStreamReader
{
public:
    enum class State {
        Reading,
        Complete, // every group taken; later bytes count as left over
        TooManyPoints, // the header announces more points than can be stored; stopped there
        ValueOutOfRange, // a value beyond single precision; stopped at that record
    };

    explicit TrackStreamReader(const TrackRecord &heldTrack);
    ~TrackStreamReader();

    // Takes the next bytes and every group they complete. Once stopped (TooManyPoints,
    // ValueOutOfRange) bytes are ignored; once Complete they are only counted.
    void feed(QByteArrayView bytes);

    State state() const { return m_state; }
    // The working copy: whole once Complete, as far as it got otherwise.
    const TrackRecord &track() const { return *m_track; }

    bool countReceived() const { return m_stage > Stage::Count; }
    int rawCount() const { return m_rawCount; } // N as sent, before the mode-1 reduction
    // Points the header announces (M after the mode-1 reduction, 0 when that is below 0); -1
    // until the mode is known.
    int announcedPoints() const { return m_modeReceived ? std::max(m_pointTotal, 0) : -1; }
    int completePoints() const { return m_completePoints; }
    qint64 bytesTaken() const { return m_bytesTaken; }
    // Bytes that came after the last group.
    qint64 leftoverBytes() const { return m_leftover; }

    // Records with a digit byte above 9: a logger in step never sends one.
    int outOfStepRecords() const { return m_outOfStepRecords; }
    QString firstOutOfStepRecord() const { return m_firstOutOfStep; }
    // Where a stopped read stopped: 「点12のY座標」 and the value that could not be stored.
    QString stoppedAtRecord() const { return m_stoppedAt; }
    double stoppedValue() const { return m_stoppedValue; }

    // The complete points received, to keep when a transfer ends early: the held track with the
    // header values received, the origin fix once all of it is received, points 1 to
    // completePoints() (pointCount their number), everything else as held.
    TrackRecord partialTrack() const;

private:
    enum class Stage { Count, Interval, Mode, Aux, Word, Origin, Points, End, Done };

    int groupSize() const;
    void takeGroup(QByteArrayView group);
    bool storeRecord(QByteArrayView group);
    void enterNextStage();
    QString recordName() const;

    std::unique_ptr<TrackRecord> m_held;
    std::unique_ptr<TrackRecord> m_track;
    QByteArray m_pending; // bytes of the group being gathered
    DecimalSigns m_signs;
    Stage m_stage = Stage::Count;
    State m_state = State::Reading;
    int m_rawCount = 0;
    int m_pointTotal = 0;
    bool m_modeReceived = false;
    int m_recordIndex = 0; // records taken within the current stage
    int m_completePoints = 0;
    qint64 m_bytesTaken = 0;
    qint64 m_leftover = 0;
    int m_outOfStepRecords = 0;
    QString m_firstOutOfStep;
    QString m_stoppedAt;
    double m_stoppedValue = 0;
};
