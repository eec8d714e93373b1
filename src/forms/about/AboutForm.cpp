/*
 * Builds the about box in code, without a form file. The constructor creates the widgets and hooks
 * up the clicks, then FormCreate fills in the texts, places everything and adds the gradient with
 * the logo. The two link labels are ordinary labels: the dialog's event filter turns a left click
 * on them into a call of OpenLink, which can be replaced after construction.
 */
#include "forms/about/AboutForm.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/settings/VersionInfo.h"
#include "common/system/MemoryInfo.h"
#include "common/system/OSDescription.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/DesktopServices.h"
#include "forms/support/FormWidgets.h"
#include "forms/about/GradientImage.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The maker's product data.
const char* const kCopyright = "Copyright © 1999-2026 Hexwell. Tous droits réservés / All rights reserved.";
const char* const kWebSite = "www.hexwell.example";
const char* const kMail = "support@hexwell.example";
const char* const kPhone = "+33 (0)1 00 00 00 00";

const TLanguageStrings kAbout{u"A propos de", u"About"};
const TLanguageStrings kPhoneCaption{u"Téléphone", u"Phone"};
const TLanguageStrings kTotalMemory{u"Mémoire totale: %d Mo", u"Total memory: %d Mo"};
const TLanguageStrings kUsedMemory{u"Mémoire utilisée: %1.2f Mo", u"Used memory: %1.2f Mo"};

// Gives a plain label the look of a link only; clicks have to be caught by an event filter. The
// colour comes from the palette's own Link role, so it follows the desktop's theme.
QLabel* LinkLabel(QWidget* parent, const QString& text)
{
    QLabel* label = PlainLabel(parent, text);
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Link));
    label->setPalette(colours);
    return label;
}

QFrame* Bevel(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString ProductText()
{
    const TOmbModuleHXClient* module = ProgramModule();
    // The class's own ModuleName stands in when there is no program module, so the title and
    // version line still name a product.
    return QStringLiteral("Hexwell ") + (module ? module->GetModuleName() : TOmbModuleHXClient::ModuleName);
}

} // namespace

bool OpenWebOrMailLink(const QUrl& url)
{
    return ShellOpen(url);
}

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner)
{
    // Read at each click, so a function assigned later takes effect at once. It must not be left
    // empty: calling an empty std::function throws.
    OpenLink = [this](const QUrl& url) { ShellOpen(url, this); };
    pnl = new QWidget(this);
    bvUpper = Bevel(pnl);
    bvLower = Bevel(pnl);
    lblVersion = PlainLabel(pnl);
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    lblCopyright = PlainLabel(pnl);
    lblCopyright->setWordWrap(true);
    lblOS = PlainLabel(pnl);
    lblOS->setWordWrap(true);
    lblMemory = PlainLabel(pnl);
    lblUsedMemory = PlainLabel(pnl);
    lblSite = PlainLabel(pnl, QStringLiteral("Web :"));
    lblSizeWeb = LinkLabel(pnl, QString::fromLatin1(kWebSite));
    lblMail = PlainLabel(pnl, QStringLiteral("Mail :"));
    lblMailTo = LinkLabel(pnl, QString::fromLatin1(kMail));
    lblPhone = PlainLabel(pnl);
    lblPhoneNumber = PlainLabel(pnl);
    btnOK = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Both link labels exist before either filter is installed, since eventFilter compares the
    // watched object with both pointers.
    lblSizeWeb->installEventFilter(this);
    lblMailTo->installEventFilter(this);
    // Has to come last: it sets texts and geometry on the widgets created above, whose pointers
    // have no initial value.
    FormCreate();
}

void TfrmAbout::FormCreate()
{
    // Without a module the logo stays a null QImage, and that is what the gradient is given below.
    if (const TOmbModuleHXClient* module = ProgramModule())
        module->LoadLogo(img);
    const QString product = ProductText();
    setWindowTitle(LangText(kAbout) + u' ' + product);
    lblPhoneNumber->setText(QString::fromLatin1(kPhone));
    bool modified = false;
    lblVersion->setText(product + u' ' + GetVersionLabel(modified));
    lblCopyright->setText(QString::fromUtf8(kCopyright));

    // The figures are design units, scaled one by one. The text column starts at 172 and is 300
    // wide, which with a margin of 8 makes the panel 480 wide. The captions at the bottom take 70
    // units and their values start 72 further on, at 244, ending at 472 like the full-width lines.
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    const int left = s(172);
    const int width = s(300);
    lblVersion->setGeometry(left, s(12), width, s(21));
    lblCopyright->setGeometry(left, s(38), width, s(34));
    bvUpper->setGeometry(left, s(78), width, s(2));
    lblOS->setGeometry(left, s(86), width, s(34));
    lblMemory->setGeometry(left, s(124), width, s(19));
    lblUsedMemory->setGeometry(left, s(144), width, s(19));
    bvLower->setGeometry(left, s(170), width, s(2));
    lblSite->setGeometry(left, s(180), s(70), s(19));
    lblSizeWeb->setGeometry(left + s(72), s(180), width - s(72), s(19));
    lblMail->setGeometry(left, s(202), s(70), s(19));
    lblMailTo->setGeometry(left + s(72), s(202), width - s(72), s(19));
    lblPhone->setGeometry(left, s(224), s(70), s(19));
    lblPhoneNumber->setGeometry(left + s(72), s(224), width - s(72), s(19));
    pnl->resize(left + width + s(8), s(251));
    btnOK->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOK, 1);

    m_gradient = new TGradientImage(pnl);
    // Fills the space left of the text column: unscaled it ends at 161, 11 short of the labels at
    // 172.
    m_gradient->setGeometry(1, 1, s(160), s(249));
    m_gradient->SetImage(&img);
    // The number is the same colour packed with red in the lowest byte: 57 + 109 * 256 + 164 *
    // 65536 = 10775865.
    m_gradient->TopColor = QColor(57, 109, 164); // 10775865
    m_gradient->BottomColor = Qt::white;

    lblOS->setText(GetOSDescription());
    // Starting from zero gives ShowMemory defined values even if the call fills in nothing. The
    // peak is asked for but not displayed.
    qint64 total = 0;
    double used = 0;
    double peak = 0;
    const bool known = GetMemoryInfo(total, used, peak);
    ShowMemory(known, total, used);
    lblPhone->setText(LangText(kPhoneCaption));
}

// `known` governs only the used-memory line; the total is written either way. Calling it again
// with `known` true brings a hidden line back.
void TfrmAbout::ShowMemory(bool known, qint64 totalMB, double usedMB)
{
    lblMemory->setText(LangTextFmt(kTotalMemory, totalMB));
    lblUsedMemory->setVisible(known);
    if (known)
        lblUsedMemory->setText(LangTextFmt(kUsedMemory, usedMB));
}

void TfrmAbout::lblSizeWebClick()
{
    // The label shows the address without a scheme; fromUserInput adds one, where the plain QUrl
    // constructor would make a relative URL of it.
    OpenLink(QUrl::fromUserInput(lblSizeWeb->text()));
}

void TfrmAbout::lblMailToClick()
{
    OpenLink(QUrl(QStringLiteral("mailto:") + lblMailTo->text()));
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, which is valid only for mouse events. The event then
    // goes on to the base class, so the label still handles its own release.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblSizeWeb)
            RunGuarded(this, [this] { lblSizeWebClick(); });
        else if (watched == lblMailTo)
            RunGuarded(this, [this] { lblMailToClick(); });
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAboutBox(QWidget* owner)
{
    // The dialog lives on the stack and exec blocks until it is closed. It is destroyed on return,
    // which also removes it from its owner's children, so the owner does not delete it again.
    TfrmAbout form(owner);
    form.exec();
}
