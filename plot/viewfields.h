#pragma once

#include "plotview.h"
#include "trackrecord.h"

#include <QString>

#include <optional>

// The three fields of the graph-settings panel: the longitude and latitude of the view's centre
// and its width, as texts and as the exact values behind them (the texts are rounded).
struct ViewFields
{
    // False where the track gives the centre no position (a coordMode other than 0 and 1, a
    // degree track with no point): only the width is shown and read then.
    bool hasCentre = false;
    double longitude = 0.0; // degrees, east positive
    double latitude = 0.0; // degrees, north positive
    double width = 0.0; // in the track's unit
    QString longitudeText;
    QString latitudeText;
    QString widthText;
};

// What the fields show for `view` of `track`. A degree track's centre is point 1 moved by the
// view's centre offset; a metric track's is its origin fix moved by that offset in metres east and
// north in the local frame that places the track's points (at the fix's altitude). With the centre
// on point 1 the texts are those the plot writes for the origin and the scale.
ViewFields viewFields(const TrackRecord &track, const PlotView &view);

// A field's text read as a number, or the message that says why it cannot be.
struct FieldReading
{
    std::optional<double> value;
    QString message;
};

// Longitudes as the plot writes them ("東経139.7457°", "西経139.7457°") or as signed numbers,
// within 180 degrees; full-width digits and signs are taken as their plain forms.
FieldReading readLongitudeField(const QString &text);
// Latitudes likewise ("北緯35.25°", "南緯35.25°", -35.25), within 90 degrees.
FieldReading readLatitudeField(const QString &text);
// Widths greater than 0 in the track's unit: "3101m" or 3101 for metres, ".0123°" or 0.0123 for
// degrees (coordMode 0).
FieldReading readWidthField(const QString &text, int coordMode);

// The view the fields ask for, or the message for the first field that cannot be read. A field
// whose text is still the one `shown` gave it keeps the exact value behind it; the axis stays
// `current`'s. Without a centre position only the width is read and the centre stays `current`'s.
struct ViewRequest
{
    std::optional<PlotView> view;
    QString message;
};
ViewRequest requestedView(const TrackRecord &track, const PlotView &current,
    const ViewFields &shown, const QString &longitude, const QString &latitude,
    const QString &width);
