#pragma once
// The user's connection preferences: the connect and read time-outs of both
// transports and the HTTP proxy (none, the system's, or a host and port of
// the user's). OK stores them and makes the time-outs effective at once for
// every following request.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

class TfrmHxPreferences : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHxPreferences(QWidget* owner = nullptr);

    // Prepare, then shows the form modally; true when confirmed with OK.
    bool Execute();
    // Fills the controls from the stored settings.
    void Prepare();

    QTabWidget* Pages() const { return pc; }
    QSpinBox* ConnectSpin() const { return cxSpinConnectTO; }
    QSpinBox* ReadSpin() const { return cxSpinReadTO; }
    QSpinBox* HttpConnectSpin() const { return cxSpinConnectHTTPTO; }
    QSpinBox* HttpReadSpin() const { return cxSpinReadHTTPTO; }
    QRadioButton* NoProxyButton() const { return rbtnNoProxy; }
    QRadioButton* SystemProxyButton() const { return rbtnIEProxy; }
    QRadioButton* ManualProxyButton() const { return rbtnManualProxy; }
    QLineEdit* HostEdit() const { return editHost; }
    QLineEdit* PortEdit() const { return editPort; }
    QPushButton* OkButton() const { return btnOk; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void rbtnNoProxyClick();
    void btnOkClick();
    void DigitsOnly(QWidget* edit);

    QPushButton* btnOk;
    QPushButton* btnCancel;
    QWidget* pnl;
    QTabWidget* pc;
    QWidget* tsTCP;
    QLabel* lblTimeouts;
    QLabel* lblConnectTO;
    QSpinBox* cxSpinConnectTO;
    QLabel* lblReadTO;
    QSpinBox* cxSpinReadTO;
    QWidget* tsHTTP;
    QLabel* lblProxy;
    QRadioButton* rbtnNoProxy;
    QRadioButton* rbtnIEProxy;
    QRadioButton* rbtnManualProxy;
    QLabel* lblProxyHost;
    QLineEdit* editHost;
    QLabel* lblProxyPort;
    QLineEdit* editPort;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QSpinBox* cxSpinConnectHTTPTO;
    QSpinBox* cxSpinReadHTTPTO;
};

// The preferences action.
bool EditPreferences(QWidget* owner);
