// The integration, spreadsheet-report, restitution, SQL, closing and
// follow-up editors as they open on the demo's actions, in both languages:
// no text cut by its widget on any tab; pictures of every tab for a look by
// eye with HX_SHOTS naming a folder.

#include "EditorsFixture.h"

#include "../../../support/ReadableTexts.h"
#include "../../../support/WindowShots.h"
#include "forms/campaigndialogs/actioneditors/HxActionIntegration.h"
#include "forms/campaigndialogs/actioneditors/HxActionRestitutionQst.h"
#include "forms/campaigndialogs/actioneditors/HxActionSmallEditors.h"
#include "forms/campaigndialogs/actioneditors/HxActionXLOmbSimple.h"
#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/actions/HxActionRelance.h"
#include "hxclient/actions/HxActionRestitutionQst.h"
#include "hxclient/actions/HxActionXLOmbSimple.h"

#include <QTabWidget>

namespace {

using namespace editors;

class OtherEditorWindowsTest : public EditorsTest {
protected:
    // Opens the stored action `id` in `Editor`, then checks and pictures each tab.
    template <typename Action, typename Editor>
    void Look(qint64 id, const QString& name, const QString& shot)
    {
        auto action = std::make_unique<Action>(id);
        THxCommandViewAction view(id);
        view.Execute(m_session.get(), false);
        ASSERT_TRUE(view.Succeeded() && view.GetAction(*action));
        action->Name = name;
        for (const unsigned char language : {lgFrench, lgEnglish}) {
            Use(language);
            const QString suffix = language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en");
            Editor editor(nullptr, *m_dialogs);
            ASSERT_EQ(editor.Prepare(m_session.get(), action.get(), false, nullptr), QDialog::Accepted);
            QTabWidget* pages = editor.template findChild<QTabWidget*>();
            const int count = pages ? pages->count() : 1;
            for (int tab = 0; tab < count; ++tab) {
                if (pages)
                    pages->setCurrentIndex(tab);
                SCOPED_TRACE(shot.toStdString() + " " + std::to_string(tab) + " " + suffix.toStdString());
                QStringList cut = QString::fromStdString(UnreadableTexts(editor)).split(u'\n', Qt::SkipEmptyParts);
                // The tree's content is larger than its view: it scrolls.
                cut.removeIf([](const QString& line) { return line.contains(QStringLiteral("CompartmentTreeContent")); });
                EXPECT_EQ(cut.join(u'\n').toStdString(), "");
                SaveWindowShot(editor, "HX_SHOTS", QStringLiteral("%1-%2-%3.png").arg(shot).arg(tab).arg(suffix));
            }
        }
    }
};

TEST_F(OtherEditorWindowsTest, EveryEditorAndTabInBothLanguages)
{
    Look<THxActionIntCamp, TfrmHxActionIntegration>(302, QStringLiteral("Intégration budget"), QStringLiteral("integration"));
    Look<THxActionXLOmbSimple, TfrmHxActionXLOmbSimple>(303, QStringLiteral("Synthèse par entité"), QStringLiteral("report"));
    Look<THxActionRestitutionQst, TfrmHxActionRestitutionQst>(305, QStringLiteral("Restitution budget"), QStringLiteral("restitution"));
    Look<THxActionExecSQL, TfrmHxActionExecSQL>(304, QStringLiteral("Purge des investissements vides"), QStringLiteral("sql"));
    Look<THxActionCloseCamp, TfrmHxActionCloseCamp>(307, QStringLiteral("Clôture budget"), QStringLiteral("closing"));
    Look<THxActionRelance, TfrmHxActionRelance>(306, QStringLiteral("Relance budget"), QStringLiteral("followup"));
}

} // namespace
