#pragma once

#include <QString>
#include <QStringView>

#include <limits>
#include <optional>

// The texts of a GPX point's values as the reader reads them: a coordinate's or an elevation's
// number, and a time. Each reads straight from the text the XML reader holds, and allocates
// nothing on the way that files of GPS receivers and of other tools take.

enum class NumberResult { Ok, NotANumber, OutOfRange };

// A number of the file as the record holds it and as the file writes it.
struct GpxNumber
{
    float single = 0.0f; // as the record holds it
    double exact = 0.0; // as the file writes it, in double precision
    // Whether the record's value, written out again, is another number than the file's: by the
    // GPX writer (the shortest decimals that read back to the single-precision value), and in a
    // track file (7 significant digits).
    bool roundedForGpx = false;
    bool roundedForTrackFile = false;
};

// A decimal (or exponent) number, white space around it ignored, a plus sign allowed: its value
// in single and in double precision; magnitudes too small for single precision read as zero.
// NotANumber for any other text, an infinity or a NaN; OutOfRange beyond single precision.
NumberResult readGpxNumber(QStringView text, GpxNumber *number);

// Whether single, as the GPX writer writes it, reads back as another value than exact; and
// whether it does as a track file writes it. These are the tests themselves, which
// readGpxNumber spares where the decimals of the text already tell.
bool roundedForGpx(float single, double exact);
bool roundedForTrackFile(float single, double exact);

// A point's time: milliseconds since 1970 UTC; NO_TIME where a point has none, UNREADABLE_TIME
// where its text reads as no time.
inline constexpr qint64 NO_TIME = std::numeric_limits<qint64>::min();
inline constexpr qint64 UNREADABLE_TIME = NO_TIME + 1;

// An xsd:dateTime, white space around it ignored; one without a zone is UTC, as GPX's times are.
// A leap second (23:59:60) is read as the second after 23:59:59, the next day's 00:00:00: the
// two steps around it then take two seconds, as they did. UNREADABLE_TIME where it reads as no
// time. The form receivers and tools write, YYYY-MM-DDThh:mm:ss with a fraction of a second or
// none and Z or an offset ±hh:mm, is read by readGpxTimeQuickly; any other by
// readGpxTimeGenerally, which reads that form too and gives the same.
qint64 readGpxTime(QStringView text);
std::optional<qint64> readGpxTimeQuickly(QStringView text); // none: not of that form
qint64 readGpxTimeGenerally(QStringView text);
