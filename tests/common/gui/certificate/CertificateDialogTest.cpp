/*
 * Opens the certificate dialog on the fixture's client certificate and checks the labels, the
 * field list and the value box beside it. One test builds the dialog directly, one reaches it
 * through the registered view service, and one saves a picture of each tab. Each loads its own
 * certificate and stops there if none came back.
 */
#include "common/crypto/CertificateContext.h"
#include "common/crypto/UIDlgCertInfo.h"
#include "common/gui/CertificateDialog.h"
#include "common/gui/CertificateDialogService.h"

#include "common/crypto/CertificateFixtures.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

std::unique_ptr<TCertificateContext> ClientCertificate()
{
    // The fixtures may be unavailable; null is passed on so that the caller's ASSERT_NE reports it
    // before anything dereferences it.
    CertificateFixtures* f = CertificateFixtures::Get();
    return f ? TCertificateContext::FromEncoded(f->Read("client.pem")) : nullptr;
}

// Looks at top-level rows only and compares the first column, the field's name; the second holds
// its value. Gives the first match, or null.
QTreeWidgetItem* FieldNamed(QTreeWidget* fields, const QString& name)
{
    for (int n = 0; n < fields->topLevelItemCount(); ++n) {
        if (fields->topLevelItem(n)->text(0) == name)
            return fields->topLevelItem(n);
    }
    return nullptr;
}

TEST(CertificateDialog, ShowsTheCertificateAsPlainText)
{
    auto certificate = ClientCertificate();
    ASSERT_NE(certificate, nullptr);
    TCertificateDialog dialog(nullptr, *certificate);

    auto* issuedTo = dialog.findChild<QLabel*>("IssuedTo");
    ASSERT_NE(issuedTo, nullptr);
    EXPECT_EQ(issuedTo->text(), QString::fromUtf8("Client Ünïcode"));
    EXPECT_EQ(issuedTo->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.findChild<QLabel*>("IssuedBy")->text(), "Test CA");

    auto* fields = dialog.findChild<QTreeWidget*>("Fields");
    auto* value = dialog.findChild<QPlainTextEdit*>("FieldValue");
    ASSERT_NE(fields, nullptr);
    ASSERT_NE(value, nullptr);
    // The test has selected nothing yet, so the dialog itself starts on the version field.
    EXPECT_EQ(value->toPlainText(), "V3");
    QTreeWidgetItem* san = FieldNamed(fields, "X509v3 Subject Alternative Name");
    ASSERT_NE(san, nullptr);
    // Changing the current row is what refills the value box.
    fields->setCurrentItem(san);
    EXPECT_EQ(value->toPlainText(), "email:client@example.org");
    QTreeWidgetItem* serial = FieldNamed(fields, QString::fromUtf8("Numéro de série"));
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->text(1), "12 34 AB CD");
}

TEST(CertificateDialog, ServiceShowsItModally)
{
    auto certificate = ClientCertificate();
    ASSERT_NE(certificate, nullptr);
    // The service is global: it must be set before Execute and cleared afterwards, or later tests
    // would still reach this dialog.
    SetCertificateViewService(std::make_shared<TCertificateDialogService>());
    QString shownTitle;
    // Runs once the modal loop has started: note the dialog and close it.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shownTitle = dialog->windowTitle();
            // Execute blocks until the dialog closes, so this call is what lets the test go on.
            dialog->accept();
        }
    });
    TUIDlgCertInfo(nullptr, certificate.get()).Execute();
    SetCertificateViewService(nullptr);
    EXPECT_EQ(shownTitle, "Certificat");
}

// Leaves pictures of both pages in the build folder, for a look at the view
// as a user sees it (run under xvfb-run with QT_QPA_PLATFORM=xcb for a real
// X server).
TEST(CertificateDialog, Screenshots)
{
    auto certificate = ClientCertificate();
    ASSERT_NE(certificate, nullptr);
    TCertificateDialog dialog(nullptr, *certificate);
    dialog.show();
    QApplication::processEvents();
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QDir dir(QStringLiteral(HX_TEST_BINARY_DIR));
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        // Lets the newly chosen page lay itself out and paint before it is grabbed.
        QApplication::processEvents();
        QString file = dir.filePath(QStringLiteral("certificate-view-%1.png").arg(page));
        EXPECT_TRUE(dialog.grab().save(file)) << file.toStdString();
    }
}

} // namespace
