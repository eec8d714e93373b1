// The chooser and the launch editor as they first show, in both languages,
// on the demo's model with multi-tab, pattern and transposition
// compartments: no text cut by its widget (the tree's content scrolls); pictures of every tab for a look
// by eye with HX_SHOTS naming a folder.

#include "EditorsFixture.h"

#include "../../../support/ReadableTexts.h"
#include "../../../support/WindowShots.h"
#include "forms/campaigndialogs/actioneditors/ChooseNewActionType.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/HxActionLancement.h"
#include "forms/compartments/HxClientTableComboBox.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

namespace {

using namespace editors;

// Opens the chooser and the launch editor filled with values, in French and then in English, and
// looks for texts that cannot be read. Each tab is brought to the front and goes through two
// checks: UnreadableTexts for texts cut by their own widget, and CoveredCaptions for labels hidden
// by a neighbour. Both give lists of offenders, so a failure names the widgets.
class EditorWindowsTest : public EditorsTest {};

// The captions that a control of the same parent covers, one line each.
QStringList CoveredCaptions(const QWidget& form)
{
    QStringList covered;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        // isVisibleTo asks whether the label would show if the form did, so it also works on a
        // form that is not on screen, and it skips the labels of hidden tabs.
        if (!label->isVisibleTo(&form) || label->text().isEmpty())
            continue;
        // Counts only the width that the text needs: a label 200 wide whose text takes 80 is
        // tested over 80, so a control above its blank part is no fault.
        const QRect text(label->pos(), QSize(std::min(label->width(), label->sizeHint().width()), label->height()));
        // Children of one parent share its coordinates, so their rectangles compare without
        // mapping. Overlaps with controls of another parent are not looked for.
        for (const QObject* sibling : label->parentWidget()->children()) {
            const auto* control = qobject_cast<const QWidget*>(sibling);
            // Other labels are passed over, so two overlapping captions are not reported.
            if (control && control != label && !qobject_cast<const QLabel*>(control) && control->isVisibleTo(&form) &&
                control->geometry().intersects(text))
                covered << label->text() + QStringLiteral(" under ") + QString::fromLatin1(control->metaObject()->className());
        }
    }
    return covered;
}

TEST_F(EditorWindowsTest, ChooserAndEveryLaunchTabInBothLanguages)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        const QString suffix = language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en");
        TfrmHxChooseNewActionType chooser;
        ASSERT_TRUE(chooser.Prepare(m_session.get()));
        chooser.SelectModel(104);
        EXPECT_EQ(CutTexts(chooser), "");
        SaveWindowShot(chooser, "HX_SHOTS", QStringLiteral("chooser-%1.png").arg(suffix));

        std::unique_ptr<THxActionLctCamp> action = NewLaunch(104);
        // Fills the fields of the various tabs, because an empty field cannot show a cut text.
        THxActionLctCampConfig& c = action->LctConfig();
        c.AddressBookTable = c.AffectationRuleTable = QStringLiteral("ENTITES");
        c.AxeEMail = QStringLiteral("EMAIL");
        c.AxeLinkAddrBook = QStringLiteral("CODE");
        c.DiffusionAxes = QStringList{QStringLiteral("CODE")};
        c.AddValidationAxes = QStringList{QStringLiteral("REGION")};
        c.DateArreteSource.Table = QStringLiteral("BUDGET_FONCT");
        c.DateArreteSource.Column = QStringLiteral("DATE_ARRETE");
        c.PublicationFlags = hxpfHttpCheck | hxpfHttpReturn | hxpfMailOnHttpFailure;
        TfrmHxActionLancement editor(nullptr, *m_dialogs);
        ASSERT_EQ(editor.Prepare(m_session.get(), action.get(), true, nullptr), QDialog::Accepted);
        const auto& boxes = editor.Tree()->Boxes();
        ASSERT_EQ(boxes.size(), 4u);
        const char* tables[] = {"ENTITES", "BUDGET_FONCT", "BUDGET_INVEST", "V_BUDGET_TOTAL"};
        // Gives a table to all four boxes, in their order from the root down, so that each picker
        // shows a name.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            QComboBox* picker = boxes[i]->Couples()[0]->Picker->Combo();
            picker->setCurrentIndex(picker->findText(QString::fromLatin1(tables[i])));
        }
        // Names the tabs in page order for the traces and the pictures. It is indexed by the page
        // number, so a new page needs its entry here.
        const char* tabs[] = {"diffusion", "data", "messages", "publication", "authentication"};
        for (int tab = 0; tab < editor.Pages()->count(); ++tab) {
            editor.Pages()->setCurrentIndex(tab);
            SCOPED_TRACE(tabs[tab]);
            // The tree's content is larger than its view: it scrolls.
            QStringList cut = QString::fromStdString(UnreadableTexts(editor)).split(u'\n', Qt::SkipEmptyParts);
            cut.removeIf([](const QString& line) { return line.contains(QStringLiteral("CompartmentTreeContent")); });
            EXPECT_EQ(cut, QStringList());
            // Checks the current page only; the loop brings the others forward in turn.
            EXPECT_EQ(CoveredCaptions(*editor.Pages()->currentWidget()).join(u'\n').toStdString(), "");
            // One picture for each tab and language, such as launch-data-fr.png.
            SaveWindowShot(editor, "HX_SHOTS", QStringLiteral("launch-%1-%2.png").arg(QString::fromLatin1(tabs[tab]), suffix));
        }
    }
}

} // namespace
