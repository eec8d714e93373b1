// Export and import of models against the demo server: their dialogs, the
// commands they send, the file written or sent, and what bad input does.
#include "../models/DemoOracleFixture.h"

#include "common/gui/PatchedListView.h"
#include "fakeserver/FakeHxXml.h"
#include "fakeserver/FakeModuleShared.h"
#include "forms/exchange/ExportForm.h"
#include "forms/exchange/ExportImport.h"
#include "forms/exchange/SelectImportUpdateModels.h"
#include "forms/models/ClientFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The model names of a list, in order.
QStringList Names(const THxModelList& models)
{
    // Keeps the order of the list, so a test can compare both which models are left and how they
    // are sorted.
    QStringList names;
    for (int i = 0; i < models.Count(); ++i)
        names << models.GetItem(i)->Name;
    return names;
}

// The list's item of that model name; null when none.
QTreeWidgetItem* ItemOf(TPatchedListView& list, const QString& name)
{
    // Column 1 holds the name; column 0 carries only the check box and has no text. The match is
    // exact, case and accents included. Callers dereference the result at once, so a name they
    // pass must be one the list shows.
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->text(1) == name)
            return list.topLevelItem(i);
    return nullptr;
}

// Fixture for both directions of the exchange. The server, the admin session and the scripted file
// dialogs come from the base class. The usual order in a test is to queue a path for the file
// dialog, register what to do in the modal dialog, call Mark() on the server, run the flow, then
// compare the command codes recorded since the mark with the expected ones.
class ExchangeTest : public DemoFormsTest {
protected:
    // The export file the fake makes for the last export request, decoded
    // from its reply as the server sends it.
    QByteArray FakesExportBytes()
    {
        // Replays the text of the last 1073 request through the fake and takes the file from that
        // second reply. An export must therefore have been sent before this is called.
        const TFakeRequest* request = m_server.Last(1073);
        EXPECT_NE(request, nullptr);
        // The expectation above does not stop the function, and ASSERT macros cannot be used where
        // a value is returned, so null needs its own way out.
        if (!request)
            return {};
        // The reply is tab-separated with the status first. section() from field 1 takes
        // everything after the first tab, so a tab inside the XML does not cut it short.
        const QString reply = QString::fromUtf8(m_server.Core.Handle(request->Text.toUtf8(), false, QString()).Body);
        QString why;
        const std::optional<TFakeXmlNode> root = FakeParseXml(reply.section(u'\t', 1), why);
        EXPECT_TRUE(root.has_value()) << why.toStdString();
        return root ? QByteArray::fromBase64(root->ChildText(QStringLiteral("Data")).toLatin1()) : QByteArray();
    }
    // Runs the export with the dialog filled by `fill` and confirmed.
    bool Export(const std::function<void(TfrmHxExport&)>& fill, THxSession* session = nullptr)
    {
        // The handler has to be registered before ExportModels runs, because that call does not
        // return until its modal dialog is closed. `fill` is captured by value, so the driver
        // holds its own copy.
        m_dialogs.On<TfrmHxExport>([fill](TfrmHxExport& form) {
            fill(form);
            form.OkButton()->click();
        });
        // A null session means the admin here, so this helper cannot test an export without a
        // session; the test on privileges calls ExportModels directly for that.
        const bool done = ExportModels(nullptr, session ? session : m_admin.get());
        EXPECT_TRUE(m_dialogs.AllDone());
        return done;
    }
    // What the fake stores of a model: the model, its messages and its actions.
    QByteArray Stored(qint64 model)
    {
        // Gives one JSON text: the model first, then its messages, then its actions, picked by
        // their ModelId. Comparing two of these texts shows a change in any field, the update
        // stamps included. The model must exist, since the result of Find is dereferenced
        // unchecked.
        return m_server.Oracle.WithState([model](TFakeHxState& state) {
            QJsonArray all{*state.Find(FakeKind::Models, model)};
            for (const QString& kind : {FakeKind::Messages, FakeKind::Actions})
                for (qint64 id : state.Select(kind, [model](const QJsonObject& o) {
                         return FakeJsonInt(o, QStringLiteral("ModelId")) == model;
                     }))
                    all.append(*state.Find(kind, id));
            return QJsonDocument(all).toJson();
        });
    }
    std::size_t TableSize(const QString& kind)
    {
        return m_server.Oracle.WithState([&kind](TFakeHxState& state) { return state.Table(kind).size(); });
    }
    // An export file of all three demo models, made by the fake.
    QByteArray ExportOfAllModels()
    {
        // Each call writes the same all.hxexport again but returns the bytes, so an earlier result
        // stays valid for comparison. It also sends commands of its own, which is why tests that
        // count commands call Mark() after it.
        const QString path = FilePath(QStringLiteral("all.hxexport"));
        m_fileDialogs.Dialogs->Saved.push_back(path);
        EXPECT_TRUE(Export([](TfrmHxExport& form) {
            form.FileButton()->click();
            form.SetAllChecked(true);
        }));
        return ReadAll(path);
    }

    // Shared by Export() and by the tests that open a dialog themselves. A test whose handler may
    // stay unused takes a local driver instead, so that nothing is left waiting here.
    TModalDriver m_dialogs;
};

// ---- the export dialog

TEST_F(ExchangeTest, TheExportDialogChecksItsChoicesBeforeClosing)
{
    // `models` and `actions` are what the dialog is given, the `sent` flags and `ids` what it must
    // hand back. The latter are compared only when the dialog is accepted, so in the two refused
    // cases their values play no part.
    const struct {
        const char* name;
        bool models;  // the flag the dialog opens with
        bool actions; // likewise
        std::function<void(TfrmHxExport&)> act;
        QStringList boxes;
        bool accepted;
        bool sentModels, sentActions, sentMessages;
        std::vector<qint64> ids;
    } cases[] = {
        {"no file name", true, true, [](TfrmHxExport& f) { f.SetAllChecked(true); }, {QStringLiteral("Nom de fichier vide")},
         false, true, true, true, {}},
        {"no model checked", true, true, [](TfrmHxExport& f) { f.FileEdit()->setText(QStringLiteral("/tmp/x.hxexport")); },
         {QStringLiteral("Aucun modèle sélectionné.")}, false, true, true, true, {}},
        {"two models in list order", true, false,
         [](TfrmHxExport& f) {
             // The field is read-only for typing, but setText() from code still works, which
             // spares these cases the file dialog.
             f.FileEdit()->setText(QStringLiteral("/tmp/x.hxexport"));
             // Ticked in the reverse of the list order: 103 first, then 101. The expected ids are
             // {101, 103}, so they must be gathered by walking the list and not in the order of
             // the clicks.
             ItemOf(*f.ModelList(), QStringLiteral("Synthèse budgétaire"))->setCheckState(0, Qt::Checked);
             ItemOf(*f.ModelList(), QStringLiteral("Budget 2027"))->setCheckState(0, Qt::Checked);
             f.ActionsBox()->setChecked(true);
             f.MessagesBox()->setChecked(false);
         },
         {}, true, true, true, false, {101, 103}},
        // Without models, the actions flag stays as it came and no id goes.
        {"models unticked", true, true,
         [](TfrmHxExport& f) {
             f.FileEdit()->setText(QStringLiteral("/tmp/x.hxexport"));
             f.SetAllChecked(true);
             // The box opened ticked, so one click unticks it. click() also emits clicked(), as a
             // user's click would, where setChecked() would emit only toggled().
             f.ModelsBox()->click();
             EXPECT_FALSE(f.ActionsBox()->isEnabled());
             EXPECT_FALSE(f.ActionsBox()->isChecked());
             EXPECT_FALSE(f.ModelList()->isEnabled());
         },
         {}, true, false, true, true, {}},
        {"models ticked again", false, true,
         [](TfrmHxExport& f) {
             // The actions flag came in as true, but without models its box opens unticked and
             // disabled. Ticking the models enables it and leaves it unticked, so here the flag
             // goes out false. In the case before, the box was disabled at the end and the
             // incoming true was kept.
             EXPECT_FALSE(f.ActionsBox()->isEnabled());
             EXPECT_FALSE(f.ActionsBox()->isChecked());
             f.FileEdit()->setText(QStringLiteral("/tmp/x.hxexport"));
             f.ModelsBox()->click();
             EXPECT_TRUE(f.ActionsBox()->isEnabled());
             EXPECT_TRUE(f.ModelList()->isEnabled());
             ItemOf(*f.ModelList(), QStringLiteral("Effectifs"))->setCheckState(0, Qt::Checked);
         },
         {}, true, true, false, true, {102}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExportParameters params;
        params.Models = c.models;
        params.ModelActions = c.actions;
        TfrmHxExport form;
        // Marked just before Prepare, so the check below sees this dialog's commands alone: one
        // 1028, the request for the model list, and nothing more.
        m_server.Mark();
        ASSERT_TRUE(form.Prepare(m_admin.get(), &params));
        EXPECT_THAT(m_server.Codes(), ElementsAre(1028));
        EXPECT_EQ(form.ModelList()->topLevelItemCount(), 4);
        EXPECT_TRUE(form.MessagesBox()->isChecked());
        // The actions box follows its flag only while models are exported as well: true with true
        // opens ticked, false with true opens unticked.
        EXPECT_EQ(form.ActionsBox()->isChecked(), c.models && c.actions);
        // Cleared after Prepare, so that the boxes compared below come from the case's own steps
        // and from OK.
        m_env.Boxes->Boxes.clear();
        c.act(form);
        form.OkButton()->click();
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted);
        // A refused dialog is only checked for its message and for staying unaccepted.
        if (!c.accepted)
            continue;
        EXPECT_EQ(params.FileName, QStringLiteral("/tmp/x.hxexport"));
        EXPECT_EQ(params.Models, c.sentModels);
        EXPECT_EQ(params.ModelActions, c.sentActions);
        EXPECT_EQ(params.DefaultMessages, c.sentMessages);
        EXPECT_EQ(params.ModelIds, c.ids);
    }
}

TEST_F(ExchangeTest, TheExportDialogListsTheModelsAndProposesAFile)
{
    TExportParameters params;
    TfrmHxExport form;
    ASSERT_TRUE(form.Prepare(m_admin.get(), &params));
    TPatchedListView& list = *form.ModelList();
    ASSERT_EQ(list.topLevelItemCount(), 4);
    // The first column shows a check box and no text; the name and the file name follow in columns
    // 1 and 2.
    EXPECT_EQ(list.topLevelItem(0)->text(0), QString());
    EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("Budget 2027"));
    EXPECT_EQ(list.topLevelItem(0)->text(2), QStringLiteral("budget-2027.qstx"));
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("Nom du fichier"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Exporter"));
    form.SetAllChecked(true);
    EXPECT_EQ(list.topLevelItem(2)->checkState(0), Qt::Checked);
    form.SetAllChecked(false);
    EXPECT_EQ(list.topLevelItem(2)->checkState(0), Qt::Unchecked);

    // One answer for each click on the button: a chosen path, then an empty string, which stands
    // for a cancelled file dialog.
    m_fileDialogs.Dialogs->Saved = {QStringLiteral("/data/first.hxexport"), QString()};
    form.FileButton()->click();
    form.FileButton()->click(); // given up: the field keeps its file
    EXPECT_EQ(form.FileEdit()->text(), QStringLiteral("/data/first.hxexport"));
    // With an empty field the first dialog proposes "export". The second proposes the name part of
    // the current path, so "/data/first.hxexport" becomes "first.hxexport".
    EXPECT_EQ(m_fileDialogs.Dialogs->Proposed, (QStringList{QStringLiteral("export"), QStringLiteral("first.hxexport")}));
    EXPECT_EQ(m_fileDialogs.Dialogs->Titles.first(), QStringLiteral("Exporter..."));
    EXPECT_EQ(m_fileDialogs.Dialogs->Filters.first(), QStringLiteral("Export HXServer (*.hxexport)"));
    EXPECT_EQ(m_fileDialogs.Dialogs->Suffixes.first(), QStringLiteral("hxexport"));
}

// The file field takes its path from the button only: it must look so, not
// like a field that ignores what is typed into it.
TEST_F(ExchangeTest, TheExportFileFieldLooksReadOnly)
{
    TExportParameters params;
    TfrmHxExport form;
    ASSERT_TRUE(form.Prepare(m_admin.get(), &params));
    const QLineEdit* edit = form.FileEdit();
    EXPECT_TRUE(edit->isReadOnly());
    // An ordinary field serves as the reference. If the style drew Base and Window in the same
    // colour, the comparison after this one would hold for every field and prove nothing.
    const QLineEdit typed;
    EXPECT_NE(typed.palette().color(QPalette::Base), typed.palette().color(QPalette::Window));
    EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Window));
}

TEST_F(ExchangeTest, TheExportDialogDoesNotOpenWhenTheModelsCannotBeListed)
{
    // The two failures are reported in different ways: a reply that cannot be read gives a message
    // box, an ERR reply gives an error dialog. Each case expects one of them and none of the
    // other.
    const struct {
        const char* name;
        QString reply;
        QStringList boxes;
        int errorDialogs;
    } cases[] = {
        {"does not parse", QStringLiteral("OK\t1\t<Models><Item>"), {QStringLiteral("Error: FModels = nil")}, 0},
        {"refused", QStringLiteral("ERR\t4242\tstore down"), {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        // The reply is copied into the handler. The handler stays with the server, which is a
        // fixture member and outlives this test's local table, so a reference to the case would
        // dangle.
        m_server.Core.SetHandler(1028, [reply = c.reply](const TFakeRequest&) { return reply; });
        TExportParameters params;
        TfrmHxExport form;
        EXPECT_EQ(form.Execute(m_admin.get(), &params), QDialog::Rejected);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(m_env.Services->Errors.size(), c.errorDialogs);
    }
}

// ---- the export flow

TEST_F(ExchangeTest, AnExportWritesExactlyTheServersFile)
{
    // The target already exists with other content, so the test also shows that an export replaces
    // the old file whole and leaves none of its bytes behind.
    const QString path = WriteFile(QStringLiteral("budget.hxexport"), "the previous export");
    m_fileDialogs.Dialogs->Saved.push_back(path);
    m_server.Mark();
    EXPECT_TRUE(Export([](TfrmHxExport& form) {
        form.FileButton()->click();
        // Again ticked against the list order; the request must still name 101 before 102.
        ItemOf(*form.ModelList(), QStringLiteral("Effectifs"))->setCheckState(0, Qt::Checked);
        ItemOf(*form.ModelList(), QStringLiteral("Budget 2027"))->setCheckState(0, Qt::Checked);
        form.MessagesBox()->setChecked(false);
    }));
    EXPECT_THAT(m_server.Codes(), ElementsAre(1028, 1073));
    const TFakeRequest* request = m_server.Last(1073);
    ASSERT_NE(request, nullptr);
    QString why;
    // Field 2 of the request is its XML payload. Flags travel in it as "0" and "1", and the chosen
    // ids as the children of List.
    const std::optional<TFakeXmlNode> sent = FakeParseXml(request->Fields.value(2), why);
    ASSERT_TRUE(sent.has_value()) << why.toStdString();
    EXPECT_EQ(sent->ChildText(QStringLiteral("DefaultMessages")), QStringLiteral("0"));
    EXPECT_EQ(sent->ChildText(QStringLiteral("Models")), QStringLiteral("1"));
    EXPECT_EQ(sent->ChildText(QStringLiteral("ModelActions")), QStringLiteral("1"));
    QStringList ids;
    for (const TFakeXmlNode& id : sent->Child(QStringLiteral("List"))->Children)
        ids << id.Text;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    // Asked for after the codes were checked, and built from the very request the export sent, so
    // both files answer the same choice of models and flags.
    const QByteArray expected = FakesExportBytes();
    // Guards the comparison below: if the export had written nothing and the fake had given
    // nothing, two empty arrays would compare equal.
    EXPECT_TRUE(expected.startsWith("<?xml") || expected.startsWith("<HxExport")) << expected.left(40).toStdString();
    EXPECT_EQ(ReadAll(path), expected);
    // The folder holds the export and nothing else, so no temporary file may stay beside it.
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files), QStringList{QStringLiteral("budget.hxexport")});
}

// A reply without an export, or a file that cannot be written: a clear
// error, and the file that was there stays as it was.
TEST_F(ExchangeTest, AFailedExportLeavesTheOldFileWhole)
{
    const QString old = WriteFile(QStringLiteral("old.hxexport"), "the previous export");
    // The parent of this path is a regular file, so nothing can be created under it, whatever
    // rights the user running the test has. Removing write permission from a folder would not stop
    // root.
    const QString blocked = WriteFile(QStringLiteral("not-a-folder"), "x") + QStringLiteral("/new.hxexport");
    const struct {
        const char* name;
        QString reply; // empty: the fake's own, which only the first case may use
        QString target;
        // Compared as a prefix, because the text for an unwritable file goes on after the "\r"
        // with a reason this test does not fix. Left empty, it means that no box may appear.
        QString box;   // the start of the one box shown
        int errorDialogs;
    } cases[] = {
        // The fake's own reply first: the others replace it for good.
        {"folder not writable", QString(), blocked,
         QStringLiteral("Impossible de d'écrire le fichier \"%1\":\r").arg(blocked), 0},
        {"no data element", QStringLiteral("OK\t<root/>"), old, QStringLiteral("Réponse du serveur HX invalide."), 0},
        {"no payload at all", QStringLiteral("OK"), old, QStringLiteral("Réponse du serveur HX invalide."), 0},
        {"empty data", QStringLiteral("OK\t<root><Data><![CDATA[]]></Data></root>"), old,
         QStringLiteral("Réponse du serveur HX invalide."), 0},
        {"data not Base64", QStringLiteral("OK\t<root><Data>@@@</Data></root>"), old,
         QStringLiteral("Réponse du serveur HX invalide."), 0},
        {"refused", QStringLiteral("ERR\t10008\tno right"), old, QString(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        if (!c.reply.isEmpty())
            m_server.Core.SetHandler(1073, [reply = c.reply](const TFakeRequest&) { return reply; });
        m_fileDialogs.Dialogs->Saved.push_back(c.target);
        // The dialog itself is confirmed in every case. The failure comes afterwards, from the
        // reply or from the write, and must still make the whole export return false.
        EXPECT_FALSE(Export([](TfrmHxExport& form) {
            form.FileButton()->click();
            form.SetAllChecked(true);
        }));
        if (c.box.isEmpty()) {
            EXPECT_THAT(Boxes(), IsEmpty());
        } else {
            ASSERT_EQ(Boxes().size(), 1);
            EXPECT_TRUE(Boxes()[0].startsWith(c.box)) << Boxes()[0].toStdString();
        }
        EXPECT_EQ(m_env.Services->Errors.size(), c.errorDialogs);
        // Read again after each case, including the first, whose target is the blocked path and
        // not this file.
        EXPECT_EQ(ReadAll(old), "the previous export");
    }
    // Only the two files made at the top are left, so no failed case may leave a partial or
    // temporary file.
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("not-a-folder"), QStringLiteral("old.hxexport")}));
}

TEST_F(ExchangeTest, OnlyAPrivilegedUserExportsOrImports)
{
    // Both logons come before the mark, so that their own commands do not count among those
    // checked below.
    std::unique_ptr<THxSession> gestion = m_server.Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_NE(gestion, nullptr);
    std::unique_ptr<THxSession> developer = m_server.Logon(QStringLiteral("dev"), QStringLiteral("Dev#2026"));
    ASSERT_NE(developer, nullptr);
    m_server.Mark();
    // Called directly, with no dialog handler registered: these calls must return before any
    // dialog opens. A missing session is refused in the same way as a user without the right.
    EXPECT_FALSE(ExportModels(nullptr, gestion.get()));
    EXPECT_FALSE(ImportModels(nullptr, gestion.get()));
    EXPECT_FALSE(ExportModels(nullptr, nullptr));
    EXPECT_FALSE(ImportModels(nullptr, nullptr));
    EXPECT_THAT(m_server.Codes(), IsEmpty());
    // No filter was recorded, so no file dialog was opened either. The refusal comes before the
    // user is asked for anything.
    EXPECT_THAT(m_fileDialogs.Dialogs->Filters, IsEmpty());

    const QString path = FilePath(QStringLiteral("dev.hxexport"));
    m_fileDialogs.Dialogs->Saved.push_back(path);
    EXPECT_TRUE(Export(
        [](TfrmHxExport& form) {
            form.FileButton()->click();
            form.SetAllChecked(true);
        },
        developer.get()));
    // Counted from the mark above, so this also confirms that the four refused calls added no
    // command; the two codes belong to the developer's export.
    EXPECT_THAT(m_server.Codes(), ElementsAre(1028, 1073));
    EXPECT_FALSE(ReadAll(path).isEmpty());
}

// ---- the import flow

TEST_F(ExchangeTest, AnImportAsksOnlyAboutTheModelsItWouldUpdate)
{
    // Made while the server still holds its four demo models, so every name in this file already
    // exists there.
    const QByteArray all = ExportOfAllModels();
    QByteArray renamed = all;
    // Only the names differ from the first file. That alone must be enough for the models to count
    // as new, with no question asked.
    renamed.replace("<Name>Budget 2027</Name>", "<Name>Budget 2028</Name>")
        .replace("<Name>Effectifs</Name>", "<Name>Effectifs 2028</Name>")
        .replace("<Name>Synthèse budgétaire</Name>", "<Name>Synthèse 2028</Name>")
        .replace("<Name>Questionnaire complet</Name>", "<Name>Questionnaire 2028</Name>");
    // If the export wrote its names in another form, none of the replacements would match and the
    // first case would fail for a misleading reason.
    ASSERT_NE(renamed, all);
    const struct {
        const char* name;
        QByteArray file;
        std::function<void(TfrmHxSelectImportUpdateModels&)> choose; // none: the dialog must not open
        std::vector<int> codes;
        QStringList updated; // ids sent in ToUpdate
    } cases[] = {
        {"only new models", renamed, nullptr, {1045, 1074}, {}},
        {"one kept for update", all,
         [](TfrmHxSelectImportUpdateModels& form) {
             EXPECT_EQ(form.ModelList()->count(), 4);
             // Rows are sorted by name, which puts Effectifs second, after Budget 2027. Its id is
             // 102, the one expected in ToUpdate.
             form.ModelList()->item(1)->setCheckState(Qt::Checked); // Effectifs
             form.OkButton()->click();
         },
         {1045, 1074}, {QStringLiteral("102")}},
        {"none kept", all, [](TfrmHxSelectImportUpdateModels& form) { form.OkButton()->click(); }, {1045, 1074}, {}},
        {"cancelled", all, [](TfrmHxSelectImportUpdateModels&) {}, {1045}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_fileDialogs.Dialogs->Opened.push_back(WriteFile(QStringLiteral("in.hxexport"), c.file));
        bool asked = false;
        // A fresh driver for each case. In the first case the dialog must not open, and the unused
        // handler would otherwise still be waiting when the next case starts.
        TModalDriver dialogs;
        dialogs.On<TfrmHxSelectImportUpdateModels>([&](TfrmHxSelectImportUpdateModels& form) {
            asked = true;
            if (c.choose)
                c.choose(form);
        });
        m_server.Mark();
        // Two codes mean that the import followed the prepare step, which is when the call returns
        // true. The cancelled case clicks nothing in its dialog, so it stops after 1045 and
        // returns false.
        EXPECT_EQ(ImportModels(nullptr, m_admin.get()), c.codes.size() == 2);
        // The table does double duty here: a case without a `choose` function is one where the
        // dialog must not appear.
        EXPECT_EQ(asked, c.choose != nullptr);
        EXPECT_EQ(std::vector<int>(m_server.Codes()), c.codes);
        EXPECT_EQ(m_fileDialogs.Dialogs->Filters.last(), QStringLiteral("Export HXServer (*.hxexport)"));
        // A cancelled import sent no 1074, so there is no second payload to compare.
        if (c.codes.size() < 2)
            continue;
        // The same bytes go to both commands, unchanged.
        ASSERT_NE(m_server.Last(1045), nullptr);
        ASSERT_NE(m_server.Last(1074), nullptr);
        QString why;
        const std::optional<TFakeXmlNode> prepare = FakeParseXml(m_server.Last(1045)->Fields.value(2), why);
        const std::optional<TFakeXmlNode> import = FakeParseXml(m_server.Last(1074)->Fields.value(2), why);
        ASSERT_TRUE(prepare && import) << why.toStdString();
        // The decoded payload must equal the chosen file byte for byte, and the next check ties
        // the prepare payload to the same text.
        EXPECT_EQ(QByteArray::fromBase64(import->ChildText(QStringLiteral("Data")).toLatin1()), c.file);
        EXPECT_EQ(prepare->ChildText(QStringLiteral("Data")), import->ChildText(QStringLiteral("Data")));
        QStringList updated;
        for (const TFakeXmlNode& id : import->Child(QStringLiteral("ToUpdate"))->Children)
            updated << id.Text;
        EXPECT_EQ(updated, c.updated);
    }
}

// Importing an export of the same server changes nothing but the stamps of
// the models the user chose to update: no action or message twice, and a
// model left unticked exactly as it was.
TEST_F(ExchangeTest, ReimportingAnExportLeavesTheServerAsItWas)
{
    const QByteArray before = ExportOfAllModels();
    // Without an action in the export, the check below that none is added twice would prove
    // nothing.
    ASSERT_TRUE(before.contains("<Action>"));
    // The three models that stay unticked in the dialog. Only 101, Budget 2027, is chosen for
    // update, so these must keep even their stamps.
    const QByteArray keptBefore = Stored(102) + Stored(103) + Stored(104);
    const std::size_t actions = TableSize(FakeKind::Actions);
    const std::size_t messages = TableSize(FakeKind::Messages);
    m_fileDialogs.Dialogs->Opened.push_back(WriteFile(QStringLiteral("in.hxexport"), before));
    TModalDriver dialogs;
    dialogs.On<TfrmHxSelectImportUpdateModels>([](TfrmHxSelectImportUpdateModels& form) {
        // A failing ASSERT leaves only this lambda. OK is then never clicked, and the expectation
        // on ImportModels fails as well.
        ASSERT_EQ(form.ModelList()->count(), 4);
        ASSERT_EQ(form.ModelList()->item(0)->text(), QStringLiteral("Budget 2027"));
        form.ModelList()->item(0)->setCheckState(Qt::Checked);
        form.OkButton()->click();
    });
    EXPECT_TRUE(ImportModels(nullptr, m_admin.get()));
    EXPECT_TRUE(dialogs.AllDone());
    EXPECT_EQ(TableSize(FakeKind::Actions), actions);
    EXPECT_EQ(TableSize(FakeKind::Messages), messages);
    EXPECT_EQ(Stored(102) + Stored(103) + Stored(104), keptBefore);
    // What an export says now is what it said, but for the stamps of the update.
    const auto unstamped = [](const QByteArray& file) {
        // The back reference \1 makes the closing tag match the opening one, so UpdateTimeStamp
        // and UpdateLogin are each removed whole. The leading \s* takes the line break and
        // indentation before the element too, so no blank line is left to upset the comparison.
        static const QRegularExpression stamp(QStringLiteral("\\s*<Update(TimeStamp|Login)>[^<]*</Update\\1>"));
        return QString::fromUtf8(file).remove(stamp);
    };
    const QByteArray after = ExportOfAllModels();
    // Shows that the update took place: an import that did nothing would pass the comparison
    // without stamps just as well.
    EXPECT_NE(after, before);
    EXPECT_EQ(unstamped(after), unstamped(before));
}

// A file the server should not see, or a prepare step whose reply does not
// read: a clear error and no import.
TEST_F(ExchangeTest, ABadImportFileOrReplyStopsBeforeTheImport)
{
    // Base64 turns 3 bytes into 4, so a request of 256 MiB, 268435456 bytes, has room for a file
    // of three quarters of that: 201326592 bytes, the figure in the first case's message. This
    // file is one byte longer.
    const QString huge = SparseFile(QStringLiteral("huge.hxexport"), MaxFileBytesForRequest(256 * 1024 * 1024) + 1);
    // A folder whose name ends like an export file, so that only its kind can give it away.
    ASSERT_TRUE(QDir(m_files.path()).mkdir(QStringLiteral("folder.hxexport")));
    const QString good = WriteFile(QStringLiteral("good.hxexport"), ExportOfAllModels());
    const QString garbage = WriteFile(QStringLiteral("garbage.hxexport"), "not an export at all");
    const QString read = QStringLiteral("Impossible de lire le fichier \"%1\":\r%2");
    const struct {
        const char* name;
        QString file;
        QString prepareReply; // empty: the fake's own
        // An empty list means the file was turned down on the client and nothing was sent. A lone
        // 1045 means the prepare step failed and no import followed.
        std::vector<int> codes;
        QString box;
        int errorDialogs;
    } cases[] = {
        {"over the cap", huge, {}, {}, read.arg(huge, QStringLiteral("Le fichier dépasse la taille permise (201326592 octets).")), 0},
        {"not a file", FilePath(QStringLiteral("folder.hxexport")), {}, {},
         read.arg(FilePath(QStringLiteral("folder.hxexport")), QStringLiteral("Ce n'est pas un fichier.")), 0},
        {"empty", WriteFile(QStringLiteral("empty.hxexport"), {}), {}, {},
         read.arg(FilePath(QStringLiteral("empty.hxexport")), QStringLiteral("Le fichier est vide.")), 0},
        {"refused by the server", garbage, {}, {1045}, {}, 1},
        {"prepare reply does not parse", good, QStringLiteral("OK\t1\t<Models><Model MId=\"x\">"), {1045},
         QStringLiteral("Réponse du serveur HX invalide."), 0},
        {"prepare reply not XML", good, QStringLiteral("OK\t1\tplain text"), {1045},
         QStringLiteral("Réponse du serveur HX invalide."), 0},
    };
    // The order of the cases matters. A replaced 1045 handler stays in place, so the garbage file,
    // which needs the fake's own refusal, has to come before the two cases that set a reply.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        if (!c.prepareReply.isEmpty())
            m_server.Core.SetHandler(1045, [reply = c.prepareReply](const TFakeRequest&) { return reply; });
        m_fileDialogs.Dialogs->Opened.push_back(c.file);
        m_server.Mark();
        EXPECT_FALSE(ImportModels(nullptr, m_admin.get()));
        EXPECT_EQ(std::vector<int>(m_server.Codes()), c.codes);
        EXPECT_EQ(Boxes(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_EQ(m_env.Services->Errors.size(), c.errorDialogs);
    }
    // Giving up in the file dialog does nothing at all.
    m_server.Mark();
    // Every case above queued one path to open; this call has none queued, which the scripted
    // dialog answers as a cancel.
    EXPECT_FALSE(ImportModels(nullptr, m_admin.get()));
    EXPECT_THAT(m_server.Codes(), IsEmpty());
    // The garbage case makes the fake refuse one request, since its text contains no "<" at all.
    // That refusal is intended, so the fixture is told to expect it.
    m_expectedComplaints =
        QStringLiteral("1045 PrepareImport 3013: not well-formed XML: Start tag expected, '<' not found");
}

// ---- the import selection dialog

TEST_F(ExchangeTest, TheImportSelectionSortsByNameAndKeepsOnlyTheCheckedModels)
{
    // Builds a new list for each case, because the dialog removes the unchecked models from the
    // list it is given. The names are out of order on purpose, with ids 1 to 5 in the order they
    // are added.
    const auto make = [] {
        auto models = std::make_unique<THxModelList>();
        const char* names[] = {"beta", "Alpha", "<b>gamma</b>", "alpha 2", "Beta"};
        qint64 id = 1;
        for (const char* name : names) {
            auto model = std::make_unique<THxModel>(id);
            // The id is raised only after the model was made with it, so the types alternate 1, 0,
            // 1, 0, 1.
            model->Type = static_cast<int>(id++ % 2);
            model->Name = QString::fromUtf8(name);
            models->Add(std::move(model));
        }
        return models;
    };
    // Sorting ignores case: "<" comes before the letters, and "alpha 2" falls between "Alpha" and
    // "beta". "beta" and "Beta" tie and keep the order they were added in. The name with tags must
    // be shown as plain characters.
    const QStringList sorted{QStringLiteral("<b>gamma</b>"), QStringLiteral("Alpha"), QStringLiteral("alpha 2"),
                             QStringLiteral("beta"), QStringLiteral("Beta")};
    const struct {
        const char* name;
        std::function<void(TfrmHxSelectImportUpdateModels&)> act;
        bool ok;
        QStringList left;
    } cases[] = {
        {"two checked", [](TfrmHxSelectImportUpdateModels& f) {
             // Row 1 is "Alpha" and row 4 is "Beta" with the capital. Choosing the second of the
             // two tied names shows that the checks are matched to the right model and not to a
             // name that differs only in case.
             f.ModelList()->item(1)->setCheckState(Qt::Checked);
             f.ModelList()->item(4)->setCheckState(Qt::Checked);
         }, true, {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
        {"none checked", [](TfrmHxSelectImportUpdateModels&) {}, true, {}},
        {"all through the menu", [](TfrmHxSelectImportUpdateModels& f) { f.SetAllChecked(true); }, true, sorted},
        {"all then none", [](TfrmHxSelectImportUpdateModels& f) {
             f.SetAllChecked(true);
             f.SetAllChecked(false);
         }, true, {}},
        {"cancelled", [](TfrmHxSelectImportUpdateModels& f) { f.SetAllChecked(true); }, false, sorted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<THxModelList> models = make();
        TfrmHxSelectImportUpdateModels form;
        m_dialogs.On<TfrmHxSelectImportUpdateModels>([&](TfrmHxSelectImportUpdateModels& f) {
            QStringList shown;
            for (int i = 0; i < f.ModelList()->count(); ++i) {
                shown << f.ModelList()->item(i)->text();
                EXPECT_EQ(f.ModelList()->item(i)->checkState(), Qt::Unchecked);
            }
            EXPECT_EQ(shown, sorted);
            c.act(f);
            if (c.ok)
                f.OkButton()->click();
        });
        EXPECT_EQ(form.Execute(models.get()) == QDialog::Accepted, c.ok);
        // After OK the caller's own list holds just the checked models, possibly none. After a
        // cancel it still holds all five, by then in sorted order.
        EXPECT_EQ(Names(*models), c.left);
    }
    EXPECT_THAT(RichTextLabels(TfrmHxSelectImportUpdateModels()), IsEmpty());
}

// Every text follows the language. With HX_EXCHANGE_SHOTS naming a folder,
// each dialog's picture goes there.
TEST_F(ExchangeTest, TheDialogsFollowTheLanguage)
{
    TExportParameters params;
    TfrmHxExport exportForm;
    ASSERT_TRUE(exportForm.Prepare(m_admin.get(), &params));
    ItemOf(*exportForm.ModelList(), QStringLiteral("Budget 2027"))->setCheckState(0, Qt::Checked);
    exportForm.FileEdit()->setText(QStringLiteral("/home/demo/budget.hxexport"));
    auto models = std::make_unique<THxModelList>();
    for (const char* name : {"Synthèse budgétaire", "Budget 2027", "effectifs"}) {
        auto model = std::make_unique<THxModel>(1);
        model->Name = QString::fromUtf8(name);
        // Gives the two kinds of model one row each at least: type 1 for the name starting with
        // "S", type 0 for the others.
        model->Type = name[0] == 'S' ? 1 : 0;
        models->Add(std::move(model));
    }
    TfrmHxSelectImportUpdateModels importForm;
    importForm.Prepare(models.get());
    // Row 0 is Budget 2027 once the names are sorted, although it was added second.
    importForm.ModelList()->item(0)->setCheckState(Qt::Checked);
    EXPECT_THAT(RichTextLabels(exportForm), IsEmpty());
    const struct {
        unsigned char language;
        const char* suffix;
        QString title, models, explanation;
    } languages[] = {
        {lgFrench, "fr", QStringLiteral("Exporter"), QStringLiteral("Modèles"),
         QStringLiteral("Les modèles suivants sont déjà présents.\nSélectionnez ceux que vous voulez mettre à jour.")},
        {lgEnglish, "en", QStringLiteral("Export"), QStringLiteral("Models"),
         QStringLiteral("The following models already exist.\nSelect those you want to update.")},
    };
    // Both dialogs were built before the loop and stay alive through it, so each change of
    // language must reach the texts of existing dialogs, not only of those created later.
    for (const auto& l : languages) {
        Languages()->SetLanguage(l.language);
        EXPECT_EQ(exportForm.windowTitle(), l.title);
        EXPECT_EQ(exportForm.ModelsBox()->text(), l.models);
        EXPECT_EQ(importForm.ExplanationLabel()->text(), l.explanation);
        SaveShots("HX_EXCHANGE_SHOTS", {&exportForm, &importForm}, l.suffix);
    }
}

} // namespace
