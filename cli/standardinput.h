#pragma once

#include <QIODevice>
#include <QString>

// Standard input holds no real track beyond this: the largest track file (3000 points of three
// numbers in zones of 14 columns) is about 130 KB and a GPX of 3000 points with times, elevations
// and other programs' extensions a few MB; a GPX that is thinned to 3000 points on reading may
// hold many more, and 64 MiB is more than two days of logging every second with such extensions.
// Standard input beyond it (an endless stream, a device) is refused rather than held in memory.
inline constexpr qint64 STANDARD_INPUT_LIMIT = 64 * 1024 * 1024;

// Standard input as a device for the readers, read as they ask for it, never held whole: at most
// limit bytes, after which a read fails and exceedsLimit() says why. A read waits until bytes come
// or the writer closes its end (a pipe) or the user ends the input (Ctrl+D on a terminal), as any
// read of standard input does.
class StandardInputDevice : public QIODevice
{
public:
    explicit StandardInputDevice(qint64 limit = STANDARD_INPUT_LIMIT);

    bool isSequential() const override { return true; }
    // Also after a failed read or past the limit: nothing more comes, and a reader that would wait
    // for more (an XML reader before the end of its document) stops.
    bool atEnd() const override
    {
        return (m_ended || m_exceeded || m_failure != 0) && QIODevice::atEnd();
    }

    // More than the limit came.
    bool exceedsLimit() const { return m_exceeded; }
    // The C library's errno of a read that failed, or 0.
    int failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_ended = false;
    bool m_exceeded = false;
    int m_failure = 0;
};

// Reads up to size bytes of standard input into data, waiting for the first: how many, 0 at its
// end, -1 with the C library's errno in *error when the read failed.
qint64 readStandardInputSome(char *data, qint64 size, int *error);

// Whether standard input is a terminal, where the user would type the track.
bool standardInputIsTerminal();

// The message of a failed read of standard input, with why (error is the C library's errno).
QString standardInputFailure(int error);

// The message of standard input that goes on past STANDARD_INPUT_LIMIT.
QString standardInputTooLong();
