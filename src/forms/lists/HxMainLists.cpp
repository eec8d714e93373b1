/*
 * Fills the five main lists from the server and gives the grid their captions, value types and row
 * images. In a reload, LoadData has Fetch run the list command, and SetRow then writes the cells
 * of each object. Campaigns drive these steps themselves, while the other lists hand a fetching
 * and a filling function to LoadObjects. ItemAt later turns a record index back into its object,
 * so rows and objects must stay in the same order. Each column table must also agree with
 * GetColumnCount in the header and with the order of the values given to SetRow.
 */
#include "forms/lists/HxMainLists.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "forms/lists/MainListImages.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/protocol/EnumLabels.h"
#include "hxclient/settings/OmbModuleHXClient.h"

namespace {

const QString kString = QStringLiteral("String");
const QString kInteger = QStringLiteral("Integer");
const QString kDateTime = QStringLiteral("DateTime");

// One column of a list; its id is its position in the table. ValueType points to one of the three
// type names above, so the tables share them instead of holding copies.
struct TColumn {
    TLanguageStrings Caption;
    const QString* ValueType;
};

// Eight columns. Id 2, the type, is the default group column of the models list, so moving it
// means changing GetDefaultGroupColumn too.
const TColumn kModelColumns[] = {
    {{u"Projet", u"Project"}, &kString},          {{u"Nom", u"Name"}, &kString},
    {{u"Type", u"Type"}, &kString},               {{u"Nom du fichier", u"Filename"}, &kString},
    {{u"Créé le", u"Created on"}, &kDateTime},    {{u"Créé par", u"Created by"}, &kString},
    {{u"Modifié le", u"Updated on"}, &kDateTime}, {{u"Modifié par", u"Updated by"}, &kString}};

// Nine columns, grouped by default on id 4, the model name.
const TColumn kActionColumns[] = {
    {{u"Projet", u"Project"}, &kString},           {{u"Nom", u"Name"}, &kString},
    {{u"Description", u"Description"}, &kString},  {{u"Type", u"Type"}, &kString},
    {{u"Nom du modèle", u"Model name"}, &kString}, {{u"Créée le", u"Created on"}, &kDateTime},
    {{u"Créée par", u"Created by"}, &kString},     {{u"Modifiée le", u"Updated on"}, &kDateTime},
    {{u"Modifiée par", u"Updated by"}, &kString}};

// Thirteen columns, grouped by default on id 1, the model name. The counters are declared as
// integers and the dates as date-times, matching the values LoadData supplies.
const TColumn kCampaignColumns[] = {
    {{u"Projet", u"Project"}, &kString},
    {{u"Nom du modèle", u"Model name"}, &kString},
    {{u"Date d'arrêté", u"Statement date"}, &kDateTime},
    {{u"Lancée le", u"Sent on"}, &kDateTime},
    {{u"# Lancement", u"# Launch"}, &kInteger},
    {{u"Statut", u"Status"}, &kString},
    {{u"Fermée le", u"Closed on"}, &kDateTime},
    {{u"# Envoyés", u"# Sent"}, &kInteger},
    {{u"# Réponses", u"# Answers"}, &kInteger},
    {{u"# Validées", u"# Validated"}, &kInteger},
    {{u"# Invalidées", u"# Invalidated"}, &kInteger},
    {{u"# En attente", u"# Pending"}, &kInteger},
    {{u"# Refusées", u"# Refused"}, &kInteger}};

// Nine columns, grouped by default on id 0, the action name.
const TColumn kHistoryColumns[] = {
    {{u"Nom de l'action", u"Action name"}, &kString}, {{u"Type", u"Type"}, &kString},
    {{u"Date d'arrêté", u"Statement date"}, &kDateTime}, {{u"Statut", u"Status"}, &kString},
    {{u"Soumise", u"Queued"}, &kDateTime},            {{u"Début", u"Start"}, &kDateTime},
    {{u"Préparée", u"Prepared"}, &kDateTime},         {{u"Fin", u"End"}, &kDateTime},
    {{u"Lancé par", u"Launched by"}, &kString}};

// Five columns, grouped by default on id 1, the model name.
const TColumn kMessageColumns[] = {
    {{u"Projet", u"Project"}, &kString}, {{u"Nom du modèle", u"Model name"}, &kString},
    {{u"Nom", u"Name"}, &kString},       {{u"Type", u"Type"}, &kString},
    {{u"Sujet", u"Subject"}, &kString}};

// Indexed by the model's Type, which must be tested for 0 or 1 first.
const TLanguageStrings kModelTypes[] = {{u"Questionnaire", u"Questionnaire"}, {u"Restitution", u"Reporting"}};

// The image of an action type: 0 launch, 1 integration, 2 report, 3
// follow-up, 4 closing, 5 SQL, 6 questionnaire report.
int ActionTypeImage(int type)
{
    // Reports and questionnaire reports share image 3. Type 5 gives 28, while 7 or -1 gives -1. A
    // new type needs both an entry here and a higher bound in the test below.
    static const int images[] = {4, 10, 3, 19, 17, 28, 3};
    return type >= 0 && type < 7 ? images[type] : -1;
}

// 0 questionnaire, 1 report.
int ModelTypeImage(int type)
{
    return type == 0 ? 4 : type == 1 ? 3 : -1;
}

QVariant Date(TDateTime value)
{
    return THxGridView::DateTimeToVariant(value);
}

// Runs the list command on `session`; its list, or none with the error
// text: the command's when the server refused (shown to the user too),
// `nilText` when the reply gave no list, "Error: " and the message when it
// raised.
template <typename Command, typename Get>
auto Fetch(THxSession& session, QString& errorText, const QString& nilText, Get get)
{
    Command command;
    // The list type is deduced from what `get` returns, so one function serves all the commands.
    // The early return has to build that same type, since the return type is deduced as well.
    decltype(get(command)) list;
    try {
        command.Execute(&session, false);
        if (!command.Succeeded()) {
            errorText = command.GetErrorText();
            command.ShowError();
            return decltype(list)();
        }
        list = get(command);
        // A successful command can still give no list. The null list is then returned with
        // nilText, and no message box is shown from here.
        if (!list)
            errorText = nilText;
    } catch (const Exception& e) {
        // The list is reset so that the caller sees a failure as null, whichever step raised. Only
        // Exception is caught; other exception types go on to the caller.
        errorText = QStringLiteral("Error: ") + e.Message();
        list.reset();
    }
    return list;
}

// The cells of a row, column id by column id.
void SetRow(TcxOmbrelGridTableView& view, int record, std::initializer_list<QVariant> values)
{
    // The column id is just the position in the list of values: the third value goes to column 2.
    // Leaving one out would shift all the later cells to the left.
    int id = 0;
    for (const QVariant& value : values)
        view.SetValue(record, id++, value);
}

template <typename List>
auto* ItemAt(const List& list, int record)
{
    // Any index out of range gives null, so callers can pass a selection index unchecked and test
    // only the result. With three items, 0 to 2 give an item, and -1 or 3 give null.
    return record >= 0 && record < list.Count() ? list.GetItem(record) : nullptr;
}

bool SettingHides(const QString& name)
{
    TOmbModuleHXClient* module = ProgramModule();
    // Without a module the answer is to hide; otherwise any value other than 0 hides.
    return !module || module->GetKeyValue(name).toInt() != 0;
}

} // namespace

// Defines both column getters of a class from its table. The id is not tested, so it must lie
// between 0 and GetColumnCount() - 1.
#define HX_COLUMNS(Class, table)                                                                                       \
    TLanguageStrings Class::GetColumnCaption(int id) const { return table[id].Caption; }                               \
    QString Class::GetColumnValueType(int id) const { return *table[id].ValueType; }

HX_COLUMNS(THxModelsGridView, kModelColumns)
HX_COLUMNS(THxActionsGridView, kActionColumns)
HX_COLUMNS(THxCampaignsGridView, kCampaignColumns)
HX_COLUMNS(THxHistoriqueGridView, kHistoryColumns)
HX_COLUMNS(THxMessagesGridView, kMessageColumns)

#undef HX_COLUMNS

// ---- models

THxModelsGridView::THxModelsGridView(QWidget* owner, TCampaignDialogsPtr dialogs)
    : THxMainGridView(owner), TListDialogs(std::move(dialogs))
{
    SingleGroup = true;
    // The numbers returned by GetRecordImageIndex are positions in this image set, which all five
    // lists use.
    SetImages(&MainListImages());
}

int THxModelsGridView::GetRecordImageIndex(int recordIndex)
{
    const THxModel* model = ItemAt(m_models, recordIndex);
    return model ? ModelTypeImage(model->Type) : -1;
}

bool THxModelsGridView::LoadData(QString& errorText)
{
    // The first function only fetches and the second only fills one row. The cast in the second
    // relies on the first returning a list of models.
    return LoadObjects(
        errorText, m_models,
        [](THxSession& session, QString& error) -> std::unique_ptr<THxObjectList> {
            return Fetch<THxCommandListModel>(session, error, QStringLiteral("Error: FModels = nil"),
                                              [](THxCommandListModel& c) { return c.GetModels(); });
        },
        [this](int record, const THxObject& object) {
            const auto& model = static_cast<const THxModel&>(object);
            // A type other than 0 or 1 leaves its cell empty, because kModelTypes has only two
            // entries.
            SetRow(*View(), record, {model.Project,
                                     model.Name,
                                     model.Type == 0 || model.Type == 1 ? LangText(kModelTypes[model.Type]) : QString(),
                                     model.BlobName,
                                     Date(model.CreateTimeStamp),
                                     model.CreateLogin,
                                     Date(model.UpdateTimeStamp),
                                     model.UpdateLogin});
        });
}

// ---- actions

THxActionsGridView::THxActionsGridView(QWidget* owner, TCampaignDialogsPtr dialogs,
                                       const THxActionFactory& actionClasses)
    : THxMainGridView(owner), TListDialogs(std::move(dialogs)), m_actionClasses(actionClasses)
{
    SingleGroup = true;
    SetImages(&MainListImages());
}

int THxActionsGridView::GetRecordImageIndex(int recordIndex)
{
    const THxAction* action = ItemAt(m_actions, recordIndex);
    return action ? ActionTypeImage(action->GetActionType()) : -1;
}

bool THxActionsGridView::LoadData(QString& errorText)
{
    // Both settings are read again at each load, so a change shows at the next refresh. The lambda
    // below captures the results by value.
    const bool hideReminders = SettingHides(QStringLiteral("HideActionRelance"));
    const bool hideClosings = SettingHides(QStringLiteral("HideActionCloseCamp"));
    return LoadObjects(
        errorText, m_actions,
        [hideReminders, hideClosings](THxSession& session, QString& error) -> std::unique_ptr<THxObjectList> {
            std::unique_ptr<THxActionList> actions =
                Fetch<THxCommandListAction>(session, error, QStringLiteral("Error: FHxActions = nil"),
                                            [](THxCommandListAction& c) { return c.GetActions(); });
            // Goes backwards because Delete moves the later items down. With types 0, 3, 4 and
            // both settings hiding, indexes 2 and 1 are deleted and 0 remains, with no item
            // skipped. A null list starts at -1, so the loop does not run and null is returned.
            for (int i = actions ? actions->Count() - 1 : -1; i >= 0; --i) {
                const int type = actions->GetItem(i)->GetActionType();
                // Hidden actions leave the list itself, not just the grid. A record index
                // therefore still names the same action in m_actions.
                if ((type == 3 && hideReminders) || (type == 4 && hideClosings))
                    actions->Delete(i);
            }
            return actions;
        },
        [this](int record, const THxObject& object) { FillRow(record, static_cast<const THxAction&>(object)); });
}

// Kept apart from LoadData so that a single action can be written to a given row. The row must
// already exist.
void THxActionsGridView::FillRow(int record, const THxAction& action)
{
    SetRow(*View(), record,
           {action.Project, action.Name, action.Description, action.GetTypeText(), action.ModelName,
            Date(action.CreateTimeStamp), action.CreateLogin, Date(action.UpdateTimeStamp), action.UpdateLogin});
}

// ---- campaigns

THxCampaignsGridView::THxCampaignsGridView(QWidget* owner, TCampaignDialogsPtr dialogs)
    : THxMainGridView(owner), TListDialogs(std::move(dialogs))
{
    SingleGroup = true;
    SetImages(&MainListImages());
    Grid()->setMinimumHeight(200);
}

int THxCampaignsGridView::GetRecordImageIndex(int recordIndex)
{
    // This list is held by pointer and is null before the first successful load and after a failed
    // one, hence the test before ItemAt.
    const THxCampagne* campaign = m_campaigns ? ItemAt(*m_campaigns, recordIndex) : nullptr;
    if (!campaign)
        return -1;
    // A single refused answer is enough to change the image to 29. Otherwise the row has 4, the
    // image of a launch.
    return campaign->NbReponseRefuse > 0 ? 29 : 4;
}

THxCampagne* THxCampaignsGridView::GetSelectedCampaign() const
{
    // The result points into m_campaigns, which LoadData releases, so it must not be kept across a
    // reload.
    return m_campaigns ? ItemAt(*m_campaigns, GetSelectedRecordIndex()) : nullptr;
}

THxActionExecItem* THxHistoriqueGridView::GetSelectedExecItem() const
{
    return ItemAt(m_items, GetSelectedRecordIndex());
}

THxMessageWithModel* THxMessagesGridView::GetSelectedMessage() const
{
    return ItemAt(m_messages, GetSelectedRecordIndex());
}

// Must run once m_campaigns holds the new list, since the position found there becomes the row to
// focus. Name and date must both match, because one model can have campaigns for several dates.
void THxCampaignsGridView::RefocusCampaign(const QString& modelName, TDateTime statementDate)
{
    // Rows are filled in the order of the campaigns.
    for (int record = 0; m_campaigns && record < m_campaigns->Count(); ++record)
        if (m_campaigns->GetItem(record)->ModelName == modelName &&
            m_campaigns->GetItem(record)->DateArrete == statementDate) {
            SetPendingFocusIndex(record);
            return;
        }
    // No match: the pending index is set to -1, so an earlier one is not left behind.
    SetPendingFocusIndex(-1);
}

bool THxCampaignsGridView::LoadData(QString& errorText)
{
    // The name and date are copied because the selected campaign belongs to the list that is
    // released further down.
    QString modelName;
    TDateTime statementDate = 0;
    if (const THxCampagne* selected = GetSelectedCampaign()) {
        modelName = selected->ModelName;
        statementDate = selected->DateArrete;
    }
    // The base class goes first. When it refuses, the campaigns already loaded are left alone.
    if (!THxMainGridView::LoadData(errorText))
        return false;
    // Released before the request, so that after a failure GetSelectedCampaign gives null instead
    // of a campaign from the earlier load.
    m_campaigns.reset();
    std::unique_ptr<THxCampagneList> campaigns =
        Fetch<THxCommandListCampagne>(*Session(), errorText, QStringLiteral("Error: FCampaigns = nil"),
                                      [](THxCommandListCampagne& c) { return c.GetCampaigns(); });
    if (!campaigns) {
        // Empties the grid to match the missing list. The error text was already set by Fetch.
        ClearData();
        return false;
    }
    m_campaigns = std::move(campaigns);
    // The rows are filled between BeginUpdate and EndUpdate, which must stay paired. The record
    // count is set first so that SetRow has rows to write to.
    View()->BeginUpdate();
    View()->SetRecordCount(m_campaigns->Count());
    for (int record = 0; record < m_campaigns->Count(); ++record) {
        const THxCampagne& c = *m_campaigns->GetItem(record);
        SetRow(*View(), record, {c.Project,
                                 c.ModelName,
                                 Date(c.DateArrete),
                                 Date(c.DateExecution),
                                 c.NbLaunch,
                                 GetCampaignStatusText(c.Status),
                                 Date(c.ClosedTime),
                                 c.NbQstSent,
                                 c.NbReponse,
                                 c.NbValid,
                                 c.NbInvalid,
                                 c.NbEnAttente,
                                 c.NbReponseRefuse});
    }
    View()->EndUpdate();
    // The date is still 0 when nothing was selected before the load, and the pending focus is then
    // left untouched.
    if (statementDate != 0)
        RefocusCampaign(modelName, statementDate);
    return true;
}

// ---- runs of actions

THxHistoriqueGridView::THxHistoriqueGridView(QWidget* owner, TCampaignDialogsPtr dialogs)
    : THxMainGridView(owner), TListDialogs(std::move(dialogs))
{
    SingleGroup = true;
    SetImages(&MainListImages());
    // Several runs can be selected at once, which DeleteItem and SelectedRunIds rely on.
    Grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

int THxHistoriqueGridView::GetRecordImageIndex(int recordIndex)
{
    const THxActionExecItem* item = ItemAt(m_items, recordIndex);
    if (!item)
        return -1;
    // The order of the tests sets the priority: error, then warning, then type. An SQL run (type
    // 5) has image 28, or 24 with a warning, but 12 once it is in error, even if it also has a
    // warning.
    if (item->Status == aesError)
        return 12;
    if (item->HasWarning)
        return 24;
    return ActionTypeImage(item->Type);
}

bool THxHistoriqueGridView::LoadData(QString& errorText)
{
    // Runs go through LoadObjects as models do, with nothing filtered out. Type and status are
    // numbers in the item, so the filling function turns them into text.
    return LoadObjects(
        errorText, m_items,
        [](THxSession& session, QString& error) -> std::unique_ptr<THxObjectList> {
            return Fetch<THxCommandListActionExecStatus>(
                session, error, QStringLiteral("Error: FList = nil"),
                [](THxCommandListActionExecStatus& c) { return c.GetExecItems(); });
        },
        [this](int record, const THxObject& object) {
            const auto& item = static_cast<const THxActionExecItem&>(object);
            SetRow(*View(), record, {item.Name,
                                     GetActionTypeText(item.Type),
                                     Date(item.DateArrete),
                                     GetActionExecStatusText(item.Status),
                                     Date(item.QueuedTimeStamp),
                                     Date(item.StartTimeStamp),
                                     Date(item.PreparedTimeStamp),
                                     Date(item.EndTimeStamp),
                                     item.Login});
        });
}

// ---- messages

THxMessagesGridView::THxMessagesGridView(QWidget* owner, TCampaignDialogsPtr dialogs)
    : THxMainGridView(owner), TListDialogs(std::move(dialogs))
{
    SingleGroup = true;
    SetImages(&MainListImages());
}

int THxMessagesGridView::GetRecordImageIndex(int recordIndex)
{
    const THxMessageWithModel* message = ItemAt(m_messages, recordIndex);
    // The image follows the type of the message's model, not that of the message itself, which
    // appears only as text in column 3.
    return message ? ModelTypeImage(message->ModelType) : -1;
}

bool THxMessagesGridView::LoadData(QString& errorText)
{
    return LoadObjects(
        errorText, m_messages,
        [](THxSession& session, QString& error) -> std::unique_ptr<THxObjectList> {
            return Fetch<THxCommandListMessages>(session, error, QStringLiteral("Error: FMessages = nil"),
                                                 [](THxCommandListMessages& c) { return c.GetMessages(); });
        },
        [this](int record, const THxObject& object) {
            const auto& message = static_cast<const THxMessageWithModel&>(object);
            // The values follow kMessageColumns: project, model name, name, type, subject. The
            // model name has to stay second, as the list groups on column 1.
            SetRow(*View(), record, {message.Project, message.ModelName, message.Name, message.GetTypeText(),
                                     message.Subject});
        });
}
