#include "designfonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QDir>
#endif

namespace {

// The design's face and then the stand-ins in order of preference, each by all its names: the
// stand-ins are proportional Japanese gothics that cover every character of the window and the
// page, though with metrics of their own, so a caption may need more room.
const QList<QStringList> FACES {
    { DESIGN_UI_FAMILY, QStringLiteral("IPA Pゴシック") },
    { QStringLiteral("IPAexGothic"), QStringLiteral("IPAexゴシック") },
    { QStringLiteral("Noto Sans CJK JP") },
    { QStringLiteral("Noto Sans JP") },
};

#ifdef Q_OS_WIN
// Windows has no IPA fonts: the programs carry the design's face in fonts/ beside them.
void addShippedFonts()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    const QStringList fonts
        = folder.entryList({ QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files);
    for (const QString &font : fonts)
        QFontDatabase::addApplicationFont(folder.filePath(font));
}
#endif

} // namespace

QString uiFontFamily(const QStringList &installedFamilies)
{
    for (const QStringList &names : FACES) {
        for (const QString &installed : installedFamilies) {
            if (names.contains(installed, Qt::CaseInsensitive))
                return installed;
        }
    }
    return {};
}

void installDesignFonts()
{
#ifdef Q_OS_WIN
    addShippedFonts();
#endif
    const QStringList families = QFontDatabase::families();
    const QString family = uiFontFamily(families);
    QFont font = QGuiApplication::font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSizeF(UI_FONT_POINTS);
    QGuiApplication::setFont(font);

    if (!family.isEmpty() && !families.contains(DESIGN_TITLE_FAMILY)
        && !QFont::substitutes(DESIGN_TITLE_FAMILY).contains(family)) {
        QFont::insertSubstitution(DESIGN_TITLE_FAMILY, family);
    }
}

QFont titleFont()
{
    QFont font(DESIGN_TITLE_FAMILY);
    font.setPointSizeF(TITLE_FONT_POINTS);
    return font;
}
