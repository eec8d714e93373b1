/*
 * Holds the error dialog to exact pixel figures, with its details hidden, shown and resized, then
 * checks its caption, owner and modal use through the presenter. Prepare sets the texts and the
 * layout and must come before any measuring; btnDetailsClick then switches the details on and off.
 * The figures assume the 96 pixels per inch that GuiFixture sets, save in the one test that
 * changes it.
 */
#include "common/gui/ApplicationMainForm.h"
#include "common/gui/ErrorWithLogDetails.h"
#include "common/gui/ErrorWithLogDetailsPresenter.h"
#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include "GuiFixture.h"

#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class ErrorDialog : public GuiFixture {};

const QString kShortMessage = "Error 3013";
// Mixes a lone carriage return with a CR LF pair: each must become a single line break in the
// details, and the tabs must survive.
const QString kDetails = "ERR\t3013\tThe import file is not valid.\rLine 2 of the log\r\nLine 3";

TEST_F(ErrorDialog, DesignedFiguresWithDetailsHidden)
{
    TfrmErrorWithLogDetails dialog;
    dialog.Prepare(kShortMessage, kDetails, QString());
    EXPECT_EQ(dialog.size(), QSize(497, 80));   // 4 + 51 + 25
    EXPECT_EQ(dialog.btnOK->geometry(), QRect(4, 51, 75, 25));
    // 83 is the left margin, the OK button and a gap: 4 + 75 + 4.
    EXPECT_EQ(dialog.btnDetails->geometry(), QRect(83, 51, 75, 25));
    EXPECT_EQ(dialog.imgError->geometry(), QRect(8, 8, 32, 32));
    EXPECT_EQ(dialog.lblMsg->pos(), QPoint(52, 10));
    EXPECT_TRUE(dialog.lblMsg->font().bold());
    EXPECT_EQ(dialog.lblMsg->textFormat(), Qt::PlainText);
    EXPECT_FALSE(dialog.DetailsShown());
    EXPECT_FALSE(dialog.Resizable());
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.btnOK->text(), "OK");
    EXPECT_EQ(dialog.btnDetails->text(), "Details >>");
    EXPECT_TRUE(dialog.btnOK->isDefault());
    EXPECT_EQ(dialog.memoDetails->toPlainText(), "ERR\t3013\tThe import file is not valid.\nLine 2 of the log\nLine 3");
    EXPECT_TRUE(dialog.memoDetails->isReadOnly());
}

TEST_F(ErrorDialog, DetailsToggleAndTheHeightComesBack)
{
    TfrmErrorWithLogDetails dialog;
    dialog.Prepare(kShortMessage, kDetails, QString());
    dialog.show();
    // The second round shows that closing the details leaves nothing behind: a height that crept
    // up by the 4 pixel gap would pass once and fail here.
    for (int round = 0; round < 2; ++round) {
        dialog.btnDetailsClick();
        EXPECT_TRUE(dialog.DetailsShown());
        EXPECT_TRUE(dialog.Resizable());
        EXPECT_EQ(dialog.size(), QSize(497, 80 + 4 + 195));
        EXPECT_EQ(dialog.memoDetails->geometry(), QRect(0, 84, 497, 195));
        EXPECT_EQ(dialog.btnDetails->text(), "<< Details");

        dialog.btnDetailsClick();
        EXPECT_FALSE(dialog.DetailsShown());
        EXPECT_FALSE(dialog.Resizable());
        EXPECT_EQ(dialog.size(), QSize(497, 80));
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_EQ(dialog.btnDetails->text(), "Details >>");
    }
}

// The details button reads "Details >>" / "<< Details" in French as in English.
TEST_F(ErrorDialog, TheButtonsReadTheSameInEitherLanguage)
{
    const struct {
        unsigned char Language;
        const char* Show;
        const char* Hide;
    } cases[] = {{lgFrench, "Details >>", "<< Details"}, {lgEnglish, "Details >>", "<< Details"}};
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.Language);
        // Built after SetLanguage, and anew for each language, so that no caption is left over
        // from the previous one.
        TfrmErrorWithLogDetails dialog;
        dialog.Prepare(kShortMessage, kDetails, QString());
        EXPECT_EQ(dialog.btnOK->text(), "OK");
        EXPECT_EQ(dialog.btnDetails->text(), QString::fromUtf8(c.Show));
        dialog.btnDetailsClick();
        EXPECT_EQ(dialog.btnDetails->text(), QString::fromUtf8(c.Hide));
        dialog.btnDetailsClick();
        EXPECT_EQ(dialog.btnDetails->text(), QString::fromUtf8(c.Show));
    }
}

TEST_F(ErrorDialog, TheDetailsFollowAResizeWhileTheyShow)
{
    TfrmErrorWithLogDetails dialog;
    dialog.Prepare(kShortMessage, kDetails, QString());
    dialog.show();
    dialog.btnDetailsClick();
    dialog.resize(600, 400);
    EXPECT_EQ(dialog.size(), QSize(600, 400));
    // The memo starts below the 80 pixel top part and the gap, at 84, and takes the rest: 400 - 84
    // = 316.
    EXPECT_EQ(dialog.memoDetails->geometry(), QRect(0, 84, 600, 316));
    EXPECT_EQ(dialog.btnOK->pos(), QPoint(4, 51));
    dialog.btnDetailsClick();
    // Hiding the details returns to the height of the top part, not to the 400 set by the resize.
    EXPECT_EQ(dialog.height(), 80);
}

TEST_F(ErrorDialog, LongMessagesWidenAndTallMessagesPushTheButtonsDown)
{
    TfrmErrorWithLogDetails wide;
    wide.Prepare(QString(120, 'W'), QString(), QString());
    EXPECT_GT(wide.lblMsg->width(), 497);
    // The label starts at 52 and keeps a margin of 4 on its right. 497 is the least width, as the
    // one-letter message below shows.
    EXPECT_EQ(wide.width(), 4 + 52 + wide.lblMsg->width());

    TfrmErrorWithLogDetails narrow;
    narrow.Prepare("x", QString(), QString());
    EXPECT_EQ(narrow.width(), 497);

    TfrmErrorWithLogDetails tall;
    tall.Prepare("one\rtwo\rthree\rfour\rfive", QString(), QString());
    // Three margins, the label's top of 10 and its height. A label 75 high puts the buttons at 12
    // + 10 + 75 = 97 and makes the window 4 + 97 + 25 = 126 high.
    const int okTop = 3 * 4 + 10 + tall.lblMsg->height();
    // Below 51 the buttons stay at their designed place, and the checks that follow would not test
    // the push downwards.
    ASSERT_GT(okTop, 51);
    EXPECT_EQ(tall.btnOK->y(), okTop);
    EXPECT_EQ(tall.btnDetails->y(), okTop);
    EXPECT_EQ(tall.height(), 4 + okTop + 25);
}

TEST_F(ErrorDialog, ScaledMarginsAt144PixelsPerInch)
{
    // Only the margins scale: 4 * 144 / 96 = 6. The button size, the top of 51 and the details'
    // 195 keep their values, so the second button sits at 6 + 75 + 6 = 87. Set this before the
    // dialog is prepared.
    TScreenMetrics::SetPixelsPerInch(144);
    TfrmErrorWithLogDetails dialog;
    dialog.Prepare(kShortMessage, kDetails, QString());
    EXPECT_EQ(dialog.btnOK->pos(), QPoint(6, 51));
    EXPECT_EQ(dialog.btnDetails->pos(), QPoint(87, 51));
    EXPECT_EQ(dialog.height(), 6 + 51 + 25);
    dialog.btnDetailsClick();
    EXPECT_EQ(dialog.height(), 82 + 6 + 195);
    dialog.btnDetailsClick();
    EXPECT_EQ(dialog.height(), 82);
}

TEST_F(ErrorDialog, CaptionAndOwner)
{
    TfrmErrorWithLogDetails early;
    early.Prepare(kShortMessage, QString(), QString());
    // No program module exists yet, so the default caption ends after the space where the
    // program's name would follow.
    EXPECT_EQ(early.windowTitle(), "Hexwell ");
    early.Prepare(kShortMessage, QString(), "Erreur 3013");
    EXPECT_EQ(early.windowTitle(), "Erreur 3013");

    QTemporaryDir root;
    TPlatformFolders folders;
    folders.RuntimeDir = root.path();
    folders.ConfigHome = root.path() + "/config";
    CreateProgramModule(folders, std::make_shared<TMemorySettingsStore>());
    QMainWindow main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    TfrmErrorWithLogDetails dialog;
    // The dialog was given no parent and this test registers no main form; it takes the main
    // window already on the screen.
    EXPECT_EQ(dialog.parentWidget(), &main);
    dialog.Prepare(kShortMessage, QString(), QString());
    EXPECT_EQ(dialog.windowTitle(), "Hexwell HXClient");
    dialog.show();
    // Read after show, with any frame included. With no frame, 800 by 600 at (100, 100) puts the
    // dialog at (100 + 151, 100 + 260) = (251, 360).
    const QRect area = main.frameGeometry();
    EXPECT_EQ(dialog.pos(), QPoint(area.left() + (area.width() - 497) / 2, area.top() + (area.height() - 80) / 2));
    dialog.hide();
    FreeProgramModule();
}

TEST_F(ErrorDialog, PresenterShowsTheDialogModally)
{
    QMainWindow main;
    SetApplicationMainForm(&main);
    bool seen = false;
    // Must be armed before ShowError, which does not return until the dialog closes; the click on
    // OK at the end of the check closes it.
    WhenModalShows([&](QWidget* modal) {
        auto* dialog = dynamic_cast<TfrmErrorWithLogDetails*>(modal);
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->parentWidget(), &main);
        EXPECT_EQ(dialog->lblMsg->text(), "Connexion impossible\nDeuxième ligne");
        EXPECT_EQ(dialog->windowTitle(), "Erreur 1000001");
        dialog->btnOK->click();
    });
    TErrorWithLogDetailsPresenter presenter;
    presenter.ShowError("Connexion impossible\rDeuxième ligne", "details", "Erreur 1000001", nullptr);
    // Without this flag the test would also pass if no dialog had appeared, as the checks above
    // would not have run.
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The main window is a local, so the global pointer to it is cleared before it is destroyed.
    SetApplicationMainForm(nullptr);
}

} // namespace
