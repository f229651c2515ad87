#include "japaneseapplication.h"

#include "designfonts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <cstring>

namespace {

const QLocale JAPANESE(QLocale::Japanese, QLocale::Japan);

struct OwnText
{
    const char *context;
    const char *source;
    const char *japanese;
};

// Qt's texts that the programs show and Debian's translation (Qt 6.4.2) leaves without a
// Japanese form.
const OwnText OWN_TEXTS[] = {
    { "QCommandLineParser", "Displays help on commandline options.",
        "コマンドラインオプションの説明を表示する。" },
    { "QCommandLineParser", "Displays help including Qt specific options.",
        "Qt に固有のオプションも含めて説明を表示する。" },
    // The file dialog's column of types.
    { "QAbstractFileIconProvider", "Drive", "ドライブ" },
    { "QAbstractFileIconProvider", "Folder", "フォルダ" },
    { "QAbstractFileIconProvider", "Unknown", "不明" },
};

// Answers only for the texts above; Qt's translation, asked first, answers for the rest.
class OwnTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (!context || !sourceText)
            return {};
        for (const OwnText &text : OWN_TEXTS) {
            if (std::strcmp(text.context, context) == 0
                && std::strcmp(text.source, sourceText) == 0)
                return QString::fromUtf8(text.japanese);
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool makeApplicationJapanese()
{
    QCoreApplication *app = QCoreApplication::instance();
    // The translators belong to the application object and go with it.
    static QPointer<OwnTexts> own;
    static QPointer<QTranslator> qt;
    if (!own) {
        QLocale::setDefault(JAPANESE);
        // Installed first, so asked last.
        own = new OwnTexts(app);
        QCoreApplication::installTranslator(own);
        auto *loaded = new QTranslator(app);
        if (loaded->load(JAPANESE, QStringLiteral("qt"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(loaded);
            qt = loaded;
        } else {
            delete loaded;
        }
    }
    if (qobject_cast<QGuiApplication *>(app))
        installDesignFonts();
    return !qt.isNull();
}
