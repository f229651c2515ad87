#pragma once

#include <QString>

// How far a transfer has come, for a line on a terminal: points received of the points the
// header announced, the rate since the first point counted, and the time left at that rate.
struct TransferProgress
{
    int received = 0;
    int expected = 0;
    double seconds = 0.0; // since the header arrived
};

// "[##########··········]  120/400 点  15.2 点/秒  残り 0:18", the bar width columns wide. The
// rate and the time left are left out until a point has arrived.
QString progressBar(const TransferProgress &progress, int width);

// The same without the bar, for a log: "受信 120/400 点  15.2 点/秒  残り 0:18".
QString progressLine(const TransferProgress &progress);

// Seconds as "m:ss", or "h:mm:ss" from an hour up.
QString clockText(qint64 seconds);
