#pragma once

// The formats a track is read and written in: the logger's plain-text track file, and GPX.
enum class TrackFormat { TrackFile, Gpx };
