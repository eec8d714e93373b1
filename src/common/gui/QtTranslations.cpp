#include "common/gui/QtTranslations.h"

#include "common/lang/LanguageManager.h"
#include "common/lang/LibraryTexts.h"
#include "common/settings/ApplicationModule.h"
#include "common/settings/LogWriter.h"
#include "common/text/LocaleFormats.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The captions of Qt's edit context menus, by the texts Qt asks for, taken
// from the component library's rows (which name their entries with the
// library's own mnemonics).
struct TEditMenuText {
    const char* Context;
    const char* Source;
    const char16_t* LibraryText;
};

constexpr TEditMenuText kEditMenuTexts[] = {
    {"QLineEdit", "&Undo", u"&Undo"},
    {"QLineEdit", "&Redo", u"&Redo"},
    {"QLineEdit", "Cu&t", u"Cu&t"},
    {"QLineEdit", "&Copy", u"&Copy"},
    {"QLineEdit", "&Paste", u"&Paste"},
    {"QLineEdit", "Delete", u"&Delete"},
    {"QLineEdit", "Select All", u"Select &All"},
    {"QWidgetTextControl", "&Undo", u"&Undo"},
    {"QWidgetTextControl", "&Redo", u"&Redo"},
    {"QWidgetTextControl", "Cu&t", u"Cu&t"},
    {"QWidgetTextControl", "&Copy", u"&Copy"},
    {"QWidgetTextControl", "&Paste", u"&Paste"},
    {"QWidgetTextControl", "Delete", u"&Delete"},
    {"QWidgetTextControl", "Select All", u"Select &All"},
    // A spin box's menu is its line's, with a "Select All" of its own.
    {"QAbstractSpinBox", "&Select All", u"Select &All"},
};

class TEditMenuTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !sourceText)
            return QString();
        for (const TEditMenuText& row : kEditMenuTexts) {
            if (qstrcmp(row.Context, context) == 0 && qstrcmp(row.Source, sourceText) == 0)
                return ReplacedLibraryText(QString::fromUtf16(row.LibraryText));
        }
        return QString();
    }
    // Holds no catalogue, yet answers.
    bool isEmpty() const override { return false; }
};

} // namespace

TQtTranslations::TQtTranslations()
{
    if (const auto manager = Languages())
        manager->RegisterComponent(this);
    else
        Install(lgFrench);
}

TQtTranslations::~TQtTranslations()
{
    if (const auto manager = Languages())
        manager->UnregisterComponent(this);
    if (m_editMenuTexts)
        QCoreApplication::removeTranslator(m_editMenuTexts.get());
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString TQtTranslations::CatalogueFile(unsigned char language)
{
    if (language == lgEnglish)
        return QString();
    // The catalogue of Qt's base module holds every text of the widgets and
    // dialogs the program uses.
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_fr.qm"));
}

void TQtTranslations::RefreshLanguage()
{
    const auto manager = Languages();
    Install(manager ? manager->Language() : lgFrench);
}

QLocale TQtTranslations::LanguageLocale(unsigned char language)
{
    return language == lgEnglish ? QLocale(QLocale::English, QLocale::UnitedStates)
                                 : QLocale(QLocale::French, QLocale::France);
}

void TQtTranslations::Install(unsigned char language)
{
    if (m_language == language)
        return;
    m_language = language;
    // Under a system locale without regional settings dates and numbers (the
    // calendars', the dialogs', those typed and shown) speak the interface
    // language too.
    ApplyInterfaceLanguageFormats(QLocale::system(), LanguageLocale(language));
    // Removing and installing a catalogue each tell every widget to take its
    // texts again (QEvent::LanguageChange).
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (const QString file = CatalogueFile(language); !file.isEmpty()) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(file)) {
            QCoreApplication::installTranslator(translator.get());
            m_translator = std::move(translator);
        } else {
            // Qt's texts then stay in English; the program's own are not concerned.
            ApplicationLog(llWarn, QStringLiteral("Qt's translation catalogue cannot be loaded: ") + file);
        }
    }
    // The last installed is asked first: the edit menus' captions go in
    // after the catalogue, whatever the language.
    if (m_editMenuTexts)
        QCoreApplication::removeTranslator(m_editMenuTexts.get());
    else
        m_editMenuTexts = std::make_unique<TEditMenuTranslator>();
    QCoreApplication::installTranslator(m_editMenuTexts.get());
}
