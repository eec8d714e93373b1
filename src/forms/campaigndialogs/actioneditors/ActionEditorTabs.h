#pragma once
// What the launch, spreadsheet-report and restitution editors share on
// their tabs: the messages tab (the model's message list with its add, edit
// and delete commands) and the data tab (the compartment tree, scrolled by
// the wheel three steps a notch).

#include "common/lang/LocalizedComponent.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class IMessageListView;
class THxModel;
class THxSession;
class TCompartmentTreeScrollBox;
struct TCampaignDialogs;

class TActionMessagesTab : public QWidget, public ILocalizedComponent {
public:
    // The list comes from the record's message-list entry.
    TActionMessagesTab(QWidget* parent, const TCampaignDialogs& dialogs);
    ~TActionMessagesTab() override;

    // Fills the list with `model`'s messages of the `allowedTypes` bits.
    void Setup(THxSession* session, THxModel* model, unsigned allowedTypes, bool readOnly,
               std::function<QStringList()> kernelColumns);
    // Add when not read-only, delete with a row and not read-only, edit with a row.
    void UpdateActions();
    void RefreshLanguage() override;

    IMessageListView* List() const { return m_list.get(); }
    QAction* AddAction() const { return acAddMessage; }
    QAction* EditAction() const { return acEditMessage; }
    QAction* DeleteAction() const { return acDeleteMessage; }

private:
    std::unique_ptr<IMessageListView> m_list;
    bool m_readOnly = false;
    QAction* acAddMessage;
    QAction* acEditMessage;
    QAction* acDeleteMessage;
};

// The data tab: the tree fills it; the wheel over the tab scrolls the tree.
class TActionDataTab : public QWidget {
public:
    explicit TActionDataTab(QWidget* parent);
    TCompartmentTreeScrollBox* Tree() const { return m_tree; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCompartmentTreeScrollBox* m_tree;
};
