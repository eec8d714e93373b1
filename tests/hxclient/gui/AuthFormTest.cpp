/*
 * These tests drive a TfrmAuth directly, without showing it: each builds an authentication
 * question, passes it to Setup and then reads the widgets through the form's accessors. They cover
 * when OK is enabled, when the warning appears and how the layout closes up without it, and how
 * stored credentials and the realm are presented.
 */
#include "hxclient/gui/AuthForm.h"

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
        // Taken before Setup, because Setup moves the entries when the warning is not needed.
        const int userTop = form.UserEdit()->y();
        form.Setup(Question(c.scheme, c.https));
        // The form is never shown, so isVisible would be false in every case; isHidden reports the
        // label's own state.
        EXPECT_EQ(!form.WarningLabel()->isHidden(), c.warning);
        if (c.warning) {
            EXPECT_EQ(form.UserEdit()->y(), userTop);
        } else {
            // Without the warning the entries move up by exactly its height, and the panel ends 12
            // pixels below the password entry.
            EXPECT_EQ(form.UserEdit()->y(), userTop - form.WarningLabel()->height());
            EXPECT_EQ(form.Panel()->height(), 12 + form.PasswordEdit()->y() + form.PasswordEdit()->height());
        }
    }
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
    // The tags must survive literally: a server chooses its realm text, and it must not be
    // rendered as markup.
    EXPECT_TRUE(form.RealmLabel()->text().contains("<b>realm</b>"));
    EXPECT_TRUE(form.RealmLabel()->text().contains("http://srv.example"));
}

} // namespace
