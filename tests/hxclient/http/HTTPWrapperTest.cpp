#include "hxclient/http/HTTPWrapper.h"

#include "ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

class HTTPWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_prompt = std::make_shared<TScriptedPrompt>();
        SetHttpAuthPrompt(m_prompt);
    }
    void TearDown() override { SetHttpAuthPrompt(nullptr); }

    // One request to `host` challenged with `header`; true when credentials were given.
    bool Request(const QString& url, const QString& host, unsigned char scheme, const QString& header, QString& user,
        QString& pwd)
    {
        THttpAuthContext context;
        m_wrapper.Attach(context);
        m_wrapper.SetupTls(context, url);
        context.Host = host;
        m_wrapper.OnSelectAuthorization(context, scheme, header);
        m_lastContext = context;
        return m_wrapper.OnAuthorization(m_lastContext, user, pwd);
    }

    THTTPWrapper m_wrapper;
    std::shared_ptr<TScriptedPrompt> m_prompt;
    THttpAuthContext m_lastContext;
};

TEST(HTTPWrapperRealmTest, RealmIsTakenFromTheChallenge)
{
    const struct {
        const char* Header;
        const char* Prefix;
        const char* Realm;
    } cases[] = {
        {"Basic realm=\"HX Server\"", "Basic realm=", "HX Server"},
        {"basic REALM=\"x\", charset=\"UTF-8\"", "Basic realm=", "x"},
        {"Digest realm=\"HX\", nonce=\"abc\", qop=\"auth\"", "Digest realm=", "HX"},
        {"Basic realm=plain", "Basic realm=", "plain"},
        {"Basic realm='single'", "Basic realm=", "single"},
        {"Basic realm=", "Basic realm=", ""},
        {"Negotiate", "Basic realm=", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(THTTPWrapper::ExtractRealm(QString::fromLatin1(c.Header), QString::fromLatin1(c.Prefix)),
            QString::fromLatin1(c.Realm))
            << c.Header;
}

TEST_F(HTTPWrapperTest, CredentialsAreReusedForTheSameAddressSchemeAndRealm)
{
    m_prompt->Answers
        = {{true, QStringLiteral("u1"), QStringLiteral("p1")}, {true, QStringLiteral("u2"), QStringLiteral("p2")}};
    QString user, pwd;
    ASSERT_TRUE(Request(
        QStringLiteral("http://h/x"), QStringLiteral("h"), hasBasic, QStringLiteral("Basic realm=\"A\""), user, pwd));
    EXPECT_EQ(user, QStringLiteral("u1"));
    m_wrapper.AfterRequest(200);
    ASSERT_EQ(m_prompt->Questions.size(), 1u);
    EXPECT_TRUE(m_prompt->Questions[0].InsecureWarning);

    // Same address and realm: no question.
    ASSERT_TRUE(Request(
        QStringLiteral("http://h/x"), QStringLiteral("h"), hasBasic, QStringLiteral("Basic realm=\"A\""), user, pwd));
    EXPECT_EQ(pwd, QStringLiteral("p1"));
    EXPECT_EQ(m_prompt->Questions.size(), 1u);

    // Another realm asks again.
    ASSERT_TRUE(Request(
        QStringLiteral("http://h/y"), QStringLiteral("h"), hasBasic, QStringLiteral("Basic realm=\"B\""), user, pwd));
    EXPECT_EQ(user, QStringLiteral("u2"));
    m_wrapper.AfterRequest(200);
    ASSERT_EQ(m_prompt->Questions.size(), 2u);
    EXPECT_TRUE(m_prompt->Questions[1].UserName.isEmpty());

    // Back to the first realm: asked (the last entries were for B), pre-filled from its store.
    m_prompt->Answers = {{true, QStringLiteral("u1"), QStringLiteral("p1")}};
    ASSERT_TRUE(Request(
        QStringLiteral("http://h/x"), QStringLiteral("h"), hasBasic, QStringLiteral("Basic realm=\"A\""), user, pwd));
    ASSERT_EQ(m_prompt->Questions.size(), 3u);
    EXPECT_EQ(m_prompt->Questions[2].UserName, QStringLiteral("u1"));
    EXPECT_EQ(m_prompt->Questions[2].Password, QStringLiteral("p1"));
}

TEST_F(HTTPWrapperTest, WarningOnlyForBasicOverPlainHttp)
{
    m_prompt->Answers
        = {{true, QStringLiteral("u"), QStringLiteral("p")}, {true, QStringLiteral("u"), QStringLiteral("p")}};
    QString user, pwd;
    Request(
        QStringLiteral("https://h/"), QStringLiteral("h"), hasBasic, QStringLiteral("Basic realm=\"R\""), user, pwd);
    Request(
        QStringLiteral("http://h/"), QStringLiteral("h"), hasDigest, QStringLiteral("Digest realm=\"D\""), user, pwd);
    ASSERT_EQ(m_prompt->Questions.size(), 2u);
    EXPECT_FALSE(m_prompt->Questions[0].InsecureWarning);
    EXPECT_EQ(m_prompt->Questions[0].Url, QStringLiteral("https://h"));
    EXPECT_FALSE(m_prompt->Questions[1].InsecureWarning);
    EXPECT_EQ(m_prompt->Questions[1].Realm, QStringLiteral("D"));
}

TEST_F(HTTPWrapperTest, CancelRefusalAndBasicSecondStep)
{
    QString user, pwd;
    m_prompt->Answers = {{false, QString(), QString()}};
    EXPECT_FALSE(Request(
        QStringLiteral("http://h/"), QStringLiteral("h"), hasBasic, QStringLiteral("Basic realm=\"R\""), user, pwd));
    EXPECT_EQ(m_wrapper.LastScheme(), hasNone);

    m_prompt->Answers = {{true, QStringLiteral("u"), QStringLiteral("bad")}};
    ASSERT_TRUE(Request(
        QStringLiteral("http://h/"), QStringLiteral("h"), hasBasic, QStringLiteral("Basic realm=\"R\""), user, pwd));
    // Basic answers only the first step of a request.
    EXPECT_FALSE(m_wrapper.OnAuthorization(m_lastContext, user, pwd));
    // Refused credentials are forgotten: the next request asks again.
    m_wrapper.OnRefused(m_lastContext);
    EXPECT_EQ(m_wrapper.LastScheme(), hasNone);
    m_prompt->Answers = {{true, QStringLiteral("u"), QStringLiteral("good")}};
    ASSERT_TRUE(Request(
        QStringLiteral("http://h/"), QStringLiteral("h"), hasBasic, QStringLiteral("Basic realm=\"R\""), user, pwd));
    EXPECT_EQ(pwd, QStringLiteral("good"));
    EXPECT_EQ(m_prompt->Questions.size(), 3u);
}

TEST_F(HTTPWrapperTest, StatusAfterRequestStoresOrForgetsTheRealm)
{
    QString user, pwd;
    m_prompt->Answers = {{true, QStringLiteral("u"), QStringLiteral("p")}};
    Request(
        QStringLiteral("http://h/"), QStringLiteral("h"), hasDigest, QStringLiteral("Digest realm=\"R\""), user, pwd);
    m_wrapper.AfterRequest(200);
    TAuthCredentials stored;
    ASSERT_TRUE(m_wrapper.FindCredentials(QStringLiteral("R"), stored));
    EXPECT_EQ(stored.UserName, QStringLiteral("u"));
    m_wrapper.AfterRequest(401);
    EXPECT_FALSE(m_wrapper.FindCredentials(QStringLiteral("R"), stored));
    EXPECT_EQ(m_wrapper.LastScheme(), hasNone);
}

TEST_F(HTTPWrapperTest, NegotiateAsksNothing)
{
    QString user, pwd;
    EXPECT_FALSE(
        Request(QStringLiteral("http://h/"), QStringLiteral("h"), hasNTLM, QStringLiteral("Negotiate"), user, pwd));
    EXPECT_TRUE(m_prompt->Questions.empty());
}

TEST(AuthCredentialsListTest, StoreUpdatesRemoveKeepsPointers)
{
    TAuthCredentialsList list;
    list.Store(QStringLiteral("r"), QStringLiteral("a"), QStringLiteral("1"));
    const TAuthCredentials* first = list.Find(QStringLiteral("r"));
    list.Store(QStringLiteral("r"), QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_EQ(list.Find(QStringLiteral("r")), first);
    EXPECT_EQ(first->UserName, QStringLiteral("b"));
    EXPECT_EQ(list.Find(QStringLiteral("R")), nullptr);
    list.Remove(QStringLiteral("r"));
    list.Remove(QStringLiteral("r"));
    EXPECT_EQ(list.Find(QStringLiteral("r")), nullptr);
    EXPECT_EQ(first->Password, QStringLiteral("2"));
}

} // namespace
