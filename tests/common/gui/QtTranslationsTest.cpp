#include "common/gui/QtTranslations.h"
#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct TQtTexts {
    QString Yes, No, Cancel;
};

TQtTexts ButtonBoxTexts(const QDialogButtonBox& box)
{
    return {box.button(QDialogButtonBox::Yes)->text(), box.button(QDialogButtonBox::No)->text(),
            box.button(QDialogButtonBox::Cancel)->text()};
}

TQtTexts NewMessageBoxTexts()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Cancel)->text()};
}

void ExpectTexts(const TQtTexts& texts, const char* yes, const char* no, const char* cancel)
{
    EXPECT_EQ(texts.Yes, QString::fromUtf8(yes));
    EXPECT_EQ(texts.No, QString::fromUtf8(no));
    EXPECT_EQ(texts.Cancel, QString::fromUtf8(cancel));
}

// Qt's standard buttons speak the interface language, in boxes made after a
// change of language and in those already open, and go back to English with
// the interface.
TEST(QtTranslations, QtsOwnTextsFollowTheInterfaceLanguage)
{
    if (!QFile::exists(TQtTranslations::CatalogueFile(lgFrench)))
        GTEST_SKIP() << "Qt's French catalogue is not installed: " << TQtTranslations::CatalogueFile(lgFrench).toStdString();
    SetLanguages(std::make_shared<TLanguageManager>());
    TLanguageManager& languages = *Languages();
    languages.SetLanguage(lgEnglish);
    QDialogButtonBox open(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    {
        TQtTranslations qtTexts;
        ExpectTexts(NewMessageBoxTexts(), "&Yes", "&No", "Cancel");
        for (const unsigned char language : {lgFrench, lgEnglish, lgFrench}) {
            SCOPED_TRACE(int(language));
            languages.SetLanguage(language);
            // Open boxes take their texts again when the change reaches them.
            QCoreApplication::processEvents();
            if (language == lgFrench) {
                ExpectTexts(NewMessageBoxTexts(), "&Oui", "&Non", "Annuler");
                ExpectTexts(ButtonBoxTexts(open), "&Oui", "&Non", "Annuler");
            } else {
                ExpectTexts(NewMessageBoxTexts(), "&Yes", "&No", "Cancel");
                ExpectTexts(ButtonBoxTexts(open), "&Yes", "&No", "Cancel");
            }
        }
    }
    // Gone with its owner.
    QCoreApplication::processEvents();
    ExpectTexts(NewMessageBoxTexts(), "&Yes", "&No", "Cancel");
    SetLanguages(nullptr);
}

} // namespace
