#pragma once

#include "report.h"
#include "trackrecord.h"

#include <QString>

class QWidget;

// Object names of the dialogs of the no-printer path, for tools and tests that drive them. The
// question is the program's own yes/no box.
inline constexpr char REPORT_PDF_QUESTION_NAME[] = "qelvoQuestion";
inline constexpr char REPORT_PDF_DIALOG_NAME[] = "reportPdfDialog";

// Prints one page of track to the default printer. With no printer set up it says so and
// offers to save the page as a PDF file; a failing printer is reported. The track's points and
// the window stay as they were (plotX/plotY are scratch). Paper: the printer's default, in
// landscape. Waits for the user in its modal dialogs; the printing itself returns once the page is
// handed to the print system, which gets at most 30 seconds to take it.
void printReport(QWidget *window, TrackRecord &track, const ReportTexts &texts);
