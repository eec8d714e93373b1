// The validation comment dialog and the entity selection of a manual
// follow-up, offscreen, with message boxes recorded.
#include "../support/FormTestSupport.h"
#include "../support/WindowShots.h"

#include "forms/validation/SelectValidationValues.h"
#include "forms/validation/ValidationComment.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxAxisValues.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <ostream>

// Drives the validation comment dialog and the entity selection with answers and lists built in
// memory, then reads back their widgets, the recorded message boxes and the marks left on the
// list. A TFormTestEnvironment has to exist before a form is built, since it sets the language and
// records the boxes. Forms are either filled with Prepare and read directly, or run with Execute,
// which blocks until a callback registered beforehand through OnNextModal closes them. PrintTo
// stands in the global namespace, QString's own, because GoogleTest finds it by argument-dependent
// lookup and then prints strings readably in failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {


// The caption depends on the mode alone, and the text is locked in one combination only: viewing
// without the validation right. Each combination is tried in both languages through Prepare,
// without opening the dialog modally.
TEST(ValidationComment, CaptionAndReadOnlyFollowTheModeAndTheValidationRight)
{
    const struct {
        std::uint8_t Mode;
        bool Right;
        const char* French;
        const char* English;
        bool ReadOnly;
    } cases[] = {
        {vcmValidate, false, "Commentaire de validation de la réponse :", "Answer validation comment:", false},
        {vcmValidate, true, "Commentaire de validation de la réponse :", "Answer validation comment:", false},
        {vcmInvalidate, false, "Commentaire d'invalidation de la réponse :", "Answer invalidation comment:", false},
        {vcmInvalidate, true, "Commentaire d'invalidation de la réponse :", "Answer invalidation comment:", false},
        {vcmView, false, "Commentaire de validation", "Validation comment", true},
        {vcmView, true, "Commentaire de validation", "Validation comment", false},
    };
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        TFormTestEnvironment env(language);
        for (const auto& c : cases) {
            // Mode and right are packed into one number: a mode of value 2 with the right traces
            // as 21.
            SCOPED_TRACE(int(c.Mode) * 10 + c.Right);
            THxAnswer answer;
            answer.HasValidationRight = c.Right;
            // Markup in a comment is text.
            answer.ValidationComment = QStringLiteral("<b>Montant</b> &amp; total\n\tligne 2");
            TfrmHxValidationComment form(nullptr);
            form.Prepare(&answer, c.Mode);
            EXPECT_EQ(form.windowTitle(), QString::fromUtf8(language == lgFrench ? c.French : c.English));
            EXPECT_EQ(form.memoComment->isReadOnly(), c.ReadOnly);
            // The comment must come back character for character, with its tags, entity, line
            // break and tab.
            EXPECT_EQ(form.Comment(), answer.ValidationComment);
            EXPECT_GE(form.minimumWidth(), 300);
            EXPECT_GE(form.minimumHeight(), 300);
            if (c.Mode == vcmView && !c.Right && language == lgFrench)
                SaveWindowShot(form, "HX_VALIDATION_SHOTS", QStringLiteral("comment-fr.png"));
            // This holds for both values of the right, so the second picture replaces the first
            // under the same name.
            if (c.Mode == vcmInvalidate && language == lgEnglish)
                SaveWindowShot(form, "HX_VALIDATION_SHOTS", QStringLiteral("comment-en.png"));
        }
    }
}

TEST(ValidationComment, OkReturnsTheTypedTextEvenWhenReadOnly)
{
    TFormTestEnvironment env;
    THxAnswer answer;
    answer.ValidationComment = QStringLiteral("avant");
    for (const std::uint8_t mode : {vcmValidate, vcmView}) {
        TfrmHxValidationComment form(nullptr);
        // Registered before Execute, which does not return until the dialog closes; without the
        // click on OK inside the callback the test would wait there.
        OnNextModal([mode](QDialog& dialog) {
            auto& form = static_cast<TfrmHxValidationComment&>(dialog);
            if (mode == vcmValidate)
                form.memoComment->setPlainText(QStringLiteral("après"));
            form.btnOK->click();
        });
        // In view mode nothing is typed, so OK has to hand back the answer's own comment.
        EXPECT_EQ(form.Execute(&answer, mode), QDialog::Accepted);
        EXPECT_EQ(form.Comment(), mode == vcmValidate ? QStringLiteral("après") : QStringLiteral("avant"));
    }
}

// The comment kept from the answer's last validation is offered whole and
// selected: what the user types replaces it ("Montants vérifiés" followed by
// the new text was what a caret at its end gave).
TEST(ValidationComment, TypingReplacesTheKeptComment)
{
    TFormTestEnvironment env;
    THxAnswer answer;
    // With the right, view mode is editable too, so all three modes can take the typing below.
    answer.HasValidationRight = true;
    answer.ValidationComment = QStringLiteral("Montants vérifiés\nligne 2");
    for (const std::uint8_t mode : {vcmValidate, vcmInvalidate, vcmView}) {
        SCOPED_TRACE(int(mode));
        TfrmHxValidationComment form(nullptr);
        QString shown;
        OnNextModal([&shown](QDialog& dialog) {
            auto& form = static_cast<TfrmHxValidationComment&>(dialog);
            shown = form.memoComment->toPlainText();
            // Real key events go through the editor's selection, which is what is tested;
            // setPlainText would replace the text whatever was selected.
            QTest::keyClicks(form.memoComment, QStringLiteral("Montant locaux a justifier"));
            form.btnOK->click();
        });
        EXPECT_EQ(form.Execute(&answer, mode), QDialog::Accepted);
        EXPECT_EQ(shown, answer.ValidationComment);
        EXPECT_EQ(form.Comment(), QStringLiteral("Montant locaux a justifier"));
    }
}

// ---- entity selection

std::unique_ptr<TAxisValue> Value(const QString& code, const QString& text, TAxisValueFlags flags)
{
    auto v = std::make_unique<TAxisValue>();
    v->Code = code;
    v->TypeName = QStringLiteral("System.String");
    v->Value = text;
    v->DisplayText = text;
    v->Flags = flags;
    return v;
}

// One entity of the list under test. Status and After are plain numbers cast to the list's status
// fields, so a test can also give one with no meaning to the grid, such as 7. A Stamp of 0 stands
// for no change so far.
struct TItem {
    QStringList Values; // ENTITE, NOM, REGION; fewer or more for ragged items
    bool HasAnswers;
    int Status;
    TDateTime Stamp;
    int After;
};

// Builds the list the form works on. A value's place in the item decides its code and flag, so an
// item may hold four values at most, the length of both tables.
std::unique_ptr<TSelectionAxesValuesList> List(const std::vector<TItem>& items)
{
    static const QString codes[] = {QStringLiteral("ENTITE"), QStringLiteral("NOM"), QStringLiteral("REGION"),
                                    QStringLiteral("EXTRA")};
    // Parallel to codes: ENTITE is the key, REGION a validation value, and NOM has neither flag.
    // The checks for bold cells rest on this order.
    static const TAxisValueFlags flags[] = {avfKey, avfEMail, avfValidation, avfAnswer};
    auto list = std::make_unique<TSelectionAxesValuesList>();
    for (const TItem& item : items) {
        auto set = std::make_unique<TSelectionAxesValues>();
        for (int i = 0; i < item.Values.size(); ++i)
            set->Add(Value(codes[i], item.Values[i], flags[i]));
        set->HasAnswers = item.HasAnswers;
        set->ValidationStatus = static_cast<std::uint8_t>(item.Status);
        set->LastChangeTime = item.Stamp;
        set->LastChangeStatus = static_cast<std::uint8_t>(item.After);
        // Starting from true makes a false after OK prove that the form cleared the mark.
        set->Selected = true; // cleared by OK unless ticked
        list->Add(std::move(set));
    }
    return list;
}

class SelectionTest : public ::testing::Test {
protected:
    // Cells of a record from column 2 on, past the two leading columns without caption. With three
    // value columns, cells 0 to 2 are the values, 3 the status, 4 the date of the last change and
    // 5 the status after it.
    QStringList Row(const TfrmHxSelectValidationValues& form, int record)
    {
        QStringList cells;
        for (int column = 2; column < form.Grid()->View()->ColumnCount(); ++column)
            cells << form.Grid()->View()->DisplayText(record, column);
        return cells;
    }
    TFormTestEnvironment m_env{lgFrench};
};

// The first item has three values, which gives 2 + 3 + 3 = 8 columns; later items with one or four
// values must fit into those.
TEST_F(SelectionTest, ColumnsComeFromTheFirstItemAndEachRowShowsItsStatus)
{
    const TDateTime stamp = EncodeDate(2026, 7, 10) + EncodeTime(14, 0, 0, 0);
    auto list = List({
        {{"E01", "<b>Siège</b>", "Nord"}, true, 1, stamp, 1},
        {{"E02", "Lyon", "Sud"}, true, 2, stamp, 2},
        {{"E03", "Lille", "Nord"}, false, 0, 0, 1},
        {{"E04", "Rennes", "Ouest"}, true, 0, 0, 0},
        {{"E05"}, true, 7, 0, 0},                          // fewer values than the first
        {{"E06", "Nice", "Sud", "en trop"}, true, 0, 0, 0}, // more
    });
    TfrmHxSelectValidationValues form(nullptr);
    // The form gets a bare pointer while the test keeps the list, which is declared first and so
    // outlives the form.
    form.Prepare(list.get());
    const TcxOmbrelGridTableView& view = *form.Grid()->View();
    QStringList captions;
    for (int column = 0; column < view.ColumnCount(); ++column)
        captions << view.Column(column)->Caption;
    EXPECT_EQ(captions, (QStringList{"", "", "ENTITE", "NOM", "REGION", "Statut", "Dernière validation/invalidation",
                                     "Statut après ce changement"}));
    // Fatal on purpose: the checks below read records by number.
    ASSERT_EQ(view.RecordCount(), 6);
    // Image 0 means no answer; with an answer the image is the status plus one, so 0, 1 and 2 give
    // 1, 2 and 3. The unknown status 7 gives -1.
    const struct {
        int Record;
        QString Status;
        bool Dated;
        QString After;
        int Image;
    } rows[] = {
        {0, QStringLiteral("Validée"), true, QStringLiteral("Validée"), 2},
        {1, QStringLiteral("Invalidée"), true, QStringLiteral("Invalidée"), 3},
        // No answer: its own label; a stamp of 0 leaves date and status after empty.
        {2, QStringLiteral("Pas de réponse"), false, QString(), 0},
        {3, QStringLiteral("En attente"), false, QString(), 1},
        {4, QString(), false, QString(), -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Record);
        const QStringList cells = Row(form, r.Record);
        // An empty Status in the table means the text is not checked, as for status 7, not that
        // the cell must be empty.
        if (!r.Status.isEmpty()) {
            EXPECT_EQ(cells[3], r.Status);
        }
        EXPECT_EQ(cells[4].isEmpty(), !r.Dated) << cells[4].toStdString();
        EXPECT_EQ(cells[5], r.After);
        EXPECT_EQ(form.Grid()->GetRecordImageIndex(r.Record), r.Image);
    }
    // Names are shown as they are, markup included.
    EXPECT_EQ(Row(form, 0).mid(0, 3), (QStringList{"E01", "<b>Siège</b>", "Nord"}));
    // A short item fills what it has; a long one does not spill into the status.
    EXPECT_EQ(Row(form, 4).mid(0, 3), (QStringList{"E05", "", ""}));
    // The fourth value, "en trop", is dropped: the cell after REGION still shows the status, here
    // 0 with an answer.
    EXPECT_EQ(Row(form, 5).mid(0, 4), (QStringList{"E06", "Nice", "Sud", "En attente"}));
    // Key and validation values are bold, the others not.
    EXPECT_TRUE(form.Grid()->IsBold(0, 2));
    EXPECT_FALSE(form.Grid()->IsBold(0, 3));
    EXPECT_TRUE(form.Grid()->IsBold(0, 4));
    // Same column as the bold REGION above, but this item has no value there, so bold follows each
    // item's value and not the column.
    EXPECT_FALSE(form.Grid()->IsBold(4, 4));
    EXPECT_FALSE(form.Grid()->IsBold(0, form.Grid()->StatusColumn()));
    form.resize(900, 420);
    // Ticked only for the picture, once the checks are done.
    form.Grid()->SetTicked(1, true);
    SaveWindowShot(form, "HX_VALIDATION_SHOTS", QStringLiteral("selection-fr.png"));
}

// Each case acts on a new form, presses OK, then compares the result, the message and the mark on
// every item. A refused OK must leave all marks false as well, although List sets them to true.
TEST_F(SelectionTest, OkMarksTheTickedItemsAndRefusesWhenNoneIsTicked)
{
    const std::vector<TItem> items = {{{"E01", "A", "N"}, true, 0, 0, 0},
                                      {{"E02", "B", "S"}, false, 0, 0, 0},
                                      {{"E03", "C", "S"}, true, 2, 0, 0}};
    const struct {
        const char* Name;
        std::function<void(TfrmHxSelectValidationValues&)> Act;
        bool Accepted;
        std::vector<bool> Selected;
    } cases[] = {
        {"nothing ticked", [](TfrmHxSelectValidationValues&) {}, false, {false, false, false}},
        {"one ticked", [](TfrmHxSelectValidationValues& f) { f.Grid()->SetTicked(2, true); }, true,
         {false, false, true}},
        {"select all", [](TfrmHxSelectValidationValues& f) { f.dxbtnSelectAll->trigger(); }, true, {true, true, true}},
        {"select all then deselect all",
         [](TfrmHxSelectValidationValues& f) {
             f.dxbtnSelectAll->trigger();
             f.dxbtnDeselectAll->trigger();
         },
         false, {false, false, false}},
        {"ticked by a click in the tick cell",
         [](TfrmHxSelectValidationValues& f) {
             // The tick cell has a place on screen only once the view is laid out, so the form is
             // sized, shown and its events processed before visualRect is asked.
             f.resize(800, 400);
             f.show();
             QCoreApplication::processEvents();
             const QModelIndex cell = f.Grid()->View()->IndexOfRecord(1);
             QWidget* viewport = f.Grid()->Grid()->viewport();
             const QPoint at = f.Grid()->Grid()->visualRect(cell.siblingAtColumn(0)).center();
             // visualRect answers in viewport coordinates, so the events go to the viewport. The
             // left button counts as held during the press and no longer at the release.
             for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                 QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                 QApplication::sendEvent(viewport, &event);
             }
         },
         true, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto list = List(items);
        TfrmHxSelectValidationValues form(nullptr);
        form.Prepare(list.get());
        // The environment lives through all the cases, so boxes recorded by an earlier refusal are
        // dropped first.
        m_env.Boxes->Boxes.clear();
        c.Act(form);
        // Called directly, without a modal loop; a new dialog's result is not Accepted, so a
        // refusal simply leaves it as it was.
        form.btnOKClick();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.Accepted);
        EXPECT_EQ(m_env.Boxes->Texts(),
                  c.Accepted ? QStringList() : QStringList{QStringLiteral("Il faut sélectionner au moins une entité.")});
        for (int i = 0; i < list->Count(); ++i)
            EXPECT_EQ(list->GetItem(i)->Selected, c.Selected[static_cast<size_t>(i)]) << i;
    }
}

// A null list and a list without items must behave alike: no columns, no records, and an OK that
// refuses.
TEST_F(SelectionTest, AnEmptyListBuildsNothingAndCannotBeConfirmed)
{
    for (const bool none : {true, false}) {
        auto list = List({});
        TfrmHxSelectValidationValues form(nullptr);
        form.Prepare(none ? nullptr : list.get());
        EXPECT_EQ(form.Grid()->View()->ColumnCount(), 0);
        EXPECT_EQ(form.Grid()->View()->RecordCount(), 0);
        // Selecting all of nothing must not count as a selection.
        form.dxbtnSelectAll->trigger();
        form.btnOKClick();
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    // One refusal for each of the two passes; the boxes are not cleared in between.
    EXPECT_EQ(m_env.Boxes->Boxes.size(), 2u);
}

// Stands outside the fixture, whose environment is fixed to French, and makes one for each
// language instead.
TEST(SelectionTexts, FollowTheLanguage)
{
    const struct {
        unsigned char Language;
        QStringList Texts;
    } cases[] = {
        {lgFrench, {"Sélection des entités à relancer", "Exécuter", "Annuler", "Sélectionner tout", "Déselectionner tout",
                    "Statut", "Dernière validation/invalidation", "Statut après ce changement", "Pas de réponse"}},
        {lgEnglish, {"Entities for follow-up selection", "Execute", "Cancel", "Select all", "Deselect all", "Status",
                     "Last validation/invalidation", "Status after this change", "No answer"}},
    };
    for (const auto& c : cases) {
        TFormTestEnvironment env(c.Language);
        // With a single value the status columns move left to 3, 4 and 5, against 5, 6 and 7 with
        // three values. Having no answer makes cell 3 show that label, the last text compared.
        auto list = List({{{"E01"}, false, 0, 0, 0}});
        TfrmHxSelectValidationValues form(nullptr);
        form.Prepare(list.get());
        const TcxOmbrelGridTableView& view = *form.Grid()->View();
        EXPECT_EQ((QStringList{form.windowTitle(), form.btnOK->text(), form.btnCancel->text(),
                               form.dxbtnSelectAll->text(), form.dxbtnDeselectAll->text(), view.Column(3)->Caption,
                               view.Column(4)->Caption, view.Column(5)->Caption, view.DisplayText(0, 3)}),
                  c.Texts);
        EXPECT_GE(form.minimumWidth(), 500);
        EXPECT_GE(form.minimumHeight(), 400);
    }
}

} // namespace
