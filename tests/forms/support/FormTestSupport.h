#pragma once
// What the form tests share: a private program module (settings in memory,
// folders under a temporary root, so profiles never touch the user's), the
// language manager, message boxes and error dialogs that are recorded and
// answered at once, and a driver for the modal dialogs a form opens itself.

#include "common/lang/LanguageManager.h"
#include "common/messages/ErrorDialogPresenter.h"
#include "common/messages/MessageBoxPresenter.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/settings/TestFolders.h"
#include "hxclient/commands/HxCommandServices.h"
#include "hxclient/profiles/HxInstanceList.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

struct TRecordedBox {
    QString Text;
    unsigned Flags;
};

// Records every box; answers with the queued buttons, then with IDOK.
class TRecordingBoxes : public IMessageBoxPresenter {
public:
    int Show(const QString& text, const QString&, unsigned flags) override
    {
        Boxes.push_back({text, flags});
        if (Answers.empty())
            return IDOK;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TRecordedBox& box : Boxes)
            texts << box.Text;
        return texts;
    }

    std::vector<TRecordedBox> Boxes;
    std::deque<int> Answers;
};

class TRecordingCommandServices : public IHxCommandServices {
public:
    void ShowBusyCursor() override {}
    void RestoreCursor() override {}
    void ErrorBox(const QString& text, QObject*) override { Errors << text; }
    void ShowErrorDialog(const QString& message, const QString& details, QObject*, const QString&) override
    {
        Errors << message + QStringLiteral(" | ") + details;
    }
    QString ServerErrorText(qint32 code) override { return QStringLiteral("server error %1").arg(code); }

    QStringList Errors;
};

// Records the error dialogs of unexpected failures (exceptions the GUI guard
// caught), as "message | details".
class TRecordingErrorDialogs : public IErrorDialogPresenter {
public:
    void ShowError(const QString& message, const QString& details, const QString&, QObject*) override
    {
        Errors << message + QStringLiteral(" | ") + details;
    }
    QStringList Errors;
};

class TFormTestEnvironment {
public:
    explicit TFormTestEnvironment(unsigned char language = lgFrench)
    {
        TLanguageManager::CreateInstance();
        TLanguageManager::Instance()->SetLanguage(language);
        CreateProgramModule(Folders.Folders, Store);
        SetMessageBoxPresenter(Boxes);
        SetHxCommandServices(Services);
        SetErrorDialogPresenter(ErrorDialogs);
    }
    ~TFormTestEnvironment()
    {
        SetErrorDialogPresenter(nullptr);
        SetHxCommandServices(nullptr);
        SetMessageBoxPresenter(nullptr);
        FreeProgramModule();
        TLanguageManager::FreeInstance();
    }
    TFormTestEnvironment(const TFormTestEnvironment&) = delete;
    TFormTestEnvironment& operator=(const TFormTestEnvironment&) = delete;

    // Adds a profile and writes it as the instance forms would.
    static THxInstance* AddProfile(THxInstanceList& list, const THxInstanceParams& params,
                                   const QStringList& logins = {}, const QString& lastLogin = {})
    {
        auto instance = std::make_unique<THxInstance>();
        instance->Params = params;
        for (const QString& login : logins)
            instance->Logins.Add(login);
        if (!lastLogin.isEmpty())
            instance->SelectLogin(lastLogin);
        THxInstance* added = list.AddNew(std::move(instance));
        list.SaveAll();
        return added;
    }

    TTestFolders Folders;
    std::shared_ptr<TMemorySettingsStore> Store = std::make_shared<TMemorySettingsStore>();
    std::shared_ptr<TRecordingBoxes> Boxes = std::make_shared<TRecordingBoxes>();
    std::shared_ptr<TRecordingCommandServices> Services = std::make_shared<TRecordingCommandServices>();
    std::shared_ptr<TRecordingErrorDialogs> ErrorDialogs = std::make_shared<TRecordingErrorDialogs>();
};

// Runs `act` on the next modal dialog that opens other than `except`, from
// inside its event loop; the dialog is closed with Rejected when `act` left
// it open. Gives up after `timeoutMs`.
inline void OnNextModal(std::function<void(QDialog&)> act, QWidget* except = nullptr, int timeoutMs = 20000)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, except, clock, timeoutMs] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == except) {
            if (clock->elapsed() > timeoutMs)
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start(10);
}

// The labels of `form` that would take a name typed by the user as markup.
inline QStringList RichTextLabels(const QWidget& form)
{
    QStringList found;
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (label->textFormat() != Qt::PlainText)
            found << label->objectName() + QStringLiteral(": ") + label->text();
    return found;
}
