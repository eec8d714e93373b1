#pragma once
// The answers of one campaign: the entities (respondents) above, the answer
// records of the focused entity below, and what can be done with them:
// view, open in the respondent-side application, validate, comment, delete,
// follow up, close questionnaires, poll. The window works on a session copy
// of its own and tells its caller whether it changed something.

#include "forms/answers/AnswersWindowBase.h"
#include "forms/grid/HxGridView.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxEntity.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class TToolBarGroups;
class THxCommand;
class THxCommandViewAnswer;
class THxSession;

class THxEntitiesGrid : public THxGridView {
public:
    explicit THxEntitiesGrid(QWidget* owner);
    QString GridClassName() const override { return QStringLiteral("THxEntitiesGrid"); }
    int GetRecordImageIndex(int recordIndex) override;
    void DblClick() override;

    // Both borrowed; none detaches the grid from freed lists.
    void SetLists(const THxEntityList* entities, const THxAnswerList* answers);
    // One column per axis column of the answer list, then the four entity columns.
    void CreateColumns();
    void RefreshCaptions();
    // One row per entity, in list order.
    void Fill();
    // The entity of the focused row, or none.
    THxEntity* FocusedEntity() const;
    int AxisColumnCount() const { return m_axisCount; }

    std::function<void()> OnDblClick;

private:
    const THxEntityList* m_entities = nullptr;
    const THxAnswerList* m_answers = nullptr;
    int m_axisCount = 0;
    // Axis indexes of the entity axes and of the display columns, in column order.
    std::vector<int> m_entityAxes;
    std::vector<int> m_displayAxes;
};

class THxAnswersGrid : public THxGridView {
public:
    explicit THxAnswersGrid(QWidget* owner);
    QString GridClassName() const override { return QStringLiteral("THxAnswersGrid"); }
    int GetRecordImageIndex(int recordIndex) override;
    void DblClick() override;

    void SetAnswerList(const THxAnswerList* answers) { m_answers = answers; }
    void CreateColumns();
    void RefreshCaptions();
    // One row per record, in their order; none empties the grid.
    void Fill(const std::vector<THxAnswer*>* records);
    // The record of the single selected row, or none.
    THxAnswer* SelectedAnswer() const;
    // The records shown, one per row in record order.
    const std::vector<THxAnswer*>& Records() const { return m_records; }
    int AxisColumnCount() const { return m_axisCount; }

    std::function<void()> OnDblClick;

private:
    const THxAnswerList* m_answers = nullptr;
    std::vector<THxAnswer*> m_records;
    int m_axisCount = 0;
};

class TfrmHxListReponseGrid : public TfrmHxAnswersWindowBase {
public:
    TfrmHxListReponseGrid(QWidget* owner, TCampaignDialogsPtr dialogs);
    // Deletes the documents written for the respondent-side application.
    ~TfrmHxListReponseGrid() override;

    // Cancel (2) without a session or when the first load fails; else the
    // modal result. The window owns the session; the campaign is borrowed.
    int Execute(std::unique_ptr<THxSession> session, THxCampagne* campaign);
    // Execute without the modal show: false when the window would not open.
    bool Prepare(std::unique_ptr<THxSession> session, THxCampagne* campaign);

    // Load and refill (refresh, and after each change).
    bool Reload() override;
    // What the viewer calls after it validated or invalidated answer `answerId`.
    THxAnswer* RefreshAnswer(std::int64_t answerId);
    void UpdateActions() override;
    void RefreshLanguage() override;

    // The operations of the actions (each tests the conditions of its action).
    void ViewLastSent();
    void ViewLastOrValidated();
    void OpenWithEntity(bool answer);
    void OpenWithEntityDefault();
    void FollowUpEntity();
    void DeleteValidationsForCampaign();
    void ViewSentQuestionnaire();
    void ViewAnswer();
    void OpenWithAnswer(bool answer);
    void OpenWithAnswerDefault();
    void DeleteAnswer();
    void ValidateAnswer(bool validate);
    void EditComment();
    void DeleteValidationsForAnswer();
    void CloseQuestionnaire(bool pastAndFuture);

    // The documents written for the respondent-side application.
    const QStringList& TemporaryFiles() const { return m_tempFiles; }
    THxEntitiesGrid* EntitiesGrid() const { return m_entitiesGrid.get(); }
    THxAnswersGrid* AnswersGrid() const { return m_answersGrid.get(); }
    const THxAnswerList* Answers() const { return m_answers.get(); }
    const THxEntityList* Entities() const { return m_entities.get(); }

    QAction* acRefresh;
    QAction* acClose;
    QAction* acDoPolling;
    QAction* acViewQstEnt;
    QAction* acViewAnswerEnt;
    QAction* acViewAnswerForModifEnt;
    QAction* acViewQstForModifEnt;
    QAction* acOpenWithQuillonEnt;
    QAction* acFollowUpEnt;
    QAction* acDeleteValidationsForCamp;
    QAction* acViewQstAns;
    QAction* acViewAnswerAns;
    QAction* acViewAnswerForModifAns;
    QAction* acViewQstForModifAns;
    QAction* acOpenWithQuillonAns;
    QAction* acDeleteAnswerAns;
    QAction* acValidateAns;
    QAction* acInvalidateAns;
    QAction* acEditCommentAns;
    QAction* acDeleteValidationsForAns;
    QAction* acCloseQst;
    QAction* acCloseQstPastAndFuture;
    QAction* acViewCertif;
    QAction* acExpandAllEnt;
    QAction* acCollapseAllEnt;
    QAction* acExpandAllAns;
    QAction* acCollapseAllAns;

private:
    void EntityFocusChanged();
    // A real answer: one with an id.
    THxAnswer* SelectedRealAnswer() const override;
    // Runs a command that changes answers; on success reloads and, when
    // `marks`, records the change.
    void RunChange(THxCommand& command, bool marks);
    // The comment box of `answer` in `mode`, with the comment a lost try
    // carried when there is one; the comment, or none when cancelled.
    std::optional<QString> AskComment(const THxAnswer& answer, std::uint8_t mode);
    void OpenWith(THxCommandViewAnswer& command);
    // The document in a new file of the private temporary folder, under its
    // final name; empty with the reason shown when it cannot be written.
    QString WriteTemporaryDocument(QIODevice& document, const QString& blobName);

    std::unique_ptr<THxEntitiesGrid> m_entitiesGrid;
    std::unique_ptr<THxAnswersGrid> m_answersGrid;
    std::unique_ptr<THxAnswerList> m_answers;
    std::unique_ptr<THxEntityList> m_entities;
    // Comments typed for a validation whose answer was lost and that the
    // server did not keep, by answer id: offered again at the next try.
    QHash<std::int64_t, QString> m_unsentComments;
    bool m_answersFitted = false;
    QStringList m_tempFiles;
    QWidget* m_entitiesHost;
    QWidget* pnlDown;
    QWidget* m_answersHost;
    QSplitter* m_splitter;
    TToolBarGroups* m_topBars;
    TToolBarGroups* m_downBars;
    QMenu* m_openWithEntMenu;
    QMenu* m_openWithAnsMenu;
    QMenu* m_entitiesPopup;
    QMenu* m_answersPopup;
};
