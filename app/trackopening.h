#pragma once

#include "trackrecord.h"

#include <QString>

class QMimeData;
class QWidget;

// Reads the track's file at path into track, as the open panel's "決定" does, whatever led to it
// (the panel, a file given to the program, a file dropped onto the window): a GPX file with more
// than one track asks which to read (chooseGpxTrack); what the read has to tell, and why a file
// cannot be read, is told in a message over parent. Returns true when track and segmentStarts hold
// the file's track; false when the file could not be read or the user cancelled the choice, with
// both as they were. Waits for the user in the choice and the messages.
bool openTrackFile(
    QWidget *parent, const QString &path, TrackRecord &track, SegmentStarts &segmentStarts);

// The one local file that data, dropped onto the window, carries; empty where it carries anything
// else (no file, several, a link to elsewhere).
QString droppedFile(const QMimeData *data);
