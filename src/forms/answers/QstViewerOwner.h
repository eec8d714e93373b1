#pragma once
// The windows that open questionnaire viewers (the answers windows, later the
// action preview) keep the viewers they opened and cannot be closed while
// one of them is still on screen: a viewer validating an answer calls back
// into its owner. The viewer itself belongs to the questionnaire engine; the
// windows reach it through IQstViewerDialog in the dialogs they are given.

#include "forms/campaigndialogs/CampaignDialogs.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class TfrmHxQstViewerOwner : public QDialog {
public:
    explicit TfrmHxQstViewerOwner(QWidget* owner = nullptr);
    // Viewers still open as its children (the program ending) go first,
    // while this window can still take them off its list.
    ~TfrmHxQstViewerOwner() override;

    // A viewer registers when it is shown; it leaves the list when it is
    // destroyed or removed.
    void AddViewer(QWidget* viewer);
    void RemoveViewer(QWidget* viewer);
    int ViewerCount() const;

    // Every way of closing (close button, Escape, the window's own close
    // action) ends here: refused with an error while a viewer is open, then
    // left to CloseQuery.
    void done(int result) override;

protected:
    // The window's own say once no viewer is open.
    virtual bool CloseQuery() { return true; }

private:
    void Prune() const;

    mutable QList<QPointer<QWidget>> m_viewers;
};
