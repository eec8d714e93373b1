#include "common/gui/QtTranslations.h"

#include "common/lang/LanguageManager.h"
#include "common/settings/ApplicationModule.h"
#include "common/settings/LogWriter.h"
#include "common/text/LocaleFormats.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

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
    const QString file = CatalogueFile(language);
    if (file.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file)) {
        // Qt's texts then stay in English; the program's own are not concerned.
        ApplicationLog(llWarn, QStringLiteral("Qt's translation catalogue cannot be loaded: ") + file);
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}
