#pragma once
// What the form tests share: a private program module (settings in memory,
// folders under a temporary root, so profiles never touch the user's), the
// language manager, message boxes and error dialogs that are recorded and
// answered at once, and a driver for the modal dialogs a form opens itself.

#include "common/gui/ProgressDialog.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/ErrorDialogPresenter.h"
#include "common/messages/MessageBoxPresenter.h"
#include "common/messages/ServerMessageTable.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/settings/TestFolders.h"
#include "hxclient/commands/HxCommandServices.h"
#include "hxclient/profiles/HxInstanceList.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    QString ServerErrorText(qint32 code) override
    {
        return ProgramTexts ? IHxCommandServices::ServerErrorText(code) : QStringLiteral("server error %1").arg(code);
    }

    QStringList Errors;
    // The program's own message texts in place of "server error N", for the
    // tests that read what the user reads.
    bool ProgramTexts = false;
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
        SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(language);
        CreateProgramModule(Folders.Folders, Store);
        SetMessageBoxPresenter(Boxes);
        SetHxCommandServices(Services);
        SetErrorDialogPresenter(ErrorDialogs);
    }
    ~TFormTestEnvironment()
    {
        if (Services->ProgramTexts)
            FreeServerMessageTable();
        SetErrorDialogPresenter(nullptr);
        SetHxCommandServices(nullptr);
        SetMessageBoxPresenter(nullptr);
        FreeProgramModule();
        SetLanguages(nullptr);
    }
    TFormTestEnvironment(const TFormTestEnvironment&) = delete;
    TFormTestEnvironment& operator=(const TFormTestEnvironment&) = delete;

    // The error dialogs get the program's message texts, as the user reads them.
    void UseProgramTexts()
    {
        FillServerMessageTable();
        Services->ProgramTexts = true;
    }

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
        // A long step's progress window comes and goes before the dialog a test answers.
        if (!dialog || dialog == except || dynamic_cast<TProgressDialog*>(dialog)) {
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

// While it lives, turns down every modal dialog that opens, and counts them:
// for a test that expects none to open, which would otherwise wait for ever.
class TModalRefuser {
public:
    TModalRefuser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++m_refused;
                dialog->reject();
            }
        });
        m_timer.start(10);
    }
    int Refused() const { return m_refused; }

private:
    QTimer m_timer;
    int m_refused = 0;
};

// While it lives, answers each modal dialog that opens (a dialog shown again
// opens anew) with the next of its steps, in order; those that open after the
// last step are turned down and counted: for a flow whose dialogs a test
// counts, which would otherwise wait for ever on one too many.
class TModalScript {
public:
    explicit TModalScript(std::vector<std::function<void(QDialog&)>> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dynamic_cast<TProgressDialog*>(dialog))
                return;
            if (m_next < m_steps.size())
                m_steps[m_next++](*dialog);
            else
                ++m_extra;
            if (dialog->isVisible())
                dialog->reject();
        });
        m_timer.start(10);
    }
    // The steps that ran, and the dialogs turned down past them.
    int Answered() const { return static_cast<int>(m_next); }
    int Extra() const { return m_extra; }

private:
    std::vector<std::function<void(QDialog&)>> m_steps;
    std::size_t m_next = 0;
    int m_extra = 0;
    QTimer m_timer;
};

// What the user is told, in English, when the answer to the insert of `name`
// was lost and the list read again shows nothing of what was typed.
inline QString NotSavedAfterLostAnswer(const QString& name)
{
    return QStringLiteral("The server did not answer in time and \"%1\" is not saved: the list does not show what "
                          "you typed. The editor keeps it; press OK again to save it.")
        .arg(name);
}

// The read time-out of the preferences at 2 s for one request only, whose
// answer the server loses or sends later than that: shortened as the dialog
// step whose OK sends it begins, put back as the fake server receives it
// (PutBack, given to the fake server) or at the latest when this ends. Every
// other request waits as long as the preferences say, so that a slow machine
// cannot fail them.
class TShortReadTimeout {
public:
    TShortReadTimeout() = default;
    ~TShortReadTimeout() { ProgramModule()->SetTimeouts(m_kept); }
    TShortReadTimeout(const TShortReadTimeout&) = delete;
    TShortReadTimeout& operator=(const TShortReadTimeout&) = delete;

    // `step` shortens the time-out before it does what it did.
    void ShortenBefore(std::function<void(QDialog&)>& step) const
    {
        step = [kept = m_kept, inner = std::move(step)](QDialog& dialog) {
            TOmbConnectTimeouts timeouts = kept;
            timeouts.Read = 2000;
            ProgramModule()->SetTimeouts(timeouts);
            inner(dialog);
        };
    }
    // Puts the time-out back; safe on the fake server's thread.
    std::function<void()> PutBack() const
    {
        return [kept = m_kept] { ProgramModule()->SetTimeouts(kept); };
    }

private:
    const TOmbConnectTimeouts m_kept = ProgramModule()->Timeouts();
};

// The labels of `form` that would take a name typed by the user as markup.
inline QStringList RichTextLabels(const QWidget& form)
{
    QStringList found;
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (label->textFormat() != Qt::PlainText)
            found << label->objectName() + QStringLiteral(": ") + label->text();
    return found;
}

// The texts of `form` that the room of their widget cuts, and the widgets that
// stick out of their parent: a translation longer than the layout planned
// for, one line each. Only what shows now counts; word-wrapped labels take
// more lines.
inline std::string CutTexts(QWidget& form)
{
    // Shown, so that the widgets' own layouts have run.
    const bool hidden = !form.isVisible();
    form.show();
    QApplication::processEvents();
    QStringList cut;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&form) || !w->parentWidget())
            continue;
        const QString where = QStringLiteral("%1 %2 \"%3\"")
                                  .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
        QString text;
        int needed = 0;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || label->text().isEmpty())
                continue;
            text = label->text();
            needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 2 * label->frameWidth();
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            text = static_cast<QAbstractButton*>(w)->text();
            needed = w->sizeHint().width();
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            text = button->text();
            // The text and the frame's margins; the style's least width is
            // no part of what must fit.
            needed = button->fontMetrics().horizontalAdvance(text) + 8;
        }
        if (!text.isEmpty() && needed > w->width())
            cut << where.arg(text) + QStringLiteral(" needs %1, has %2").arg(needed).arg(w->width());
        if (!w->isWindow() && !w->parentWidget()->rect().contains(w->geometry()))
            cut << where.arg(text) + QStringLiteral(" lies outside its parent (%1,%2 %3x%4 in %5x%6)")
                                         .arg(w->x())
                                         .arg(w->y())
                                         .arg(w->width())
                                         .arg(w->height())
                                         .arg(w->parentWidget()->width())
                                         .arg(w->parentWidget()->height());
    }
    if (hidden)
        form.hide();
    return cut.join(u'\n').toStdString();
}

// With HX_FORM_SHOTS naming a folder, the picture of `form` goes there as
// `name`.png.
inline void SaveFormShot(QWidget& form, const QString& name)
{
    const QString folder = qEnvironmentVariable("HX_FORM_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    form.show();
    QApplication::processEvents();
    form.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    form.hide();
}
