#pragma once
// Qt's own texts (the standard buttons Yes, No, Cancel..., the file and print
// dialogs, the editors' context menus) in the interface language: Qt's
// translation catalogue of the language is installed in the application and
// replaced at each change of language. English needs none: it is the
// language Qt's texts are written in. The text fields' context menus (line
// and text editors, spin boxes) take their captions from the component
// library's texts instead (common/lang/LibraryTexts.h), in both languages.

#include "common/lang/LocalizedComponent.h"

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;

class TQtTranslations : public ILocalizedComponent {
public:
    // Registers with the language manager, which installs the current
    // language's catalogue at once; without a manager, French (its default).
    TQtTranslations();
    ~TQtTranslations();
    TQtTranslations(const TQtTranslations&) = delete;
    TQtTranslations& operator=(const TQtTranslations&) = delete;

    void RefreshLanguage() override;

    // The catalogue file of an interface language; empty for English.
    static QString CatalogueFile(unsigned char language);
    // The locale whose dates an interface language shows when the system
    // gives no regional settings.
    static QLocale LanguageLocale(unsigned char language);

private:
    void Install(unsigned char language);

    std::unique_ptr<QTranslator> m_translator;
    // Asked before Qt's catalogue: the edit menus' captions.
    std::unique_ptr<QTranslator> m_editMenuTexts;
    int m_language = -1;
};
