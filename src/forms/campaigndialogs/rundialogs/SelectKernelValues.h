#pragma once
// The run dialog of an action with a kernel (launch, spreadsheet report,
// questionnaire restitution): for this one run, the statement date, the
// message (editable for the run), preview, encryption, forwarding of the
// mail, diagnostic mode and the entities to serve. Nothing is sent from
// here: on OK the choices are written into the action.

#include "common/base/DateTime.h"
#include "forms/campaigndialogs/CampaignDialogs.h"

#include <QDialog>
#include <QObject>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QToolButton;
class TAxesValuesList;
class THxActionWithKernel;
class TfrmHxSelectKernelValues;

// The forwarding addresses used lately, newest first, kept in the user's
// settings under the program's key "\RedirAddrList" ("Count", "Addr<i>",
// "TS<i>"); at most 32 are stored.
class THxRedirAddressCache {
public:
    static constexpr int kMaxStored = 32;
    struct TRedirAddress {
        QString Address;
        TDateTime TimeStamp = 0;
    };

    // Settings failures leave the list empty (load) or the key as far as it
    // was written (save).
    void LoadFromRegistry();
    void SaveToRegistry();
    // A validated address, now first (an entry differing only in letter case
    // is replaced).
    void AddAddress(const QString& address);
    void GetAddresses(QStringList& list) const;
    void Sort();
    const std::vector<TRedirAddress>& Items() const { return m_items; }

    static QString RegistryKey();

private:
    std::vector<TRedirAddress> m_items;
};

// The entities of the kernel: a check column, one column per axis value of
// the first row, and after the e-mail axis a forwarding column when the
// configuration allows forwarding.
class THxSelectValuesListGrid : public QObject {
public:
    THxSelectValuesListGrid(TfrmHxSelectKernelValues& dialog, QWidget* parent);

    void SetKernel(TAxesValuesList* kernel, bool forwardingAllowed);
    // Builds the columns from the first kernel row.
    void ClearColumns();
    void LoadRows();
    // The forwarding column's width from its caption and its choices.
    void FitColumnWidth(const QStringList& choices);

    QTableWidget* Grid() const { return m_grid; }
    int CheckColumn() const { return 0; }
    // -1 when there is none.
    int ForwardingColumn() const { return m_forwardingColumn; }
    int EMailColumn() const { return m_emailColumn; }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    int CheckedCount() const;
    QString Forwarding(int row) const;

private:
    TfrmHxSelectKernelValues& m_dialog;
    QTableWidget* m_grid;
    TAxesValuesList* m_kernel = nullptr;
    bool m_forwardingAllowed = false;
    int m_emailColumn = -1;
    int m_forwardingColumn = -1;
    // Axis value index of each column (-1: check or forwarding).
    std::vector<int> m_valueOfColumn;
};

class TfrmHxSelectKernelValues : public QDialog {
public:
    // The message editor of "..." is the one of `dialogs`.
    TfrmHxSelectKernelValues(QWidget* owner, TCampaignDialogsPtr dialogs);
    ~TfrmHxSelectKernelValues() override;

    // The prepared action; Accepted once the choices are written into it.
    int Execute(THxActionWithKernel* action);
    // What Execute does before it shows the dialog; false (with the refusal
    // shown) when there is no message or no entity.
    bool Prepare(THxActionWithKernel* action);

    void btnOKClick();
    void sbtnViewMessageClick();
    void SelectAll(bool select);
    void UpdateStatus();
    void ApplyForwardingRule();
    void DiagnosticChanged();
    // The address check of the global address and of a forwarding cell:
    // false, with the refusal shown, for an implausible address.
    bool ValidateAddress(const QString& address);
    // The statement date typed as text: false, with the refusal, when it is
    // no date.
    bool ValidateDateText(const QString& text);

    QDateEdit* DateEdit() const { return dtpDateArrete; }
    QComboBox* Messages() const { return cbMessages; }
    QToolButton* ViewMessageButton() const { return sbtnViewMessage; }
    QCheckBox* PreviewBox() const { return cbPreview; }
    QCheckBox* EncryptionBox() const { return cbChiffrement; }
    QCheckBox* RedirectBox() const { return cbRedirectMails; }
    QComboBox* RedirectAddress() const { return comboRedirectAddr; }
    QCheckBox* DiagnosticBox() const { return cbDoDiags; }
    THxSelectValuesListGrid& ValuesGrid() const { return *m_grid; }
    QString StatusText() const;
    THxRedirAddressCache& Addresses() { return m_cache; }
    const QStringList& RecentAddresses() const { return m_recent; }
    QPushButton* OkButton() const { return btnOK; }
    THxActionWithKernel* Action() const { return m_action; }

protected:
    void done(int result) override;

private:
    void RefillAddresses();
    bool ForwardingAllowed() const;
    bool IsReport() const;
    bool IsLaunch() const;

    TCampaignDialogsPtr m_dialogs;
    THxActionWithKernel* m_action = nullptr;
    THxRedirAddressCache m_cache;
    QStringList m_recent;
    QWidget* pnl;
    QLabel* lblDateArrete;
    QDateEdit* dtpDateArrete;
    QLabel* lblMessage;
    QComboBox* cbMessages;
    QToolButton* sbtnViewMessage;
    QCheckBox* cbPreview;
    QCheckBox* cbChiffrement;
    QCheckBox* cbRedirectMails;
    QComboBox* comboRedirectAddr;
    QCheckBox* cbDoDiags;
    THxSelectValuesListGrid* m_grid;
    QStatusBar* dxStatus;
    QLabel* lblStatus;
    QMenu* dxPop;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
