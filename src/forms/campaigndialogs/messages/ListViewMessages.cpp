/*
 * Lists a model's messages and edits them through the message dialog. Each row carries a plain
 * pointer to its message, which the model's list holds, so the model must outlive the rows and
 * LoadModelMessages has to run again if its messages are replaced. Adding, editing and deleting
 * change the model object and the matching row together, which keeps the two in step without a
 * reload.
 */
#include "forms/campaigndialogs/messages/ListViewMessages.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "forms/campaigndialogs/messages/MessageForms.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"

#include <QHeaderView>

namespace {

const TLanguageStrings kName{u"Nom", u"Name"};
const TLanguageStrings kSubject{u"Sujet", u"Subject"};
const TLanguageStrings kOnlyOfType{u"Impossible de supprimer l'unique message de type \"%s\"",
                                   u"Unable to delete the only message of type \"%s\""};

// Submission, End campaign, Followup and Reporting: what a questionnaire
// model's messages may be.
constexpr unsigned kQuestionnaireTypes = 0x71;

} // namespace

TListViewMessages::TListViewMessages(QWidget* owner) : TPatchedListView(owner)
{
    setObjectName(QStringLiteral("ListViewMessages"));
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    GuardedConnect(this, &QTreeWidget::itemDoubleClicked, this,
                   [this](QTreeWidgetItem*, int) { EditMessageExecute(); });
}

void TListViewMessages::ShowRow(QTreeWidgetItem* item, const THxMessage& message)
{
    item->setText(0, message.Name);
    item->setText(1, message.GetTypeText());
    item->setText(2, message.Subject);
}

QTreeWidgetItem* TListViewMessages::AddRow(THxMessage* message)
{
    auto* item = new QTreeWidgetItem(this);
    ShowRow(item, *message);
    SetItemData(item, message);
    return item;
}

void TListViewMessages::LoadModelMessages(THxSession* owner, THxModel* model, unsigned allowedTypes, int imageIndex)
{
    Clear();
    setColumnCount(3);
    setHeaderLabels({LangText(kName), QStringLiteral("Type"), LangText(kSubject)});
    setColumnWidth(0, 200);
    setColumnWidth(1, 200);
    setColumnWidth(2, 250);
    m_owner = owner;
    m_model = model;
    m_allowedTypes = allowedTypes;
    m_imageIndex = imageIndex;
    // A null model leaves headers without rows; adding and deleting then do nothing.
    if (!model)
        return;
    for (int i = 0; i < model->Messages.Count(); ++i)
        AddRow(model->Messages.GetItem(i));
}

THxMessage* TListViewMessages::SelectedMessage() const
{
    return static_cast<THxMessage*>(GetSingleSelectedData());
}

unsigned TListViewMessages::NewMessageTypes() const
{
    // With all of bits 0 to 7 allowed, 0xFF & 0x71 leaves types 0, 4, 5 and 6. Editing uses the
    // full mask, since there the message's type is already fixed.
    if (m_model && m_model->Type == hxmtCampaign)
        return m_allowedTypes & kQuestionnaireTypes;
    return m_allowedTypes;
}

QStringList TListViewMessages::KernelColumns() const
{
    return OnGetKernelColumns ? OnGetKernelColumns() : QStringList();
}

void TListViewMessages::AddMessageExecute()
{
    if (!m_model)
        return;
    // The dialog keeps a pointer to this list and reads it again when the type changes, so it must
    // live until Execute returns. An unset source passes null, which drops the Kernel section; an
    // empty list keeps its heading.
    const QStringList kernel = KernelColumns();
    TfrmHxMessage form(window());
    if (form.Execute(nullptr, m_model, nullptr, false, NewMessageTypes(), nullptr,
                     OnGetKernelColumns ? &kernel : nullptr) != QDialog::Accepted)
        return;
    // The working message dies with the form, hence the clone. Its address is taken before the
    // move, because `added` is null afterwards and the row needs the pointer.
    std::unique_ptr<THxMessage> added = form.Working().Clone();
    THxMessage* message = added.get();
    m_model->Messages.Add(std::move(added));
    QTreeWidgetItem* item = AddRow(message);
    setCurrentItem(item);
    if (focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus();
}

void TListViewMessages::EditMessageExecute()
{
    THxMessage* message = SelectedMessage();
    if (!message)
        return;
    const QStringList kernel = KernelColumns();
    TfrmHxMessage form(window());
    if (form.Execute(message, m_model, nullptr, ReadOnly, m_allowedTypes, nullptr,
                     OnGetKernelColumns ? &kernel : nullptr) != QDialog::Accepted)
        return;
    // The dialog edits a copy, so Cancel leaves the model untouched. OK in read-only mode also
    // returns Accepted, but the copy is then unchanged.
    message->Assign(form.Working());
    ShowRow(currentItem(), *message);
}

void TListViewMessages::DeleteMessageExecute()
{
    THxMessage* message = SelectedMessage();
    if (!message || !m_model)
        return;
    // Of two messages of a type one can go; the last one is refused.
    if (m_model->Messages.CountOfType(message->Type) == 1) {
        ErrorBoxLangFmt(kOnlyOfType, message->GetTypeText());
        return;
    }
    // The row goes before the message, so that no row points to a deleted object while the
    // selection moves on. `message` was fetched beforehand and serves below only to find the
    // entry.
    delete currentItem();
    for (int i = 0; i < m_model->Messages.Count(); ++i)
        if (m_model->Messages.GetItem(i) == message) {
            m_model->Messages.Delete(i);
            break;
        }
}

std::unique_ptr<IMessageListView> TListViewMessagesFactory::Create(QWidget* parent)
{
    return std::make_unique<TListViewMessages>(parent);
}
