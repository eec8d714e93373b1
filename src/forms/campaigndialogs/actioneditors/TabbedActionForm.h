#pragma once
// What the launch, integration, spreadsheet-report and restitution editors share:
// the page control under the header with OK and Cancel at the bottom left,
// the modal show after a successful preparation, the refusal shown on the
// page it concerns, and the mailing boxes whose compression follows them.

#include "common/lang/LocalizedComponent.h"
#include "forms/campaigndialogs/actioneditors/HxActionForm.h"

class QCheckBox;
class QTabWidget;

class THxTabbedActionForm : public THxActionForm, public ILocalizedComponent {
public:
    ~THxTabbedActionForm() override;

    // Prepare, then shows the editor modally.
    int LoadAction(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings) override;
    // LoadAction without the modal show.
    virtual int Prepare(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings) = 0;
    // OK: the editor's checks and stores in their order; closes with OK when all pass.
    virtual void btnOKClick() = 0;

    QTabWidget* Pages() const { return PG; }
    QPushButton* OkButton() const { return btnOK; }
    QPushButton* CancelButton() const { return btnCancel; }

    // A bold check box, as the editors' main options are.
    static QCheckBox* BoldCheck(QWidget* parent);
    // A compression box goes with its main box: disabled and unchecked without it.
    static void FollowMainBox(const QCheckBox* main, QCheckBox* zip, bool readOnly);

protected:
    THxTabbedActionForm(QWidget* owner, QSize clientSize);
    // Registered by the editor's own constructor, once its texts exist.
    void RegisterLanguage();
    // The buttons' captions in the interface language ("Close" when read-only).
    void RefreshButtons();
    // Shows `message` on `page` in an error box; false, for the caller to return.
    bool ShowRefusal(const QString& message, QWidget* page);

    QTabWidget* PG;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
