// The road a user takes in the program: logged on at the local demo server
// (started as the demo run starts it), the campaigns tab's answers action
// opens the answers window of the selected campaign, filled from the demo.

#include "forms/answers/CampaignAnswersWindows.h"
#include "forms/answers/ListReponseGrid.h"
#include "forms/connection/InstanceLoginForm.h"
#include "forms/mainwindow/FrmMain.h"
#include "forms/mainwindow/MainActionRules.h"
#include "forms/support/FormTestSupport.h"
#include "program/ProgramRun.h"
#include "support/hxclient/DemoServerRun.h"
#include "../../support/WindowShots.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Follows a user's path through the real main window against a demo server started as a separate
// process. The server comes up first, then the login dialog is filled in by a modal handler, a
// campaign is selected in the grid, and the main window's action opens the answers window. Each
// modal handler is registered before the trigger that opens its dialog, since that trigger returns
// only after the dialog closes. The second handler copies what it sees into local variables, which
// are checked afterwards.
TEST(DemoAnswers, TheCampaignsAnswersActionOpensTheWindowOfTheSelectedCampaign)
{
    TFormTestEnvironment env;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the server's data folder into the test environment's own folders, so the run does not
    // use the user's data.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), env.Folders.Folders.DataHome);
    TDemoServerRun server;
    // Start returns the reason for a failure, and an empty string means the server is up.
    const QString failure = server.Start(&environment);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The program's own lists: the campaigns list opens the program's answers windows.
    TfrmMain window(ProgramDialogs(), ProgramSessionSources(), MakeMainList);
    OnNextModal([](QDialog& dialog) {
        auto* form = qobject_cast<TfrmHxInstanceLogin*>(&dialog);
        ASSERT_NE(form, nullptr);
        // Looked up by caption, so the test does not depend on the entry's position. findText
        // gives -1 when it is absent, which the assertion rejects.
        const int demo = form->InstanceCombo()->findText(QStringLiteral("Démo locale / Local demo (127.0.0.1)"));
        ASSERT_GE(demo, 0);
        form->InstanceCombo()->setCurrentIndex(demo);
        form->LoginCombo()->setCurrentText(QStringLiteral("admin"));
        form->PasswordEdit()->setText(QStringLiteral("Admin#2026"));
        form->OkButton()->click();
    });
    window.ConnectAction()->trigger();
    // An ASSERT inside the login handler ends only that handler, so this check is what stops the
    // test when the login did not succeed.
    ASSERT_NE(window.Session(), nullptr) << env.Boxes->Texts().join(u'|').toStdString();

    window.Pages()->setCurrentIndex(TfrmMain::pgCampaigns);
    auto* campaigns = dynamic_cast<THxCampaignsGridView*>(window.List(TfrmMain::pgCampaigns));
    ASSERT_NE(campaigns, nullptr);
    ASSERT_NE(campaigns->Campaigns(), nullptr);
    int running = -1;
    // Requires status 0 besides model 101, and keeps the last match if there are several.
    for (int i = 0; i < campaigns->Campaigns()->Count(); ++i)
        if (campaigns->Campaigns()->GetItem(i)->ModelId == 101 && campaigns->Campaigns()->GetItem(i)->Status == 0)
            running = i;
    ASSERT_GE(running, 0);
    // The record number is not a model row, so the view translates it before the selection is set.
    const QModelIndex row = campaigns->View()->IndexOfRecord(running);
    campaigns->Grid()->selectionModel()->setCurrentIndex(
        row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Recalculates the actions for the new selection, because the enabled state is asserted before
    // the trigger.
    window.UpdateActions();

    // Stays -1 if the handler never runs or fails its type check, so the count expected below
    // cannot pass by accident.
    int entities = -1;
    QString title;
    OnNextModal([&](QDialog& dialog) {
        auto* answers = dynamic_cast<TfrmHxListReponseGrid*>(&dialog);
        ASSERT_NE(answers, nullptr);
        entities = answers->EntitiesGrid()->View()->RecordCount();
        title = answers->windowTitle();
        answers->resize(1200, 640);
        SaveWindowShot(*answers, "HX_ANSWERS_SHOTS", QStringLiteral("demo-answers.png"));
        answers->acClose->trigger();
    });
    QAction* open = window.Action(acCampViewListeReponses);
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    EXPECT_EQ(entities, 3);
    EXPECT_TRUE(title.contains(QStringLiteral("\"Budget 2027\""))) << title.toStdString();
    EXPECT_TRUE(env.ErrorDialogs->Errors.isEmpty()) << env.ErrorDialogs->Errors.join(u'|').toStdString();

    // The window is closed while the server it is connected to still runs, and the server stops
    // last.
    window.close();
    server.Stop();
}

} // namespace
