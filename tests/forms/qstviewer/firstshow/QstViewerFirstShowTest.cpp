// What fails while the questionnaire viewer first shows a document (its load,
// its first layout, its first paint) or while the answers window first shows:
// the user gets the error and then no window, never a crash. The failures
// come from the document (a component kind whose answer to the layout
// raises, a picture that raises when it is painted) or from the reader the
// test installs. The error dialog is
// the program's own, modal, as the guard shows it.

#include "../../lists/ListOpsFixture.h"
#include "../../answers/AnswersTestSupport.h"

#include "QstxPack.h"

#include "common/base/HxException.h"
#include "common/gui/ErrorWithLogDetailsPresenter.h"
#include "common/lang/LanguageManager.h"
#include "forms/answers/AnswerWindowSupport.h"
#include "forms/answers/ListReponseGrid.h"
#include "forms/answers/QstViewerOwner.h"
#include "forms/qstviewer/HxQstViewer.h"
#include "forms/support/FormTestSupport.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/io/QstReader.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QTimer>

namespace {

const QString kFixtures = QStringLiteral(HX_SOURCE_DIR "/tests/qst/fixtures");

enum class TStep { None, Layout, Paint };

// Where the document fails, and where it did.
struct TInjected {
    TStep At = TStep::None;
    int Raised = 0;
    bool RaisedInPaint = false;
};
TInjected gInjected;

// True while a sheet view of a shown window paints.
bool SheetViewPainting()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (const TssSheetView* view : top->findChildren<TssSheetView*>())
            if (view->viewport()->testAttribute(Qt::WA_WState_InPaintEvent))
                return true;
    return false;
}

void RaiseAt(TStep step)
{
    if (gInjected.At != step)
        return;
    ++gInjected.Raised;
    gInjected.RaisedInPaint = SheetViewPainting();
    throw Exception(QStringLiteral("Injected failure of the view"));
}

// An edit box whose view answer (is the cell complete, asked by the layout
// to mark the cells that need attention) raises when the test says so.
class TFailingEdit : public TQstComponentEdit {
public:
    using TQstComponentEdit::TQstComponentEdit;
    bool IsCellComplete(TssSheet& sheet, int col, int row) const override
    {
        RaiseAt(TStep::Layout);
        return TQstComponentEdit::IsCellComplete(sheet, col, row);
    }
};

// A picture on the shown sheet whose graphic, asked for when the sheet
// paints its drawings, raises when the test says so.
class TFailingPicture : public ISheetPicture {
public:
    TFailingPicture()
    {
        m_anchor.FromX = m_anchor.FromY = 914400 / 4;
        m_anchor.Width = m_anchor.Height = 914400;
        m_graphic.fill(Qt::blue);
    }
    const QImage& GetGraphic() const override
    {
        RaiseAt(TStep::Paint);
        return m_graphic;
    }
    void LoadGraphic(const QString&) override {}
    void SetGraphic(const QImage& graphic) override { m_graphic = graphic; }
    std::shared_ptr<ISheetPicture> Clone(TssSheet*) const override { return std::make_shared<TFailingPicture>(); }
    void SetMacro(const QString&) override {}
    QString GetMacro() const override { return QString(); }
    void SetAnchor(const TssDrawingAnchor& anchor) override { m_anchor = anchor; }
    TssDrawingAnchor GetAnchor() const override { return m_anchor; }
    void SetVisible(bool) override {}
    bool IsVisible() const override { return true; }
    int GetZOrder() const override { return 0; }
    void SetZOrder(int) override {}
    bool IsClickable() const override { return false; }
    bool ReferencesArea(TssSheet*, const TssRect&) const override { return false; }
    bool ShiftReferences(TssSheet*, const TssRect&, int) override { return false; }

private:
    TssDrawingAnchor m_anchor;
    QImage m_graphic{16, 16, QImage::Format_RGB32};
};

// The program's readers; raises instead of loading when told to.
class TFailingReaders : public TQstDocumentReaders {
public:
    bool LoadArchive(TQuestionnaire& questionnaire, QIODevice& archive, bool structureOnly,
                     QString& message) override
    {
        if (Raise)
            throw Exception(QStringLiteral("Injected failure of the reader"));
        if (!TQstDocumentReaders::LoadArchive(questionnaire, archive, structureOnly, message))
            return false;
        // Every document read carries the picture on the sheet it shows first.
        if (TssSheet* shown = questionnaire.Workbook().GetActiveSheet())
            shown->Pictures().push_back(std::make_shared<TFailingPicture>());
        return true;
    }
    bool Raise = false;
};

QByteArray Archive(const QString& fixture)
{
    const QString folder = kFixtures + QLatin1Char('/') + fixture;
    QList<QPair<QString, QByteArray>> parts;
    for (const QString& entry : QstxFolderEntries(folder)) {
        QFile file(folder + QLatin1Char('/') + entry);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
        parts.append({entry, file.readAll()});
    }
    return PackQstxParts(parts);
}

// Records the error dialogs, then shows the program's own, modal: the
// nested event loop is what a real failure gets.
class TShownErrorDialogs : public IErrorDialogPresenter {
public:
    void ShowError(const QString& message, const QString& details, const QString& caption, QObject* owner) override
    {
        Errors << message;
        OnNextModal([](QDialog& dialog) { dialog.accept(); });
        TErrorWithLogDetailsPresenter().ShowError(message, details, caption, owner);
    }
    QStringList Errors;
};

class QstViewerFirstShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallCalculationEngine();
        InstallChartGraphics();
        QstComponentRegistry::RegisterStandardKinds();
        QstComponentRegistry::RegisterComponentClass(
            u'e', [](TQuestionnaire* q) -> TQstComponentDefinition* { return new TFailingEdit(q); });
        TQuestionnaire::SetDefaultReaders(m_readers);
        SetErrorDialogPresenter(m_errors);
        gInjected = {};
    }
    void TearDown() override
    {
        gInjected = {};
        SetErrorDialogPresenter(m_env.ErrorDialogs);
        TQuestionnaire::SetDefaultReaders(nullptr);
        QstComponentRegistry::Clear();
    }
    // Opens the answered fixture; true when a viewer window came of it.
    bool Open()
    {
        THxQstViewerDialog dialog;
        auto document = std::make_unique<QBuffer>();
        document->setData(Archive(QStringLiteral("answered")));
        const bool shown =
            dialog.ShowAnswer(&m_owner, nullptr, nullptr, {}, QStringLiteral("Orders.qstx"), std::move(document));
        QApplication::processEvents();
        return shown;
    }
    QList<QWidget*> Viewers() const
    {
        QList<QWidget*> viewers;
        for (QObject* child : m_owner.children())
            if (auto* viewer = dynamic_cast<TfrmHxQstViewer*>(child))
                viewers << viewer;
        return viewers;
    }

    TFormTestEnvironment m_env;
    std::shared_ptr<TFailingReaders> m_readers = std::make_shared<TFailingReaders>();
    std::shared_ptr<TShownErrorDialogs> m_errors = std::make_shared<TShownErrorDialogs>();
    TfrmHxQstViewerOwner m_owner;
};

TEST_F(QstViewerFirstShowTest, AFailureAtEachStepShowsTheErrorAndLeavesNoWindow)
{
    // Without a failure the document opens: the injection alone breaks it.
    ASSERT_TRUE(Open());
    ASSERT_EQ(Viewers().size(), 1);
    EXPECT_TRUE(Viewers().front()->isVisible());
    delete Viewers().front();
    EXPECT_EQ(m_owner.ViewerCount(), 0);

    // The load: a reader that raises instead of answering.
    m_readers->Raise = true;
    EXPECT_FALSE(Open());
    m_readers->Raise = false;
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Injected failure of the reader")});
    EXPECT_TRUE(Viewers().isEmpty());

    for (const TStep step : {TStep::Layout, TStep::Paint}) {
        SCOPED_TRACE(step == TStep::Layout ? "layout" : "paint");
        m_errors->Errors.clear();
        gInjected = {};
        gInjected.At = step;
        EXPECT_FALSE(Open());
        EXPECT_GT(gInjected.Raised, 0);
        EXPECT_EQ(gInjected.RaisedInPaint, step == TStep::Paint);
        // One error, told once the show was over; no window left behind.
        EXPECT_EQ(m_errors->Errors, QStringList{QStringLiteral("Injected failure of the view")});
        EXPECT_TRUE(Viewers().isEmpty());
        EXPECT_EQ(m_owner.ViewerCount(), 0);
        gInjected.At = TStep::None;
    }
    // The owner is not held open by a viewer that never showed.
    m_owner.show();
    m_owner.done(QDialog::Rejected);
    EXPECT_FALSE(m_owner.isVisible());
}

// A part of a window that raises in its first layout (its resize) or its
// first paint, as the test tells it.
class TFailingPart : public QWidget {
public:
    TFailingPart(QWidget* parent, TStep at) : QWidget(parent), m_at(at) { setGeometry(0, 0, 50, 50); }
    int Raised = 0;

protected:
    void resizeEvent(QResizeEvent*) override { Raise(TStep::Layout); }
    void paintEvent(QPaintEvent*) override { Raise(TStep::Paint); }

private:
    void Raise(TStep step)
    {
        if (step != m_at)
            return;
        ++Raised;
        throw Exception(QStringLiteral("Injected failure of the window"));
    }
    TStep m_at;
};

class AnswersWindowFirstShowTest : public answers::AnswersTest {
protected:
    void SetUp() override
    {
        AnswersTest::SetUp();
        SetErrorDialogPresenter(m_errors);
    }
    void TearDown() override
    {
        SetErrorDialogPresenter(m_env.ErrorDialogs);
        AnswersTest::TearDown();
    }
    std::shared_ptr<TShownErrorDialogs> m_errors = std::make_shared<TShownErrorDialogs>();
};

TEST_F(AnswersWindowFirstShowTest, AFailureInTheFirstLayoutOrPaintShowsTheErrorAndNoWindow)
{
    THxCampagne campaign = answers::BudgetCampaign(true);
    {
        // Without a failure the window runs modally until it is closed.
        TfrmHxListReponseGrid window(nullptr, m_dialogs);
        ASSERT_TRUE(window.Prepare(m_session->Clone(), &campaign));
        OnNextModal([](QDialog& dialog) { dialog.accept(); });
        EXPECT_EQ(ExecAfterFirstShow(window), QDialog::Accepted);
        EXPECT_TRUE(m_errors->Errors.isEmpty());
    }
    for (const TStep step : {TStep::Layout, TStep::Paint}) {
        SCOPED_TRACE(step == TStep::Layout ? "layout" : "paint");
        m_errors->Errors.clear();
        TfrmHxListReponseGrid window(nullptr, m_dialogs);
        ASSERT_TRUE(window.Prepare(m_session->Clone(), &campaign));
        auto* part = new TFailingPart(&window, step);
        // Were the window to run, this would close it; it must not run.
        bool ran = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() == &window) {
                ran = true;
                window.reject();
            }
        });
        closer.start(10);
        EXPECT_EQ(ExecAfterFirstShow(window), 2);
        EXPECT_FALSE(ran);
        EXPECT_GT(part->Raised, 0);
        EXPECT_EQ(m_errors->Errors, QStringList{QStringLiteral("Injected failure of the window")});
        EXPECT_FALSE(window.isVisible());
    }
}

} // namespace
