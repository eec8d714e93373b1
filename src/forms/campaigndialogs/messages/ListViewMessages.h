#pragma once
// The message list of the model and action editors: one row per message of
// the model (name, type, subject), added, edited and deleted in the model
// object only; the editor decides later what is sent.

#include "common/gui/PatchedListView.h"
#include "forms/campaigndialogs/CampaignDialogs.h"

#include <functional>

class TListViewMessages : public TPatchedListView, public IMessageListView {
public:
    explicit TListViewMessages(QWidget* owner);

    // Columns and one row per message of `model`, in the model's order.
    void LoadModelMessages(THxSession* owner, THxModel* model, unsigned allowedTypes, int imageIndex);

    void AddMessageExecute();
    void EditMessageExecute();
    void DeleteMessageExecute();

    // The kernel columns offered in the message dialog's menus; unset in the
    // model editors.
    std::function<QStringList()> OnGetKernelColumns;
    bool ReadOnly = false;

    // IMessageListView
    QWidget* Widget() override { return this; }
    void Setup(THxSession* session, THxModel* model, unsigned allowedTypeMask, int mode) override
    {
        LoadModelMessages(session, model, allowedTypeMask, mode);
    }
    void SetReadOnly(bool readOnly) override { ReadOnly = readOnly; }
    void AddMessage() override { AddMessageExecute(); }
    void EditMessage() override { EditMessageExecute(); }
    void DeleteMessage() override { DeleteMessageExecute(); }
    THxMessage* SelectedMessage() const override;
    void SetKernelColumnsSource(std::function<QStringList()> source) override { OnGetKernelColumns = std::move(source); }

private:
    QTreeWidgetItem* AddRow(THxMessage* message);
    static void ShowRow(QTreeWidgetItem* item, const THxMessage& message);
    // The types a new message may take: a questionnaire model's are narrowed.
    unsigned NewMessageTypes() const;
    QStringList KernelColumns() const;

    THxSession* m_owner = nullptr;
    THxModel* m_model = nullptr;
    unsigned m_allowedTypes = 0;
    int m_imageIndex = -1;
};

class TListViewMessagesFactory : public IMessageListViewFactory {
public:
    std::unique_ptr<IMessageListView> Create(QWidget* parent) override;
};
