#pragma once
// The windows that open questionnaire viewers (the answers windows, later the
// action preview) keep the viewers they opened and cannot be closed while
// one of them is still on screen: a viewer validating an answer calls back
// into its owner. The viewer itself belongs to the questionnaire engine; the
// windows reach it through IQstViewerDialog in its process-wide slot.

#include "forms/campaigndialogs/CampaignDialogs.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;
class THxAnswer;
class THxSession;

class TfrmHxQstViewerOwner : public QDialog {
public:
    explicit TfrmHxQstViewerOwner(QWidget* owner = nullptr);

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

// What the viewer calls after it validated or invalidated the answer it
// shows: the answer's id in, the fresh record (or none when it is gone) out.
using TAnswerRefresh = std::function<THxAnswer*(std::int64_t answerId)>;

class IQstViewerDialog {
public:
    virtual ~IQstViewerDialog() = default;
    // Takes the document; keeps its own copy of the session. `answer` and
    // `refresh` are none for a sent questionnaire. False, with the loader's
    // error shown and no window, when the document does not load; else the
    // viewer is shown non-modally and registered with `owner`.
    virtual bool ShowAnswer(TfrmHxQstViewerOwner* owner, THxSession* session, THxAnswer* answer,
                            TAnswerRefresh refresh, const QString& caption,
                            std::unique_ptr<QIODevice> document) = 0;
};

template <>
std::shared_ptr<IQstViewerDialog> TDialogSlot<IQstViewerDialog>::Get();
template <>
std::shared_ptr<IQstViewerDialog> TDialogSlot<IQstViewerDialog>::Set(std::shared_ptr<IQstViewerDialog> dialog);
