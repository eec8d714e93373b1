// A questionnaire sheet in the sheet view, one cell of every kind, worked
// with the keyboard as a respondent would: each input goes through its
// component, the pattern key and the undo record; a refused text leaves
// everything as it was; Delete empties the input cells by their rules.

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxPresenter.h"
#include "qst/core/QstAttachment.h"
#include "qst/core/QstCancelStack.h"
#include "qst/core/QstComponents.h"
#include "qst/core/QstSheet.h"
#include "qst/core/QstWorkbook.h"
#include "qst/core/Questionnaire.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TBoxes : public IMessageBoxPresenter {
public:
    int Show(const QString& text, const QString&, unsigned) override
    {
        boxes << text;
        return IDOK;
    }
    QStringList boxes;
};

class QstSheetView : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!TLanguageManager::Instance())
            TLanguageManager::CreateInstance();
        TLanguageManager::Instance()->SetLanguage(static_cast<unsigned char>(GetParam()));
        if (!TOperatorCharTable::IsInitialized())
            TOperatorCharTable::Initialize();
        LoadAttachmentBitmaps();
        SetMessageBoxPresenter(boxes);
        q = std::make_unique<TQuestionnaire>(TQuestionnaire::Answer, &factory);
        sheet = static_cast<TQstSheet*>(q->Workbook().AddSheet(QStringLiteral("Page")));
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
        for (int row = 2; row <= 8; ++row)
            sheet->RowHeader().SetSize(row - 1, 30);
        sheet->ColHeader().SetSize(1, 300);
        window.resize(640, 360);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view().setGeometry(0, 0, 640, 360);
        view().ViewInfo().Recalculate();
        view().Refresh();
    }
    void TearDown() override
    {
        q.reset();
        SetMessageBoxPresenter(nullptr);
        FreeAttachmentBitmaps();
        TLanguageManager::Instance()->SetLanguage(lgFrench);
    }
    TssSheetView& view() { return *static_cast<TssShownWorkbook&>(*q->Workbook().View()).View(); }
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
    void Put(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }
    QString Text(int col, int row) const { return sheet->GetCellEditText(col, row); }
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
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view();
        QTest::keyClick(target, Qt::Key(key), Qt::NoModifier);
        (void)text;
        QApplication::processEvents();
    }
    void Type(const QString& text)
    {
        for (const QChar c : text) {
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

    std::shared_ptr<TBoxes> boxes = std::make_shared<TBoxes>();
    QWidget window;
    TssShownWorkbookFactory factory{&window};
    std::unique_ptr<TQuestionnaire> q;
    TQstSheet* sheet = nullptr;
};

TEST_P(QstSheetView, EveryKindByTheKeyboard)
{
    const bool french = GetParam() == lgFrench;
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
    EXPECT_EQ(q->CancelStack().Count(), 7);
    // A refused text: the component's message, nothing changed.
    q->Modified = false;
    const int recorded = q->CancelStack().Count();
    Select(2, 6);
    Type(QStringLiteral("abc"));
    Key(Qt::Key_Return);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes.front(), french ? "abc n'est pas une valeur entière." : "abc is not an integer value.");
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
    Shot("every-kind-answered");
    // Delete on the selection: the check box FALSE, the scroll bar at its minimum, the text empty, labels kept.
    Select(1, 2, 2, 8);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(2, 2), no);
    EXPECT_EQ(Text(2, 3), QString());
    EXPECT_EQ(Text(2, 5), "0");
    EXPECT_EQ(Text(2, 6), QString());
    EXPECT_EQ(Text(1, 2), "Check box");
    EXPECT_EQ(q->CancelStack().Top().Caption, french ? "Effacer" : "Clear");
}

INSTANTIATE_TEST_SUITE_P(Languages, QstSheetView, ::testing::Values(int(lgFrench), int(lgEnglish)),
                         [](const auto& info) { return info.param == lgFrench ? "French" : "English"; });

} // namespace
