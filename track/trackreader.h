#pragma once

#include "trackrecord.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

// Where a number stands in a track file: which number it is, on which line, for which field.
struct NumberPlace
{
    int ordinal = 0; // from 1
    int line = 1;
    QString field;
};

// The first thing wrong in a track file.
struct ReadError
{
    enum class Kind {
        EndOfFile,
        DeviceError,
        Empty,
        TooLong,
        NotANumber,
        NotAnInteger,
        OutOfRange,
        OutOfSingleRange,
        TooManyPoints,
        ImpossibleCount,
    };

    Kind kind = Kind::EndOfFile;
    NumberPlace place; // at EndOfFile, the line is the one the file ends on
    QByteArray text; // the number as the file has it
    qint64 low = 0; // OutOfRange: the field's range
    qint64 high = 0;
    qint64 count = 0; // TooManyPoints, ImpossibleCount: the point count
    int coordMode = 1; // ImpossibleCount: the coordinate mode, where read
    qint64 needed = -1; // EndOfFile: how many numbers the header calls for, once read

    // In Japanese: which number, on which line, and why.
    QString message() const;
};

// Reads the numbers of a track file one after the other, each as the type of its field. Numbers
// are parted by spaces, line ends or one comma. The first failure is kept; every read after it
// fails at once, so a sequence of reads can be checked at its end.
class TrackReader
{
public:
    explicit TrackReader(QIODevice &device);
    ~TrackReader();

    std::optional<qint32> readInt32(const QString &field);
    std::optional<qint16> readInt16(const QString &field);
    std::optional<float> readSingle(const QString &field);
    // The X, Y and Z of which ("原点", "点1", ...).
    bool readFix(const QString &which, Fix *fix);

    // From now on a file that ends early says how many numbers it should have.
    void expectNumbers(qint64 total) { m_needed = total; }
    NumberPlace lastPlace() const { return m_place; }
    // Keeps error unless a failure is kept already; returns false.
    bool refuse(const ReadError &error);
    const std::optional<ReadError> &error() const { return m_error; }

private:
    class Numbers;

    std::optional<QByteArray> nextText(const QString &field);
    template <typename T> std::optional<T> readInteger(const QString &field);
    bool fail(ReadError::Kind kind, const QByteArray &text = {});

    std::unique_ptr<Numbers> m_numbers;
    NumberPlace m_place;
    qint64 m_needed = -1;
    std::optional<ReadError> m_error;
};
