/*
 * Exercises the HTTP authentication dialog without ever showing it: each test builds the form,
 * passes a question to Setup or leaves it as constructed, and reads the child widgets. The checks
 * cover when OK is enabled, when the warning appears and how the layout closes up without it,
 * where the entries stand at two resolutions, and how stored credentials and the realm are
 * displayed.
 */
#include "forms/connection/AuthForm.h"

#include "common/system/ScreenPixelsPerInch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

THttpAuthQuestion Question(unsigned char scheme, bool https)
{
    THttpAuthQuestion q;
    q.Url = https ? "https://srv.example" : "http://srv.example";
    q.Realm = "HX";
    q.Scheme = scheme;
    q.IsHttps = https;
    return q;
}

TEST(AuthForm, OkNeedsBothEntries)
{
    TfrmAuth form;
    form.Setup(Question(hasBasic, false));
    EXPECT_FALSE(form.OkButton()->isEnabled());
    form.UserEdit()->setText("bob");
    EXPECT_FALSE(form.OkButton()->isEnabled());
    form.PasswordEdit()->setText("pw");
    EXPECT_TRUE(form.OkButton()->isEnabled());
    form.UserEdit()->clear();
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
}

TEST(AuthForm, WarningOnlyForBasicOverPlainHttp)
{
    struct Case {
        unsigned char scheme;
        bool https;
        bool warning;
    } cases[] = {{hasBasic, false, true}, {hasBasic, true, false}, {hasDigest, false, false}};
    for (const Case& c : cases) {
        TfrmAuth form;
        // Read before Setup, while the layout still has room for the warning.
        const int userTop = form.UserEdit()->y();
        form.Setup(Question(c.scheme, c.https));
        // The form is never shown, so isVisible would be false in every case; isHidden reads the
        // label's own flag.
        EXPECT_EQ(!form.WarningLabel()->isHidden(), c.warning);
        if (c.warning) {
            EXPECT_EQ(form.UserEdit()->y(), userTop);
        } else {
            // A hidden warning gives its height back: the entries move up by that much and the
            // panel ends 12 past the password entry.
            EXPECT_EQ(form.UserEdit()->y(), userTop - form.WarningLabel()->height());
            EXPECT_EQ(form.Panel()->height(), 12 + form.PasswordEdit()->y() + form.PasswordEdit()->height());
        }
    }
}

TEST(AuthForm, EntriesStandWhereTheResourcePutsThemAtEachResolution)
{
    struct Case {
        int ppi;
        QRect user, password;
    } cases[] = {{96, {148, 100, 200, 21}, {148, 128, 200, 21}}, {144, {222, 150, 300, 32}, {222, 192, 300, 32}}};
    for (const Case& c : cases) {
        // Set before the form is built, as the constructor lays out the entries. At 144 the factor
        // is 1.5: left 148 becomes 222 and height 21 becomes 31.5, expected as 32.
        TScreenMetrics::SetPixelsPerInch(c.ppi);
        TfrmAuth form;
        EXPECT_EQ(form.UserEdit()->geometry(), c.user) << c.ppi;
        EXPECT_EQ(form.PasswordEdit()->geometry(), c.password) << c.ppi;
    }
    // The resolution is global; later tests would otherwise build their forms at 144.
    TScreenMetrics::SetPixelsPerInch(96);
}

TEST(AuthForm, StoredCredentialsFillTheEntriesAndTheRealmIsShownAsText)
{
    TfrmAuth form;
    THttpAuthQuestion q = Question(hasDigest, false);
    q.Realm = "<b>realm</b>";
    q.UserName = "alice";
    q.Password = "secret";
    form.Setup(q);
    EXPECT_EQ(form.GetUserName(), "alice");
    EXPECT_EQ(form.GetPassword(), "secret");
    EXPECT_TRUE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.RealmLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(form.RealmLabel()->text().contains("<b>realm</b>"));
    EXPECT_TRUE(form.RealmLabel()->text().contains("http://srv.example"));
}

} // namespace
