#pragma once
// The answers of a campaign that the server refused (the campaign or the
// questionnaire was closed when they came back): look at them, accept one.
// The window works on a session copy of its own and tells its caller whether
// it changed something.

#include "forms/answers/AnswersWindowBase.h"
#include "forms/grid/HxGridView.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxCampagne.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class THxSession;

class THxRefusedAnswersGrid : public THxGridView {
public:
    explicit THxRefusedAnswersGrid(QWidget* owner);
    QString GridClassName() const override { return QStringLiteral("THxAnswersGrid"); }
    int GetRecordImageIndex(int recordIndex) override;
    void DblClick() override;

    void CreateColumns(const THxAnswerList* answers);
    void RefreshCaptions();
    // One row per answer, in list order; none empties the grid.
    void Fill(const THxAnswerList* answers);
    THxAnswer* SelectedAnswer() const;
    int AxisColumnCount() const { return m_axisCount; }

    std::function<void()> OnDblClick;

private:
    const THxAnswerList* m_answers = nullptr;
    int m_axisCount = 0;
};

class TfrmHxListReponseRefusedGrid : public TfrmHxAnswersWindowBase {
public:
    TfrmHxListReponseRefusedGrid(QWidget* owner, TCampaignDialogsPtr dialogs);
    ~TfrmHxListReponseRefusedGrid() override;

    // Cancel (2) without a session or when the first load fails; else the
    // modal result.
    int Execute(std::unique_ptr<THxSession> session, THxCampagne* campaign);
    bool Prepare(std::unique_ptr<THxSession> session, THxCampagne* campaign);

    // Load and refill; the grid keeps its columns. False when the load failed
    // (the rows then stay as they were).
    bool Reload() override;
    void UpdateActions() override;
    void RefreshLanguage() override;

    void ViewAnswer();
    void ViewSentQuestionnaire();
    void AcceptRefused();

    THxRefusedAnswersGrid* Grid() const { return m_grid.get(); }
    const THxAnswerList* Answers() const { return m_answers.get(); }

    QAction* acRefresh;
    QAction* acClose;
    QAction* acDoPolling;
    QAction* acViewAnswer;
    QAction* acViewQstSent;
    QAction* acAcceptRefused;
    QAction* acExpandAll;
    QAction* acCollapseAll;
    QAction* acViewCertif;

private:
    THxAnswer* SelectedRealAnswer() const override;

    std::unique_ptr<THxRefusedAnswersGrid> m_grid;
    std::unique_ptr<THxAnswerList> m_answers;
    QWidget* m_gridHost;
    QToolBar* m_bar;
    QMenu* m_popup;
};
