/*
 * Builds a two-tab dialog showing one certificate: a summary page, and a list of fields with a box
 * for the selected field's full value. The constructor fills both pages at once and copies the
 * texts into widgets. Later selections are served by ShowSelectedField from the list items alone,
 * so the certificate is needed only during construction.
 */
#include "common/gui/CertificateDialog.h"

#include "common/crypto/CertificateContext.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// In each pair the French text comes first, then the English. LangText is called while the dialog
// is built, so an open dialog keeps the texts it was built with.
const TLanguageStrings sCaption{u"Certificat", u"Certificate"};
const TLanguageStrings sGeneral{u"Général", u"General"};
const TLanguageStrings sDetails{u"Détails", u"Details"};
const TLanguageStrings sInformation{u"Informations sur le certificat", u"Certificate Information"};
const TLanguageStrings sIssuedTo{u"Délivré à :", u"Issued to:"};
const TLanguageStrings sIssuedBy{u"Délivré par :", u"Issued by:"};
const TLanguageStrings sValidFrom{u"Valide du :", u"Valid from:"};
const TLanguageStrings sValidTo{u"au :", u"to:"};
const TLanguageStrings sNotValidNow{u"Ce certificat a expiré ou n'est pas encore valide.",
                                    u"This certificate has expired or is not yet valid."};
const TLanguageStrings sSelfIssued{u"Ce certificat est auto-signé.",
                                   u"This certificate is self-issued."};
const TLanguageStrings sField{u"Champ", u"Field"};
const TLanguageStrings sValue{u"Valeur", u"Value"};
const TLanguageStrings sVersion{u"Version", u"Version"};
const TLanguageStrings sSerial{u"Numéro de série", u"Serial number"};
const TLanguageStrings sSignature{u"Algorithme de signature", u"Signature algorithm"};
const TLanguageStrings sIssuer{u"Émetteur", u"Issuer"};
const TLanguageStrings sNotBefore{u"Valide à partir du", u"Valid from"};
const TLanguageStrings sNotAfter{u"Valide jusqu'au", u"Valid to"};
const TLanguageStrings sSubject{u"Objet", u"Subject"};
const TLanguageStrings sPublicKey{u"Clé publique", u"Public key"};
const TLanguageStrings sSha1{u"Empreinte numérique (SHA-1)", u"Thumbprint (SHA-1)"};
const TLanguageStrings sSha256{u"Empreinte numérique (SHA-256)", u"Thumbprint (SHA-256)"};

// Expects UTC and shows local time, so the day can differ from the one in the certificate: 23:30
// UTC on 31 December appears as 1 January one hour further east. A date that could not be read
// shows as "?".
QString DateText(const QDateTime& utc)
{
    if (!utc.isValid())
        return QStringLiteral("?");
    return QLocale().toString(utc.toLocalTime(), QLocale::ShortFormat);
}

// Plain text is set because the names come from the certificate: by default QLabel guesses the
// format and would render a name containing tags as markup. The label has no parent yet; the
// layout it is added to gives it one.
QLabel* PlainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// Bytes 0A F3 become "0A F3"; an empty digest gives an empty text.
QString Thumbprint(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex(' ').toUpper());
}

// Both ends of the period count as valid. A missing or unreadable date makes the answer false, so
// the page then shows the notice about validity beside a "?" date.
bool IsValidNow(const TCertificateContext& certificate)
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    return certificate.NotBefore().isValid() && certificate.NotAfter().isValid()
        && certificate.NotBefore() <= now && now <= certificate.NotAfter();
}

} // namespace

TCertificateDialog::TCertificateDialog(QWidget* parent, const TCertificateContext& certificate)
    : QDialog(parent)
{
    setWindowTitle(LangText(sCaption));
    setObjectName(QStringLiteral("CertificateDialog"));
    auto* tabs = new QTabWidget;
    // The pages are made without a parent; addTab hands each to the tab widget, which deletes it
    // with the dialog.
    tabs->addTab(MakeGeneralPage(certificate), LangText(sGeneral));
    tabs->addTab(MakeDetailsPage(certificate), LangText(sDetails));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    resize(520, 560);
}

QWidget* TCertificateDialog::MakeGeneralPage(const TCertificateContext& certificate)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(LangText(sInformation));
    QFont bold = title->font();
    bold.setBold(true);
    // Scaled from the label's own font, so the title follows the user's font size: 10 points
    // become 12.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    layout->addWidget(title);
    if (!IsValidNow(certificate))
        layout->addWidget(PlainLabel(LangText(sNotValidNow)));
    if (certificate.IsSelfIssued())
        layout->addWidget(PlainLabel(LangText(sSelfIssued)));
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto* form = new QFormLayout;
    // The object name is the same in both languages, so a value label can be found without relying
    // on its caption.
    auto add = [&](const TLanguageStrings& caption, const QString& value, const char* name) {
        QLabel* label = PlainLabel(value);
        label->setObjectName(QString::fromLatin1(name));
        form->addRow(LangText(caption), label);
    };
    add(sIssuedTo, certificate.SubjectDisplayName(), "IssuedTo");
    add(sIssuedBy, certificate.IssuerDisplayName(), "IssuedBy");
    add(sValidFrom, DateText(certificate.NotBefore()), "ValidFrom");
    add(sValidTo, DateText(certificate.NotAfter()), "ValidTo");
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget* TCertificateDialog::MakeDetailsPage(const TCertificateContext& certificate)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_fields = new QTreeWidget;
    m_fields->setObjectName(QStringLiteral("Fields"));
    m_fields->setRootIsDecorated(false);
    m_fields->setHeaderLabels({LangText(sField), LangText(sValue)});
    auto add = [&](const QString& field, const QString& value) {
        // The list shows the first line; the box below shows the whole value.
        auto* item = new QTreeWidgetItem(m_fields, {field, value.section(u'\n', 0, 0)});
        // ShowSelectedField reads the value back from this same column and role; the two must
        // change together. For a value of two lines the list shows the first and the box both.
        item->setData(1, Qt::UserRole, value);
    };
    add(LangText(sVersion), QStringLiteral("V%1").arg(certificate.Version()));
    add(LangText(sSerial), certificate.SerialNumber());
    add(LangText(sSignature), certificate.SignatureAlgorithm());
    add(LangText(sIssuer), certificate.IssuerName());
    add(LangText(sNotBefore), DateText(certificate.NotBefore()));
    add(LangText(sNotAfter), DateText(certificate.NotAfter()));
    add(LangText(sSubject), certificate.SubjectName());
    add(LangText(sPublicKey), certificate.PublicKeyDescription());
    // Extensions follow the fixed fields in the order the certificate object gives them; with
    // none, the thumbprints come directly after the public key.
    for (const auto& [name, value] : certificate.Extensions())
        add(name, value);
    add(LangText(sSha1), Thumbprint(certificate.Sha1Thumbprint()));
    add(LangText(sSha256), Thumbprint(certificate.Sha256Thumbprint()));
    m_fields->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    m_fieldValue = new QPlainTextEdit;
    m_fieldValue->setObjectName(QStringLiteral("FieldValue"));
    m_fieldValue->setReadOnly(true);
    GuardedConnect(m_fields, &QTreeWidget::currentItemChanged, this, [this] { ShowSelectedField(); });
    // The stretch factors 3 and 1 share the height out, so the list grows three times as fast as
    // the box when the dialog is enlarged.
    layout->addWidget(m_fields, 3);
    layout->addWidget(m_fieldValue, 1);
    // Comes after the connection and the creation of the box, because this selection sends the
    // signal that first fills the box. Row 0 exists for any certificate, since the version is
    // added unconditionally.
    m_fields->setCurrentItem(m_fields->topLevelItem(0));
    return page;
}

void TCertificateDialog::ShowSelectedField()
{
    QTreeWidgetItem* item = m_fields->currentItem();
    // There may be no current item, for example once a list is emptied; the box is then cleared
    // rather than left with the old value.
    m_fieldValue->setPlainText(item ? item->data(1, Qt::UserRole).toString() : QString());
}
