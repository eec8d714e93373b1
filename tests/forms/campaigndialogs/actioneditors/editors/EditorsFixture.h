#pragma once
// What the tests of the action editors share: the stateful fake server over
// the demo data and a model with nested compartments on 127.0.0.1 (in this process, so that its request log can be
// read), a logged-on session, actions made from a model's metadata as the
// actions list makes them, and a message list double.

#include "../../../support/FormTestSupport.h"

#include "fakeserver/FakeHxOracle.h"
#include "fakeserver/FakeTcpServer.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/commands/HxActionCommands.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxMessage.h"
#include "support/hxclient/FakeServerLogon.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

namespace editors {

// The model's messages in a plain tree; records how the editor set it up.
class TMessageListDouble : public IMessageListView {
public:
    // The parent widget owns the tree, not this object.
    explicit TMessageListDouble(QWidget* parent) : Tree(new QTreeWidget(parent)) {}
    QWidget* Widget() override { return Tree; }
    void Setup(THxSession*, THxModel* model, unsigned mask, int mode) override
    {
        Model = model;
        Mask = mask;
        Mode = mode;
        Tree->clear();
        // A null model leaves the list empty. Rows follow the order of the model's messages, which
        // SelectedMessage relies on to turn a row back into a message.
        for (int i = 0; model && i < model->Messages.Count(); ++i)
            new QTreeWidgetItem(Tree, {model->Messages.GetItem(i)->Name});
    }
    void SetReadOnly(bool readOnly) override { ReadOnly = readOnly; }
    void AddMessage() override { Calls << QStringLiteral("add"); }
    void EditMessage() override { Calls << QStringLiteral("edit"); }
    void DeleteMessage() override { Calls << QStringLiteral("delete"); }
    THxMessage* SelectedMessage() const override
    {
        // No current item gives -1. That, a missing model or a row past the end of the messages
        // yields null, for instance after the model lost a message since Setup.
        const int row = Tree->currentItem() ? Tree->indexOfTopLevelItem(Tree->currentItem()) : -1;
        return Model && row >= 0 && row < Model->Messages.Count() ? Model->Messages.GetItem(row) : nullptr;
    }
    void SetKernelColumnsSource(std::function<QStringList()> source) override { KernelColumns = std::move(source); }

    // Becomes null by itself when the parent deletes the tree, so a test can see that the widget
    // is gone.
    QPointer<QTreeWidget> Tree;
    THxModel* Model = nullptr;
    unsigned Mask = 0;
    int Mode = -1;
    bool ReadOnly = false;
    // The message commands in the order they were asked for; the double records them and changes
    // nothing.
    QStringList Calls;
    std::function<QStringList()> KernelColumns;
};

class TMessageListsDouble : public IMessageListViewFactory {
public:
    std::unique_ptr<IMessageListView> Create(QWidget* parent) override
    {
        auto list = std::make_unique<TMessageListDouble>(parent);
        // Kept so that a test can reach the list an editor made. The editor owns the list, so the
        // pointer holds only as long as the editor keeps it.
        Last = list.get();
        return list;
    }
    TMessageListDouble* Last = nullptr;
};

class EditorsTest : public ::testing::Test {
protected:
    // The order matters: the oracle loads the copied files, the server needs its data before the
    // logon, and the logon needs the server's port. A failed ASSERT here makes the test body be
    // skipped.
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(CopyDemoWithNestedModel());
        ASSERT_TRUE(m_oracle.LoadDemo(m_demo.path(), why)) << why.toStdString();
        m_server.Start();
        m_session = Logon(QStringLiteral("admin"), QStringLiteral("Admin#2026"));
        ASSERT_TRUE(m_session && m_session->IsValid());
        m_dialogs->MessageList = m_messageLists;
    }
    void TearDown() override { m_server.Stop(); }

    // The demo data plus model 104, whose root holds a multi-tab group
    // holding a pattern holding a transposition, in a folder of the test's.
    bool CopyDemoWithNestedModel()
    {
        const QDir source(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo"));
        QDirIterator files(source.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString from = files.next();
            const QString to = QDir(m_demo.path()).filePath(source.relativeFilePath(from));
            // copy does not create folders, hence mkpath first. It also refuses to overwrite,
            // which is no obstacle as the temporary folder starts empty.
            if (!QDir().mkpath(QFileInfo(to).path()) || !QFile::copy(from, to))
                return false;
        }
        QFile models(QDir(m_demo.path()).filePath(QStringLiteral("models.json")));
        if (!models.open(QIODevice::ReadOnly))
            return false;
        QJsonObject document = QJsonDocument::fromJson(models.readAll()).object();
        models.close();
        // Empty keys are left out of the object rather than written as empty strings, so the
        // root's entry has no MO, PB or TR at all.
        const auto compartment = [](int idx, const char* mo, const char* pb, const char* tr, const char* table,
                                    QStringList axes) {
            QJsonObject c{{QStringLiteral("idx"), idx}, {QStringLiteral("Axes"), QJsonArray::fromStringList(axes)}};
            for (const auto& [key, value] : {std::pair{"MO", mo}, std::pair{"PB", pb}, std::pair{"TR", tr},
                                             std::pair{"TableName", table}})
                if (*value)
                    c[QString::fromLatin1(key)] = QString::fromLatin1(value);
            return c;
        };
        QJsonArray list = document.value(QStringLiteral("models")).toArray();
        // The nesting is told by the keys alone: each entry repeats those of its parents and adds
        // one, from none, to SITES, to SITES with EQUIPEMENTS, to the same with ANNEES.
        list.append(QJsonObject{
            {QStringLiteral("Id"), 104},
            {QStringLiteral("Name"), QStringLiteral("Inventaire des sites")},
            {QStringLiteral("Type"), 0},
            {QStringLiteral("Project"), QStringLiteral("Patrimoine")},
            {QStringLiteral("Compartments"),
             QJsonArray{compartment(0, "", "", "", "ENTITES", {"ENTITE", "REGION", "SECTEUR"}),
                        compartment(1, "SITES", "", "", "BUDGET_FONCT", {"ENTITE", "MONTANT_FONCT", "DATE_ARRETE", "SURFACE"}),
                        compartment(2, "SITES", "EQUIPEMENTS", "", "", {"ENTITE", "MONTANT_INVEST", "COMMENTAIRE"}),
                        compartment(3, "SITES", "EQUIPEMENTS", "ANNEES", "", {"ENTITE", "TOTAL"})}}});
        document[QStringLiteral("models")] = list;
        // Truncated so that nothing of the old text remains after the new one.
        if (!models.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return models.write(QJsonDocument(document).toJson()) > 0;
    }

    std::unique_ptr<THxSession> Logon(const QString& login, const QString& password)
    {
        return LogonAtFakeServer(m_server.Port(), login, password);
    }
    // The metadata of the model as the server describes it (1032).
    std::unique_ptr<THxClientMetadata> Metadata(qint64 modelId)
    {
        // A failure is recorded by EXPECT and does not stop the test, so callers may receive null.
        THxCommandGetDbModelAndMetadata command(modelId);
        command.Execute(m_session.get(), false);
        std::unique_ptr<THxClientMetadata> metadata;
        EXPECT_TRUE(command.Succeeded() && command.GetResult(metadata) && metadata);
        return metadata;
    }
    // A new launch action of the model, as the actions list makes it.
    std::unique_ptr<THxActionLctCamp> NewLaunch(qint64 modelId)
    {
        auto action = std::make_unique<THxActionLctCamp>();
        std::unique_ptr<THxClientMetadata> metadata = Metadata(modelId);
        // Read before the metadata is moved into the action, as the pointer is empty afterwards.
        const QString name = metadata && metadata->Model ? metadata->Model->Name : QString();
        action->SetMetadata(std::move(metadata));
        action->MId = modelId;
        action->ModelName = name;
        return action;
    }
    // The stored action `id` read back as the actions list reads it (1037).
    std::unique_ptr<THxActionLctCamp> StoredLaunch(qint64 id)
    {
        auto action = std::make_unique<THxActionLctCamp>(id);
        THxCommandViewAction view(id);
        view.Execute(m_session.get(), false);
        EXPECT_TRUE(view.Succeeded() && view.GetAction(*action));
        return action;
    }

    // Remembers the present length of the log, so everything from that position on is new.
    void MarkRequests() { m_mark = m_core.Requests().size(); }
    std::vector<qint32> CodesSinceMark() const
    {
        std::vector<qint32> codes;
        const std::vector<TFakeRequest> requests = m_core.Requests();
        for (std::size_t i = m_mark; i < requests.size(); ++i)
            codes.push_back(requests[i].Code);
        return codes;
    }
    // Returns the first match after the mark, even if the command was sent several times. With
    // none, the test fails and an empty request lets it go on.
    TFakeRequest RequestSinceMark(qint32 code) const
    {
        const std::vector<TFakeRequest> requests = m_core.Requests();
        for (std::size_t i = m_mark; i < requests.size(); ++i)
            if (requests[i].Code == code)
                return requests[i];
        ADD_FAILURE() << "no request " << code;
        return {};
    }
    // The handler holds its own copy of the reply and answers every later request of that code,
    // whatever its content.
    void Script(qint32 code, const QString& reply)
    {
        m_core.SetHandler(code, [reply](const TFakeRequest&) { return reply; });
    }
    void Use(unsigned char language) { Languages()->SetLanguage(language); }

    // Each test starts in English, whatever language the previous one chose with Use.
    TFormTestEnvironment m_env{lgEnglish};
    QTemporaryDir m_demo;
    // Declared before the system, the oracle and the server, which are built on it; members are
    // destroyed in reverse order, so it outlives them.
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeHxOracle m_oracle{m_core, m_system};
    TFakeTcpServer m_server{m_core};
    std::unique_ptr<THxSession> m_session;
    std::shared_ptr<TMessageListsDouble> m_messageLists = std::make_shared<TMessageListsDouble>();
    std::shared_ptr<TCampaignDialogs> m_dialogs = std::make_shared<TCampaignDialogs>();
    // Zero until the first MarkRequests, so without a mark the whole log counts, the logon
    // included.
    std::size_t m_mark = 0;
};

} // namespace editors
