#include "forms/answers/ListReponseRefusedGrid.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/answers/AnswerWindowSupport.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

using namespace AnswerTexts;

namespace {

const TLanguageStrings kTitle{u"Réponses refusées à la campagne \"%s\" %s", u"Refused answers to campaign \"%s\" %s"};
const TLanguageStrings kReason{u"Raison du refus", u"Reason for refusal"};

const TLanguageStrings kAccept{u"Accepter cette réponse", u"Accept this answer"};

} // namespace

// ---- THxRefusedAnswersGrid

THxRefusedAnswersGrid::THxRefusedAnswersGrid(QWidget* owner) : THxGridView(owner)
{
    SetupAnswerGrid(*this);
}

const std::vector<TAnswerColumn>& RefusedColumns()
{
    static const std::vector<TAnswerColumn> columns = {{&Correspondent, "String"}, {&Respondent, "String"},
                                                       {&QstSent, "DateTime"},     {&AnswerSent, "DateTime"},
                                                       {&kReason, "String"}};
    return columns;
}

void THxRefusedAnswersGrid::CreateColumns(const THxAnswerList* answers)
{
    m_axisCount = CreateAnswerColumns(*this, answers, RefusedColumns());
}

void THxRefusedAnswersGrid::RefreshCaptions()
{
    RefreshAnswerCaptions(*this, m_axisCount, RefusedColumns());
    View()->BeginUpdate();
    for (int record = 0; m_answers && record < View()->RecordCount() && record < m_answers->Count(); ++record)
        View()->SetValue(record, m_axisCount + 4, GetRefusalStatusText(m_answers->GetItem(record)->RefusStatus));
    View()->Changed();
    View()->EndUpdate();
}

void THxRefusedAnswersGrid::Fill(const THxAnswerList* answers)
{
    m_answers = answers;
    View()->BeginUpdate();
    View()->SetRecordCount(0);
    for (int i = 0; answers && View()->ColumnCount() > 0 && i < answers->Count(); ++i) {
        const THxAnswer* answer = answers->GetItem(i);
        const int record = View()->AppendRecord();
        for (int c = 0; c < m_axisCount; ++c)
            View()->SetValue(record, c, AxisText(*answer, c));
        View()->SetValue(record, m_axisCount, answer->EMail);
        View()->SetValue(record, m_axisCount + 1, answer->EffAddr);
        View()->SetValue(record, m_axisCount + 2, DateTimeToVariant(answer->DateEnvoiQst));
        View()->SetValue(record, m_axisCount + 3, DateTimeToVariant(answer->DateEnvoi));
        View()->SetValue(record, m_axisCount + 4, GetRefusalStatusText(answer->RefusStatus));
    }
    View()->EndUpdate();
}

int THxRefusedAnswersGrid::GetRecordImageIndex(int recordIndex)
{
    if (!m_answers || recordIndex < 0 || recordIndex >= m_answers->Count())
        return -1;
    return IsRealAnswer(m_answers->GetItem(recordIndex)) ? 6 : 7;
}

THxAnswer* THxRefusedAnswersGrid::SelectedAnswer() const
{
    const int record = GetSelectedRecordIndex();
    return m_answers && record >= 0 && record < m_answers->Count() ? m_answers->GetItem(record) : nullptr;
}

void THxRefusedAnswersGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick();
}

// ---- TfrmHxListReponseRefusedGrid

TfrmHxListReponseRefusedGrid::TfrmHxListReponseRefusedGrid(QWidget* owner, TCampaignDialogsPtr dialogs)
    : TfrmHxAnswersWindowBase(owner, std::move(dialogs))
{
    resize(ScaleToScreenPPI(900), ScaleToScreenPPI(500));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new QToolBar(this);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_bar->setMovable(false);
    m_gridHost = new QWidget(this);
    layout->addWidget(m_gridHost, 1);

    acRefresh = MakeAction([this] { Reload(); });
    acRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    acClose = MakeAction([this] { done(1); });
    acDoPolling = MakeAction([this] { RequestPolling(); });
    acViewAnswer = MakeAction([this] { ViewAnswer(); });
    acViewQstSent = MakeAction([this] { ViewSentQuestionnaire(); });
    acAcceptRefused = MakeAction([this] { AcceptRefused(); });
    acExpandAll = MakeAction([this] { m_grid->ExpandAllGroups(); });
    acCollapseAll = MakeAction([this] { m_grid->CollapseAllGroups(); });
    acViewCertif = MakeAction([this] { ViewCertificate(); });

    m_bar->addActions({acViewQstSent, acViewAnswer, acAcceptRefused});
    m_bar->addSeparator();
    m_bar->addActions({acDoPolling, acRefresh});
    layout->insertWidget(0, ToolBarRowWithClose(m_bar, acClose));

    m_grid = std::make_unique<THxRefusedAnswersGrid>(m_gridHost);
    m_popup = new QMenu(this);
    m_popup->addActions({acExpandAll, acCollapseAll});
    m_popup->addSeparator();
    m_popup->addActions({acViewQstSent, acViewAnswer, acViewCertif, acAcceptRefused});
    m_grid->SetPopupMenu(m_popup);
    m_grid->OnDblClick = [this] {
        const THxAnswer* answer = m_grid->SelectedAnswer();
        UpdateActions();
        QAction* action = IsRealAnswer(answer) ? acViewAnswer : acViewQstSent;
        if (answer && action->isEnabled())
            action->trigger();
    };
    GuardedConnect(m_grid->Grid()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { UpdateActions(); });
    GuardedConnect(m_grid->View(), &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });

    FollowLanguage(true);
    UpdateActions();
}

TfrmHxListReponseRefusedGrid::~TfrmHxListReponseRefusedGrid()
{
    FollowLanguage(false);
    // The grid control goes with the base widget: its last signals must not
    // reach a window that is no longer whole.
    QObject::disconnect(m_grid->Grid()->selectionModel(), nullptr, this, nullptr);
    QObject::disconnect(m_grid->View(), nullptr, this, nullptr);
    m_grid.reset();
    m_answers.reset();
}

void TfrmHxListReponseRefusedGrid::RefreshLanguage()
{
    const std::pair<QAction*, const TLanguageStrings*> texts[] = {
        {acRefresh, &Refresh},         {acClose, &Close},         {acDoPolling, &Polling},
        {acViewAnswer, &AnswerTexts::ViewAnswer},   {acViewQstSent, &ViewQstSent}, {acAcceptRefused, &kAccept},
        {acExpandAll, &ExpandAll},     {acCollapseAll, &CollapseAll}, {acViewCertif, &ViewCertif},
    };
    for (const auto& [action, text] : texts)
        action->setText(LangText(*text));
    // The rows are rebuilt with their new texts: the selection comes back.
    const int record = m_grid->GetSelectedRecordIndex();
    m_grid->RefreshCaptions();
    FocusRecord(*m_grid, record);
    if (m_campaign)
        setWindowTitle(CampaignTitle(kTitle, *m_campaign));
}

bool TfrmHxListReponseRefusedGrid::Prepare(std::unique_ptr<THxSession> session, THxCampagne* campaign)
{
    if (!Start(std::move(session), campaign))
        return false;
    setWindowTitle(CampaignTitle(kTitle, *m_campaign));
    std::unique_ptr<THxEntityList> entities;
    if (!LoadCampaignAnswers(this, m_session.get(), *m_campaign, true, m_answers, entities))
        return false;
    m_grid->CreateColumns(m_answers.get());
    m_grid->LoadLayout();
    m_grid->Fill(m_answers.get());
    m_grid->ExpandAllGroups();
    m_grid->ApplyBestFit();
    UpdateActions();
    return true;
}

int TfrmHxListReponseRefusedGrid::Execute(std::unique_ptr<THxSession> session, THxCampagne* campaign)
{
    if (!Prepare(std::move(session), campaign))
        return 2;
    const int result = ExecAfterFirstShow(*this);
    m_grid->SaveLayout();
    return result;
}

bool TfrmHxListReponseRefusedGrid::Reload()
{
    if (!m_session || !m_campaign)
        return false;
    std::unique_ptr<THxAnswerList> answers;
    std::unique_ptr<THxEntityList> entities;
    if (!LoadCampaignAnswers(this, m_session.get(), *m_campaign, true, answers, entities))
        return false;
    m_grid->Fill(answers.get());
    m_answers = std::move(answers);
    m_grid->ExpandAllGroups();
    return true;
}

THxAnswer* TfrmHxListReponseRefusedGrid::SelectedRealAnswer() const
{
    THxAnswer* answer = m_grid->SelectedAnswer();
    return IsRealAnswer(answer) ? answer : nullptr;
}

void TfrmHxListReponseRefusedGrid::UpdateActions()
{
    const THxAnswer* answer = m_grid->SelectedAnswer();
    const THxAnswer* real = IsRealAnswer(answer) ? answer : nullptr;
    acViewQstSent->setEnabled(answer && answer->HasQViewRight);
    acViewAnswer->setEnabled(real && real->HasAViewRight);
    acAcceptRefused->setEnabled(real && real->HasAcceptRefusedRight);
    const bool certificate = real && !real->Rep_Certif.isEmpty();
    acViewCertif->setEnabled(certificate);
    acViewCertif->setVisible(certificate);
}

void TfrmHxListReponseRefusedGrid::ViewAnswer()
{
    THxAnswer* answer = SelectedRealAnswer();
    if (!answer || !answer->HasAViewRight)
        return;
    THxCommandViewAnswer command(answer->AId);
    OpenInViewer(this, m_session.get(), command, answer, {}, *m_dialogs);
}

void TfrmHxListReponseRefusedGrid::ViewSentQuestionnaire()
{
    THxAnswer* answer = m_grid->SelectedAnswer();
    if (!answer || !answer->HasQViewRight)
        return;
    THxCommandViewQstEnvoye command(answer->QId);
    OpenInViewer(this, m_session.get(), command, answer, {}, *m_dialogs);
}

void TfrmHxListReponseRefusedGrid::AcceptRefused()
{
    const THxAnswer* answer = SelectedRealAnswer();
    if (!answer || !answer->HasAcceptRefusedRight)
        return;
    THxCommandAcceptRefused command(answer->AId);
    command.Execute(m_session.get(), false);
    if (!command.Succeeded()) {
        command.ShowError(this);
        return;
    }
    Reload();
    m_changed = true;
}
