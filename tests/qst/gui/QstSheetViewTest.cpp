// A questionnaire sheet in the sheet view, one cell of every kind, worked
// with the keyboard as a respondent would: each input goes through its
// component, the pattern key and the undo record; a refused text leaves
// everything as it was; Delete empties the input cells by their rules.

#include "support/gui/RecordedBoxes.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxPresenter.h"
#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstCancelStack.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/interaction/QstDesktop.h"
#include "qst/gui/QstViewHost.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The file dialog answers with the file a test put there.
class TChosenFile : public IQstDesktop {
public:
    bool OpenAddress(const QUrl&) override { return false; }
    TShellOpenResult OpenDocument(const QString&) override { return {kShellNoAssociation, QString()}; }
    // Stands for the user's pick: a test sets the path before the key that opens the dialog.
    QString ChooseFileToOpen(const QString&) override { return chosen; }
    QString ChooseFileToSave(const QString&, const QString&, const QString&) override { return {}; }
    void NotifyMainWindow(int, int) override {}
    QString chosen;
};

// Shows a page with labels in column A and components in column B, rows 2 to 8, in a real window.
// The parameter is the language, set before the questionnaire is built. Cell helpers count columns
// and rows from 1, while headers and selections count from 0.
class QstSheetView : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(static_cast<unsigned char>(GetParam()));
        if (!TOperatorCharTable::IsInitialized())
            TOperatorCharTable::Initialize();
        // Paired with FreeAttachmentBitmaps in TearDown.
        LoadAttachmentBitmaps();
        SetMessageBoxPresenter(boxes);
        SetQstDesktop(desktop);
        q = std::make_unique<TQuestionnaire>(TQuestionnaire::Answer, &factory, TQstViewHost::Factory());
        sheet = q->Workbook().AddQstSheet(QStringLiteral("Page"));
        sheet->ColHeader().SetSize(0, 140);
        const auto label = [&](int row, const char* text) { Put(1, row, QString::fromUtf8(text)); };
        auto* box = Bind<TQstComponentCheckBox>(2, 2);
        box->Title = QStringLiteral("I agree");
        label(2, "Check box");
        auto* radio = Bind<TQstComponentRadiogroup>(2, 3);
        radio->Columns = 3;
        List(2, 3);
        label(3, "Radio group");
        Bind<TQstComponentCombo>(2, 4);
        List(2, 4);
        label(4, "Combo");
        auto* bar = Bind<TQstComponentScrollBar>(2, 5);
        // With a step of 2 from the initial 0, two plus keys give 4, the value the keyboard test
        // expects.
        bar->Max = 10;
        bar->Increment = 2;
        Put(2, 5, QStringLiteral("0"));
        label(5, "Scroll bar");
        Bind<TQstComponentEdit>(2, 6)->Constraint.Kind = TQstEditConstraint::Integer;
        label(6, "Integer");
        Bind<TQstComponentDate>(2, 7);
        label(7, "Date");
        Bind<TQstComponentAttachment>(2, 8);
        label(8, "Attachment");
        // Rows 2 to 8 are header indexes 1 to 7, hence the row - 1.
        for (int row = 2; row <= 8; ++row)
            sheet->RowHeader().SetSize(row - 1, 30);
        sheet->ColHeader().SetSize(1, 300);
        window.resize(640, 360);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Under a real X server the keys reach only the active window.
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        view().setGeometry(0, 0, 640, 360);
        // The layout is worked out again after the resize, so that ViewInfo describes the cells at
        // their final sizes.
        view().ViewInfo().Recalculate();
        view().Refresh();
    }
    void TearDown() override
    {
        // The questionnaire goes first, while the desktop, the message boxes and the attachment
        // bitmaps it may use are still in place.
        q.reset();
        SetQstDesktop(nullptr);
        SetMessageBoxPresenter(nullptr);
        FreeAttachmentBitmaps();
        Languages()->SetLanguage(lgFrench);
    }
    // The casts are unchecked: they hold only while the workbook's view comes from the
    // shown-workbook factory given in SetUp. Not to be called once q is reset.
    TssSheetView& view() { return *static_cast<TssShownWorkbook&>(*q->Workbook().View()).View(); }
    // Names the component after its row, C2 to C8 in SetUp, so two components bound in one row
    // would share a name. The link test relies on these names.
    template <typename T>
    T* Bind(int col, int row)
    {
        auto* c = new T(q.get());
        c->SetName(QStringLiteral("C%1").arg(row));
        q->SetCellComponent(*sheet, ssPoint(col, row), c);
        return c;
    }
    void List(int col, int row)
    {
        const TssCell cell(sheet, col, row);
        TssCell(sheet, col, row).SetDataSource(sheet->AddDataSource(TssDataSource::CreateFixedList(
            cell, {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")})));
    }
    // Writes straight to the sheet, without a keyboard or component. SetUp's calls leave no undo
    // entry: the first Space in the keyboard test brings the count to 1.
    void Put(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }
    QString Text(int col, int row) const { return sheet->GetCellEditText(col, row); }
    // Makes one cell active, or, with right and bottom both given, replaces the selection by a
    // block. Select(1, 2, 2, 8) becomes columns 0 to 1 and rows 1 to 7, that is A2:B8. Focus
    // returns to the view so that the next key reaches it.
    void Select(int col, int row, int right = -1, int bottom = -1)
    {
        q->Workbook().SelectCell(sheet, col - 1, row - 1, false);
        if (right > 0) {
            sheet->Selection().Clear();
            sheet->Selection().Add(TRect{col - 1, row - 1, right - 1, bottom - 1});
            sheet->Selection().UpdateKind();
        }
        view().setFocus();
    }
    void Key(int key, const QString& text = QString())
    {
        // An open cell editor has the focus and must get the key; the view is the fallback when
        // nothing has it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view();
        QTest::keyClick(target, Qt::Key(key), Qt::NoModifier);
        (void)text;
        QApplication::processEvents();
    }
    void Type(const QString& text)
    {
        for (const QChar c : text) {
            // Looked up again for each character, because the first one may open an editor that
            // must receive the rest.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view();
            QTest::keyClick(target, c.toLatin1());
        }
        QApplication::processEvents();
    }
    void Shot(const char* name)
    {
        const QByteArray folder = qgetenv("HX_QST_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        window.grab().save(QStringLiteral("%1/%2-%3.png")
                               .arg(QString::fromLocal8Bit(folder), QLatin1String(name),
                                    GetParam() == lgFrench ? QStringLiteral("fr") : QStringLiteral("en")));
    }

    std::shared_ptr<TRecordedBoxes> boxes = std::make_shared<TRecordedBoxes>();
    std::shared_ptr<TChosenFile> desktop = std::make_shared<TChosenFile>();
    QTemporaryDir files;
    // Declared before the factory that keeps its address and before q, so that it is destroyed
    // after both.
    QWidget window;
    TssShownWorkbookFactory factory{&window};
    std::unique_ptr<TQuestionnaire> q;
    TQstSheet* sheet = nullptr;
};

TEST_P(QstSheetView, EveryKindByTheKeyboard)
{
    const bool french = GetParam() == lgFrench;
    // The text of TRUE and FALSE depends on the language, so it is read from the workbook.
    const QString yes = q->Workbook().GetBooleanText(true);
    const QString no = q->Workbook().GetBooleanText(false);
    Shot("every-kind-empty");
    // Check box: Space toggles, recorded.
    Select(2, 2);
    Key(Qt::Key_Space);
    EXPECT_EQ(Text(2, 2), yes);
    EXPECT_EQ(q->CancelStack().Count(), 1);
    // Radio group: Space goes to the next item.
    Select(2, 3);
    Key(Qt::Key_Space);
    // The cell starts empty, so the first Space takes the first item rather than the second.
    EXPECT_EQ(Text(2, 3), "Red");
    Key(Qt::Key_Space);
    EXPECT_EQ(Text(2, 3), "Green");
    EXPECT_EQ(q->CancelStack().Count(), 3);
    // Scroll bar: + and - step by the increment; - at the minimum records nothing.
    Select(2, 5);
    Key(Qt::Key_Plus, QStringLiteral("+"));
    Key(Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_EQ(Text(2, 5), "4");
    EXPECT_EQ(q->CancelStack().Count(), 5);
    Key(Qt::Key_Minus, QStringLiteral("-"));
    Key(Qt::Key_Minus, QStringLiteral("-"));
    Key(Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(Text(2, 5), "0");
    // Three minus keys go from 4 to 2 to 0 and then stay there: two entries more than 5, not
    // three.
    EXPECT_EQ(q->CancelStack().Count(), 7);
    // A refused text: the component's message, nothing changed.
    q->Modified = false;
    // Later counts are relative to this one, 7 at this point, and the flag is cleared because the
    // earlier inputs may have set it.
    const int recorded = q->CancelStack().Count();
    Select(2, 6);
    Type(QStringLiteral("abc"));
    Key(Qt::Key_Return);
    ASSERT_EQ(boxes->Texts.size(), 1);
    EXPECT_EQ(boxes->Texts.front(), french ? "abc n'est pas une valeur entière." : "abc is not an integer value.");
    // If the refusal left an editor open with the focus, Escape closes it before the cell is read.
    // The view's viewport counts as the view itself.
    if (QApplication::focusWidget() != &view() && QApplication::focusWidget() != view().viewport())
        Key(Qt::Key_Escape);
    EXPECT_EQ(Text(2, 6), QString());
    EXPECT_EQ(q->CancelStack().Count(), recorded);
    EXPECT_FALSE(q->Modified);
    Select(2, 6);
    Type(QStringLiteral("42"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(2, 6), "42");
    EXPECT_EQ(q->CancelStack().Count(), recorded + 1);
    // Combo: the list editor holds the cell's items; the chosen one is stored and recorded.
    Select(2, 4);
    Key(Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    combo->setCurrentIndex(2);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(2, 4), "Blue");
    EXPECT_EQ(q->CancelStack().Count(), recorded + 2);
    // Attachment: F2 attaches the chosen file.
    QFile file(files.filePath(QStringLiteral("notes.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    // Closed first so that the content is on disk when F2 attaches the file.
    file.close();
    desktop->chosen = file.fileName();
    Select(2, 8);
    Key(Qt::Key_F2);
    // The cell shows the bare file name, not the path the dialog returned.
    EXPECT_EQ(Text(2, 8), "notes.pdf");
    EXPECT_EQ(q->CancelStack().Count(), recorded + 3);
    // Shown at once: the buttons, the name and the file's icon above it.
    const TssViewInfoData& shown = view().ViewInfo().Data();
    // One entry for each brick that has images, so the comparison below checks two things: a
    // single brick has any, and it has four.
    std::vector<size_t> images;
    for (int c = 0; c < shown.UsedCols; ++c)
        for (int r = 0; r < shown.UsedRows; ++r)
            if (!shown.Brick(c, r).Images.empty())
                images.push_back(shown.Brick(c, r).Images.size());
    EXPECT_EQ(images, std::vector<size_t>{4});
    Shot("every-kind-answered");
    // Delete on the selection: the check box FALSE, the scroll bar at its minimum, the text empty, labels kept.
    Select(1, 2, 2, 8);
    // The block takes in the labels of column A as well, which must survive.
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(2, 2), no);
    EXPECT_EQ(Text(2, 3), QString());
    EXPECT_EQ(Text(2, 5), "0");
    EXPECT_EQ(Text(2, 6), QString());
    EXPECT_EQ(Text(2, 8), QString());
    // Beyond the empty text, the attachment cell must hold no content at all.
    EXPECT_TRUE(sheet->GetCellInfo(2, 8)->HasNoContent());
    EXPECT_EQ(Text(1, 2), "Check box");
    EXPECT_EQ(q->CancelStack().Top().Caption, french ? "Effacer" : "Clear");
}

// The link names a component, not a cell address: C6 is the component SetUp bound in B6. Read as
// an address it would select column 2 (0-based) instead of column 1.
TEST_P(QstSheetView, ClickedLinkSelectsItsComponentCell)
{
    q->SetCellComponent(*sheet, ssPoint(1, 10), new TQstComponentHyperlink(q.get()));
    auto link = std::make_unique<TssHyperlink>(TssCell(sheet, 1, 10));
    link->SetFormulaText(QStringLiteral("=\"qsth://C6\""), q->Workbook().FormatSettings(), flEN);
    // The sheet takes over the link here, so link is empty afterwards.
    TssCell(sheet, 1, 10).SetHyperlink(sheet->AddHyperlink(std::move(link)));
    Select(1, 1);
    // The click goes directly to the cell input handler, with a 1-based point, so no mouse
    // position is needed.
    q->Workbook().Host().CellInput()->CellClick(sheet, ssPoint(1, 10));
    EXPECT_EQ(sheet->Selection().GetActiveCell(), (TPoint{1, 5})); // B6, 0-based
}

// Runs each TEST_P above twice, and the suffix French or English tells the runs apart in the
// results.
INSTANTIATE_TEST_SUITE_P(Languages, QstSheetView, ::testing::Values(int(lgFrench), int(lgEnglish)),
                         [](const auto& info) { return info.param == lgFrench ? "French" : "English"; });

} // namespace
