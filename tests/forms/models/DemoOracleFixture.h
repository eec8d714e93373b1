#pragma once
// What the model and exchange form tests share: the stateful fake HXServer
// over the demo data, on 127.0.0.1, with its request log; logons of the demo
// users; scripted stand-ins for the file dialogs and for the message list of
// the model editors; and a driver for the modal dialogs a flow opens.

#include "../grid/GridTestSupport.h"

#include "fakeserver/FakeHxOracle.h"
#include "fakeserver/FakeTcpServer.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/support/DesktopServices.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/profiles/HxInstanceParams.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "support/hxclient/FakeServerLogon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <functional>
#include <memory>

// The demo server of "./setup.sh run", in the test's process.
class TDemoOracle {
public:
    // Empty when it serves; otherwise why not.
    QString Start()
    {
        QString why;
        if (!Oracle.LoadDemo(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo"), why))
            return why;
        Tcp.Start();
        return {};
    }
    std::unique_ptr<THxSession> Logon(const QString& login, const QString& password)
    {
        return LogonAtFakeServer(Tcp.Port(), login, password);
    }
    // Requests from now on are the ones Codes() and Requests() report.
    void Mark() { m_mark = Core.RequestCount(); }
    std::vector<TFakeRequest> Requests() const
    {
        std::vector<TFakeRequest> all = Core.Requests();
        return {all.begin() + std::min<std::size_t>(m_mark, all.size()), all.end()};
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const TFakeRequest& r : Requests())
            codes.push_back(r.Code);
        return codes;
    }
    // The last request of `code` since the mark; null when none.
    const TFakeRequest* Last(int code)
    {
        m_last = Requests();
        for (auto it = m_last.rbegin(); it != m_last.rend(); ++it)
            if (it->Code == code)
                return &*it;
        return nullptr;
    }

    TFakeHxCore Core;
    TFakeHxSystem System{Core};
    TFakeHxOracle Oracle{Core, System};
    TFakeTcpServer Tcp{Core};

private:
    int m_mark = 0;
    std::vector<TFakeRequest> m_last;
};

// Answers the file dialogs with queued names (empty: the user gave up) and
// records what they were asked.
class TScriptedFileDialogs : public IFileDialogService {
public:
    QString ChooseFileToOpen(QWidget*, const QString&, const QString& filter) override
    {
        Filters << filter;
        return Next(Opened);
    }
    QString ChooseFileToSave(QWidget*, const QString& title, const QString& proposed, const QString& filter,
                             const QString& suffix) override
    {
        Filters << filter;
        Proposed << proposed;
        Titles << title;
        Suffixes << suffix;
        return Next(Saved);
    }
    std::deque<QString> Opened;
    std::deque<QString> Saved;
    QStringList Filters, Proposed, Titles, Suffixes;

private:
    static QString Next(std::deque<QString>& queue)
    {
        if (queue.empty())
            return {};
        QString name = queue.front();
        queue.pop_front();
        return name;
    }
};

// Installs the scripted file dialogs for the life of the object.
class TScopedFileDialogs {
public:
    TScopedFileDialogs() { SetFileDialogService(Dialogs); }
    ~TScopedFileDialogs() { SetFileDialogService(nullptr); }
    std::shared_ptr<TScriptedFileDialogs> Dialogs = std::make_shared<TScriptedFileDialogs>();
};

// The message list of the model editors: a plain tree with one row per
// message, which records how the editor set it up and what it asked.
class TScriptedMessageList : public IMessageListView {
public:
    explicit TScriptedMessageList(QWidget* parent) : Tree(new QTreeWidget(parent)) {}
    QWidget* Widget() override { return Tree; }
    void Setup(THxSession*, THxModel* model, unsigned mask, int mode) override
    {
        Model = model;
        Mask = mask;
        Mode = mode;
        Tree->clear();
        Tree->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Type"), QStringLiteral("Sujet")});
        for (int i = 0; model && i < model->Messages.Count(); ++i) {
            const THxMessage* m = model->Messages.GetItem(i);
            new QTreeWidgetItem(Tree, {m->Name, m->GetTypeText(), m->Subject});
        }
    }
    void SetReadOnly(bool readOnly) override { ReadOnly = readOnly; }
    void AddMessage() override { Calls << QStringLiteral("add"); }
    void EditMessage() override { Calls << QStringLiteral("edit"); }
    void DeleteMessage() override { Calls << QStringLiteral("delete"); }
    void SetKernelColumnsSource(std::function<QStringList()>) override { Calls << QStringLiteral("kernel columns"); }
    THxMessage* SelectedMessage() const override
    {
        const int row = Tree->currentItem() ? Tree->indexOfTopLevelItem(Tree->currentItem()) : -1;
        return Model && row >= 0 && row < Model->Messages.Count() ? Model->Messages.GetItem(row) : nullptr;
    }

    QPointer<QTreeWidget> Tree;
    THxModel* Model = nullptr;
    unsigned Mask = 0;
    int Mode = -1;
    bool ReadOnly = false;
    QStringList Calls;
};

class TScriptedMessageLists : public IMessageListViewFactory {
public:
    std::unique_ptr<IMessageListView> Create(QWidget* parent) override
    {
        auto list = std::make_unique<TScriptedMessageList>(parent);
        Last = list.get();
        return list;
    }
    TScriptedMessageList* Last = nullptr;
};

// Runs `act` on the next modal dialog of class T, from inside its event
// loop, and closes it with Rejected when `act` left it open. Stops looking
// when destroyed, so that a dialog that never came cannot catch a later one.
class TModalDriver {
public:
    template <typename T>
    void On(std::function<void(T&)> act)
    {
        Add<T>(std::move(act), false);
    }
    // The same for the dialog the last step ran on, shown again (an editor
    // whose save failed).
    template <typename T>
    void OnShownAgain(std::function<void(T&)> act)
    {
        Add<T>(std::move(act), true);
    }
    // How many steps ran.
    int Done() const { return m_done; }
    bool AllDone() const { return m_steps.empty(); }

private:
    struct TStep {
        std::function<bool(QDialog&)> Act;
        bool Again = false;
    };

    template <typename T>
    void Add(std::function<void(T&)> act, bool again)
    {
        m_steps.push_back({[act](QDialog& dialog) {
                               auto* typed = qobject_cast<T*>(&dialog);
                               if (!typed)
                                   return false;
                               act(*typed);
                               return true;
                           },
                           again});
        if (!m_timer) {
            m_timer = std::make_unique<QTimer>();
            QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Poll(); });
            m_timer->start(10);
        }
    }

    void Poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || m_steps.empty() || (dialog == m_last) != m_steps.front().Again)
            return;
        const TStep step = m_steps.front();
        if (!step.Act(*dialog))
            return;
        m_steps.pop_front();
        ++m_done;
        m_last = dialog;
        if (dialog->isVisible())
            dialog->reject();
    }

    std::deque<TStep> m_steps;
    std::unique_ptr<QTimer> m_timer;
    QPointer<QDialog> m_last;
    int m_done = 0;
};

// A demo server, the form environment and the scripted services.
class DemoFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = m_server.Start();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        m_admin = m_server.Logon(QStringLiteral("admin"), QStringLiteral("Admin#2026"));
        ASSERT_NE(m_admin, nullptr);
        ASSERT_TRUE(m_files.isValid());
    }
    void TearDown() override
    {
        m_server.Tcp.Stop();
        // What the server refused, with the reason: only what a test expected.
        EXPECT_EQ(m_server.Oracle.Complaints().join(u'\n').toStdString(), m_expectedComplaints.toStdString());
    }
    QString FilePath(const QString& name) const { return m_files.filePath(name); }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(FilePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList Boxes() const { return m_env.Boxes->Texts(); }
    // A file of `size` bytes that takes no room: its size alone is what a test reads.
    QString SparseFile(const QString& name, qint64 size) const
    {
        QFile file(FilePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        return file.fileName();
    }
    // With the environment variable `folder` naming a folder, each dialog's
    // picture goes there as "<class>-<suffix>.png".
    static void SaveShots(const char* folder, std::initializer_list<QDialog*> dialogs, const char* suffix)
    {
        const QString path = qEnvironmentVariable(folder);
        if (path.isEmpty())
            return;
        for (QDialog* dialog : dialogs) {
            dialog->show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->grab().save(QDir(path).filePath(QStringLiteral("%1-%2.png").arg(
                QString::fromLatin1(dialog->metaObject()->className()), QString::fromLatin1(suffix)))));
            dialog->hide();
        }
    }

    TGridTestEnvironment m_env{lgFrench};
    TDemoOracle m_server;
    std::unique_ptr<THxSession> m_admin;
    QTemporaryDir m_files;
    TScopedFileDialogs m_fileDialogs;
    std::shared_ptr<TScriptedMessageLists> m_messageLists = std::make_shared<TScriptedMessageLists>();
    // The dialogs the lists and editors are given: the scripted message lists.
    const std::shared_ptr<TCampaignDialogs> m_campaignDialogs = [this] {
        auto dialogs = std::make_shared<TCampaignDialogs>();
        dialogs->MessageList = m_messageLists;
        return dialogs;
    }();
    QString m_expectedComplaints;
};
