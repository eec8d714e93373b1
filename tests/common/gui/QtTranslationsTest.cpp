#include "common/gui/QtTranslations.h"
#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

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

// The captions of the context menu a right click opens on `field`, without
// their shortcuts, as the user reads them; the menu is closed again.
QStringList ContextMenuCaptions(QWidget* field, const QString& shotName)
{
    QStringList captions;
    bool read = false;
    const auto readMenu = [&captions, &read, &shotName] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        read = true;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                captions << action->text().section(u'\t', 0, 0);
        if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR"))
            menu->grab().save(qEnvironmentVariable("HX_SCREENSHOT_DIR") + u'/' + shotName + QStringLiteral(".png"));
        menu->close();
    };
    // A line's menu runs its own loop, where the timer reads it; a text's
    // pops up and returns at once, still open.
    QObject scope;
    QTimer::singleShot(0, &scope, readMenu);
    const QPoint at(4, 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QCoreApplication::sendEvent(field, &event);
    if (!read)
        readMenu();
    return captions;
}

// The text fields' context menus (a line, a text, a spin box of a dialog)
// read the component library's edit texts in either language, not Qt's:
// "Annuler" for Undo, and "Cancel" in English.
TEST(QtTranslations, TextFieldsMenusTakeTheLibrarysEditTexts)
{
    SetLanguages(std::make_shared<TLanguageManager>());
    TLanguageManager& languages = *Languages();
    TQtTranslations qtTexts;
    QDialog dialog;
    auto* line = new QLineEdit(QStringLiteral("text"), &dialog);
    auto* text = new QPlainTextEdit(QStringLiteral("text"), &dialog);
    auto* number = new QDoubleSpinBox(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(line);
    layout->addWidget(text);
    layout->addWidget(number);
    dialog.show();
    const struct {
        unsigned char Language;
        QStringList Line, Text, Number;
    } cases[] = {
        {lgFrench,
         {"Annuler", "Rétablir", "Couper", "Copier", "Coller", "Supprimer", "Sélectionner tout"},
         {"Annuler", "Rétablir", "Couper", "Copier", "Coller", "Supprimer", "Sélectionner tout"},
         {"Annuler", "Rétablir", "Couper", "Copier", "Coller", "Supprimer", "Sélectionner tout"}},
        {lgEnglish,
         {"Cancel", "Redo", "Cut", "Copy", "Paste", "Delete", "Select all"},
         {"Cancel", "Redo", "Cut", "Copy", "Paste", "Delete", "Select all"},
         {"Cancel", "Redo", "Cut", "Copy", "Paste", "Delete", "Select all"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Language));
        languages.SetLanguage(c.Language);
        const QString suffix = c.Language == lgFrench ? QStringLiteral("-fr") : QStringLiteral("-en");
        EXPECT_EQ(ContextMenuCaptions(line, QStringLiteral("edit-menu-line") + suffix), c.Line);
        EXPECT_EQ(ContextMenuCaptions(text->viewport(), QStringLiteral("edit-menu-text") + suffix), c.Text);
        // The spin box adds its steps, which stay Qt's.
        EXPECT_EQ(ContextMenuCaptions(number, QStringLiteral("edit-menu-number") + suffix).mid(0, c.Number.size()),
                  c.Number);
    }
    SetLanguages(nullptr);
}

} // namespace
