#pragma once

#include "trackrecord.h"

#include <QString>

// The texts the plot writes into the fields over its surface, which the graph-settings panel and
// the page show again.

// The texts of the longitude and latitude fields ("東経139.7457°", "南緯35.25°"): the hemisphere
// word carries the sign, the number is the magnitude, written as formatPattern writes a value of
// its precision.
QString longitudeFieldText(float degrees);
QString longitudeFieldText(double degrees);
QString latitudeFieldText(float degrees);
QString latitudeFieldText(double degrees);

// The longitude, latitude and altitude ("海抜－3ｍ") fields of one fix.
struct FixFieldTexts
{
    QString longitude;
    QString latitude;
    QString altitude;
};
FixFieldTexts fixFieldTexts(const Fix &fix);

// The number of points and the sampling time as the plot and the page write them: the header's
// values, whatever points the arrays hold.
QString pointCountText(const TrackRecord &track);
QString samplingTimeText(const TrackRecord &track);

// The pattern of the scale text: degrees for coordMode 0, metres for any other mode.
QString scalePattern(int coordMode);

// The scale text of a view's width as the plot and its settings show it: in single precision
// through the scale pattern.
QString scaleText(double width, int coordMode);

// The scale text of the track's automatic view, the one the plot shows first. Reads the points
// only: the scratch arrays stay as they are.
QString automaticScaleText(const TrackRecord &track);
