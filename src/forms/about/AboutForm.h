#pragma once
// The about box: the logo over its gradient, the product and its version, the
// maker's notice and addresses, and a few lines about the machine.

#include <QDialog>
#include <QImage>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class TGradientImage;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* owner = nullptr);

    // Opens the web site and the mail address; tests stand in for the desktop.
    std::function<void(const QUrl& url)> OpenLink;

    QLabel* VersionLabel() const { return lblVersion; }
    QLabel* CopyrightLabel() const { return lblCopyright; }
    QLabel* OSLabel() const { return lblOS; }
    QLabel* MemoryLabel() const { return lblMemory; }
    QLabel* UsedMemoryLabel() const { return lblUsedMemory; }
    QLabel* SiteLink() const { return lblSizeWeb; }
    QLabel* MailLink() const { return lblMailTo; }
    QLabel* PhoneLabel() const { return lblPhone; }
    QLabel* PhoneNumberLabel() const { return lblPhoneNumber; }
    TGradientImage* Gradient() const { return m_gradient; }
    const QImage& Logo() const { return img; }

    // The memory lines from the figures of GetMemoryInfo.
    void ShowMemory(bool known, qint64 totalMB, double usedMB);
    void lblSizeWebClick();
    void lblMailToClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    QImage img;
    QWidget* pnl;
    QFrame* bvUpper;
    QFrame* bvLower;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QLabel* lblOS;
    QLabel* lblMemory;
    QLabel* lblUsedMemory;
    QLabel* lblSite;
    QLabel* lblSizeWeb;
    QLabel* lblMail;
    QLabel* lblMailTo;
    QLabel* lblPhone;
    QLabel* lblPhoneNumber;
    QPushButton* btnOK;
    TGradientImage* m_gradient = nullptr;
};

// Opens `url` with the desktop only when it is a web or mail address.
bool OpenWebOrMailLink(const QUrl& url);

// The about action.
void ShowAboutBox(QWidget* owner);
