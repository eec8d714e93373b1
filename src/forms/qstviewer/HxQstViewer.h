#pragma once
// The viewer of a document the server sent: a questionnaire as sent or an
// answer. Over the questionnaire viewer it validates or invalidates the
// answer on its own copy of the session, exports to XLSX when the document
// allows it, and closes. It belongs to the window that opened it, which
// cannot close while it is open; closed, it leaves that window's list and
// is deleted.

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "qst/gui/TfrmQstViewer.h"

#include <QIODevice>

#include <cstdint>
#include <memory>

class QMenu;
class QToolButton;
class THxAnswer;
class THxSession;
class TfrmHxQstViewerOwner;

class TfrmHxQstViewer : public TfrmQstViewer {
public:
    explicit TfrmHxQstViewer(TfrmHxQstViewerOwner* owner);
    ~TfrmHxQstViewer() override;

    // Takes the document and a copy of the session; false (the loader's
    // message shown, no window) when the document does not load.
    bool ShowAnswer(THxSession* session, THxAnswer* answer, TAnswerRefresh refresh, const QString& caption,
                    std::unique_ptr<QIODevice> document);
    bool ShowDocument(THxSession* session, const QString& caption, std::unique_ptr<QIODevice> document)
    {
        return ShowAnswer(session, nullptr, {}, caption, std::move(document));
    }

    void RefreshLanguage() override;
    void UpdateActions() override;

    THxAnswer* Answer() const { return m_answer; }
    const THxSession* Session() const { return m_session.get(); }

    QMenu* dxbsiValidate = nullptr;
    QMenu* dxbsiInvalidate = nullptr;
    QAction* acValidate = nullptr;
    QAction* acValidateWithoutComment = nullptr;
    QAction* acInvalidate = nullptr;
    QAction* acInvalidateWithoutComment = nullptr;
    QAction* acExportToXLSX = nullptr;
    QAction* acClose = nullptr;
    // Declared for the menus' sake; it does nothing.
    QAction* acEditComment = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool MayValidate() const;
    void Validate(bool validate, bool withComment);
    void ExportToXLSX();

    TfrmHxQstViewerOwner* m_owner;
    std::unique_ptr<THxSession> m_session;
    std::unique_ptr<QIODevice> m_document;
    THxAnswer* m_answer = nullptr;
    TAnswerRefresh m_refresh;
    QAction* m_validateMenu = nullptr;
    QAction* m_invalidateMenu = nullptr;
    bool m_placed = false;
};

// The program's questionnaire viewer: a fresh window for each document.
class THxQstViewerDialog : public IQstViewerDialog {
public:
    bool ShowAnswer(TfrmHxQstViewerOwner* owner, THxSession* session, THxAnswer* answer, TAnswerRefresh refresh,
                    const QString& caption, std::unique_ptr<QIODevice> document) override;
};

// Puts the program's questionnaire viewer in the record.
void InstallQstViewer(TCampaignDialogs& dialogs);
