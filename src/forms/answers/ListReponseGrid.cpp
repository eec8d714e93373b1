/*
 * Runs the window that shows a campaign's entities above and the answers of the focused entity
 * below. Prepare loads both lists, builds the columns and fills the upper grid; a change of focus
 * there refills the lower grid through EntityFocusChanged, and UpdateActions then decides what may
 * be done. Commands that alter answers or validations are followed by Reload, which frees both
 * lists and reads them again. The grids borrow these lists, so pointers to an entity or answer
 * taken before a reload must not be used after it, while ids remain usable.
 */
#include "forms/answers/ListReponseGrid.h"

#include "common/base/HxException.h"
#include "common/gui/FitToTexts.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/ToolBarGroups.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/system/TempFiles.h"
#include "forms/answers/AnswerWindowSupport.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/lists/HxMainLists.h"
#include "forms/support/DesktopServices.h"
#include "forms/support/FormWidgets.h"
#include "forms/validation/ValidationComment.h"
#include "hxclient/actions/HxActionRelance.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/commands/HxValidationCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AnswerTexts;

namespace {

const TLanguageStrings kTitle{u"Réponses à la campagne \"%s\" %s", u"Answers to campaign \"%s\" %s"};
const TLanguageStrings kStatus{u"Statut", u"Status"};
const TLanguageStrings kAnswerCount{u"# Réponses", u"# Answers"};
const TLanguageStrings kValidationComment{u"Commentaire de validation", u"Validation comment"};
const TLanguageStrings kValidationStatus{u"Statut de validation", u"Validation status"};
const TLanguageStrings kValidationDate{u"Date de validation", u"Validation date"};
const TLanguageStrings kValidator{u"Valideur", u"Validator"};

const TLanguageStrings kViewQstEnt{u"Visualiser le dernier questionnaire envoyé", u"View last sent questionnaire"};
const TLanguageStrings kViewAnswerEnt{u"Visualiser la réponse validée ou la dernière", u"View last or validated answer"};
const TLanguageStrings kViewAnswerForModifEnt{u"la réponse validée ou la dernière", u"last or validated answer"};
const TLanguageStrings kViewQstForModifEnt{u"le dernier questionnaire envoyé", u"last questionnaire sent"};
const TLanguageStrings kOpenWith{u"Ouvrir avec Quillon", u"Open with Quillon"};
const TLanguageStrings kFollowUp{u"Relancer l'entité", u"Send entity follow-up"};
const TLanguageStrings kDeleteValidationsCamp{u"Supprimer la validation de cette campagne",
                                              u"Delete validation information of this campaign"};
const TLanguageStrings kViewAnswerForModifAns{u"la réponse", u"the answer"};
const TLanguageStrings kViewQstForModifAns{u"le questionnaire envoyé", u"the questionnaire sent"};
const TLanguageStrings kDelete{u"Supprimer", u"Delete"};
const TLanguageStrings kChangeSavedThoughAnswerLost{
    u"Le serveur n'a pas répondu à temps, mais la réponse a bien changé avec votre commentaire : la liste le montre.",
    u"The server did not answer in time, but the answer did change, with your comment: the list shows it."};
const TLanguageStrings kChangeNotSavedAnswerLost{
    u"Le serveur n'a pas répondu à temps et la réponse n'a pas changé avec votre commentaire : la liste le montre. "
    u"Votre commentaire est gardé pour le prochain essai.",
    u"The server did not answer in time and the answer did not change with your comment: the list shows it. Your "
    u"comment is kept for the next try."};
const TLanguageStrings kValidate{u"Valider la réponse", u"Validate answer"};
const TLanguageStrings kInvalidate{u"Invalider la réponse", u"Invalidate answer"};
const TLanguageStrings kDeleteValidationsAns{u"Supprimer la validation de cette réponse",
                                             u"Delete validation information of this answer"};
const TLanguageStrings kCloseQst{u"Fermer ce questionnaire", u"Close this questionnaire"};
const TLanguageStrings kCloseQstAll{u"Fermer ce questionnaire, y compris les réponses passées",
                                    u"Close this questionnaire, including past answers"};

const TLanguageStrings kRemovedFromSelection{
    u"%d réponse(s) ont été enlevée(s) de la sélection.\rVous n'avez pas de droit de relance sur ces réponses.",
    u"%d answers have been deleted from selection.\rYou cannot send follow-ups on them."};
const TLanguageStrings kNoneSelected{u"Aucune réponse sélectionné.", u"No answer selected"};
const TLanguageStrings kAskDeleteValidationsCamp{
    u"Etes vous sûr(e) de vouloir supprimer les informations de validation pour cette campagne ?",
    u"Are you sure you want to delete the validation informations for this campaign?"};
const TLanguageStrings kAskDeleteAnswer{
    u"ATTENTION: la suppression d'une réponse est irréversible !\r\rEtes vous sûr(e) de vouloir supprimer cette "
    u"réponse ?\r",
    u"WARNING : you cannot undo an answer deletion !\r\rAre you sure you want to delete this answer ?\r"};
const TLanguageStrings kAskDeleteValidationsAns{
    u"Etes vous sûr(e) de vouloir supprimer les informations de validation pour cette réponse ?",
    u"Are you sure you want to delete the validation informations for this answer?"};
const TLanguageStrings kAskCloseQst{u"Etes vous sûr(e) de vouloir fermer ce questionnaire ?",
                                    u"Are you sure you want to close this questionnaire?"};
const TLanguageStrings kShellError{u"Une erreur %d est survenue.\rVérifiez qu'Quillon est bien installé.",
                                   u"An error %d occured.\rCheck that Quillon is installed."};
const TLanguageStrings kCannotWrite{u"Impossible d'écrire le fichier temporaire : %s",
                                    u"Unable to write the temporary file: %s"};

constexpr std::uint8_t kCampaignRunning = 0;
constexpr int kAdministrator = 1;

} // namespace

// ---- THxEntitiesGrid

THxEntitiesGrid::THxEntitiesGrid(QWidget* owner) : THxGridView(owner)
{
    SetupAnswerGrid(*this);
}

// Stores borrowed pointers and touches neither columns nor rows: CreateColumns and Fill must
// follow. Before the lists are freed, this is called with nulls and the grid is emptied.
void THxEntitiesGrid::SetLists(const THxEntityList* entities, const THxAnswerList* answers)
{
    m_entities = entities;
    m_answers = answers;
}

const std::vector<TAnswerColumn>& EntityColumns()
{
    // The order is a contract: Fill and RefreshCaptions address these columns as m_axisCount + 0
    // to + 3. Moving an entry means changing those offsets too.
    static const std::vector<TAnswerColumn> columns = {
        {&Comment, "String"}, {&kStatus, "String"}, {&kAnswerCount, "Integer"}, {&kValidationComment, "String"}};
    return columns;
}

void THxEntitiesGrid::CreateColumns()
{
    m_axisCount = CreateAnswerColumns(*this, m_answers, EntityColumns());
    m_entityAxes.clear();
    m_displayAxes.clear();
    // Bit 8 of the flags separates display axes from entity axes. With three axes of which the
    // last has the bit, m_entityAxes is {0, 1} and m_displayAxes is {2}. Without answers
    // m_axisCount is 0, so m_answers is not dereferenced here.
    for (int i = 0; i < m_axisCount; ++i)
        ((m_answers->Axes.GetItem(i)->Flags & 8) != 0 ? m_displayAxes : m_entityAxes).push_back(i);
}

void THxEntitiesGrid::RefreshCaptions()
{
    RefreshAnswerCaptions(*this, m_axisCount, EntityColumns());
    View()->BeginUpdate();
    // The validation status is the cell text worked out again here, in the new language; the
    // others keep their values. The loop stops at the shorter of rows and entities, since the grid
    // may be empty or detached.
    for (int record = 0; m_entities && record < View()->RecordCount() && record < m_entities->Count(); ++record)
        View()->SetValue(record, m_axisCount + 1, m_entities->GetItem(record)->GetValidationStatusText());
    View()->Changed();
    View()->EndUpdate();
}

void THxEntitiesGrid::Fill()
{
    View()->BeginUpdate();
    View()->SetRecordCount(0);
    const int entityColumns = static_cast<int>(m_entityAxes.size());
    // Records are appended in list order, so record number and entity number are the same;
    // GetRecordImageIndex and FocusedEntity rely on it. Without columns no record is added.
    for (int e = 0; m_entities && View()->ColumnCount() > 0 && e < m_entities->Count(); ++e) {
        const THxEntity* entity = m_entities->GetItem(e);
        const int record = View()->AppendRecord();
        const THxAnswer* shown = entity->GetLastOrValidated();
        // An entity that has not answered still shows its display axes, taken from the last
        // questionnaire sent. The comment columns use `shown` alone and stay empty in that case.
        const THxAnswer* values = shown ? shown : entity->GetLastSent();
        // The entity's values fill the entity axes, which come first; the
        // display columns take the answer's values of their axis.
        for (int c = 0; c < m_axisCount; ++c) {
            QString text;
            // With two entity axes and m_displayAxes {2}, columns 0 and 1 come from the entity,
            // and column 2 takes m_displayAxes[0], which is axis 2 of the answer.
            if (c < entityColumns)
                text = entity->AxisTexts.value(c);
            else if (values && c - entityColumns < static_cast<int>(m_displayAxes.size()))
                text = AxisText(*values, m_displayAxes[static_cast<size_t>(c - entityColumns)]);
            View()->SetValue(record, c, text);
        }
        View()->SetValue(record, m_axisCount, shown ? shown->Comment : QString());
        View()->SetValue(record, m_axisCount + 1, entity->GetValidationStatusText());
        View()->SetValue(record, m_axisCount + 2, entity->GetAnswerCount());
        View()->SetValue(record, m_axisCount + 3, shown ? shown->ValidationComment : QString());
    }
    View()->EndUpdate();
}

int THxEntitiesGrid::GetRecordImageIndex(int recordIndex)
{
    // Rows can briefly outlive the list: Reload detaches it with SetLists before Fill removes the
    // rows, and a picture asked for in between must not read a freed entity.
    if (!m_entities || recordIndex < 0 || recordIndex >= m_entities->Count())
        return -1;
    return EntityImage(*m_entities->GetItem(recordIndex));
}

THxEntity* THxEntitiesGrid::FocusedEntity() const
{
    if (!m_entities)
        return nullptr;
    // Goes by the current index and not by the selection. An index that stands for no record falls
    // outside the range test and gives null, which callers treat as no entity.
    const int record = View()->RecordIndexOf(Grid()->currentIndex());
    return record >= 0 && record < m_entities->Count() ? m_entities->GetItem(record) : nullptr;
}

void THxEntitiesGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick();
}

// ---- THxAnswersGrid

THxAnswersGrid::THxAnswersGrid(QWidget* owner) : THxGridView(owner)
{
    SetupAnswerGrid(*this);
}

const std::vector<TAnswerColumn>& RecordColumns()
{
    // As for the entities, positions count: Fill writes offsets 0 to 8 after the axis columns, and
    // RefreshCaptions rewrites offset 5, the validation status.
    static const std::vector<TAnswerColumn> columns = {
        {&Correspondent, "String"},        {&Respondent, "String"},        {&Comment, "String"},
        {&QstSent, "DateTime"},            {&AnswerSent, "DateTime"},      {&kValidationStatus, "String"},
        {&kValidationComment, "String"},   {&kValidationDate, "DateTime"}, {&kValidator, "String"}};
    return columns;
}

void THxAnswersGrid::CreateColumns()
{
    m_axisCount = CreateAnswerColumns(*this, m_answers, RecordColumns());
}

void THxAnswersGrid::RefreshCaptions()
{
    RefreshAnswerCaptions(*this, m_axisCount, RecordColumns());
    View()->BeginUpdate();
    // Only real answers have a status text to translate; for a questionnaire without an answer the
    // cell was left empty by Fill and stays so.
    for (int record = 0; record < View()->RecordCount() && record < static_cast<int>(m_records.size()); ++record)
        if (IsRealAnswer(m_records[static_cast<size_t>(record)]))
            View()->SetValue(record, m_axisCount + 5,
                             GetValidationStatusText(m_records[static_cast<size_t>(record)]->ValidationStatus));
    View()->Changed();
    View()->EndUpdate();
}

void THxAnswersGrid::Fill(const std::vector<THxAnswer*>* records)
{
    // Copies the pointers, not the answers, so the grid must be refilled or emptied before the
    // answer list is freed. Null means no entity and leaves the grid empty.
    m_records = records ? *records : std::vector<THxAnswer*>();
    View()->BeginUpdate();
    View()->SetRecordCount(0);
    for (size_t i = 0; View()->ColumnCount() > 0 && i < m_records.size(); ++i) {
        const THxAnswer* answer = m_records[i];
        const int record = View()->AppendRecord();
        for (int c = 0; c < m_axisCount; ++c)
            View()->SetValue(record, c, AxisText(*answer, c));
        View()->SetValue(record, m_axisCount, answer->EMail);
        View()->SetValue(record, m_axisCount + 1, answer->EffAddr);
        View()->SetValue(record, m_axisCount + 2, answer->Comment);
        View()->SetValue(record, m_axisCount + 3, DateTimeToVariant(answer->DateEnvoiQst));
        View()->SetValue(record, m_axisCount + 4, DateTimeToVariant(answer->DateEnvoi));
        // The four validation columns are left unset for a questionnaire without an answer, so it
        // does not read as an answer whose validation is pending.
        if (IsRealAnswer(answer)) {
            View()->SetValue(record, m_axisCount + 5, GetValidationStatusText(answer->ValidationStatus));
            View()->SetValue(record, m_axisCount + 6, answer->ValidationComment);
            View()->SetValue(record, m_axisCount + 7, DateTimeToVariant(answer->ValidationTime));
            View()->SetValue(record, m_axisCount + 8, answer->Validator);
        }
    }
    View()->EndUpdate();
}

int THxAnswersGrid::GetRecordImageIndex(int recordIndex)
{
    if (recordIndex < 0 || recordIndex >= static_cast<int>(m_records.size()))
        return -1;
    return AnswerRecordImage(*m_records[static_cast<size_t>(recordIndex)]);
}

THxAnswer* THxAnswersGrid::SelectedAnswer() const
{
    // Rows were added in the order of m_records, so the record number is the index into it. With
    // no row selected the result is null.
    const int record = GetSelectedRecordIndex();
    return record >= 0 && record < static_cast<int>(m_records.size()) ? m_records[static_cast<size_t>(record)]
                                                                       : nullptr;
}

void THxAnswersGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick();
}

// ---- TfrmHxListReponseGrid

TfrmHxListReponseGrid::TfrmHxListReponseGrid(QWidget* owner, TCampaignDialogsPtr dialogs)
    : TfrmHxAnswersWindowBase(owner, std::move(dialogs))
{
    // Sizes are written in unscaled pixels and scaled to the screen's resolution, so the
    // proportions hold on dense screens.
    const auto px = [](int pixels) { return ScaleToScreenPPI(pixels); };
    setMinimumSize(px(600), px(400));
    resize(px(1100), px(700));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both bars wrap onto further rows rather than pass the screen's edge.
    m_topBars = new TToolBarGroups(this);
    m_splitter = new QSplitter(Qt::Vertical, this);
    // Neither half can be dragged down to nothing, so both grids stay reachable.
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter, 1);
    m_entitiesHost = new QWidget(m_splitter);
    pnlDown = new QWidget(m_splitter);
    auto* downLayout = new QVBoxLayout(pnlDown);
    downLayout->setContentsMargins(0, 0, 0, 0);
    downLayout->setSpacing(0);
    m_downBars = new TToolBarGroups(pnlDown);
    downLayout->addWidget(m_downBars);
    m_answersHost = new QWidget(pnlDown);
    downLayout->addWidget(m_answersHost, 1);
    m_splitter->addWidget(m_entitiesHost);
    m_splitter->addWidget(pnlDown);
    // The two heights add up to the 700 of the initial window height; the splitter shares out the
    // real height in that proportion.
    m_splitter->setSizes({px(390), px(310)});

    // Pending events, such as the repaint of a pressed button, are handled before the load blocks
    // the window.
    acRefresh = MakeAction([this] {
        QApplication::processEvents();
        Reload();
    });
    acRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    acClose = MakeAction([this] { done(1); });
    acDoPolling = MakeAction([this] { RequestPolling(); });
    acViewQstEnt = MakeAction([this] { ViewLastSent(); });
    acViewAnswerEnt = MakeAction([this] { ViewLastOrValidated(); });
    acViewAnswerForModifEnt = MakeAction([this] { OpenWithEntity(true); });
    acViewQstForModifEnt = MakeAction([this] { OpenWithEntity(false); });
    acOpenWithQuillonEnt = MakeAction([this] { OpenWithEntityDefault(); });
    acFollowUpEnt = MakeAction([this] { FollowUpEntity(); });
    acDeleteValidationsForCamp = MakeAction([this] { DeleteValidationsForCampaign(); });
    acViewQstAns = MakeAction([this] { ViewSentQuestionnaire(); });
    acViewAnswerAns = MakeAction([this] { ViewAnswer(); });
    acViewAnswerForModifAns = MakeAction([this] { OpenWithAnswer(true); });
    acViewQstForModifAns = MakeAction([this] { OpenWithAnswer(false); });
    acOpenWithQuillonAns = MakeAction([this] { OpenWithAnswerDefault(); });
    acDeleteAnswerAns = MakeAction([this] { DeleteAnswer(); });
    acValidateAns = MakeAction([this] { ValidateAnswer(true); });
    acInvalidateAns = MakeAction([this] { ValidateAnswer(false); });
    acEditCommentAns = MakeAction([this] { EditComment(); });
    acDeleteValidationsForAns = MakeAction([this] { DeleteValidationsForAnswer(); });
    acCloseQst = MakeAction([this] { CloseQuestionnaire(false); });
    acCloseQstPastAndFuture = MakeAction([this] { CloseQuestionnaire(true); });
    acViewCertif = MakeAction([this] { ViewCertificate(); });
    // These handlers read the grid when triggered and not now, so they can be set up before the
    // grids are created further down.
    acExpandAllEnt = MakeAction([this] { m_entitiesGrid->ExpandAllGroups(); });
    acCollapseAllEnt = MakeAction([this] { m_entitiesGrid->CollapseAllGroups(); });
    acExpandAllAns = MakeAction([this] { m_answersGrid->ExpandAllGroups(); });
    acCollapseAllAns = MakeAction([this] { m_answersGrid->CollapseAllGroups(); });

    m_openWithEntMenu = new QMenu(this);
    m_openWithEntMenu->addActions({acViewAnswerForModifEnt, acViewQstForModifEnt});
    // The action keeps its own handler, which picks the default document, while the attached menu
    // offers the explicit choice between answer and questionnaire.
    acOpenWithQuillonEnt->setMenu(m_openWithEntMenu);
    m_openWithAnsMenu = new QMenu(this);
    m_openWithAnsMenu->addActions({acViewQstForModifAns, acViewAnswerForModifAns});
    acOpenWithQuillonAns->setMenu(m_openWithAnsMenu);

    m_topBars->AddGroup({acViewQstEnt, acViewAnswerEnt, acOpenWithQuillonEnt, acFollowUpEnt});
    m_topBars->AddGroup({acDeleteValidationsForCamp});
    m_topBars->AddGroup({acDoPolling, acRefresh});
    m_topBars->AddGroup({acClose});
    layout->insertWidget(0, m_topBars);
    m_downBars->AddGroup({acViewQstAns, acViewAnswerAns, acOpenWithQuillonAns, acDeleteAnswerAns});
    m_downBars->AddGroup({acValidateAns, acInvalidateAns, acEditCommentAns, acDeleteValidationsForAns});
    // Splits the two buttons: the face runs the default, the arrow opens the menu. A bar gives a
    // widget only for an action it holds, so the cast also skips bars without that action.
    for (QToolBar* bar : m_topBars->Bars() + m_downBars->Bars())
        for (QAction* withMenu : {acOpenWithQuillonEnt, acOpenWithQuillonAns})
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(withMenu)))
                button->setPopupMode(QToolButton::MenuButtonPopup);

    m_entitiesGrid = std::make_unique<THxEntitiesGrid>(m_entitiesHost);
    m_answersGrid = std::make_unique<THxAnswersGrid>(m_answersHost);
    m_entitiesPopup = new QMenu(this);
    m_entitiesPopup->addActions({acExpandAllEnt, acCollapseAllEnt});
    m_entitiesPopup->addSeparator();
    m_entitiesPopup->addActions({acViewAnswerEnt, acViewQstEnt, acViewAnswerForModifEnt});
    m_entitiesPopup->addSeparator();
    m_entitiesPopup->addAction(acFollowUpEnt);
    m_entitiesGrid->SetPopupMenu(m_entitiesPopup);
    m_answersPopup = new QMenu(this);
    m_answersPopup->addActions({acExpandAllAns, acCollapseAllAns});
    m_answersPopup->addSeparator();
    m_answersPopup->addActions({acViewAnswerAns, acViewQstAns, acViewAnswerForModifAns});
    m_answersPopup->addSeparator();
    m_answersPopup->addActions({acValidateAns, acInvalidateAns, acEditCommentAns});
    m_answersPopup->addSeparator();
    m_answersPopup->addActions({acCloseQst, acCloseQstPastAndFuture, acViewCertif});
    m_answersGrid->SetPopupMenu(m_answersPopup);

    m_entitiesGrid->OnDblClick = [this] {
        const THxEntity* entity = m_entitiesGrid->FocusedEntity();
        // A double click opens the answer if the entity has one, otherwise the last questionnaire
        // sent. It goes through the action so that the same rights apply as on the tool bar.
        QAction* action = entity && entity->HasAnswers ? acViewAnswerEnt : acViewQstEnt;
        UpdateActions();
        if (entity && action->isEnabled())
            action->trigger();
    };
    m_answersGrid->OnDblClick = [this] {
        const THxAnswer* answer = m_answersGrid->SelectedAnswer();
        QAction* action = IsRealAnswer(answer) ? acViewAnswerAns : acViewQstAns;
        // States are recomputed before isEnabled is read, because the action must reflect the row
        // just clicked and not the one before it.
        UpdateActions();
        if (answer && action->isEnabled())
            action->trigger();
    };
    // The upper grid is followed by its current row, because that decides what the lower grid
    // shows; the lower grid is followed by its selection, which decides which actions are allowed.
    GuardedConnect(m_entitiesGrid->Grid()->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this] { EntityFocusChanged(); });
    // A model reset clears the current index without a currentChanged signal, so it is watched
    // separately. Otherwise the lower grid could keep the answers of an entity that is gone.
    GuardedConnect(m_entitiesGrid->View(), &QAbstractItemModel::modelReset, this, [this] { EntityFocusChanged(); });
    GuardedConnect(m_answersGrid->Grid()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { UpdateActions(); });
    GuardedConnect(m_answersGrid->View(), &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });

    // Must come after the actions and grids exist: registering calls RefreshLanguage at once, and
    // that uses them all. The bars also need their texts before the size below is worked out.
    FollowLanguage(true);
    UpdateActions();
    // Both bars whole in the language in force, on as many rows as the
    // screen's width asks for.
    resize(BoundedToScreen(*this, WidenedToLayout(*this, size())));
}

TfrmHxListReponseGrid::~TfrmHxListReponseGrid()
{
    // Comes first, since a language change arriving later would reach actions and grids that are
    // being taken down.
    FollowLanguage(false);
    // The grid controls go with the base widget: their last signals must not
    // reach a window that is no longer whole.
    const THxGridView* grids[] = {m_entitiesGrid.get(), m_answersGrid.get()};
    for (const THxGridView* grid : grids) {
        // A null signal and a null slot remove the connections from this object to the window,
        // whichever signal they were made for.
        QObject::disconnect(grid->Grid()->selectionModel(), nullptr, this, nullptr);
        QObject::disconnect(grid->View(), nullptr, this, nullptr);
    }
    // Temporary documents stay on disk until this point because a program started by the shell may
    // read its file long after OpenWith returned.
    for (const QString& path : std::as_const(m_tempFiles))
        RemoveNamedTempFile(path);
    m_tempFiles.clear();
    // The grids go before the lists, since their rows point into them.
    m_answersGrid.reset();
    m_entitiesGrid.reset();
    m_entities.reset();
    m_answers.reset();
}

void TfrmHxListReponseGrid::RefreshLanguage()
{
    // ViewAnswer carries its namespace because the member function of that name would otherwise
    // hide the imported text.
    const std::pair<QAction*, const TLanguageStrings*> texts[] = {
        {acRefresh, &Refresh},
        {acClose, &Close},
        {acDoPolling, &Polling},
        {acViewQstEnt, &kViewQstEnt},
        {acViewAnswerEnt, &kViewAnswerEnt},
        {acViewAnswerForModifEnt, &kViewAnswerForModifEnt},
        {acViewQstForModifEnt, &kViewQstForModifEnt},
        {acOpenWithQuillonEnt, &kOpenWith},
        {acFollowUpEnt, &kFollowUp},
        {acDeleteValidationsForCamp, &kDeleteValidationsCamp},
        {acViewQstAns, &ViewQstSent},
        {acViewAnswerAns, &AnswerTexts::ViewAnswer},
        {acViewAnswerForModifAns, &kViewAnswerForModifAns},
        {acViewQstForModifAns, &kViewQstForModifAns},
        {acOpenWithQuillonAns, &kOpenWith},
        {acDeleteAnswerAns, &kDelete},
        {acValidateAns, &kValidate},
        {acInvalidateAns, &kInvalidate},
        {acEditCommentAns, &Comment},
        {acDeleteValidationsForAns, &kDeleteValidationsAns},
        {acCloseQst, &kCloseQst},
        {acCloseQstPastAndFuture, &kCloseQstAll},
        {acViewCertif, &ViewCertif},
        {acExpandAllEnt, &ExpandAll},
        {acCollapseAllEnt, &CollapseAll},
        {acExpandAllAns, &ExpandAll},
        {acCollapseAllAns, &CollapseAll},
    };
    for (const auto& [action, text] : texts)
        action->setText(LangText(*text));
    // The rows are rebuilt with their new texts: the focus comes back.
    const int entityRecord = m_entitiesGrid->View()->RecordIndexOf(m_entitiesGrid->Grid()->currentIndex());
    const int answerRecord = m_answersGrid->GetSelectedRecordIndex();
    m_entitiesGrid->RefreshCaptions();
    m_answersGrid->RefreshCaptions();
    // The upper grid comes first: a change of its focus refills the lower grid and would drop a
    // selection already restored there.
    FocusRecord(*m_entitiesGrid, entityRecord);
    FocusRecord(*m_answersGrid, answerRecord);
    // The first call comes from the constructor, before there is a campaign; Prepare then sets the
    // title itself.
    if (m_campaign)
        setWindowTitle(CampaignTitle(kTitle, *m_campaign));
}

bool TfrmHxListReponseGrid::Prepare(std::unique_ptr<THxSession> session, THxCampagne* campaign)
{
    if (!Start(std::move(session), campaign))
        return false;
    // A session without a user counts as privilege 0, which hides the delete action.
    const int privilege = m_session->User ? m_session->User->Privilege : 0;
    acDeleteAnswerAns->setVisible(privilege == kAdministrator);
    acCloseQst->setVisible(m_campaign->Status == kCampaignRunning);
    // An action's isVisible returns the setting made just above, even though the window is not on
    // screen yet, so both close actions share one condition.
    acCloseQstPastAndFuture->setVisible(acCloseQst->isVisible());
    setWindowTitle(CampaignTitle(kTitle, *m_campaign));
    // The reason for a failed load has already been shown, so returning false is enough: Execute
    // then gives 2 and the window does not open.
    if (!LoadCampaignAnswers(this, m_session.get(), *m_campaign, false, m_answers, m_entities))
        return false;
    // The order matters. The axis columns come from the loaded answers, a saved layout needs the
    // columns it applies to, and Fill adds no records while there are no columns.
    m_entitiesGrid->SetLists(m_entities.get(), m_answers.get());
    m_answersGrid->SetAnswerList(m_answers.get());
    m_entitiesGrid->CreateColumns();
    m_answersGrid->CreateColumns();
    m_entitiesGrid->LoadLayout();
    m_answersGrid->LoadLayout();
    m_entitiesGrid->Fill();
    m_entitiesGrid->ExpandAllGroups();
    m_entitiesGrid->ApplyBestFit();
    UpdateActions();
    return true;
}

int TfrmHxListReponseGrid::Execute(std::unique_ptr<THxSession> session, THxCampagne* campaign)
{
    // Returns before SaveLayout, because after a failed load the columns may not exist and there
    // would be no layout worth keeping.
    if (!Prepare(std::move(session), campaign))
        return 2;
    setWindowState(windowState() | Qt::WindowMaximized);
    const int result = ExecAfterFirstShow(*this);
    // Layouts are saved whatever the result is, also when the first show failed, since Prepare had
    // already built the columns.
    m_entitiesGrid->SaveLayout();
    m_answersGrid->SaveLayout();
    return result;
}

bool TfrmHxListReponseGrid::Reload()
{
    if (!m_session || !m_campaign)
        return false;
    // The rows focused before come back by position.
    const int entityRecord = m_entitiesGrid->View()->RecordIndexOf(m_entitiesGrid->Grid()->currentIndex());
    const int answerRecord = m_answersGrid->GetSelectedRecordIndex();
    // The grids point into the lists about to be freed.
    m_answersGrid->Fill(nullptr);
    m_entitiesGrid->SetLists(nullptr, nullptr);
    m_entitiesGrid->Fill();
    m_answersGrid->SetAnswerList(nullptr);
    // A failed load leaves both lists null, so the grids stay empty and the caller gets false.
    // Columns and widths from Prepare are kept and not built again.
    const bool loaded = LoadCampaignAnswers(this, m_session.get(), *m_campaign, false, m_answers, m_entities);
    m_entitiesGrid->SetLists(m_entities.get(), m_answers.get());
    m_answersGrid->SetAnswerList(m_answers.get());
    m_entitiesGrid->Fill();
    m_entitiesGrid->ExpandAllGroups();
    FocusRecord(*m_entitiesGrid, entityRecord);
    // Called directly because the focus may have landed on no row, or raised no signal; the lower
    // grid must match in either case. It also has to run before the line below, since filling
    // drops the selection.
    EntityFocusChanged();
    // Position is all that is restored: after a deletion the same record number can hold the next
    // answer, and past the end nothing is selected.
    FocusRecord(*m_answersGrid, answerRecord);
    UpdateActions();
    return loaded;
}

// Serves as the viewer's callback. The answer the viewer was opened with is freed by the reload,
// so it must go on with the pointer returned here, or with none.
THxAnswer* TfrmHxListReponseGrid::RefreshAnswer(std::int64_t answerId)
{
    // The viewer calls back after it validated or invalidated the answer: a
    // change the campaigns' counts must show once this window closes.
    m_changed = true;
    Reload();
    for (int i = 0; m_answers && i < m_answers->Count(); ++i)
        if (m_answers->GetItem(i)->AId == answerId)
            return m_answers->GetItem(i);
    // Reached when the answer is no longer in the list or the load failed; the caller has to
    // accept null.
    return nullptr;
}

void TfrmHxListReponseGrid::EntityFocusChanged()
{
    const THxEntity* entity = m_entitiesGrid->FocusedEntity();
    // The records point to answers of the focused entity and stay valid until the next reload.
    // Without an entity the lower grid is emptied.
    m_answersGrid->Fill(entity ? &entity->Answers : nullptr);
    m_answersGrid->ExpandAllGroups();
    // The columns fit the first records shown, then keep the user's widths;
    // until records come (a campaign with nothing sent yet), the captions.
    if (!m_answersFitted && m_answersGrid->View()->RecordCount() > 0) {
        m_answersFitted = true;
        m_answersGrid->ApplyBestFit();
    } else if (!m_answersFitted) {
        // m_answersFitted stays false here, so the full fit still happens when the first records
        // arrive.
        m_answersGrid->WidenToBestFit();
    }
    UpdateActions();
}

THxAnswer* TfrmHxListReponseGrid::SelectedRealAnswer() const
{
    THxAnswer* answer = m_answersGrid->SelectedAnswer();
    return IsRealAnswer(answer) ? answer : nullptr;
}

void TfrmHxListReponseGrid::UpdateActions()
{
    // Everything below is derived from the current focus and selection, either of which may be
    // missing, so each right is read behind a null test.
    const THxEntity* entity = m_entitiesGrid->FocusedEntity();
    const THxAnswer* answer = m_answersGrid->SelectedAnswer();
    const THxAnswer* real = IsRealAnswer(answer) ? answer : nullptr;
    const bool validating = real && real->HasValidationRight;
    acOpenWithQuillonEnt->setEnabled(entity != nullptr);
    acOpenWithQuillonAns->setEnabled(answer != nullptr);
    acViewQstAns->setEnabled(answer && answer->HasQViewRight);
    acViewQstForModifAns->setEnabled(answer && answer->HasQViewRightForModif);
    acViewAnswerAns->setEnabled(real && real->HasAViewRight);
    acViewAnswerForModifAns->setEnabled(real && real->HasAViewRightForModif);
    acViewQstEnt->setEnabled(entity && entity->CanViewQuestionnaire());
    acViewAnswerEnt->setEnabled(entity && entity->CanViewAnswer());
    acViewAnswerForModifEnt->setEnabled(entity && entity->CanViewAnswerForModif());
    acViewQstForModifEnt->setEnabled(entity && entity->CanViewQuestionnaireForModif());
    acFollowUpEnt->setEnabled(entity && entity->CanFollowUp());
    // With the validation right, status 0 allows validating and invalidating but no comment;
    // status 1 allows invalidating and the comment; status 2 allows validating and the comment.
    acValidateAns->setEnabled(validating && real->ValidationStatus != 1);
    acInvalidateAns->setEnabled(validating && real->ValidationStatus != 2);
    acEditCommentAns->setEnabled(validating && real->ValidationStatus != 0);
    acDeleteValidationsForAns->setEnabled(validating);
    // Visibility stands for the administrator test made in Prepare, so the action stays disabled
    // for other users even on a real answer.
    acDeleteAnswerAns->setEnabled(acDeleteAnswerAns->isVisible() && real);
    // Only a questionnaire that is unanswered, still open and covered by the right can be closed.
    // CloseQuestionnaire tests the same conditions again before it acts.
    const bool closable = answer && answer->AId == 0 && answer->HasCloseQstRight && !answer->QstClosed;
    acCloseQst->setEnabled(closable);
    acCloseQstPastAndFuture->setEnabled(closable);
    const bool certificate = real && !real->Rep_Certif.isEmpty();
    acViewCertif->setEnabled(certificate);
    // Without a certificate the entry disappears from the menu instead of being greyed.
    acViewCertif->setVisible(certificate);
}

// Executes a command and reads the lists again when it succeeds. Afterwards the caller may still
// ask the command for its outcome, but answers and entities it fetched earlier are freed. `marks`
// is true when the campaigns list must learn of the change.
void TfrmHxListReponseGrid::RunChange(THxCommand& command, bool marks)
{
    command.Execute(m_session.get(), false);
    if (!command.Succeeded()) {
        // After a refusal the lists are left alone, so the focus and the pointers held by the
        // grids remain as they were.
        command.ShowError(this);
        return;
    }
    Reload();
    if (marks)
        m_changed = true;
}

void TfrmHxListReponseGrid::ViewLastSent()
{
    const THxEntity* entity = m_entitiesGrid->FocusedEntity();
    if (!entity || !entity->CanViewQuestionnaire())
        return;
    if (THxAnswer* sent = entity->GetLastSent()) {
        // Questionnaires are fetched by QId and answers by AId; the two ids are not
        // interchangeable.
        THxCommandViewQstEnvoye command(sent->QId);
        // The refresh function is empty: a questionnaire that was only sent has no validation to
        // read back.
        OpenInViewer(this, m_session.get(), command, sent, {}, *m_dialogs);
    }
}

void TfrmHxListReponseGrid::ViewLastOrValidated()
{
    const THxEntity* entity = m_entitiesGrid->FocusedEntity();
    if (!entity || !entity->CanViewAnswer())
        return;
    if (THxAnswer* answer = entity->GetLastOrValidated()) {
        THxCommandViewAnswer command(answer->AId);
        // The callback gives the viewer a fresh pointer after it changed the answer. It frees the
        // lists that `entity` and `answer` point into, so neither is used once the viewer has run.
        OpenInViewer(
        this, m_session.get(), command, answer, [this](std::int64_t id) { return RefreshAnswer(id); }, *m_dialogs);
    }
}

void TfrmHxListReponseGrid::OpenWithEntity(bool answer)
{
    const THxEntity* entity = m_entitiesGrid->FocusedEntity();
    if (!entity)
        return;
    if (answer) {
        // A missing right and a missing answer both give null, and the request is dropped without
        // a message; the matching action is already disabled in that case.
        const THxAnswer* shown = entity->CanViewAnswerForModif() ? entity->GetLastOrValidated() : nullptr;
        if (shown) {
            THxCommandViewAnswerForModif command(shown->AId);
            OpenWith(command);
        }
    } else {
        const THxAnswer* sent = entity->CanViewQuestionnaireForModif() ? entity->GetLastSent() : nullptr;
        if (sent) {
            THxCommandViewQstEnvoyeForModif command(sent->QId);
            OpenWith(command);
        }
    }
}

void TfrmHxListReponseGrid::OpenWithEntityDefault()
{
    const THxEntity* entity = m_entitiesGrid->FocusedEntity();
    // The choice depends on whether an answer exists and not on the rights. If the right for that
    // document is missing, nothing opens: there is no fallback to the other one.
    if (entity)
        OpenWithEntity(entity->HasAnswers);
}

void TfrmHxListReponseGrid::OpenWithAnswer(bool answer)
{
    const THxAnswer* record = m_answersGrid->SelectedAnswer();
    if (!record)
        return;
    if (answer) {
        // An answer needs both an id and the right, while the questionnaire below exists for
        // answered and unanswered records alike and needs the right alone.
        if (IsRealAnswer(record) && record->HasAViewRightForModif) {
            THxCommandViewAnswerForModif command(record->AId);
            OpenWith(command);
        }
    } else if (record->HasQViewRightForModif) {
        THxCommandViewQstEnvoyeForModif command(record->QId);
        OpenWith(command);
    }
}

void TfrmHxListReponseGrid::OpenWithAnswerDefault()
{
    const THxAnswer* record = m_answersGrid->SelectedAnswer();
    if (record)
        OpenWithAnswer(IsRealAnswer(record));
}

QString TfrmHxListReponseGrid::WriteTemporaryDocument(QIODevice& document, const QString& blobName)
{
    // Created exclusively, owner-only, under the document's own name, which
    // the shell and the program it starts show.
    QString path;
    try {
        // The second argument is the extension to use. The call reports failure by an exception,
        // which is turned here into a message and an empty path.
        path = CreateNamedTempFile(blobName, QStringLiteral("qstx"));
    } catch (const Exception& e) {
        ErrorBoxLangFmt(kCannotWrite, e.Message());
        return {};
    }
    // Recorded as soon as the file exists, so the destructor removes it even if a later step
    // leaves this method early.
    m_tempFiles << path;
    QFile file(path);
    // The buffer may not stand at its start, and readAll reads from the current position.
    document.seek(0);
    const QByteArray bytes = document.readAll();
    // A short write counts as a failure, and flush pushes out the buffered bytes, so that a full
    // disk shows up here and not after the path was handed over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        // Read before close, which resets the error string.
        const QString why = file.errorString();
        file.close();
        // A partly written file must not be opened, so it is deleted at once and taken off the
        // list the destructor works through.
        RemoveNamedTempFile(path);
        m_tempFiles.removeAll(path);
        ErrorBoxLangFmt(kCannotWrite, why);
        return {};
    }
    // Closed before the path is returned, so that the program started next finds the whole file
    // and no handle of this window on it.
    file.close();
    return path;
}

void TfrmHxListReponseGrid::OpenWith(THxCommandViewAnswer& command)
{
    QString blobName;
    const std::unique_ptr<QBuffer> document = FetchDocument(this, m_session.get(), command, blobName);
    if (!document)
        return;
    const QString path = WriteTemporaryDocument(*document, blobName);
    // Only a document this window wrote goes to the shell.
    if (path.isEmpty() || !m_tempFiles.contains(path))
        return;
    // If the shell cannot open the document, the file still stays on the list and goes with the
    // window.
    const TShellOpenResult opened = ShellOpenDocument(path, window());
    if (opened.Opened())
        return;
    // The shell's code as the message gives it, then what it means.
    QString text = LangTextFmt(kShellError, opened.Code);
    if (!opened.Reason.isEmpty())
        text += u'\r' + opened.Reason;
    ErrorBox(text);
}

void TfrmHxListReponseGrid::FollowUpEntity()
{
    const THxEntity* entity = m_entitiesGrid->FocusedEntity();
    if (!acFollowUpEnt->isVisible() || !entity || !m_campaign)
        return;
    // Splits the entity's records by the follow-up right. Records without it are counted for the
    // warning, and the follow-up goes on with the rest; it stops only when none is left.
    std::vector<const THxAnswer*> allowed;
    int removed = 0;
    for (const THxAnswer* record : entity->Answers)
        if (record->HasRelanceRight)
            allowed.push_back(record);
        else
            ++removed;
    if (removed > 0)
        WarningBoxLangFmt(kRemovedFromSelection, removed);
    if (allowed.empty()) {
        InfoBoxLang(kNoneSelected);
        return;
    }
    // A follow-up nobody can follow in the wait box is not started.
    IActionWaitDialog& wait = m_dialogs->ActionWait.Require();
    // Null means there is no reminder to run, and the method ends without a message of its own.
    std::unique_ptr<THxActionRelance> action =
        THxCampaignsGridView::PrepareReminder(m_session.get(), *m_campaign, true, m_dialogs);
    if (!action)
        return;
    // The entity is followed up through its first answer, or, when it has
    // not answered, through the questionnaires sent to it.
    action->AutoSelect = false;
    // Selections the prepared action may already hold are dropped, so only the ids gathered below
    // are sent.
    action->QIds.clear();
    action->AIds.clear();
    // For records with QId 10 and 11 unanswered and then an answer with AId 7, QIds grows to {10,
    // 11}, is cleared, and AIds becomes {7}. With no answer among them, QIds keeps both. One of
    // the two lists is thus always empty.
    for (const THxAnswer* record : allowed) {
        if (record->AId == 0) {
            action->QIds.push_back(record->QId);
            continue;
        }
        action->QIds.clear();
        action->AIds = {record->AId};
        break;
    }
    // Nothing is reloaded or marked as changed here: a follow-up leaves the lists shown as they
    // are.
    THxCampaignsGridView::ExecuteAndWait(*action, m_session.get(), this, wait);
}

void TfrmHxListReponseGrid::DeleteValidationsForCampaign()
{
    if (YesNoBox(LangText(kAskDeleteValidationsCamp), MB_ICONWARNING) != IDYES)
        return;
    // The campaign is named to the server by its model id together with its statement date, the
    // same pair its answers are loaded with.
    THxCommandDeleteValidationsForCamp command(m_campaign->ModelId);
    command.DateArrete = m_campaign->DateArrete;
    RunChange(command, true);
}

void TfrmHxListReponseGrid::ViewSentQuestionnaire()
{
    THxAnswer* answer = m_answersGrid->SelectedAnswer();
    if (!answer || !answer->HasQViewRight)
        return;
    THxCommandViewQstEnvoye command(answer->QId);
    OpenInViewer(this, m_session.get(), command, answer, {}, *m_dialogs);
}

void TfrmHxListReponseGrid::ViewAnswer()
{
    THxAnswer* answer = SelectedRealAnswer();
    if (!answer || !answer->HasAViewRight)
        return;
    THxCommandViewAnswer command(answer->AId);
    OpenInViewer(
        this, m_session.get(), command, answer, [this](std::int64_t id) { return RefreshAnswer(id); }, *m_dialogs);
}

void TfrmHxListReponseGrid::DeleteAnswer()
{
    const THxAnswer* answer = SelectedRealAnswer();
    // The privilege is read from the session again in addition to the action's visibility, so
    // deletion does not hang on the state of the menu alone.
    const int privilege = m_session && m_session->User ? m_session->User->Privilege : 0;
    if (!answer || !acDeleteAnswerAns->isVisible() || privilege != kAdministrator)
        return;
    if (YesNoBox(LangText(kAskDeleteAnswer), MB_ICONWARNING) != IDYES)
        return;
    // The command takes the id now; RunChange frees the answer when it reloads.
    THxCommandDeleteAnswer command(answer->AId);
    RunChange(command, true);
}

// Returns nothing when the user cancels, which differs from an empty text: that is a comment
// accepted without words.
std::optional<QString> TfrmHxListReponseGrid::AskComment(const THxAnswer& answer, std::uint8_t mode)
{
    TfrmHxValidationComment form(this);
    form.Prepare(&answer, mode);
    // A comment kept from an attempt whose reply was lost replaces the text Prepare put in, so
    // this must come after Prepare. It is selected whole, so typing replaces it.
    if (const auto kept = m_unsentComments.constFind(answer.AId); kept != m_unsentComments.cend()) {
        form.memoComment->setPlainText(*kept);
        form.memoComment->selectAll();
    }
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Comment();
}

void TfrmHxListReponseGrid::ValidateAnswer(bool validate)
{
    const THxAnswer* answer = SelectedRealAnswer();
    // These are the values ValidationStatus takes on the server's side too: the request is dropped
    // if the answer already has that status, and the same value is looked for after a lost reply.
    const std::int32_t status = validate ? 1 : 2;
    if (!answer || !answer->HasValidationRight || answer->ValidationStatus == status)
        return;
    // Kept by value, because the reload below frees the answer.
    const std::int64_t id = answer->AId;
    const std::optional<QString> comment = AskComment(*answer, validate ? vcmValidate : vcmInvalidate);
    if (!comment)
        return;
    // Lets the closed comment dialog disappear from the screen before the command blocks.
    QApplication::processEvents();
    std::unique_ptr<THxCommandValidation> command;
    if (validate)
        command = std::make_unique<THxCommandValidate>(id);
    else
        command = std::make_unique<THxCommandInvalidate>(id);
    command->Comment = *comment;
    command->Execute(m_session.get(), false);
    // Separates a plain refusal, where nothing changed and the error is shown, from a lost reply,
    // where the server may have acted. RunChange does not make this distinction, so it is not used
    // here.
    if (!command->Succeeded() && !command->AnswerLost()) {
        command->ShowError(this);
        return;
    }
    // An answer lost on the way back says nothing of what the server did:
    // the list read again tells.
    const bool lost = !command->Succeeded();
    Reload();
    // The answer is looked up again by id. It stays null when it is gone or the reload failed, and
    // a lost change then counts as not saved.
    const THxAnswer* now = nullptr;
    for (int i = 0; m_answers && i < m_answers->Count() && !now; ++i)
        if (m_answers->GetItem(i)->AId == id)
            now = m_answers->GetItem(i);
    // After a lost reply both status and comment must match what was sent. If the list shows
    // status 1 but another comment, the change is taken for someone else's, and the text is kept
    // for the next try.
    if (lost && !(now && now->ValidationStatus == status && now->ValidationComment == *comment)) {
        m_unsentComments.insert(id, *comment);
        ErrorBoxLang(kChangeNotSavedAnswerLost);
        return;
    }
    m_unsentComments.remove(id);
    // Set only once the change is confirmed, by the reply or by the list.
    m_changed = true;
    if (lost)
        InfoBoxLang(kChangeSavedThoughAnswerLost);
}

void TfrmHxListReponseGrid::EditComment()
{
    const THxAnswer* answer = SelectedRealAnswer();
    // A pending answer has no validation comment yet, so there is nothing to view or edit.
    if (!answer || answer->ValidationStatus == 0)
        return;
    const std::int64_t id = answer->AId;
    // Read before the dialog opens. Without the right the comment can still be viewed, but what
    // the dialog returns is then discarded.
    const bool mayEdit = answer->HasValidationRight;
    const std::optional<QString> comment = AskComment(*answer, vcmView);
    if (!comment || !mayEdit)
        return;
    QApplication::processEvents();
    THxCommandEditValidationComment command(id);
    command.Comment = *comment;
    // Passes false because a new comment does not alter the validation status the campaign's
    // counts depend on. A plain refusal leaves a previously kept text as it was.
    RunChange(command, false);
    // Sent again as many times as it takes, the comment is never lost to a lost answer.
    if (command.Succeeded())
        m_unsentComments.remove(id);
    else if (command.AnswerLost())
        m_unsentComments.insert(id, *comment);
}

void TfrmHxListReponseGrid::DeleteValidationsForAnswer()
{
    const THxAnswer* answer = SelectedRealAnswer();
    if (!answer || !answer->HasValidationRight)
        return;
    // Taken before the question is asked, so nothing has to be read from the answer once the box
    // has closed.
    const std::int64_t id = answer->AId;
    if (YesNoBox(LangText(kAskDeleteValidationsAns), MB_ICONINFORMATION) != IDYES)
        return;
    THxCommandDeleteValidationsForAnswer command(id);
    RunChange(command, true);
}

void TfrmHxListReponseGrid::CloseQuestionnaire(bool pastAndFuture)
{
    const THxAnswer* answer = m_answersGrid->SelectedAnswer();
    // Repeats the test of UpdateActions and adds visibility, which limits closing to a running
    // campaign.
    if (!acCloseQst->isVisible() || !answer || answer->AId != 0 || !answer->HasCloseQstRight || answer->QstClosed)
        return;
    const std::int64_t qid = answer->QId;
    if (YesNoBox(LangText(kAskCloseQst), MB_ICONWARNING) != IDYES)
        return;
    THxCommandCloseQst command(qid);
    // Both actions ask the same question; this flag is what extends the closing to past answers.
    command.PastAndFuture = pastAndFuture ? 1 : 0;
    RunChange(command, true);
}
