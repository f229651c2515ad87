#pragma once

#include "gpxdescription.h"

#include <QString>

#include <optional>

class QWidget;

// The line that tells track number (from 1) of file apart from the others: its number, its name
// where it has one, its points and segments, and the local time of its first point where the file
// has one.
QString gpxTrackLine(const GpxFileDescription &file, int number);

// Asks which of the tracks of the GPX file that subject names ("ファイル「walk.gpx」") to read: a
// box of the program's own (objectName "trackChoice", titled "ＱＥＬＶＯ") with the list of the
// tracks ("trackList", a line each), "読み出す" and "中止". The first track is chosen at the
// start; Enter or a double-click reads the track chosen, Escape cancels. Modal: returns the track's
// number, none when the user cancelled.
std::optional<int> chooseGpxTrack(
    QWidget *parent, const QString &subject, const GpxFileDescription &file);
