#pragma once

// Makes the running program Japanese whatever the locale it was started in: Qt's own texts (the
// file dialog, the command line's help) come from Debian's Japanese translation of Qt, with ours
// for the few it leaves untranslated; the default locale is Japanese (the file dialog's types and
// dates); and where the program paints (a QGuiApplication), the design's font is the
// application's font (installDesignFonts()). Both programs call it once their application object
// exists; calling it again changes nothing. False where Qt's translation is not installed
// (Debian's qt6-translations-l10n); everything else is done all the same.
bool makeApplicationJapanese();
