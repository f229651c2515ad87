#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The window was laid out, and the page is drawn, for a Japanese UI face of 9 pt with the
// metrics of the design's gothic fonts. IPAPGothic is made to those metrics.
inline constexpr double UI_FONT_POINTS = 9;
inline constexpr double TITLE_FONT_POINTS = 15.75;
inline const QString DESIGN_UI_FAMILY = QStringLiteral("IPAPGothic");
// The title's own face; where it is not installed it resolves to the UI face.
inline const QString DESIGN_TITLE_FAMILY = QStringLiteral("ＭＳ Ｐゴシック");

// The face to use of those installed, by the name the font database lists it under: the
// design's, else a Japanese gothic that covers the same characters, else none (empty: the
// platform's default face stays). A face is known by each of its names, since the database
// lists a face by the name of the locale's language where the face has one ("IPA Pゴシック" under
// a Japanese locale).
QString uiFontFamily(const QStringList &installedFamilies);

// Makes the UI face at 9 pt the application's default font and lets the title's face resolve to
// it where that face is missing. Needs a QGuiApplication; calling it again changes nothing.
void installDesignFonts();

// The title's font, "ＭＳ Ｐゴシック" at 15.75 pt (installDesignFonts() makes it resolve).
QFont titleFont();
