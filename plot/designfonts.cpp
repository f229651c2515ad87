#include "designfonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// Stand-ins in order of preference: proportional Japanese gothics that cover every character of
// the window and the page, though with metrics of their own, so a caption may need more room.
const QStringList FALLBACK_FAMILIES { QStringLiteral("IPAexGothic"),
    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP") };

} // namespace

QString uiFontFamily(const QStringList &installedFamilies)
{
    const auto installed = [&](const QString &family) {
        return installedFamilies.contains(family, Qt::CaseInsensitive);
    };
    if (installed(DESIGN_UI_FAMILY))
        return DESIGN_UI_FAMILY;
    for (const QString &family : FALLBACK_FAMILIES) {
        if (installed(family))
            return family;
    }
    return {};
}

void installDesignFonts()
{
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
