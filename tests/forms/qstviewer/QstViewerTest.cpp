// The questionnaire viewer of the answers windows against the stateful fake
// over the demo data: what it offers for the answer it shows, what it sends
// to validate or invalidate it, the export it allows, its pages, the
// documents it refuses, and how it leaves its owner.

#include "../lists/ListOpsFixture.h"

#include "QstxPack.h"
#include "support/print/PdfTools.h"
#include "support/print/PreviewPages.h"
#include "support/gui/RecordedBoxes.h"
#include "support/gui/ShownWindows.h"
#include "support/qst/ConditionedAnswer.h"
#include "support/qst/MetafileShots.h"
#include "support/qst/QstxBuilder.h"
#include "support/qst/QstxHostile.h"

#include "common/gui/ProgressDialog.h"
#include "common/gui/QtMessageBoxPresenter.h"
#include "common/lang/LanguageManager.h"
#include "common/progress/WorkTurns.h"
#include "common/text/FormatDateTime.h"
#include "common/text/Collation.h"
#include "common/text/LocaleFormats.h"
#include "common/messages/MessageBoxPresenter.h"
#include "fakeserver/FakeModuleCampaignShared.h"
#include "fakeserver/FakeModuleShared.h"
#include "forms/answers/QstViewerOwner.h"
#include "forms/qstviewer/ExportToExcelResult.h"
#include "forms/qstviewer/HxQstViewer.h"
#include "forms/support/DesktopServices.h"
#include "forms/validation/ValidationComment.h"
#include "hxclient/objects/HxAnswer.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/interaction/QstDesktop.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/gui/TfrmQstClipboardAskPastePattern.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/print/dxPSCore.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/paint/ssTabControlPainter.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QLabel>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonArray>
#include <QMessageBox>
#include <QRegularExpression>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

const QString kFixtures = QStringLiteral(HX_SOURCE_DIR "/tests/qst/fixtures");

class TSaveDouble : public IFileDialogService {
public:
    QString ChooseFileToOpen(QWidget*, const QString&, const QString&) override { return {}; }
    QString ChooseFileToSave(QWidget*, const QString&, const QString& proposed, const QString& filter,
                             const QString& suffix) override
    {
        Proposed = proposed;
        Filter = filter;
        Suffix = suffix;
        return Answer;
    }
    QString Proposed, Filter, Suffix, Answer;
};

// The parts of a fixture folder, some replaced, packed as the server sends them.
QByteArray Archive(const QString& fixture, const QHash<QString, QByteArray>& replaced = {})
{
    const QString folder = kFixtures + QLatin1Char('/') + fixture;
    QList<QPair<QString, QByteArray>> parts;
    for (const QString& entry : QstxFolderEntries(folder)) {
        QFile file(folder + QLatin1Char('/') + entry);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
        parts.append({entry, replaced.value(entry, file.readAll())});
    }
    return PackQstxParts(parts);
}

std::unique_ptr<QIODevice> Document(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    return buffer;
}

// A document on a slow medium: its first read lasts until a progress window
// shows (or the load is cancelled), however fast the machine reads the
// rest; `waited` is set then. No buffer, whose bytes a load would take
// without reading them.
class TSlowMedium : public QIODevice {
public:
    TSlowMedium(const QByteArray& bytes, bool& waited) : m_bytes(bytes), m_waited(waited)
    {
        m_waited = false;
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        if (!m_waited) {
            m_waited = true;
            const QDeadlineTimer deadline(60000);
            while (!ProgressShown() && !deadline.hasExpired()) {
                try {
                    GiveWorkTurn();
                } catch (const EWorkCancelled&) {
                    // The load stops at its own next turn.
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        const qint64 n = std::clamp<qint64>(m_bytes.size() - pos(), 0, most);
        std::memcpy(data, m_bytes.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static bool ProgressShown()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (dynamic_cast<TProgressDialog*>(top) && top->isVisible())
                return true;
        return false;
    }
    const QByteArray m_bytes;
    bool& m_waited;
};

const QByteArray kAllowExport = R"(<props version="7" ppi="96" AllowExcelExport="1"/>)";
const QByteArray kStamp = R"(<hxserverinfo csntId="1A" qsntId="2B"><repo>Budget</repo><ConsoAddr/>)"
                          R"(<sentaddress>someone@example.invalid</sentaddress><DocumentName>Orders-2026.qstx</DocumentName>)"
                          R"(<URLPublication>http://127.0.0.1/</URLPublication></hxserverinfo>)";

// The viewers that `owner` made and that still exist.
QList<TfrmHxQstViewer*> ViewersOf(const QObject& owner)
{
    QList<TfrmHxQstViewer*> viewers;
    for (QObject* child : owner.children())
        if (auto* viewer = dynamic_cast<TfrmHxQstViewer*>(child))
            viewers << viewer;
    return viewers;
}

// The file dialog of an attachment answers with the file a test put there.
class TChosenFile : public IQstDesktop {
public:
    bool OpenAddress(const QUrl&) override { return false; }
    TShellOpenResult OpenDocument(const QString&) override { return {kShellNoAssociation, QString()}; }
    QString ChooseFileToOpen(const QString&) override { return Chosen; }
    QString ChooseFileToSave(const QString&, const QString&, const QString&) override { return {}; }
    void NotifyMainWindow(int, int) override {}
    QString Chosen;
};

// Runs `act` on the next modal dialog once it shows. One that has not shown
// within `timeoutMs` fails the test, and the window then in its way (a
// progress that does not end) is closed: the test ends instead of waiting
// for ever, and no later dialog is taken for the one awaited.
void OnNextModal(std::function<void(QWidget*)> act, int timeoutMs = 60000)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline, timeoutMs] {
        // A long step's progress window comes and goes before the dialog a
        // test answers (on a busy machine even a short export shows it).
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !dynamic_cast<TProgressDialog*>(modal)) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> answered = modal;
            act(modal);
            // A dialog that `act` failed on is closed: the test fails instead of waiting for ever.
            if (auto* dialog = qobject_cast<QDialog*>(answered.data()); dialog && dialog->isVisible())
                dialog->reject();
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog showed within " << timeoutMs << " ms";
            if (modal)
                modal->close();
        }
    });
    timer->start();
}

// A demo questionnaire packed at build time, by its path below the demo folder.
QByteArray DemoFile(const QString& name);

class QstViewerTest : public listops::ListOpsTest {
protected:
    void SetUp() override
    {
        ListOpsTest::SetUp();
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(lgFrench);
        InstallCalculationEngine();
        // As the program's start-up does: charts know their groups and
        // their fill-pattern names.
        InstallChartGraphics();
        TChartPatternVocabulary::Initialize();
        QstComponentRegistry::RegisterStandardKinds();
        TQuestionnaire::SetDefaultReaders(std::make_shared<TQstDocumentReaders>());
        SetMessageBoxPresenter(m_boxes);
        SetFileDialogService(m_save);
        m_answerId = m_oracle.WithState([](TFakeHxState& s) {
            for (const auto& [id, answer] : s.Table(FakeKind::Answers))
                if (answer.value(QStringLiteral("RefusStatus")).toInt() == 0 &&
                    answer.value(QStringLiteral("ValidationStatus")).toInt() == 0)
                    return id;
            return qint64(0);
        });
        ASSERT_GT(m_answerId, 0);
        m_answer.AId = m_answerId;
        m_answer.HasValidationRight = true;
        m_refresh = [this](std::int64_t id) {
            m_refreshed << id;
            return &m_fresh;
        };
        m_fresh.AId = m_answerId;
        m_fresh.HasValidationRight = true;
    }
    void TearDown() override
    {
        delete m_viewer.data();
        SetFileDialogService(nullptr);
        SetMessageBoxPresenter(nullptr);
        TQuestionnaire::SetDefaultReaders(nullptr);
        QstComponentRegistry::Clear();
        Languages()->SetLanguage(lgFrench);
        ListOpsTest::TearDown();
    }
    // A viewer of `bytes` for the test's answer (none: a sent questionnaire).
    bool Open(const QByteArray& bytes, THxAnswer* answer, TAnswerRefresh refresh = {})
    {
        return Open(Document(bytes), answer, std::move(refresh));
    }
    bool Open(std::unique_ptr<QIODevice> document, THxAnswer* answer, TAnswerRefresh refresh = {})
    {
        THxQstViewerDialog dialog;
        const int before = m_owner.ViewerCount();
        const bool shown = dialog.ShowAnswer(&m_owner, m_session.get(), answer, std::move(refresh),
                                             QStringLiteral("Orders.qstx"), std::move(document));
        const QList<TfrmHxQstViewer*> viewers = ViewersOf(m_owner);
        m_viewer = viewers.isEmpty() ? nullptr : viewers.last();
        EXPECT_EQ(m_owner.ViewerCount(), before + (shown ? 1 : 0));
        if (m_viewer)
            m_viewer->UpdateActions();
        MarkRequests();
        return shown;
    }
    TfrmHxQstViewer& Viewer() { return *m_viewer; }
    // E01's answer in a shown and active viewer, as a respondent finds it; null when it did not open.
    TssSheetView* ShowDemoAnswer()
    {
        if (!Open(DemoFile(QStringLiteral("answers/budget-2026-12-E01.qstx")), &m_answer, m_refresh) || !ShowActive())
            return nullptr;
        return Viewer().Shown()->View();
    }
    // The opened viewer shown and active, as a user finds it.
    bool ShowActive(int width = 900, int height = 640)
    {
        Viewer().resize(width, height);
        Viewer().show();
        if (!QTest::qWaitForWindowExposed(&Viewer()))
            return false;
        Viewer().activateWindow();
        (void)QTest::qWaitForWindowActive(&Viewer());
        return true;
    }
    QJsonObject StoredAnswer()
    {
        return m_oracle.WithState([&](TFakeHxState& s) { return *s.Find(FakeKind::Answers, m_answerId); });
    }
    static bool Shown(QAction* action) { return action->isVisible(); }

    TfrmHxQstViewerOwner m_owner;
    std::shared_ptr<TRecordedBoxes> m_boxes = std::make_shared<TRecordedBoxes>();
    std::shared_ptr<TSaveDouble> m_save = std::make_shared<TSaveDouble>();
    QPointer<TfrmHxQstViewer> m_viewer;
    qint64 m_answerId = 0;
    THxAnswer m_answer, m_fresh;
    TAnswerRefresh m_refresh;
    QList<std::int64_t> m_refreshed;
};

// Without the validation right, or without a list to tell, or for a sent
// questionnaire, the viewer offers neither menu.
TEST_F(QstViewerTest, WithoutTheRightOrANotificationThereAreNoValidationMenus)
{
    THxAnswer noRight = m_answer;
    noRight.HasValidationRight = false;
    const struct { const char* name; THxAnswer* answer; bool refresh; bool menus; } cases[] = {
        {"right and notification", &m_answer, true, true},
        {"no right", &noRight, true, false},
        {"no notification", &m_answer, false, false},
        {"sent questionnaire", nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(Archive(QStringLiteral("answered")), c.answer, c.refresh ? m_refresh : TAnswerRefresh{}));
        EXPECT_EQ(Shown(Viewer().dxbsiValidate->menuAction()), c.menus);
        EXPECT_EQ(Shown(Viewer().dxbsiInvalidate->menuAction()), c.menus);
        Viewer().acValidateWithoutComment->trigger();
        EXPECT_EQ(CodesSinceMark().size(), c.menus ? 1u : 0u);
        delete m_viewer.data();
        m_answer.ValidationStatus = 0;
    }
}

// Validating with a comment sends 1041 with it on the viewer's own session;
// the answer, the server's record and the list follow, and the viewer now
// offers only to invalidate.
TEST_F(QstViewerTest, ValidatingWithACommentSendsItAndUpdatesTheAnswer)
{
    ASSERT_TRUE(Open(Archive(QStringLiteral("answered")), &m_answer, m_refresh));
    EXPECT_NE(Viewer().Session(), m_session.get());
    EXPECT_TRUE(Viewer().acValidate->isEnabled());
    OnNextModal([](QWidget* modal) {
        auto* form = dynamic_cast<TfrmHxValidationComment*>(modal);
        ASSERT_TRUE(form);
        form->memoComment->setPlainText(QStringLiteral("Checked by phone"));
        form->btnOK->click();
    });
    Viewer().acValidate->trigger();
    EXPECT_EQ(CodesSinceMark(), (std::vector<qint32>{1041}));
    EXPECT_EQ(StoredAnswer().value(QStringLiteral("ValidationStatus")).toInt(), 1);
    EXPECT_EQ(StoredAnswer().value(QStringLiteral("ValidationComment")).toString(), QStringLiteral("Checked by phone"));
    EXPECT_EQ(m_answer.ValidationStatus, 1);
    EXPECT_EQ(m_answer.ValidationComment, QStringLiteral("Checked by phone"));
    EXPECT_EQ(m_refreshed, (QList<std::int64_t>{m_answerId}));
    // The list's fresh record is the one shown from now on.
    EXPECT_EQ(Viewer().Answer(), &m_fresh);
    m_fresh.ValidationStatus = 1;
    Viewer().UpdateActions();
    EXPECT_FALSE(Viewer().acValidate->isEnabled());
    EXPECT_FALSE(Viewer().acValidateWithoutComment->isEnabled());
    EXPECT_TRUE(Viewer().acInvalidate->isEnabled());
}

// Invalidating without a comment sends 1042 with an empty comment.
TEST_F(QstViewerTest, InvalidatingWithoutACommentSends1042)
{
    ASSERT_TRUE(Open(Archive(QStringLiteral("answered")), &m_answer, m_refresh));
    Viewer().acInvalidateWithoutComment->trigger();
    EXPECT_EQ(CodesSinceMark(), (std::vector<qint32>{1042}));
    EXPECT_EQ(StoredAnswer().value(QStringLiteral("ValidationStatus")).toInt(), 2);
    EXPECT_EQ(m_answer.ValidationStatus, 2);
    EXPECT_EQ(m_refreshed.size(), 1);
}

// A comment dialog left with Cancel sends nothing and changes nothing.
TEST_F(QstViewerTest, ACancelledCommentSendsNothing)
{
    ASSERT_TRUE(Open(Archive(QStringLiteral("answered")), &m_answer, m_refresh));
    for (QAction* action : {Viewer().acValidate, Viewer().acInvalidate}) {
        OnNextModal([](QWidget* modal) {
            auto* form = dynamic_cast<TfrmHxValidationComment*>(modal);
            ASSERT_TRUE(form);
            form->memoComment->setPlainText(QStringLiteral("never sent"));
            form->btnCancel->click();
        });
        action->trigger();
    }
    EXPECT_TRUE(CodesSinceMark().empty());
    EXPECT_EQ(m_answer.ValidationStatus, 0);
    EXPECT_TRUE(m_refreshed.isEmpty());
    EXPECT_EQ(StoredAnswer().value(QStringLiteral("ValidationStatus")).toInt(), 0);
}

// The XLSX export is offered only when the document allows it; it proposes
// the document's name as ".xlsx" and reports the file written.
TEST_F(QstViewerTest, ExportToExcelOnlyWhenTheDocumentAllowsIt)
{
    ASSERT_TRUE(Open(Archive(QStringLiteral("answered")), &m_answer, m_refresh));
    EXPECT_FALSE(Shown(Viewer().acExportToXLSX));
    delete m_viewer.data();

    ASSERT_TRUE(Open(Archive(QStringLiteral("answered"), {{QStringLiteral("props.xml"), kAllowExport},
                                                       {QStringLiteral("hxserverinfo.xml"), kStamp}}), &m_answer,
                     m_refresh));
    EXPECT_TRUE(Shown(Viewer().acExportToXLSX));
    QTemporaryDir folder;
    m_save->Answer = folder.filePath(QStringLiteral("Orders.xlsx"));
    QString reported;
    OnNextModal([&reported](QWidget* modal) {
        auto* result = dynamic_cast<TfrmExportToExcelResult*>(modal);
        ASSERT_TRUE(result);
        reported = result->lblMsg->text();
        result->btnOK->click();
    });
    Viewer().acExportToXLSX->trigger();
    EXPECT_EQ(m_save->Proposed, QStringLiteral("Orders-2026.xlsx"));
    EXPECT_EQ(m_save->Filter, QStringLiteral("Classeur Excel (*.xlsx)"));
    EXPECT_EQ(m_save->Suffix, QStringLiteral("xlsx"));
    EXPECT_TRUE(QFile::exists(m_save->Answer));
    EXPECT_EQ(reported, QStringLiteral("Le fichier \"Orders.xlsx\" a été généré."));
    EXPECT_TRUE(m_boxes->Texts.isEmpty()) << m_boxes->Texts.join(u'\n').toStdString();
}

// A stamp without the ids of what the server sent is no stamp: the document
// still opens, and nothing of the stamp is taken, the document's name that
// the export proposes among it.
TEST_F(QstViewerTest, AStampWithoutItsIdsIsNoStamp)
{
    const struct {
        const char* Name;
        QByteArray Stamp;
        const char* Proposed;
    } cases[] = {
        {"whole", kStamp, "Orders-2026.xlsx"},
        {"no campaign id", QByteArray(kStamp).replace(R"( csntId="1A")", ""), ""},
        {"no questionnaire id", QByteArray(kStamp).replace(R"( qsntId="2B")", ""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Open(Archive(QStringLiteral("answered"), {{QStringLiteral("props.xml"), kAllowExport},
                                                           {QStringLiteral("hxserverinfo.xml"), c.Stamp}}),
                         &m_answer, m_refresh));
        ASSERT_TRUE(Shown(Viewer().acExportToXLSX));
        // The user cancels the save dialog.
        m_save->Answer.clear();
        m_save->Proposed = QStringLiteral("not asked");
        Viewer().acExportToXLSX->trigger();
        EXPECT_EQ(m_save->Proposed, QString::fromLatin1(c.Proposed));
        EXPECT_TRUE(m_boxes->Texts.isEmpty()) << m_boxes->Texts.join(u'\n').toStdString();
        delete m_viewer.data();
    }
}

// What cells lose in an XLSX export is told first, naming sheet and cell,
// whether or not the document asks for the names' warnings: a text past what
// a cell holds, and a formula past what a workbook takes (written as its value).
TEST_F(QstViewerTest, WhatCellsLoseInAnExportToExcelIsAlwaysToldFirst)
{
    QstxBuilder archive;
    archive.Parts["props.xml"] = kAllowExport;
    const QByteArray sum = QByteArray("1+").repeated(4100) + "1";
    archive.Parts["sheets/sheet0.xml"] = "<sheet><rows><row r=\"1\"><c c=\"1\"><v t=\"3\">" + QByteArray(40000, 'w')
                                         + "</v></c><c c=\"2\"><f>" + sum + "</f></c></row></rows></sheet>";
    ASSERT_TRUE(Open(archive.Pack(), nullptr));
    ASSERT_TRUE(Shown(Viewer().acExportToXLSX));
    QTemporaryDir folder;
    m_save->Answer = folder.filePath(QStringLiteral("Cut.xlsx"));
    QString reported, details;
    bool detailsOffered = false;
    OnNextModal([&](QWidget* modal) {
        auto* result = dynamic_cast<TfrmExportToExcelResult*>(modal);
        ASSERT_TRUE(result);
        reported = result->lblMsg->text();
        detailsOffered = !result->btnDetails->isHidden();
        details = result->memoDetails->toPlainText();
        result->btnOK->click();
    });
    Viewer().acExportToXLSX->trigger();
    const QString cutText = QStringLiteral("Le texte de la cellule Q1!A1 a été coupé à 32767 caractères : il en compte "
                                           "40000");
    const QString cutFormula = QStringLiteral("La formule de la cellule Q1!B1 compte 8201 caractères, plus que les "
                                              "8192 qu'un classeur accepte : seule sa valeur est exportée");
    EXPECT_EQ(reported, QStringLiteral("Le fichier \"Cut.xlsx\" a été généré.\n\nCertaines cellules ne tiennent pas "
                                       "entières dans le classeur :\n")
                            + cutText + u'\n' + cutFormula);
    EXPECT_TRUE(detailsOffered);
    EXPECT_EQ(details, cutText + u'\n' + cutFormula);
    EXPECT_TRUE(m_boxes->Texts.isEmpty()) << m_boxes->Texts.join(u'\n').toStdString();
}

// Escape in the progress window of a long XLSX export stops it: nothing is
// written where there was no file, a previous file stays as it was, and
// neither a box nor the result dialog shows. So for one long sheet and for
// the many tabs of a multi-tab group.
TEST_F(QstViewerTest, ALongExportToExcelShowsItsProgressAndCancels)
{
    const auto rows = [](int count, int cols) {
        QByteArray sheet = "<sheet><rows>";
        for (int r = 1; r <= count; ++r) {
            sheet += "<row r=\"" + QByteArray::number(r) + "\">";
            for (int c = 1; c <= cols; ++c)
                sheet += "<c c=\"" + QByteArray::number(c) + "\"><v>" + QByteArray::number(r * 10 + c) + "</v></c>";
            sheet += "</row>";
        }
        return sheet + "</rows></sheet>";
    };
    QstxBuilder longSheet;
    longSheet.Parts["props.xml"] = kAllowExport;
    longSheet.Parts["sheets/sheet0.xml"] = rows(30000, 5);
    // A group whose answers made 60 tabs of 2,000 cells.
    constexpr int kTabs = 60;
    QstxBuilder group;
    group.Parts["props.xml"] = kAllowExport;
    group.Parts["sheets/sheet0.xml"] = rows(400, 5);
    QstxHostile::GroupOfItems(group, kTabs);
    const struct {
        const char* name;
        QByteArray bytes;
        THxAnswer* answer;
        const char* french;
        const char* english;
    } documents[] = {
        {"one long sheet", longSheet.Pack(), nullptr, "Feuille 1 sur 1 : ligne \\d+ sur 30000",
         "Sheet 1 of 1: row \\d+ of 30000"},
        {"a multi-tab group", group.Pack(), &m_answer, "Feuille \\d+ sur \\d+ : ligne \\d+ sur 400",
         "Sheet \\d+ of \\d+: row \\d+ of 400"},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.name);
        ASSERT_TRUE(Open(document.bytes, document.answer, m_refresh));
        ASSERT_TRUE(Shown(Viewer().acExportToXLSX));
        if (document.answer)
            ASSERT_EQ(Viewer().Questionnaire().Workbook().GetSheetCount(), kTabs);
        QTemporaryDir folder;
        m_save->Answer = folder.filePath(QStringLiteral("Long.xlsx"));
        // In French where there was no file, in English over a previous one.
        for (const bool previous : {false, true}) {
            SCOPED_TRACE(previous);
            Languages()->SetLanguage(previous ? lgEnglish : lgFrench);
            if (previous) {
                QFile file(m_save->Answer);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("previous");
            }
            int shown = 0;
            bool result = false;
            QString caption, text;
            // An export let through would end on its result dialog: closed, and noted.
            QTimer results;
            results.setInterval(10);
            QObject::connect(&results, &QTimer::timeout, [&result] {
                if (auto* dialog = dynamic_cast<TfrmExportToExcelResult*>(QApplication::activeModalWidget())) {
                    result = true;
                    dialog->btnOK->click();
                }
            });
            results.start();
            {
                TShownWindowWatch<TProgressDialog> watch([&](TProgressDialog& dialog) {
                    ++shown;
                    caption = dialog.windowTitle();
                    text = dialog.findChild<QLabel*>(QStringLiteral("text"))->text();
                    if (qEnvironmentVariableIsSet("HX_SCREENSHOTS"))
                        dialog.grab().save(qEnvironmentVariable("HX_SCREENSHOTS") + QStringLiteral("/xlsx-progress.png"));
                    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
                });
                Viewer().acExportToXLSX->trigger();
            }
            results.stop();
            EXPECT_EQ(shown, 1);
            EXPECT_FALSE(result);
            EXPECT_EQ(caption, previous ? QStringLiteral("Export to Excel") : QStringLiteral("Export Excel"));
            const QString expected = QStringLiteral("^(%1|%2)$").arg(
                QString::fromUtf8(previous ? document.english : document.french),
                previous ? QStringLiteral("Compressing the workbook: \\d+%")
                         : QStringLiteral("Compression du classeur : \\d+ %"));
            EXPECT_TRUE(QRegularExpression(expected).match(text).hasMatch()) << text.toStdString();
            EXPECT_TRUE(m_boxes->Texts.isEmpty()) << m_boxes->Texts.join(u'\n').toStdString();
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                      previous ? QStringList{QStringLiteral("Long.xlsx")} : QStringList{});
            if (previous) {
                QFile file(m_save->Answer);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), QByteArray("previous"));
            }
        }
        delete m_viewer.data();
    }
}

// A document whose load lasts (read from a slow medium) shows the
// progress of its opening, captioned with the document's name; its Cancel
// (clicked, or Escape typed) ends the load at once: no viewer, no box,
// nothing left with the owner. The same document let through opens.
TEST_F(QstViewerTest, ALongLoadShowsItsProgressAndItsCancelClosesTheDocument)
{
    constexpr int kRows = 15000;
    QstxBuilder archive;
    archive.Parts["props.xml"] = kAllowExport;
    QByteArray sheet = "<sheet><rows>";
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray row = QByteArray::number(r);
        sheet += "<row r=\"" + row + "\"><c c=\"1\"><v>" + row + "</v></c><c c=\"2\"><f>A" + row
                 + "*2+1</f></c><c c=\"3\"><f>B" + row + "-A" + row + "</f></c></row>";
    }
    archive.Parts["sheets/sheet0.xml"] = sheet + "</rows></sheet>";
    const QByteArray bytes = archive.Pack();
    const struct {
        unsigned char language;
        bool escape;
        const char* text;
    } cases[] = {{lgFrench, false, "Ouverture du document\u2026"}, {lgEnglish, true, "Opening the document\u2026"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Languages()->SetLanguage(c.language);
        m_boxes->Texts.clear();
        int shown = 0;
        QString caption, text;
        {
            TShownWindowWatch<TProgressDialog> watch([&](TProgressDialog& dialog) {
                ++shown;
                caption = dialog.windowTitle();
                // As the user would, once the window is up.
                QTimer::singleShot(0, &dialog, [&dialog, &text, escape = c.escape] {
                    text = dialog.findChild<QLabel*>(QStringLiteral("text"))->text();
                    if (qEnvironmentVariableIsSet("HX_SCREENSHOTS"))
                        dialog.grab().save(qEnvironmentVariable("HX_SCREENSHOTS") + QStringLiteral("/load-progress.png"));
                    if (escape)
                        QTest::keyClick(&dialog, Qt::Key_Escape);
                    else
                        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
                });
            });
            bool waited = false;
            EXPECT_FALSE(Open(std::make_unique<TSlowMedium>(bytes, waited), &m_answer, m_refresh));
            EXPECT_TRUE(waited);
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(caption, QStringLiteral("Orders.qstx"));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_TRUE(m_boxes->Texts.isEmpty()) << m_boxes->Texts.join(u'\n').toStdString();
        EXPECT_TRUE(ViewersOf(m_owner).isEmpty());
        EXPECT_EQ(m_owner.ViewerCount(), 0);
    }
    Languages()->SetLanguage(lgFrench);
    ASSERT_TRUE(Open(bytes, &m_answer, m_refresh));
    EXPECT_EQ(Viewer().Questionnaire().Workbook().GetSheet(0)->Cells().Values().GetValue(3, kRows)->AsNumber(), kRows + 1);
}

// The result dialog's details show only with warnings the document asks to see.
TEST_F(QstViewerTest, TheExportResultShowsDetailsOnlyForWarningsAsked)
{
    const QStringList warnings{QStringLiteral("Lines.Qty")};
    for (int language : {int(lgFrench), int(lgEnglish)}) {
        Languages()->SetLanguage(static_cast<unsigned char>(language));
        TfrmExportToExcelResult result(nullptr);
        result.Prepare(warnings, QStringLiteral("/tmp/x/Orders.xlsx"), false);
        EXPECT_TRUE(result.btnDetails->isHidden());
        result.Prepare({}, QStringLiteral("Orders.xlsx"), true);
        EXPECT_TRUE(result.btnDetails->isHidden());
        result.Prepare(warnings, QStringLiteral("Orders.xlsx"), true);
        EXPECT_FALSE(result.btnDetails->isHidden());
        EXPECT_TRUE(result.lblMsg->text().contains(language == lgFrench ? QStringLiteral("matrice de saisie")
                                                                        : QStringLiteral("input matrix")));
        EXPECT_EQ(result.windowTitle(), language == lgFrench ? QStringLiteral("Export Excel")
                                                             : QStringLiteral("Export to Excel"));
        result.ToggleDetails();
        EXPECT_EQ(result.btnDetails->text(), QStringLiteral("<< Details"));
        EXPECT_EQ(result.memoDetails->toPlainText(), QStringLiteral("Lines.Qty"));
        result.ToggleDetails();
        EXPECT_EQ(result.btnDetails->text(), QStringLiteral("Details >>"));
    }
}

// The open button names what it does on this desktop, and a file the desktop
// cannot open is reported with its path instead of nothing happening.
TEST_F(QstViewerTest, TheExportResultReportsAFileTheDesktopCannotOpen)
{
    class TNoProgram : public IShellOpenService {
    public:
        bool Open(const QUrl&, QWidget*) override { return false; }
        TShellOpenResult OpenDocument(const QString& path, QWidget*) override
        {
            Paths << path;
            return {kShellNoAssociation, QStringLiteral("no program for ") + path};
        }
        QStringList Paths;
    };
    const auto shell = std::make_shared<TNoProgram>();
    SetShellOpenService(shell);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Orders.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TfrmExportToExcelResult result(nullptr);
    result.Prepare({}, path, false);
    EXPECT_EQ(result.bbtnXLOpen->text(), QStringLiteral("Ouvrir le fichier"));
    result.bbtnXLOpen->click();
    SetShellOpenService(nullptr);
    EXPECT_EQ(shell->Paths, QStringList{path});
    EXPECT_EQ(m_boxes->Texts, QStringList{QStringLiteral("no program for ") + path});
    Languages()->SetLanguage(lgEnglish);
    result.Prepare({}, path, false);
    EXPECT_EQ(result.bbtnXLOpen->text(), QStringLiteral("Open the file"));
}

// Page buttons only with more than one visible sheet; they page cyclically.
TEST_F(QstViewerTest, PageButtonsOnlyWithMoreThanOneVisibleSheet)
{
    ASSERT_TRUE(Open(Archive(QStringLiteral("answered")), nullptr));
    EXPECT_FALSE(Shown(Viewer().acPrevPage));
    EXPECT_FALSE(Shown(Viewer().acNextPage));
    EXPECT_TRUE(Viewer().acFilePrint->isEnabled());
    delete m_viewer.data();

    ASSERT_TRUE(Open(Archive(QStringLiteral("group")), nullptr));
    EXPECT_TRUE(Shown(Viewer().acPrevPage));
    EXPECT_TRUE(Shown(Viewer().acNextPage));
    TssWorkbook& workbook = Viewer().Questionnaire().Workbook();
    const int visible = workbook.GetVisibleSheetCount();
    ASSERT_GT(visible, 1);
    const QString first = workbook.GetActiveSheet()->Name();
    Viewer().acNextPage->trigger();
    EXPECT_NE(workbook.GetActiveSheet()->Name(), first);
    for (int i = 1; i < visible; ++i)
        Viewer().acNextPage->trigger();
    EXPECT_EQ(workbook.GetActiveSheet()->Name(), first);
    Viewer().acPrevPage->trigger();
    EXPECT_NE(workbook.GetActiveSheet()->Name(), first);
    Viewer().acNextPage->trigger();
    EXPECT_EQ(workbook.GetActiveSheet()->Name(), first);
}

// A document that does not load: the loader's message, no window, nothing
// registered with the owner.
TEST_F(QstViewerTest, BadDocumentsShowTheLoadersMessageAndNoWindow)
{
    const QByteArray archive = Archive(QStringLiteral("answered"));
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const QByteArray blockFile = QByteArray("\x00\x00\x00\x00\xFF\xFF\xFF\x0F", 8) + QByteArray(64, 'x');
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"random bytes", random},
        {"older format", blockFile},
        {"empty", QByteArray()},
        {"truncated archive", archive.left(archive.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes->Texts.clear();
        QString expected;
        {
            TQuestionnaire headless(TQuestionnaire::Answer);
            QBuffer buffer;
            buffer.setData(c.bytes);
            buffer.open(QIODevice::ReadOnly);
            EXPECT_FALSE(headless.LoadFromStream(buffer, false, expected));
        }
        EXPECT_FALSE(Open(c.bytes, &m_answer, m_refresh));
        EXPECT_EQ(m_boxes->Texts, QStringList{expected});
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_TRUE(ViewersOf(m_owner).isEmpty());
        EXPECT_EQ(m_owner.ViewerCount(), 0);
    }
    // The older format is refused as such.
    m_boxes->Texts.clear();
    EXPECT_FALSE(Open(blockFile, nullptr));
    EXPECT_TRUE(m_boxes->Texts.value(0).contains(QStringLiteral("QSTX")));
}

// Closed, a viewer leaves its owner's list at once and is deleted; the
// owner then closes.
TEST_F(QstViewerTest, AClosedViewerIsDeletedAndLeavesItsOwner)
{
    ASSERT_TRUE(Open(Archive(QStringLiteral("answered")), &m_answer, m_refresh));
    QPointer<TfrmHxQstViewer> first = m_viewer;
    ASSERT_TRUE(Open(Archive(QStringLiteral("group")), nullptr));
    QPointer<TfrmHxQstViewer> second = m_viewer;
    EXPECT_EQ(m_owner.ViewerCount(), 2);
    m_owner.show();
    m_owner.done(QDialog::Rejected);
    EXPECT_TRUE(m_owner.isVisible());
    first->acClose->trigger();
    EXPECT_EQ(m_owner.ViewerCount(), 1);
    second->close();
    EXPECT_EQ(m_owner.ViewerCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    m_owner.done(QDialog::Rejected);
    EXPECT_FALSE(m_owner.isVisible());
}

// A window that goes while its viewers are still open (the program ending)
// takes them along; each leaves the window's list while the window is still
// whole, not once only its QWidget part is left.
TEST_F(QstViewerTest, AnOwnerDestroyedWithItsViewersOpenTakesThemAlong)
{
    struct TOwner : TfrmHxQstViewerOwner {
        bool CloseQuery() override { return true; }
    };
    auto owner = std::make_unique<TOwner>();
    THxQstViewerDialog dialog;
    ASSERT_TRUE(dialog.ShowAnswer(owner.get(), m_session.get(), &m_answer, m_refresh, QStringLiteral("Orders.qstx"),
                                  Document(Archive(QStringLiteral("answered")))));
    ASSERT_TRUE(dialog.ShowAnswer(owner.get(), m_session.get(), nullptr, {}, QStringLiteral("Group.qstx"),
                                  Document(Archive(QStringLiteral("group")))));
    const QList<TfrmHxQstViewer*> viewers = ViewersOf(*owner);
    ASSERT_EQ(viewers.size(), 2);
    QPointer<TfrmHxQstViewer> first = viewers[0], second = viewers[1];
    owner.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

// Captions and hints in both languages, the hint without its "...".
TEST_F(QstViewerTest, CaptionsInFrenchAndEnglish)
{
    ASSERT_TRUE(Open(Archive(QStringLiteral("answered")), &m_answer, m_refresh));
    const struct { QAction* action; const char* french; const char* english; } rows[] = {
        {Viewer().acFilePageSetup, "Mise en page...", "Page Setup..."},
        {Viewer().acFilePreview, "Aperçu avant impression...", "Print preview..."},
        {Viewer().acFilePrint, "Imprimer...", "Print..."},
        {Viewer().acFilePDFExport, "Export PDF...", "Export to PDF..."},
        {Viewer().acFilePDFExportSetup, "Paramétrage de l'export PDF...", "Export to PDF Setup..."},
        {Viewer().acPrevPage, "Page précédente", "Previous page"},
        {Viewer().acNextPage, "Page suivante", "Next page"},
        {Viewer().dxbsiValidate->menuAction(), "Valider cette réponse", "Validate this answer"},
        {Viewer().dxbsiInvalidate->menuAction(), "Invalider cette réponse", "Invalidate this answer"},
        {Viewer().acValidate, "avec commentaire...", "with comment..."},
        {Viewer().acInvalidateWithoutComment, "sans commentaire", "without comment"},
        {Viewer().acExportToXLSX, "Export Excel", "Export to Excel"},
        {Viewer().acClose, "Fermer", "Close"},
    };
    for (int language : {int(lgFrench), int(lgEnglish)}) {
        Languages()->SetLanguage(static_cast<unsigned char>(language));
        for (const auto& row : rows) {
            const QString text = QString::fromUtf8(language == lgFrench ? row.french : row.english);
            EXPECT_EQ(row.action->text(), text);
            QString hint = text;
            if (hint.endsWith(QStringLiteral("...")))
                hint.chop(3);
            EXPECT_EQ(row.action->toolTip(), hint);
        }
    }
}

} // namespace

namespace {

// The row of `sheet` whose first column reads `text` (1-based), or 0.
int RowReading(TssSheet* sheet, const QString& text)
{
    for (int row = 1; row <= 40; ++row)
        if (sheet->GetCellEditText(1, row) == text)
            return row;
    return 0;
}

QByteArray DemoFile(const QString& name)
{
    QFile file(QStringLiteral(HX_DEMO_QSTX_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The parts of a demo questionnaire with an answer's folder over them (none
// for a sent questionnaire), some parts replaced, packed as the server sends them.
QByteArray DemoArchive(const QString& model, const QString& answer, const QHash<QString, QByteArray>& replaced = {})
{
    const QString demo = QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/questionnaires/");
    QMap<QString, QByteArray> parts;
    QStringList folders{demo + model};
    if (!answer.isEmpty())
        folders << demo + QStringLiteral("answers/") + answer;
    for (const QString& folder : folders)
        for (const QString& entry : QstxFolderEntries(folder)) {
            QFile file(folder + QLatin1Char('/') + entry);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
            parts[entry] = file.readAll();
        }
    QList<QPair<QString, QByteArray>> packed;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        packed.append({it.key(), replaced.value(it.key(), it.value())});
    return PackQstxParts(packed);
}

// The viewer shows the sheet the questionnaire keeps as active (the first,
// or the one its answers name), in its view and on its tabs, and pages from it.
TEST_F(QstViewerTest, TheViewerShowsTheQuestionnairesActiveSheet)
{
    const QString infos = QStringLiteral("answers/##infos##.xml");
    const struct { const char* name; QByteArray document; int active; } cases[] = {
        {"demo answer", DemoFile(QStringLiteral("answers/budget-2026-12-E02.qstx")), 0},
        {"model", DemoFile(QStringLiteral("models/budget-2027.qstx")), 0},
        {"second sheet kept active",
         DemoArchive(QStringLiteral("budget-2027"), QStringLiteral("budget-2026-12-E02"),
                     {{infos, R"(<infos activeindex="1"><Comment/></infos>)"}}),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.document, &m_answer, m_refresh)) << m_boxes->Texts.join(u'\n').toStdString();
        TssWorkbook& workbook = Viewer().Questionnaire().Workbook();
        ASSERT_GT(workbook.GetSheetCount(), 1);
        EXPECT_EQ(workbook.GetActiveSheet(), workbook.GetSheet(c.active));
        ASSERT_NE(Viewer().Shown(), nullptr);
        EXPECT_EQ(Viewer().Shown()->GetSheet(), workbook.GetSheet(c.active));
        EXPECT_EQ(Viewer().Shown()->TabBar()->currentIndex(), c.active);
        Viewer().show();
        QCoreApplication::processEvents();
        EXPECT_EQ(Viewer().Shown()->GetSheet(), workbook.GetSheet(c.active));
        EXPECT_EQ(Viewer().Shown()->TabBar()->currentIndex(), c.active);
        Viewer().acNextPage->trigger();
        EXPECT_EQ(workbook.GetActiveSheet(), workbook.GetSheet((c.active + 1) % workbook.GetVisibleSheetCount()));
        EXPECT_EQ(Viewer().Shown()->GetSheet(), workbook.GetActiveSheet());
        delete m_viewer.data();
    }
}

// Every demo questionnaire opens in the viewer: the models empty, each
// answer filled in with its entity, its lines and their total.
TEST_F(QstViewerTest, EveryDemoQuestionnaireOpensFilledIn)
{
    const struct {
        const char* file;
        QStringList sheets;
        const char* entity;
        QStringList firstColumn; // the first pattern's lines, or the head counts
        double total;
        const char* investment; // the first investment line, or none
    } cases[] = {
        {"models/budget-2027.qstx", {"Fonctionnement", "Investissements", "Synthèse", "SITES1", "SITES2", "SITES3"}, "", {}, 0, nullptr},
        {"models/effectifs.qstx", {"Effectifs"}, "", {}, 0, nullptr},
        {"answers/budget-2026-06-E01.qstx", {"Fonctionnement", "Investissements", "Synthèse", "Siège Paris"}, "E01", {"Personnel", "Locaux"},
         120000, "Atelier"},
        {"answers/budget-2026-06-E02-a.qstx", {"Fonctionnement", "Investissements", "Synthèse", "Lyon Part-Dieu", "Vienne"}, "E02", {"Personnel", "Locaux"},
         97000, nullptr},
        {"answers/budget-2026-06-E02-b.qstx", {"Fonctionnement", "Investissements", "Synthèse", "Lyon Part-Dieu", "Vienne"}, "E02", {"Personnel", "Locaux"},
         97000, "Machines"},
        {"answers/budget-2026-06-E03-late.qstx", {"Fonctionnement", "Investissements", "Synthèse", "Lille"}, "E03", {"Personnel"}, 41000,
         "Informatique"},
        {"answers/budget-2026-12-E01.qstx", {"Fonctionnement", "Investissements", "Synthèse", "Siège Paris", "Annexe Nanterre"}, "E01", {"Personnel", "Locaux"},
         125000.5, "Atelier"},
        {"answers/budget-2026-12-E02.qstx", {"Fonctionnement", "Investissements", "Synthèse", "Lyon Part-Dieu", "Vienne", "Villeurbanne"}, "E02", {"Personnel", "Locaux"},
         98000, "Production"},
        {"answers/effectifs-2026-09-E01.qstx", {"Effectifs"}, "E01", {}, 196, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_boxes->Texts.clear();
        ASSERT_TRUE(Open(DemoFile(QString::fromLatin1(c.file)), nullptr)) << m_boxes->Texts.join(u'\n').toStdString();
        TssWorkbook& workbook = Viewer().Questionnaire().Workbook();
        QStringList names;
        for (int i = 0; i < workbook.GetSheetCount(); ++i)
            names << workbook.GetSheet(i)->Name();
        EXPECT_EQ(names, c.sheets);
        TssSheet* first = workbook.GetSheet(0);
        EXPECT_EQ(first->GetCellEditText(2, 2), QString::fromUtf8(c.entity));
        for (int line = 0; line < c.firstColumn.size(); ++line)
            EXPECT_EQ(first->GetCellEditText(1, 5 + line), c.firstColumn[line]);
        if (QString::fromLatin1(c.file).startsWith(QStringLiteral("answers/"))) {
            const int total = RowReading(first, QStringLiteral("Total"));
            ASSERT_GT(total, 0);
            ASSERT_NE(first->GetValue(2, total), nullptr);
            EXPECT_DOUBLE_EQ(first->GetValue(2, total)->AsNumber(), c.total);
        }
        if (c.investment)
            EXPECT_EQ(workbook.GetSheet(1)->GetCellEditText(1, 3), QString::fromUtf8(c.investment));
        EXPECT_EQ(Shown(Viewer().acPrevPage), c.sheets.size() > 1);
        EXPECT_EQ(Shown(Viewer().acExportToXLSX), c.sheets.size() > 1);
        delete m_viewer.data();
    }
}

// The demo budget holds what a real questionnaire has: pictures (one with a
// page action), a comment, input components of several kinds filled in, an
// answered attachment, a multi-tab group with its item sheets, and a chart
// over a summary that adds up the other sheets and the items.
TEST_F(QstViewerTest, TheDemoBudgetAnswerHoldsWhatARealQuestionnaireHas)
{
    ASSERT_TRUE(Open(DemoFile(QStringLiteral("answers/budget-2026-12-E02.qstx")), nullptr))
        << m_boxes->Texts.join(u'\n').toStdString();
    TssQstWorkbook& workbook = Viewer().Questionnaire().Workbook();
    ASSERT_EQ(workbook.GetSheetCount(), 6);
    auto* budget = workbook.QstSheet(0);
    ASSERT_NE(budget, nullptr);
    EXPECT_EQ(budget->Pictures().size(), 2u);
    EXPECT_NE(budget->Cells().Comments().GetComment(1, 4), nullptr);
    const int total = RowReading(budget, QStringLiteral("Total"));
    ASSERT_GT(total, 0);
    const struct { const char* name; int col, row; TssValueKind kind; QString text; double number; } cells[] = {
        {"date", 5, 2, TssValueKind::Number, {}, 46348},
        {"list", 5, 3, TssValueKind::String, QStringLiteral("Haute"), 0},
        {"attachment", 5, 4, TssValueKind::String, QStringLiteral("justificatif-2026-12-E02.txt"), 0},
        {"check box", 1, total + 2, TssValueKind::Boolean, {}, 1},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        const TssValue* value = budget->GetValue(c.col, c.row);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->Kind(), c.kind);
        if (c.kind == TssValueKind::String)
            EXPECT_EQ(value->GetText(), c.text);
        else
            EXPECT_DOUBLE_EQ(value->AsNumberOrBool(), c.number);
        EXPECT_NE(budget->GetCellInfo(c.col, c.row), nullptr);
    }
    EXPECT_TRUE(budget->GetCellInfo(5, 4)->Content().startsWith("Justificatif des montants"));

    TssSheet* summary = workbook.GetSheet(2);
    EXPECT_EQ(summary->Charts().size(), 1u);
    const struct { int row; double number; } sums[] = {{4, 98000}, {5, 31000}, {7, 47 + 13 + 9}};
    for (const auto& sum : sums) {
        ASSERT_NE(summary->GetValue(2, sum.row), nullptr) << sum.row;
        EXPECT_DOUBLE_EQ(summary->GetValue(2, sum.row)->AsNumber(), sum.number) << sum.row;
    }
    const QStringList sites{QStringLiteral("Lyon Part-Dieu"), QStringLiteral("Vienne"), QStringLiteral("Villeurbanne")};
    for (int i = 0; i < sites.size(); ++i) {
        auto* item = workbook.QstSheet(3 + i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Group(), Viewer().Questionnaire().GetMultitabGroup(0));
        EXPECT_EQ(item->GetCellEditText(2, 2), sites[i]);
    }
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        EXPECT_TRUE(workbook.QstSheet(i)->Printable) << i;
}

// The fake serves the packed archives: every demo answer it holds opens filled in.
TEST_F(QstViewerTest, EveryAnswerTheDemoServerHoldsOpensInTheViewer)
{
    const QList<QByteArray> documents = m_oracle.WithState([](TFakeHxState& s) {
        QList<QByteArray> found;
        for (const auto& [id, answer] : s.Table(FakeKind::Answers))
            if (answer.contains(QStringLiteral("File")))
                found << QByteArray::fromBase64(answer.value(QStringLiteral("Data")).toString().toLatin1());
        return found;
    });
    ASSERT_GE(documents.size(), 7);
    for (const QByteArray& document : documents) {
        m_boxes->Texts.clear();
        ASSERT_TRUE(Open(document, nullptr)) << m_boxes->Texts.join(u'\n').toStdString();
        // Something shows in the first sheet's top corner (B2 of most; a
        // title merged over the first row of the others).
        TssSheet* first = Viewer().Questionnaire().Workbook().GetSheet(0);
        EXPECT_FALSE(first->GetCellEditText(2, 2).isEmpty() && first->GetCellEditText(1, 1).isEmpty());
        delete m_viewer.data();
    }
}

// A sent questionnaire (and a preview's document) is its model's archive
// without answers: every one the demo holds opens as its model does.
TEST_F(QstViewerTest, EverySentQuestionnaireTheDemoServerHoldsIsItsModelsArchive)
{
    const QList<QPair<QString, QByteArray>> sent = m_oracle.WithState([](TFakeHxState& s) {
        QList<QPair<QString, QByteArray>> found;
        for (const auto& [id, q] : s.Table(FakeKind::Questionnaires)) {
            const QJsonObject* model = s.Find(FakeKind::Models, q.value(QStringLiteral("ModelId")).toInteger());
            found.append({model ? model->value(QStringLiteral("File")).toString() : QString(),
                          QByteArray::fromBase64(q.value(QStringLiteral("Data")).toString().toLatin1())});
        }
        return found;
    });
    ASSERT_GE(sent.size(), 9);
    for (const auto& [file, document] : sent) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(document, DemoFile(file));
        ASSERT_TRUE(Open(document, nullptr)) << m_boxes->Texts.join(u'\n').toStdString();
        EXPECT_TRUE(Viewer().Questionnaire().Workbook().GetSheet(0)->GetCellEditText(2, 2).isEmpty());
        delete m_viewer.data();
    }
}

// A demo answer in the viewer, in both languages, painted; with
// HX_SHOTS_DIR set the pictures are left there for a look.
TEST_F(QstViewerTest, ADemoAnswerPaintsInBothLanguages)
{
    THxAnswer answer = m_answer;
    for (int language : {int(lgFrench), int(lgEnglish)}) {
        Languages()->SetLanguage(static_cast<unsigned char>(language));
        ASSERT_TRUE(Open(DemoFile(QStringLiteral("answers/budget-2026-12-E02.qstx")), &answer, m_refresh));
        Viewer().resize(900, 420);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer()));
        QTest::qWait(50);
        const QImage picture = Viewer().grab().toImage();
        EXPECT_FALSE(picture.isNull());
        if (const QString folder = qEnvironmentVariable("HX_SHOTS_DIR"); !folder.isEmpty())
            picture.save(QDir(folder).filePath(language == lgFrench ? QStringLiteral("viewer-fr.png")
                                                                    : QStringLiteral("viewer-en.png")));
        delete m_viewer.data();
    }
}

// An answer's own view of a sheet is the one the viewer shows: zoom 150,
// three frozen rows, no grid and no headers over the model's view; with
// HX_SHOTS_DIR set the picture is left there for a look.
TEST_F(QstViewerTest, AnAnswersOwnViewIsTheOneShown)
{
    const QByteArray view = R"(<sheet><view zoom="150" flapRow="3" printable="1"><cols ppi="96" sz="64"/>)"
                            R"(<rows ppi="96" sz="20"/></view></sheet>)";
    ASSERT_TRUE(Open(DemoArchive(QStringLiteral("budget-2027"), QStringLiteral("budget-2026-12-E02"),
                                 {{QStringLiteral("answers/sheets/sheet0.xml"), view}}),
                     &m_answer, m_refresh))
        << m_boxes->Texts.join(u'\n').toStdString();
    TssWorkbook& workbook = Viewer().Questionnaire().Workbook();
    TssSheet* budget = workbook.GetSheet(0);
    ASSERT_EQ(Viewer().Shown()->GetSheet(), budget);
    EXPECT_EQ(budget->GetZoom(), 150);
    EXPECT_EQ(budget->GetFlapRow(), 3);
    EXPECT_FALSE(budget->ShowGrid);
    EXPECT_FALSE(budget->ShowHeaders);
    // The second sheet keeps the view its answers give.
    EXPECT_EQ(workbook.GetSheet(1)->GetZoom(), 100);
    EXPECT_TRUE(workbook.GetSheet(1)->ShowGrid && workbook.GetSheet(1)->ShowHeaders);
    Viewer().resize(900, 420);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer()));
    QTest::qWait(50);
    TssSheetView& shown = *Viewer().Shown()->View();
    EXPECT_EQ(shown.GetZoom(), 150);
    EXPECT_EQ(shown.ViewInfo().GetColHeaderHeight(), 0);
    EXPECT_EQ(shown.ViewInfo().GetRowHeaderWidth(), 0);
    const QImage picture = Viewer().grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (const QString folder = qEnvironmentVariable("HX_SHOTS_DIR"); !folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("viewer-answer-view.png")));
}

// E01's answer in the viewer, worked with the keyboard as a respondent
// would: the list of "Priorité" offers the component's choices with the
// cell's one current and takes "Haute"; the calendar of "Date de saisie"
// takes the day reached with the arrows; the check box shows its caption
// beside its box; each input is recorded for undo. The same list opens in
// the questionnaire sent, where the cell is empty.
TEST_F(QstViewerTest, TheViewersInputsOfferTheirChoicesAndTakeThem)
{
    TssSheetView* shownView = ShowDemoAnswer();
    ASSERT_NE(shownView, nullptr);
    TssSheetView& view = *shownView;
    TQuestionnaire& q = Viewer().Questionnaire();
    TssSheet* sheet = q.Workbook().GetSheet(0);
    const auto key = [&](int code, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
        QTest::keyClick(target, Qt::Key(code), mods);
        QApplication::processEvents();
    };
    const auto select = [&](int col, int row) {
        q.Workbook().SelectCell(sheet, col - 1, row - 1, false);
        view.setFocus();
        // A key on a view that has just taken the focus only clears that state.
        key(Qt::Key_Shift);
    };
    const int recorded = q.CancelStack().Count();

    // Typed on the cell: the list opens and goes to the choice typed.
    select(5, 3);
    QTest::keyClicks(&view, QStringLiteral("B"));
    QApplication::processEvents();
    ASSERT_EQ(view.CurrentEditor(), &view.ListEditor());
    ASSERT_TRUE(view.ListEditor().IsListOpen());
    QTest::keyClicks(view.ListEditor().view(), QStringLiteral("asse"));
    QTest::keyClick(view.ListEditor().view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(sheet->GetCellEditText(5, 3), QStringLiteral("Basse"));
    EXPECT_EQ(q.CancelStack().Count(), recorded + 1);

    select(5, 3);
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(view.CurrentEditor(), &view.ListEditor());
    TssInplaceCombo& list = view.ListEditor();
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("Haute"), QStringLiteral("Moyenne"), QStringLiteral("Basse")}));
    EXPECT_EQ(list.currentText(), QStringLiteral("Basse"));
    list.hidePopup();
    list.setCurrentIndex(0);
    key(Qt::Key_Return);
    EXPECT_EQ(sheet->GetCellEditText(5, 3), QStringLiteral("Haute"));
    EXPECT_EQ(q.CancelStack().Count(), recorded + 2);

    select(5, 2);
    const double before = sheet->GetValue(5, 2)->AsNumber();
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(view.CurrentEditor(), &view.DateEditor());
    ASSERT_TRUE(view.DateEditor().IsCalendarOpen());
    QWidget* grid = view.DateEditor().Calendar()->findChild<QAbstractItemView*>();
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(sheet->GetValue(5, 2), nullptr);
    EXPECT_DOUBLE_EQ(sheet->GetValue(5, 2)->AsNumber(), before + 1);
    EXPECT_EQ(q.CancelStack().Count(), recorded + 3);

    // A number and a text typed into the table's first line.
    const auto type = [&](int col, int row, const QString& text) {
        select(col, row);
        QTest::keyClicks(&view, text.left(1));
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        key(Qt::Key_Return);
    };
    type(2, 5, QStringLiteral("86000"));
    type(1, 5, QStringLiteral("Salaires"));
    EXPECT_DOUBLE_EQ(sheet->GetValue(2, 5)->AsNumber(), 86000);
    EXPECT_EQ(sheet->GetCellEditText(1, 5), QStringLiteral("Salaires"));
    EXPECT_EQ(q.CancelStack().Count(), recorded + 5);
    // The attachment's main action (F2) asks for a file and attaches it.
    QTemporaryDir files;
    const QString attached = files.filePath(QStringLiteral("facture.pdf"));
    QFile file(attached);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    file.close();
    auto desktop = std::make_shared<TChosenFile>();
    desktop->Chosen = attached;
    SetQstDesktop(desktop);
    select(5, 4);
    key(Qt::Key_F2);
    SetQstDesktop(nullptr);
    EXPECT_EQ(sheet->GetCellEditText(5, 4), QStringLiteral("facture.pdf"));
    EXPECT_EQ(q.CancelStack().Count(), recorded + 6);
    // Every value taken is exported.
    const QString xlsx = files.filePath(QStringLiteral("answer.xlsx"));
    QStringList warnings;
    QString message;
    ASSERT_TRUE(q.ExportToXLSX(xlsx, warnings, message)) << message.toStdString();
    QProcess read;
    read.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import sys, openpyxl\n"
                                                     "s = openpyxl.load_workbook(sys.argv[1])['Fonctionnement']\n"
                                                     "print('|'.join(str(s[r].value) for r in sys.argv[2:]))"),
                xlsx, QStringLiteral("E3"), QStringLiteral("E2"), QStringLiteral("A5"), QStringLiteral("B5"),
                QStringLiteral("E4")});
    ASSERT_TRUE(read.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()).trimmed(),
              QStringLiteral("Haute|2026-11-20 00:00:00|Salaires|86000|facture.pdf"))
        << read.readAllStandardError().toStdString();

    // The check box below the grown table: its caption has room beside the box.
    int box = 0;
    for (int row = 1; row <= 20 && !box; ++row)
        if (sheet->IsCellEditable(1, row) == TssEditorKind::CheckBox)
            box = row;
    ASSERT_GT(box, 0);
    view.ViewInfo().Recalculate();
    const TssViewInfoData& shown = view.ViewInfo().Data();
    const TssInfoBrick* brick = nullptr;
    for (int c = 1; c < shown.UsedCols && !brick; ++c)
        for (int r = 1; r < shown.UsedRows && !brick; ++r)
            if (shown.Brick(c, r).Col == 0 && shown.Brick(c, r).Row == box - 1)
                brick = &shown.Brick(c, r);
    ASSERT_NE(brick, nullptr);
    ASSERT_EQ(brick->Buttons.size(), 1u);
    EXPECT_GT(brick->Buttons[0].Caption.Right - brick->Buttons[0].Caption.Left, 150);
    const std::optional<TssCheckText> check = q.Workbook().Host().CellContent()->CheckText(sheet, ssPoint(1, box));
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->Caption, QStringLiteral("Je certifie ces montants exacts"));
    EXPECT_TRUE(check->Checked);
    delete m_viewer.data();

    ASSERT_TRUE(Open(DemoFile(QStringLiteral("models/budget-2027.qstx")), nullptr));
    Viewer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer()));
    TQuestionnaire& sent = Viewer().Questionnaire();
    TssSheetView& sentView = *Viewer().Shown()->View();
    sent.Workbook().SelectCell(sent.Workbook().GetSheet(0), 4, 2, false);
    ASSERT_TRUE(sentView.BeginEdit(false, false));
    EXPECT_EQ(sentView.ListEditor().count(), 3);
    EXPECT_EQ(sentView.ListEditor().GetText(), QString());
    sentView.ListEditor().hidePopup();
}

// A date written in the order of the user's short date pattern, with its
// separator: `year` as it is given (two digits stay two).
QString DateTyped(const TFormatSettings& settings, int day, int month, const QString& year)
{
    const QString sep(settings.DateSeparator);
    const QString d = QString::number(day), m = QString::number(month).rightJustified(2, u'0');
    const QString pattern = settings.ShortDateFormat.toLower();
    const qsizetype dayAt = pattern.indexOf(u'd'), monthAt = pattern.indexOf(u'm'), yearAt = pattern.indexOf(u'y');
    if (yearAt >= 0 && yearAt < dayAt && yearAt < monthAt)
        return year + sep + m + sep + d;
    if (monthAt >= 0 && monthAt < dayAt)
        return m + sep + d + sep + year;
    return d + sep + m + sep + year;
}

// What is typed into a date cell of the viewer, key by key, is the date
// stored or is refused whole with the component's message, the cell then
// unchanged: with the calendar closed (typed on the cell) and open (F2).
TEST_F(QstViewerTest, ADateTypedIntoTheViewerIsTheDateStoredOrRefused)
{
    TssSheetView* shownView = ShowDemoAnswer();
    ASSERT_NE(shownView, nullptr);
    TssSheetView& view = *shownView;
    TQuestionnaire& q = Viewer().Questionnaire();
    TssSheet* sheet = q.Workbook().GetSheet(0);
    const TFormatSettings& settings = q.Workbook().FormatSettings();
    const double original = sheet->GetValue(5, 2)->AsNumber();
    const QString originalText = sheet->GetCellEditText(5, 2);
    const auto key = [&](int code, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
        QTest::keyClick(target, Qt::Key(code), mods);
        QApplication::processEvents();
    };
    const auto select = [&] {
        q.Workbook().SelectCell(sheet, 4, 1, false);
        view.setFocus();
        key(Qt::Key_Shift);
    };
    const auto stored = [&] {
        const TssValue* value = sheet->GetValue(5, 2);
        return value ? value->AsNumber() : 0.0;
    };
    const int century = QDate::currentDate().year() / 100 * 100;
    struct Case {
        const char* what;
        QString typed;
        double date; // 0: refused, the cell as it was; -1: emptied
    };
    const Case cases[] = {
        {"full date", DateTyped(settings, 15, 3, QStringLiteral("2027")), EncodeDate(2027, 3, 15)},
        {"short year", DateTyped(settings, 15, 3, QStringLiteral("27")), EncodeDate(century + 27, 3, 15)},
        {"one-digit day", DateTyped(settings, 5, 3, QStringLiteral("2027")), EncodeDate(2027, 3, 5)},
        {"impossible date", DateTyped(settings, 31, 2, QStringLiteral("2026")), 0},
        {"digits alone", QStringLiteral("15032027"), 0},
        {"other separator", DateTyped(settings, 15, 3, QStringLiteral("2027")).replace(settings.DateSeparator, u'#'), 0},
        {"empty", QString(), -1},
    };
    for (const bool calendar : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (calendar ? " in the calendar's line" : " on the cell"));
            bool circular = false;
            sheet->SetInput(5, 2, originalText, circular);
            m_boxes->Texts.clear();
            select();
            if (calendar) {
                key(Qt::Key_F2);
                ASSERT_EQ(view.CurrentEditor(), &view.DateEditor());
                ASSERT_TRUE(view.DateEditor().IsCalendarOpen());
            }
            // Emptied: a first key, then the line cleared.
            const QString keys = c.typed.isEmpty() ? QStringLiteral("1") : c.typed;
            for (const QChar typed : keys) {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
                if (calendar && view.DateEditor().IsCalendarOpen())
                    target = view.DateEditor().Calendar()->findChild<QAbstractItemView*>();
                QTest::keyClicks(target, QString(typed));
                QApplication::processEvents();
            }
            ASSERT_EQ(view.CurrentEditor(), &view.DateEditor());
            if (c.typed.isEmpty())
                key(Qt::Key_Backspace);
            EXPECT_EQ(view.DateEditor().text(), c.typed) << "the line shows what was typed";
            key(Qt::Key_Return);
            if (c.date > 0) {
                EXPECT_DOUBLE_EQ(stored(), c.date);
                EXPECT_TRUE(m_boxes->Texts.isEmpty()) << m_boxes->Texts.join(u'|').toStdString();
                EXPECT_EQ(sheet->GetCellEditText(5, 2), DateToStr(c.date, settings));
            } else if (c.date < 0) {
                EXPECT_EQ(sheet->GetValue(5, 2), nullptr);
            } else {
                EXPECT_DOUBLE_EQ(stored(), original) << "a refused text changes nothing";
                ASSERT_EQ(m_boxes->Texts.size(), 1);
                EXPECT_TRUE(m_boxes->Texts.first().contains(c.typed)) << m_boxes->Texts.first().toStdString();
                // The editor stays open on the refused text; Esc leaves it.
                EXPECT_EQ(view.CurrentEditor(), &view.DateEditor());
                key(Qt::Key_Escape);
            }
            EXPECT_EQ(view.CurrentEditor(), nullptr);
        }
    }
}

// Text copied from another program and pasted with Ctrl+V on a selected
// input cell goes into the cell through its component, as one undo entry;
// a text the component refuses is reported and changes nothing.
TEST_F(QstViewerTest, TextPastedOnAnInputCellGoesIntoIt)
{
    TssSheetView* shownView = ShowDemoAnswer();
    ASSERT_NE(shownView, nullptr);
    TssSheetView& view = *shownView;
    TQuestionnaire& q = Viewer().Questionnaire();
    TssSheet* sheet = q.Workbook().GetSheet(0);
    const TFormatSettings& settings = q.Workbook().FormatSettings();
    const auto paste = [&](int col, int row, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        q.Workbook().SelectCell(sheet, col - 1, row - 1, false);
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_Shift);
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    };
    const int recorded = q.CancelStack().Count();
    const QString date = DateTyped(settings, 15, 3, QStringLiteral("2027"));
    paste(5, 2, date + QStringLiteral("\r\n"));
    ASSERT_NE(sheet->GetValue(5, 2), nullptr);
    EXPECT_DOUBLE_EQ(sheet->GetValue(5, 2)->AsNumber(), EncodeDate(2027, 3, 15));
    EXPECT_EQ(view.CurrentEditor(), nullptr);
    EXPECT_EQ(q.CancelStack().Count(), recorded + 1);
    paste(5, 3, QStringLiteral("Basse"));
    EXPECT_EQ(sheet->GetCellEditText(5, 3), QStringLiteral("Basse"));
    EXPECT_EQ(q.CancelStack().Count(), recorded + 2);
    EXPECT_TRUE(m_boxes->Texts.isEmpty()) << m_boxes->Texts.join(u'|').toStdString();
    // Refused by the date's component: said, and nothing changes.
    paste(5, 2, QStringLiteral("pas une date"));
    EXPECT_DOUBLE_EQ(sheet->GetValue(5, 2)->AsNumber(), EncodeDate(2027, 3, 15));
    ASSERT_EQ(m_boxes->Texts.size(), 1);
    EXPECT_TRUE(m_boxes->Texts.first().contains(QStringLiteral("pas une date"))) << m_boxes->Texts.first().toStdString();
    EXPECT_EQ(q.CancelStack().Count(), recorded + 2) << "a paste that wrote nothing is no undo entry";
    EXPECT_TRUE(q.Modified);
}

// A long text pasted where the document bounds its length is refused by a
// message that quotes its start only: the reason shows in the box, whole,
// not in its details behind 25 lines of the pasted text.
TEST_F(QstViewerTest, ARefusalOfALongPasteSaysWhyInItsBox)
{
    TssSheetView* shownView = ShowDemoAnswer();
    ASSERT_NE(shownView, nullptr);
    TssSheetView& view = *shownView;
    TQuestionnaire& q = Viewer().Questionnaire();
    TssSheet* sheet = q.Workbook().GetSheet(0);
    const QString before = sheet->GetCellEditText(1, 5);
    const QString pasted = QStringLiteral("Frais de personnel du siège et des sites ").repeated(61).left(2480);
    QGuiApplication::clipboard()->setText(pasted);
    // "Poste" of the first line: its editor opened, the text pasted there, Return.
    q.Workbook().SelectCell(sheet, 0, 4, false);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_NE(view.CurrentEditor(), nullptr);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(sheet->GetCellEditText(1, 5), before);
    ASSERT_EQ(m_boxes->Texts.size(), 1);
    const QString said = m_boxes->Texts.first();
    EXPECT_TRUE(said.startsWith(pasted.left(40))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\u2026 dépasse 50 caractères"))) << said.toStdString();
    // The box the program shows for it: the reason in its text, nothing behind its details.
    const std::unique_ptr<QMessageBox> box(TQtMessageBoxPresenter::CreateBox(said, QString(), MB_OK | MB_ICONERROR));
    const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(QString(label->text()).replace(u'\n', u' ').contains(QStringLiteral("dépasse 50 caractères")))
        << label->text().toStdString();
    EXPECT_TRUE(box->detailedText().isEmpty());
}

// The document's answers about the view's two tool buttons are off in the
// viewer: a pattern cell that would offer its row menu offers nothing.
TEST_F(QstViewerTest, TheViewerHearsNothingOfTheToolButtons)
{
    const QByteArray archive = Archive(QStringLiteral("answered"));
    const auto toolStates = [](TQuestionnaire& q) {
        TssSheet* sheet = q.Workbook().GetSheet(0);
        sheet->Selection().Clear();
        sheet->Selection().Add(MakeRect(0, 2, 0, 2));
        IssCellContentHost& content = *q.Workbook().Host().CellContent();
        return std::pair{content.ToolEnabled(sheet), content.AltToolEnabled(sheet)};
    };
    TQuestionnaire headless(TQuestionnaire::Answer);
    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    QString message;
    ASSERT_TRUE(headless.LoadFromStream(buffer, false, message)) << message.toStdString();
    // The pattern's row menu would be offered outside the viewer.
    EXPECT_TRUE(toolStates(headless).second);
    ASSERT_TRUE(Open(archive, nullptr));
    EXPECT_EQ(toolStates(Viewer().Questionnaire()), (std::pair{false, false}));
}

} // namespace

namespace {

// A demo budget answer (grown tables, item sheets, a chart across two pages)
// exported as the viewer does, to PDF plain and with a password, and to XLSX;
// the files are checked with qpdf, poppler's tools, LibreOffice, Gnumeric and
// openpyxl (check_demo_export.py). With HX_SHOTS_DIR set the pages rendered
// are left there for a look.
TEST_F(QstViewerTest, ADemoAnswerExportsToPdfAndXlsxThatTheToolsRead)
{
    ASSERT_TRUE(Open(DemoFile(QStringLiteral("answers/budget-2026-12-E02.qstx")), &m_answer, m_refresh));
    TQuestionnaire& q = Viewer().Questionnaire();
    TQstPrintingSystem& printing = TQstPrintingSystem::Of(q);
    TQstPDFExportOptions& options = q.Printing().PDFExportOptions;
    options.OpenDocumentAfterExport = false;
    options.Author = QStringLiteral("Service financier");
    options.Keywords = QStringLiteral("budget, demo");
    options.Creator = QStringLiteral("HXClient");
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.pdf"));
    const QString secured = folder.filePath(QStringLiteral("secured.pdf"));
    const QString xlsx = folder.filePath(QStringLiteral("answer.xlsx"));
    ASSERT_TRUE(printing.ExportToPDF(nullptr, plain)) << printing.LastError.toStdString();
    options.Security.Enabled = true;
    options.Security.KeyLength = 1;
    options.Security.UserPassword = QStringLiteral("lecture");
    options.Security.OwnerPassword = QStringLiteral("proprietaire");
    ASSERT_TRUE(printing.ExportToPDF(nullptr, secured)) << printing.LastError.toStdString();
    QStringList warnings;
    QString message;
    ASSERT_TRUE(q.ExportToXLSX(xlsx, warnings, message)) << message.toStdString();

    const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
    const QString prefix = shots.isEmpty() ? folder.filePath(QStringLiteral("page")) : QDir(shots).filePath(QStringLiteral("demo-page"));
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(HX_SOURCE_DIR "/tests/forms/qstviewer/check_demo_export.py"), plain, secured,
                 QStringLiteral("lecture"), dxPSDatePrintedText(QDate::currentDate()), prefix, xlsx});
    ASSERT_TRUE(check.waitForFinished(600000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

// The pages of a PDF at 96 pixels an inch (pdftoppm), first to last.
QList<QImage> PdfPages(const QString& pdf, const QString& folder, const QStringList& extra = {})
{
    const QString prefix = QDir(folder).filePath(QFileInfo(pdf).completeBaseName());
    RunTool(QStringLiteral("pdftoppm"), extra + QStringList{QStringLiteral("-r"), QStringLiteral("96"),
                                                           QStringLiteral("-png"), pdf, prefix});
    QList<QImage> pages;
    QStringList files = QDir(folder).entryList({QFileInfo(pdf).completeBaseName() + QStringLiteral("-*.png")});
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.section(u'-', -1).section(u'.', 0, 0).toInt() < b.section(u'-', -1).section(u'.', 0, 0).toInt();
    });
    for (const QString& file : files)
        pages << QImage(QDir(folder).filePath(file));
    return pages;
}

// Where the metafile `m` is drawn whole on one of `pages`, compared with
// LibreOffice's drawing of it; each page or shot saved to HX_SHOTS_DIR as `shot`.
void ExpectMetafileOn(const QList<QImage>& pages, const TDemoMetafile& m, const QString& shot)
{
    SCOPED_TRACE(m.File);
    for (int i = 0; i < pages.size(); ++i) {
        const QRect where = FindGround(pages[i], m.Ground);
        if (where.isNull())
            continue;
        const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
        if (!shots.isEmpty())
            pages[i].save(QDir(shots).filePath(shot.arg(i + 1)));
        // Not cut by the page: its proportions are the metafile's (2:1).
        EXPECT_NEAR(double(where.width()) / where.height(), 2.0, 0.1) << where.width() << "x" << where.height();
        EXPECT_LT(DifferingShare(pages[i].copy(where), DemoMetafileReference(m)), kMetafileTolerance);
        return;
    }
    ADD_FAILURE() << "not drawn on any of " << pages.size() << " pages";
}

// The complete questionnaire's EMF and WMF pictures, and its answer's
// attached EMF in a cell that draws images, show in the viewer, in the print
// preview (as printed), in the PDF export and in the XLSX export (read back
// by LibreOffice) as LibreOffice draws the same files; the XLSX keeps the
// metafiles themselves.
TEST_F(QstViewerTest, TheCompleteQuestionnairesMetafilesShowPrintAndExportAsThemselves)
{
    if (!HaveTools({QStringLiteral("pdftoppm"), QStringLiteral("soffice")}))
        GTEST_SKIP() << "poppler-utils or LibreOffice are not installed";
    ASSERT_TRUE(Open(DemoFile(QStringLiteral("answers/complete-2026-12-E01.qstx")), nullptr))
        << m_boxes->Texts.join(u'\n').toStdString();
    Viewer().resize(1200, 900);
    Viewer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer()));
    QTabBar* tabs = Viewer().Shown()->TabBar();
    int tab = 0;
    while (tab < tabs->count() && tabs->tabText(tab) != QLatin1String("Graphiques"))
        ++tab;
    ASSERT_LT(tab, tabs->count());
    tabs->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    // Scrolled to the pictures under the charts.
    TssSheetView* view = Viewer().Shown()->View();
    view->ViewInfo().SetTopRow(60);
    view->UpdateScrollBars();
    view->update();
    QCoreApplication::processEvents();
    const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
    const QImage shown = Viewer().grab().toImage();
    ExpectMetafileOn({shown}, kDemoEmf, QStringLiteral("metafile-viewer-emf%1.png"));
    ExpectMetafileOn({shown}, kDemoWmf, QStringLiteral("metafile-viewer-wmf%1.png"));
    // The attachment keeps its proportions within its cell.
    ExpectMetafileOn({shown}, kDemoAttachedEmf, QStringLiteral("metafile-viewer-attached%1.png"));

    QTemporaryDir folder;
    const QString preview = folder.filePath(QStringLiteral("preview.pdf"));
    ASSERT_TRUE(CatchPreview([&] { Viewer().acFilePreview->trigger(); }, preview).Shown);
    const QList<QImage> previewPages = PdfPages(preview, folder.path());
    for (const TDemoMetafile* m : {&kDemoEmf, &kDemoWmf, &kDemoAttachedEmf})
        ExpectMetafileOn(previewPages, *m, QStringLiteral("metafile-preview-page%1.png"));

    TQuestionnaire& q = Viewer().Questionnaire();
    TQstPrintingSystem& printing = TQstPrintingSystem::Of(q);
    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    const QString pdf = folder.filePath(QStringLiteral("export.pdf"));
    ASSERT_TRUE(printing.ExportToPDF(nullptr, pdf)) << printing.LastError.toStdString();
    const QList<QImage> pdfPages = PdfPages(pdf, folder.path(), {QStringLiteral("-upw"), QStringLiteral("lecture")});
    for (const TDemoMetafile* m : {&kDemoEmf, &kDemoWmf, &kDemoAttachedEmf})
        ExpectMetafileOn(pdfPages, *m, QStringLiteral("metafile-pdf-page%1.png"));

    const QString xlsx = folder.filePath(QStringLiteral("complet.xlsx"));
    QStringList warnings;
    QString message;
    ASSERT_TRUE(q.ExportToXLSX(xlsx, warnings, message)) << message.toStdString();
    const QString listing = RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), xlsx});
    const QString types = RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("\\[Content_Types\\].xml")});
    EXPECT_TRUE(types.contains(QLatin1String("Extension=\"emf\" ContentType=\"image/x-emf\""))) << types.toStdString();
    EXPECT_TRUE(types.contains(QLatin1String("Extension=\"wmf\" ContentType=\"image/x-wmf\""))) << types.toStdString();
    QList<QByteArray> media;
    for (const QString& entry : listing.split(u'\n', Qt::SkipEmptyParts))
        if (entry.startsWith(QLatin1String("xl/media/")) && (entry.endsWith(QLatin1String(".emf")) || entry.endsWith(QLatin1String(".wmf")))) {
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, entry});
            unzip.waitForFinished(60000);
            media << unzip.readAllStandardOutput();
        }
    EXPECT_TRUE(media.contains(DemoMetafileBytes(kDemoEmf))) << listing.toStdString();
    EXPECT_TRUE(media.contains(DemoMetafileBytes(kDemoWmf))) << listing.toStdString();
    // LibreOffice, a peer, draws them from the file.
    const QString profile = QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString();
    RunTool(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                        QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                        folder.filePath(QStringLiteral("peer")), xlsx});
    const QList<QImage> peerPages =
        PdfPages(folder.filePath(QStringLiteral("peer/complet.pdf")), folder.filePath(QStringLiteral("peer")));
    ExpectMetafileOn(peerPages, kDemoEmf, QStringLiteral("metafile-xlsx-peer-page%1.png"));
    ExpectMetafileOn(peerPages, kDemoWmf, QStringLiteral("metafile-xlsx-peer-page%1.png"));
}

// An answer whose row, column and sheet conditions hold opens with them
// hidden: the view lays out no cell of the row or the column, the sheet has
// no tab, and the print preview's pages lack all three.
TEST_F(QstViewerTest, AnAnswersConditionsHideItsRowColumnAndSheetInTheViewAndThePreview)
{
    ASSERT_TRUE(Open(ConditionedAnswer().Pack(), &m_answer, m_refresh)) << m_boxes->Texts.join(u'\n').toStdString();
    Viewer().resize(900, 640);
    Viewer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer()));
    QCoreApplication::processEvents();
    const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
    if (!shots.isEmpty())
        Viewer().grab().save(QDir(shots).filePath(QStringLiteral("conditions-viewer.png")));

    // The tabs shown: the first and the third sheet only.
    QTabBar* tabs = Viewer().Shown()->TabBar();
    QStringList shownTabs;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            shownTabs << tabs->tabText(i);
    EXPECT_EQ(shownTabs, (QStringList{QStringLiteral("Q1"), QStringLiteral("Q3")}));
    // The view: rows 3 and 5 but not 4, columns B and D but not C (0-based below).
    const TssSheetViewInfo& info = Viewer().Shown()->View()->ViewInfo();
    TRect rect;
    EXPECT_TRUE(info.FindCellRect(0, 2, rect));
    EXPECT_FALSE(info.FindCellRect(0, 3, rect));
    EXPECT_TRUE(info.FindCellRect(0, 4, rect));
    EXPECT_TRUE(info.FindCellRect(1, 1, rect));
    EXPECT_FALSE(info.FindCellRect(2, 1, rect));
    EXPECT_TRUE(info.FindCellRect(3, 1, rect));

    if (!HaveTools({QStringLiteral("pdftotext")}))
        GTEST_SKIP() << "poppler-utils are not installed";
    // The viewer previews the sheet it shows: the first, then, a page on,
    // the third (the second is skipped).
    QTemporaryDir folder;
    const struct {
        const char* file;
        std::vector<const char*> shown, hidden;
    } previews[] = {{"first.pdf", {"Name 3", "Name 5"}, {"Name 4", "Far 2", "Far 5"}},
                    {"next.pdf", {"Third sheet"}, {"Second sheet", "Name"}}};
    for (const auto& p : previews) {
        SCOPED_TRACE(p.file);
        const QString pdf = folder.filePath(QLatin1String(p.file));
        const TPreviewPages preview = CatchPreview([&] { Viewer().acFilePreview->trigger(); }, pdf);
        ASSERT_TRUE(preview.Shown);
        if (!shots.isEmpty())
            preview.FirstPage.save(
                QDir(shots).filePath(QStringLiteral("conditions-preview-%1.png").arg(QLatin1String(p.file))));
        const QString text =
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        for (const char* shown : p.shown)
            EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
        for (const char* hidden : p.hidden)
            EXPECT_FALSE(text.contains(QLatin1String(hidden))) << hidden << "\n" << text.toStdString();
        Viewer().acNextPage->trigger();
    }
}

// A questionnaire of the sheets named, each with its name and " content" in
// A1; a sheet listed in `hidden` carries a sheet condition that holds.
QByteArray SheetsHiddenOnOpening(const QStringList& names, const QStringList& hidden)
{
    QstxBuilder a;
    a.Sheets(names);
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray cond = hidden.contains(names[i])
                                    ? "<conds><cond type=\"TssSheetConditioning\"><cf>$B$1=1</cf></cond></conds>"
                                    : QByteArray();
        a.Parts["sheets/sheet" + QByteArray::number(i) + ".xml"] =
            "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v t=\"3\">" + names[i].toUtf8() +
            " content</v></c><c c=\"2\"><v>1</v>" + cond + "</c></row></rows></sheet>";
    }
    return a.Pack();
}

// A sheet its condition hides when the document opens gives way, as when
// typing hides it: the first visible sheet is shown, its tab selected, and
// the preview prints it. With every sheet's condition true the workbook
// keeps the last one visible, which is the one shown.
TEST_F(QstViewerTest, ASheetHiddenOnOpeningGivesWayToTheFirstVisibleSheet)
{
    const struct {
        const char* name;
        QStringList sheets, hidden, tabs;
        QString shown;
    } cases[] = {
        {"first-sheet-hidden", {"Intro", "Main", "End"}, {"Intro"}, {"Main", "End"}, "Main"},
        {"every-sheet-hidden", {"Intro", "Main"}, {"Intro", "Main"}, {"Main"}, "Main"},
    };
    const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    const bool pdftotext = HaveTools({QStringLiteral("pdftotext")});
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes->Texts.clear();
        ASSERT_TRUE(Open(SheetsHiddenOnOpening(c.sheets, c.hidden), nullptr)) << m_boxes->Texts.join(u'\n').toStdString();
        Viewer().resize(900, 640);
        Viewer().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer()));
        QCoreApplication::processEvents();
        if (!shots.isEmpty())
            Viewer().grab().save(QDir(shots).filePath(QStringLiteral("hidden-on-opening-%1.png").arg(QLatin1String(c.name))));

        TssWorkbook& workbook = Viewer().Questionnaire().Workbook();
        TssSheet* expected = workbook.FindSheet(c.shown);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(workbook.GetActiveSheet(), expected);
        EXPECT_EQ(Viewer().Shown()->GetSheet(), expected);
        EXPECT_TRUE(Viewer().Shown()->View()->isVisible());
        QTabBar* tabs = Viewer().Shown()->TabBar();
        QStringList shownTabs;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                shownTabs << tabs->tabText(i);
        EXPECT_EQ(shownTabs, c.tabs);
        EXPECT_EQ(tabs->currentIndex(), workbook.IndexOfSheet(expected));

        // The preview prints the sheet on screen.
        const QString pdf = folder.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)));
        const TPreviewPages preview = CatchPreview([&] { Viewer().acFilePreview->trigger(); }, pdf);
        EXPECT_TRUE(preview.Shown);
        EXPECT_FALSE(m_boxes->Texts.contains(QStringLiteral("Rien à imprimer."))) << m_boxes->Texts.join(u'\n').toStdString();
        if (preview.Shown && pdftotext) {
            const QString text =
                RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            EXPECT_TRUE(text.contains(c.shown + QStringLiteral(" content"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Intro content"))) << text.toStdString();
        }
        delete m_viewer.data();
    }
}

// The complete questionnaire's first sheet has its own tab colour: the viewer
// draws that tab with it, a gradient from white on the selected tab, flat with
// a white caption (the colour is dark) once another sheet is shown.
TEST_F(QstViewerTest, ASheetsTabColourShowsOnItsTab)
{
    ASSERT_TRUE(Open(DemoFile(QStringLiteral("models/complete.qstx")), nullptr)) << m_boxes->Texts.join(u'\n').toStdString();
    Viewer().resize(900, 640);
    Viewer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer()));
    QCoreApplication::processEvents();
    TssWorkbook& workbook = Viewer().Questionnaire().Workbook();
    ASSERT_EQ(workbook.GetSheet(0)->GetTabColor(), 0xC08020u);
    const QColor own(0x20, 0x80, 0xC0);
    QTabBar* tabs = Viewer().Shown()->TabBar();
    const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    // The pixels near `color` of tab `index` between its slants (where its
    // neighbours do not reach), and the count of those pixels.
    const auto count = [&](int index, const QColor& color, const QString& shot) {
        QCoreApplication::processEvents();
        const QImage image = tabs->grab().toImage();
        if (!shots.isEmpty() && !shot.isEmpty())
            Viewer().grab().save(QDir(shots).filePath(shot));
        const int slant = TssTabControlPainter::SlantWidth;
        const QRect tab = tabs->tabRect(index).adjusted(slant, 0, -slant, 0) & image.rect();
        int near = 0;
        for (int y = tab.top(); y <= tab.bottom(); ++y)
            for (int x = tab.left(); x <= tab.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                near += std::abs(pixel.red() - color.red()) <= 12 && std::abs(pixel.green() - color.green()) <= 12 &&
                        std::abs(pixel.blue() - color.blue()) <= 12;
            }
        return std::pair{near, tab.width() * tab.height()};
    };
    ASSERT_EQ(tabs->currentIndex(), 0);
    const auto [selected, area] = count(0, own, QStringLiteral("tab-colour-selected.png"));
    EXPECT_GE(selected, area / 8) << "the gradient ends in the tab's colour";
    EXPECT_EQ(count(1, own, QStringLiteral("tab-colour-other.png")).first, 0) << "a sheet without colour";

    Viewer().acNextPage->trigger();
    ASSERT_EQ(tabs->currentIndex(), 1);
    const auto [flat, whole] = count(0, own, QStringLiteral("tab-colour-unselected.png"));
    EXPECT_GT(flat, whole / 3) << "an unselected tab is filled with its colour";
    EXPECT_GT(count(0, QColor(Qt::white), QString()).first, 5) << "its caption is white on the dark colour";
    delete m_viewer.data();
}

// The complete questionnaire's multi-tab group has its item cell: B1 of its
// model sheet holds a control named like the group. Each item's sheet shows
// its item there, in the preview of the model as in an answer, and the
// formula below (B5) reads it; a formula the design puts in that cell stays
// and shows its own result. The export to Excel holds the item in the cell
// the sheet's ".MO" name points at.
TEST_F(QstViewerTest, EachItemsSheetShowsItsItemInTheGroupsCell)
{
    const QString sheetPart = QStringLiteral("sheets/sheet3.xml");
    QFile model(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/questionnaires/complete/") + sheetPart);
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    QByteArray withFormula = model.readAll();
    const QByteArray itemCell = R"(<c c="2" s="1" q="30"><v t="3">Modèle</v></c>)";
    ASSERT_TRUE(withFormula.contains(itemCell));
    withFormula.replace(itemCell, R"x(<c c="2" s="1" q="30"><f>A2&amp;" (formule)"</f></c>)x");
    const struct {
        const char* name;
        QByteArray document;
        QStringList items;
        QString shown; // what the item cell shows; empty: the item
        bool exported;
    } cases[] = {
        {"preview", DemoFile(QStringLiteral("models/complete.qstx")),
         {QStringLiteral("ETABS1"), QStringLiteral("ETABS2"), QStringLiteral("ETABS3")}, {}, false},
        {"answer", DemoFile(QStringLiteral("answers/complete-2026-12-E01.qstx")),
         {QStringLiteral("Paris"), QStringLiteral("Lyon")}, {}, true},
        {"formula in the item cell",
         DemoArchive(QStringLiteral("complete"), QStringLiteral("complete-2026-12-E01"), {{sheetPart, withFormula}}),
         {QStringLiteral("Paris"), QStringLiteral("Lyon")}, QStringLiteral("Nom (formule)"), false},
    };
    const auto shows = [](TssSheet* sheet, int col, int row) {
        uint32_t color = 0;
        QString text;
        TssCell(sheet, col, row).GetDisplayTextAndColor(color, text);
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes->Texts.clear();
        ASSERT_TRUE(Open(c.document, nullptr)) << m_boxes->Texts.join(u'\n').toStdString();
        Viewer().resize(900, 640);
        Viewer().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer()));
        QTabBar* tabs = Viewer().Shown()->TabBar();
        for (const QString& item : c.items) {
            SCOPED_TRACE(item.toStdString());
            int tab = 0;
            while (tab < tabs->count() && tabs->tabText(tab) != item)
                ++tab;
            ASSERT_LT(tab, tabs->count()) << "no tab for the item";
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            auto* sheet = dynamic_cast<TQstSheet*>(Viewer().Shown()->GetSheet());
            ASSERT_NE(sheet, nullptr);
            ASSERT_EQ(sheet->Name(), item);
            const QString expected = c.shown.isEmpty() ? item : c.shown;
            EXPECT_EQ(shows(sheet, 2, 1), expected);
            EXPECT_EQ(shows(sheet, 2, 5), QStringLiteral("Établissement de ") + expected);
            EXPECT_EQ(sheet->Cells().Formulas().GetItemAt(ssPoint(2, 1)) != nullptr, !c.shown.isEmpty());
        }
        if (c.exported) {
            QTemporaryDir folder;
            m_save->Answer = folder.filePath(QStringLiteral("complet.xlsx"));
            OnNextModal([](QWidget* modal) {
                auto* result = dynamic_cast<TfrmExportToExcelResult*>(modal);
                ASSERT_TRUE(result);
                result->btnOK->click();
            });
            Viewer().acExportToXLSX->trigger();
            ASSERT_TRUE(QFile::exists(m_save->Answer));
            QProcess check;
            check.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(HX_SOURCE_DIR "/tests/spreadsheet/xlsx/package_check.py"), m_save->Answer});
            ASSERT_TRUE(check.waitForFinished(600000));
            ASSERT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
            const QJsonObject read = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
            const QJsonObject names = read[QStringLiteral("names")].toObject();
            const QJsonArray sheets = read[QStringLiteral("sheets")].toArray();
            for (const QString& item : c.items) {
                SCOPED_TRACE(item.toStdString());
                int index = 0;
                while (index < sheets.size() && sheets[index].toObject()[QStringLiteral("title")].toString() != item)
                    ++index;
                ASSERT_LT(index, sheets.size());
                EXPECT_EQ(names[QStringLiteral("ETABS.MO@%1").arg(index)].toString(), QStringLiteral("%1!$B$1").arg(item))
                    << QJsonDocument(names).toJson().toStdString();
                const QJsonObject cells = sheets[index].toObject()[QStringLiteral("cells")].toObject();
                EXPECT_EQ(cells[QStringLiteral("B1")].toObject()[QStringLiteral("v")].toString(), item);
                EXPECT_EQ(cells[QStringLiteral("B5")].toObject()[QStringLiteral("v")].toString(),
                          QStringLiteral("=\"Établissement de \"&B1"));
            }
        }
        delete m_viewer.data();
    }
}

// The settings of a French user whose system gives none (C.UTF-8), as the
// program's start sets them, for the life of a test.
struct TFrenchSettings {
    TFrenchSettings() { ApplyInterfaceLanguageFormats(QLocale::c(), QLocale(QLocale::French, QLocale::France)); }
    ~TFrenchSettings()
    {
        ApplyInterfaceLanguageFormats(QLocale(QLocale::English, QLocale::UnitedStates), QLocale());
        SetUserLocale(Locale);
        SetGlobalFormatSettings(Global);
    }
    const TFormatSettings Global = GetGlobalFormatSettings();
    const QLocale Locale;
};

// A number typed into a numeric cell of the viewer, key by key, is read as
// the workbook reads it (grouped digits, an exponent, a percentage) and
// checked as the workbook writes it plainly: in an edit of whole numbers, an
// edit of decimals and a list that takes typed decimals.
TEST_F(QstViewerTest, ANumberTypedIsCheckedAsTheWorkbookReadsIt)
{
    const TFrenchSettings french;
    const QString components = QStringLiteral("components.xml");
    QFile original(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/questionnaires/complete/") + components);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray parts = original.readAll();
    const QByteArray unit = R"(<c t="c" h="UNITE" d="Unité" edit="1" sort="2"/>)";
    ASSERT_TRUE(parts.contains(unit));
    parts.replace(unit, R"(<c t="c" h="UNITE" d="Unité" edit="1" sort="2"><constraint type="2"/></c>)");
    ASSERT_TRUE(Open(DemoArchive(QStringLiteral("complete"), QStringLiteral("complete-2026-12-E01"), {{components, parts}}),
                     nullptr))
        << m_boxes->Texts.join(u'\n').toStdString();
    ASSERT_TRUE(ShowActive());
    TQuestionnaire& q = Viewer().Questionnaire();
    TssSheetView& view = *Viewer().Shown()->View();
    const TFormatSettings& settings = q.Workbook().FormatSettings();
    ASSERT_EQ(settings.DecimalSeparator, u',');
    EXPECT_EQ(settings.ThousandSeparator, u' ');
    const auto key = [&](int code) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
        QTest::keyClick(target, Qt::Key(code));
        QApplication::processEvents();
    };
    struct Case {
        int sheet, col, row;
        const char* typed;
        double stored;       // NaN: refused
        const char* refusal; // the start of the message
    };
    const double refused = std::nan("");
    const Case cases[] = {
        {0, 2, 4, "1E3", 1000, nullptr},
        {0, 2, 4, "1 000", 1000, nullptr},
        {0, 2, 4, "1E5", refused, "La valeur doit être comprise entre 0 et 10000."},
        {0, 2, 4, "50%", refused, "0,5 n'est pas une valeur entière."},
        {1, 3, 4, "1 234,5", 1234.5, nullptr},
        {1, 3, 4, "2,5E2", 250, nullptr},
        {1, 5, 4, "50%", 0.5, nullptr},
        {1, 5, 4, "1 234,5", 1234.5, nullptr},
        {1, 5, 4, "douze", refused, "douze n'est pas une valeur numérique."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row) + " typed " + c.typed);
        TssSheet* sheet = q.Workbook().GetSheet(c.sheet);
        if (q.Workbook().GetActiveSheet() != sheet)
            Viewer().Shown()->TabBar()->setCurrentIndex(c.sheet);
        ASSERT_EQ(Viewer().Shown()->GetSheet(), sheet)
            << Viewer().Shown()->GetSheet()->Name().toStdString() << " shown, not " << sheet->Name().toStdString()
            << (view.CurrentEditor() ? " while editing" : "");
        const QString before = sheet->GetCellEditText(c.col, c.row);
        m_boxes->Texts.clear();
        q.Workbook().SelectCell(sheet, c.col - 1, c.row - 1, false);
        view.setFocus();
        key(Qt::Key_Shift);
        for (const QChar typed : QString::fromUtf8(c.typed)) {
            QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &view, QString(typed));
            QApplication::processEvents();
        }
        ASSERT_NE(view.CurrentEditor(), nullptr);
        key(Qt::Key_Return);
        const TssValue* value = sheet->GetValue(c.col, c.row);
        if (!std::isnan(c.stored)) {
            EXPECT_TRUE(m_boxes->Texts.isEmpty()) << m_boxes->Texts.join(u'|').toStdString();
            ASSERT_NE(value, nullptr);
            EXPECT_DOUBLE_EQ(value->AsNumber(), c.stored);
            EXPECT_EQ(view.CurrentEditor(), nullptr);
        } else {
            EXPECT_EQ(sheet->GetCellEditText(c.col, c.row), before) << "a refused text changes nothing";
            ASSERT_EQ(m_boxes->Texts.size(), 1);
            EXPECT_TRUE(m_boxes->Texts.first().startsWith(QString::fromUtf8(c.refusal)))
                << m_boxes->Texts.first().toStdString();
            key(Qt::Key_Escape);
        }
    }
    delete m_viewer.data();
}

// A pattern of four lines above 300 texts computed by formulas (9.6 million
// characters, a third of what a questionnaire's texts may hold), with two
// check cells: the sum and the count of the texts' lengths. Four lines
// copied and pasted on the pattern with "Insérer et coller en dessous", six
// times, as a respondent does: each paste moves every text down four lines
// and calculates it again, and the texts are still all there, whole.
TEST_F(QstViewerTest, TextsComputedBelowAPatternOutliveLinesPastedAboveThem)
{
    constexpr int kTexts = 300;
    constexpr int kFirstText = 8;
    constexpr int kLength = 32000;
    const QString fixture = kFixtures + QStringLiteral("/pattern/");
    const auto fixturePart = [&](const QString& name) {
        QFile file(fixture + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    };
    QByteArray sheet = "<sheet><view grid=\"1\" headers=\"1\"><cols ppi=\"96\" sz=\"64\"/><rows ppi=\"96\" sz=\"20\"/>"
                       "</view><rows><row r=\"1\"><c c=\"1\" s=\"1\"><v t=\"3\">Orders</v></c>"
                       "<c c=\"4\"><f>SUM(B8:B307)</f></c></row>"
                       "<row r=\"2\"><c c=\"1\" s=\"1\"><v t=\"3\">Product</v></c><c c=\"2\" s=\"1\"><v t=\"3\">Quantity</v>"
                       "</c><c c=\"4\"><f>COUNT(B8:B307)</f></c></row>"
                       "<row r=\"3\"><c c=\"1\" s=\"2\" q=\"0\"/><c c=\"2\" s=\"2\" q=\"1\"/></row>";
    for (int row = kFirstText; row < kFirstText + kTexts; ++row) {
        const QByteArray r = QByteArray::number(row);
        sheet += "<row r=\"" + r + "\"><c c=\"1\"><f>REPT(\"ab\"," + QByteArray::number(kLength / 2) +
                 ")</f></c><c c=\"2\"><f>LEN(A" + r + ")</f></c></row>";
    }
    sheet += "</rows></sheet>";
    QByteArray products, quantities;
    for (int line = 1; line <= 4; ++line) {
        products += "<r><v t=\"3\">Article " + QByteArray::number(line) + "</v></r>";
        quantities += "<r><v>" + QByteArray::number(line) + "</v></r>";
    }
    const QByteArray document = PackQstxParts({
        {QStringLiteral("props.xml"), fixturePart(QStringLiteral("props.xml"))},
        {QStringLiteral("workbook.xml"), fixturePart(QStringLiteral("workbook.xml"))},
        {QStringLiteral("styles.xml"), fixturePart(QStringLiteral("styles.xml"))},
        {QStringLiteral("tables.xml"), fixturePart(QStringLiteral("tables.xml"))},
        {QStringLiteral("components.xml"), fixturePart(QStringLiteral("components.xml"))},
        {QStringLiteral("containers.xml"), "<containers><patterns><p s=\"0\" name=\"Lines\" range=\"A3:B3\" "
                                           "addline=\"1\" delline=\"1\"/></patterns></containers>"},
        {QStringLiteral("sheets/sheet0.xml"), sheet},
        {QStringLiteral("answers/##infos##.xml"), "<infos activeindex=\"0\"/>"},
        {QStringLiteral("answers/##root##.xml"), "<answers/>"},
        {QStringLiteral("answers/Lines.xml"),
         "<answers><c i=\"0\">" + products + "</c><c i=\"1\">" + quantities + "</c></answers>"},
        {QStringLiteral("answers/sheets/sheet0.xml"), "<sheet/>"},
    });
    ASSERT_TRUE(Open(document, &m_answer, m_refresh)) << m_boxes->Texts.join(u'\n').toStdString();
    ASSERT_TRUE(ShowActive());
    // As the program's start-up installs it, over the window.
    SetQstPastePatternQuestion(std::make_shared<TQstPastePatternQuestion>(&Viewer()));
    struct TQuestionGone {
        ~TQuestionGone() { SetQstPastePatternQuestion(nullptr); }
    } questionGone;
    TssSheetView& view = *Viewer().Shown()->View();
    TQuestionnaire& q = Viewer().Questionnaire();
    TssSheet* orders = q.Workbook().GetSheet(0);
    const auto key = [&](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(&view, Qt::Key(k), mods);
        QApplication::processEvents();
    };
    const auto checks = [&] {
        const TssValue* sum = orders->GetValue(4, 1);
        const TssValue* count = orders->GetValue(4, 2);
        return std::pair{sum ? sum->AsNumber() : -1.0, count ? count->AsNumber() : -1.0};
    };
    EXPECT_EQ(checks(), std::pair(double(kTexts) * kLength, double(kTexts)));
    // Below the four lines the answer gave the pattern.
    int top = 7;
    while (top < kFirstText + 3 && !(orders->GetValue(1, top) && orders->GetValue(1, top)->IsString()))
        ++top;
    ASSERT_EQ(top, kFirstText + 3);
    for (int paste = 1; paste <= 6; ++paste) {
        SCOPED_TRACE(paste);
        // The pattern's first four lines, copied.
        q.Workbook().SelectCell(orders, 0, 2, false);
        view.setFocus();
        key(Qt::Key_Shift);
        for (int k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right})
            key(k, Qt::ShiftModifier);
        ASSERT_EQ(orders->Selection().GetCount(), 1);
        ASSERT_EQ(orders->Selection().GetItem(0), (TRect{0, 2, 1, 5}));
        key(Qt::Key_C, Qt::ControlModifier);
        // Pasted on the first line, below it.
        q.Workbook().SelectCell(orders, 0, 2, false);
        bool asked = false;
        OnNextModal([&](QWidget* modal) {
            auto* question = qobject_cast<TfrmQstClipboardAskPastePattern*>(modal);
            ASSERT_NE(question, nullptr);
            asked = true;
            QTest::mouseClick(question->rbtnInsertAndPasteBelow, Qt::LeftButton);
            QTest::keyClick(question, Qt::Key_Return);
        });
        key(Qt::Key_Shift);
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(m_boxes->Texts.isEmpty()) << m_boxes->Texts.join(u'|').toStdString();
        // The texts are four lines lower, each whole.
        const int first = top + 4 * paste;
        int errors = 0;
        for (int row = first; row < first + kTexts; ++row) {
            const TssValue* text = orders->GetValue(1, row);
            if (!text || !text->IsString() || text->GetTextView().size() != kLength)
                ++errors;
        }
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(checks(), std::pair(double(kTexts) * kLength, double(kTexts)));
    }
}

// The brick the shown view laid out for a cell (1-based), once painted.
const TssInfoBrick* ShownBrick(TssSheetView& view, int col, int row)
{
    view.repaint();
    QApplication::processEvents();
    const TssViewInfoData& data = view.ViewInfo().Data();
    for (int c = 1; c < data.UsedCols; ++c)
        for (int r = 1; r < data.UsedRows; ++r)
            if (data.Brick(c, r).Col == col - 1 && data.Brick(c, r).Row == row - 1)
                return &data.Brick(c, r);
    return nullptr;
}

// The rows of `rect` in `image` that hold a dark pixel (text).
int InkRows(const QImage& image, const TRect& rect)
{
    int rows = 0;
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, image.height()); ++y) {
        bool ink = false;
        for (int x = std::max(rect.Left, 0); x < std::min(rect.Right, image.width()) && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        rows += ink ? 1 : 0;
    }
    return rows;
}

// The complete demo's attachment cell (E01's answer, B13, a row of one line
// at 100 %): the type's icon above the file's name, both within the cell, the
// name drawn whole in the cell's font.
TEST_F(QstViewerTest, TheAttachmentCellShowsTheIconAndTheWholeNameInItsRow)
{
    ASSERT_TRUE(Open(DemoFile(QStringLiteral("answers/complete-2026-12-E01.qstx")), &m_answer, m_refresh))
        << m_boxes->Texts.join(u'\n').toStdString();
    ASSERT_TRUE(ShowActive(1000, 700));
    TQuestionnaire& q = Viewer().Questionnaire();
    TssSheet* sheet = q.Workbook().GetSheet(0);
    ASSERT_EQ(Viewer().Shown()->GetSheet(), sheet);
    ASSERT_EQ(sheet->GetZoom(), 100);
    TssSheetView& view = *Viewer().Shown()->View();
    const TssInfoBrick* cell = ShownBrick(view, 2, 13);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->Images.size(), 4u);
    const TRect name = cell->Images[2];
    const TRect icon = cell->Images[3];
    EXPECT_GE(name.Top, cell->CellRect.Top);
    EXPECT_LE(name.Bottom, cell->CellRect.Bottom);
    EXPECT_GE(RectHeight(icon), 6);
    EXPECT_GE(icon.Top, cell->CellRect.Top);
    EXPECT_LE(icon.Bottom, name.Top);
    // The name's pixels: as many rows of ink as the name alone drawn in the
    // cell's font.
    const QString text = sheet->GetValue(2, 13)->GetText();
    ASSERT_FALSE(text.isEmpty());
    const QImage shown = view.grab().toImage();
    QImage alone(shown.size(), QImage::Format_RGB32);
    alone.fill(Qt::white);
    {
        QPainter painter(&alone);
        painter.setFont(cell->Text.Font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(name.Left, name.Top, RectWidth(name), RectHeight(name)),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    const int expected = InkRows(alone, name);
    EXPECT_GE(expected, 6);
    EXPECT_GE(InkRows(shown, name), expected - 1);
    if (const QString shots = qEnvironmentVariable("HX_SHOTS_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        shown.copy(QRect(cell->CellRect.Left - 4, cell->CellRect.Top - 4, RectWidth(cell->CellRect) + 8,
                         RectHeight(cell->CellRect) + 8))
            .scaled(4 * (RectWidth(cell->CellRect) + 8), 4 * (RectHeight(cell->CellRect) + 8))
            .save(shots + QStringLiteral("/attachment-cell.png"));
    }
}

// The box of the dark pixels (text) of `rect` in `image`.
QRect InkBox(const QImage& image, const TRect& rect)
{
    QRect box;
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, image.height()); ++y)
        for (int x = std::max(rect.Left, 0); x < std::min(rect.Right, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Cells without a style take the styles part's first record (Arial 10 in the
// demo budget). Two formulas added under the budget's table, after its check
// box, were drawn in the title's bold and larger font at load, and regular
// after a first input: the check box's caption left the painter's font
// behind. Their pixels are those of their own font before and after an input
// typed on the sheet.
TEST_F(QstViewerTest, AnUnstyledCellKeepsItsFontThroughAFirstEdit)
{
    QFile model(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/questionnaires/budget-2027/sheets/sheet0.xml"));
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    QByteArray sheetPart = model.readAll();
    const QByteArray added = "<row r=\"11\"><c c=\"4\"><f>SUM(D12:D14)</f></c><c c=\"5\"><f>COUNT(E12:E14)</f></c></row>"
                             "<row r=\"12\"><c c=\"4\"><v t=\"2\">10</v></c><c c=\"5\"><v t=\"2\">1</v></c></row>"
                             "<row r=\"13\"><c c=\"4\"><v t=\"2\">20</v></c><c c=\"5\"><v t=\"2\">2</v></c></row>"
                             "<row r=\"14\"><c c=\"4\"><v t=\"2\">30</v></c><c c=\"5\"><v t=\"2\">3</v></c></row>";
    const qsizetype end = sheetPart.lastIndexOf("</rows>");
    ASSERT_GT(end, 0);
    sheetPart.insert(end, added);
    ASSERT_TRUE(Open(DemoArchive(QStringLiteral("budget-2027"), QString(), {{QStringLiteral("sheets/sheet0.xml"), sheetPart}}),
                     nullptr))
        << m_boxes->Texts.join(u'\n').toStdString();
    ASSERT_TRUE(ShowActive());
    TQuestionnaire& q = Viewer().Questionnaire();
    TssSheet* sheet = q.Workbook().GetSheet(0);
    ASSERT_EQ(Viewer().Shown()->GetSheet(), sheet);
    TssSheetView& view = *Viewer().Shown()->View();
    ASSERT_DOUBLE_EQ(sheet->GetValue(4, 11)->AsNumber(), 60);
    ASSERT_DOUBLE_EQ(sheet->GetValue(5, 11)->AsNumber(), 3);
    for (const char* moment : {"at load", "after an input"}) {
        SCOPED_TRACE(moment);
        const QImage shown = view.grab().toImage();
        for (const int col : {4, 5}) {
            const TssInfoBrick* brick = ShownBrick(view, col, 11);
            ASSERT_NE(brick, nullptr);
            ASSERT_FALSE(brick->Text.Lines.empty());
            const QFont& font = brick->Text.Font;
            EXPECT_FALSE(font.bold()) << col;
            EXPECT_EQ(font.family(), QStringLiteral("Arial"));
            // The same text in the cell's font, alone on white.
            const QString text = brick->Text.Lines.front().Text;
            QImage alone(200, 60, QImage::Format_RGB32);
            alone.fill(Qt::white);
            {
                QPainter painter(&alone);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(QPoint(10, 40), text);
            }
            const QSize expected = InkBox(alone, TRect{0, 0, 200, 60}).size();
            const QSize drawn = InkBox(shown, brick->CellRect).size();
            EXPECT_NEAR(drawn.width(), expected.width(), 1) << col;
            EXPECT_NEAR(drawn.height(), expected.height(), 1) << col;
        }
        // B5 = 12, Enter, typed as a respondent types it.
        q.Workbook().SelectCell(sheet, 1, 4, false);
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_Shift);
        QTest::keyClick(&view, Qt::Key_1);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_DOUBLE_EQ(sheet->GetValue(2, 5)->AsNumber(), 12);
}

} // namespace
