#include "hxclient/profiles/HxInstanceList.h"

#include "common/settings/OmbConfFile.h"
#include "common/settings/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every test gets its own local application-data folder.
class HxInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_root.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_oldDataHome); }

    QString ProfilesFolder() const { return m_root.path() + "/Ombrel/Instances/"; }

    QString WriteProfile(const QString& name, const QByteArray& text)
    {
        QDir().mkpath(ProfilesFolder());
        const QString path = ProfilesFolder() + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static int Mode(const QString& path)
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 0777;
    }

    static std::unique_ptr<THxInstance> MakeTcpInstance(const QString& name)
    {
        auto instance = std::make_unique<THxInstance>();
        instance->Params.Name = name;
        instance->Params.Server = "hx.example";
        instance->Params.Port = 4443;
        instance->Params.SecurityMode = smTLS;
        instance->Params.UseClientCertificate = true;
        instance->Params.CertificatePassword = QString::fromUtf8("s3cr\xC3\xA9t");
        instance->Params.CertificateFilePath = "/home/u/client.p12";
        instance->Params.CheckCN = false;
        instance->SelectLogin("alice");
        instance->SelectLogin("bob");
        return instance;
    }

    QTemporaryDir m_root;
    QByteArray m_oldDataHome;
};

TEST_F(HxInstanceTest, SaveListLoadRoundTripKeepsEveryFieldAndScramblesThePassword)
{
    THxInstanceList list;
    list.LoadAll();
    EXPECT_EQ(list.Count(), 0);
    THxInstance* added = list.AddNew(MakeTcpInstance("prod"));
    EXPECT_TRUE(QFileInfo(added->FileName).fileName().startsWith('{'));
    EXPECT_TRUE(added->FileName.endsWith("}.conf"));
    ASSERT_TRUE(list.SaveAll());

    EXPECT_EQ(Mode(added->FileName), 0600);
    EXPECT_EQ(Mode(ProfilesFolder()), 0700);
    EXPECT_EQ(Mode(m_root.path() + "/Ombrel"), 0700);
    const QByteArray text = Read(added->FileName);
    EXPECT_FALSE(text.contains("s3cr"));
    QString stored;
    ASSERT_TRUE(TOmbConfFile(added->FileName).ReadValue("CertificatePassword", stored));
    EXPECT_FALSE(stored.isEmpty());

    THxInstanceList reread;
    reread.LoadAll();
    ASSERT_EQ(reread.Count(), 1);
    const THxInstance* p = reread.GetItem(0);
    EXPECT_EQ(p->Params.Name, "prod");
    EXPECT_FALSE(p->Params.UseHTTP);
    EXPECT_EQ(p->Params.Server, "hx.example");
    EXPECT_EQ(p->Params.Port, 4443);
    EXPECT_EQ(p->Params.SecurityMode, smTLS);
    EXPECT_TRUE(p->Params.UseClientCertificate);
    EXPECT_EQ(p->Params.CertificatePassword, QString::fromUtf8("s3cr\xC3\xA9t"));
    EXPECT_EQ(p->Params.CertificateFilePath, "/home/u/client.p12");
    EXPECT_FALSE(p->Params.CheckCN);
    ASSERT_EQ(p->Logins.Count(), 2);
    EXPECT_EQ(p->Logins.GetItem(1)->LoginName, "bob");
    ASSERT_NE(p->LastLogin, nullptr);
    EXPECT_EQ(p->LastLogin->LoginName, "bob");
    EXPECT_EQ(p->FileName, added->FileName);
}

TEST_F(HxInstanceTest, FreshFileHoldsTheKeysInWritingOrder)
{
    THxInstanceList list;
    auto instance = MakeTcpInstance("x");
    instance->Params.CertificatePassword.clear();
    THxInstance* added = list.AddNew(std::move(instance));
    ASSERT_TRUE(list.SaveAll());
    EXPECT_EQ(Read(added->FileName), QByteArray("\xEF\xBB\xBF"
                                                "Name=x\r\nUseHTTP=0\r\nURL=\r\nServer=hx.example\r\nPort=4443\r\n"
                                                "SecurityMode=1\r\nUseClientCertificate=1\r\nCheckCN=0\r\n"
                                                "CertificatePassword=\r\nCertificateFilePath=/home/u/client.p12\r\n"
                                                "LastLogin=bob\r\nCount=2\r\nLogin0=alice\r\nLogin1=bob\r\n"));
}

TEST_F(HxInstanceTest, ListingReadsWhatEachKeyAllowsAndSkipsBrokenProfiles)
{
    WriteProfile("a.conf", "Name=beta\nUseHTTP=1\nURL=https://hx.example\n");
    WriteProfile("b.conf", "Name=Alpha\nServer=h\nPort=1\nSecurityMode=2\nCount=3\nLogin0=u0\nLogin2=u2\nLastLogin=zz\n");
    WriteProfile("c.conf", "Name=noport\nUseHTTP=0\nServer=h\n");
    WriteProfile("d.conf", "Server=h\nPort=1\n");
    WriteProfile("e.conf", "Name=gamma\nServer=h\nPort=2\nLogin0=u0\nLastLogin=u0\n");
    WriteProfile("f.txt", "Name=other\nServer=h\nPort=2\n");
    QDir().mkpath(ProfilesFolder() + "folder.conf");

    THxInstanceList list;
    list.LoadAll();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->Params.Name, "Alpha");
    EXPECT_EQ(list.GetItem(1)->Params.Name, "beta");
    EXPECT_EQ(list.GetItem(2)->Params.Name, "gamma");

    const THxInstance* alpha = list.GetItem(0);
    EXPECT_EQ(alpha->Params.SecurityMode, smTLS);
    EXPECT_TRUE(alpha->Params.CheckCN);
    ASSERT_EQ(alpha->Logins.Count(), 2);
    EXPECT_EQ(alpha->Logins.GetItem(1)->LoginName, "u2");
    EXPECT_EQ(alpha->LastLogin, nullptr);

    const THxInstance* beta = list.GetItem(1);
    EXPECT_TRUE(beta->Params.UseHTTP);
    EXPECT_EQ(beta->Params.URL, "https://hx.example");

    const THxInstance* gamma = list.GetItem(2);
    EXPECT_EQ(gamma->Logins.Count(), 0);
    EXPECT_EQ(gamma->LastLogin, nullptr);
    EXPECT_EQ(list.FindByName("beta"), beta);
    EXPECT_EQ(list.FindByName("Beta"), nullptr);
}

TEST_F(HxInstanceTest, SavingUpdatesKeysInPlaceAndKeepsOthers)
{
    const QString path = WriteProfile("p.conf", "Custom=1\nName=p\nServer=h\nPort=1\nCount=3\nLogin0=a\nLogin1=b\nLogin2=c\n");
    auto instance = THxInstance::LoadFromFile(path);
    ASSERT_TRUE(instance);
    instance->Logins.Clear();
    instance->SelectLogin("z");
    ASSERT_TRUE(instance->SaveToFile());
    const QByteArray text = Read(path);
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF" "Custom=1\r\nName=p\r\n"));
    EXPECT_TRUE(text.contains("Count=1\r\nLogin0=z\r\nLogin1=b\r\nLogin2=c\r\n"));
    const auto reread = THxInstance::LoadFromFile(path);
    ASSERT_EQ(reread->Logins.Count(), 1);
    EXPECT_EQ(reread->LastLogin->LoginName, "z");
}

TEST_F(HxInstanceTest, FailedSaveLeavesTheOldFileWhole)
{
    const QByteArray old = "Name=p\nServer=h\nPort=1\n";
    const QString path = WriteProfile("p.conf", old);
    auto instance = THxInstance::LoadFromFile(path);
    ASSERT_TRUE(instance);
    instance->Params.Server = "changed";
    // A line break cannot be written into a conf file: the save stops midway.
    instance->SelectLogin("bad\nlogin");
    EXPECT_FALSE(instance->SaveToFile());
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(QDir(ProfilesFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(HxInstanceTest, SelectLoginAppendsNewNamesOnce)
{
    THxInstance instance;
    instance.SelectLogin("a");
    instance.SelectLogin("b");
    instance.SelectLogin("a");
    EXPECT_EQ(instance.Logins.Count(), 2);
    EXPECT_EQ(instance.LastLogin->LoginName, "a");
    EXPECT_TRUE(instance.SaveToFile()); // no file name: nothing to do
}

TEST_F(HxInstanceTest, DeleteRemovesTheProfileAndItsFile)
{
    THxInstanceList list;
    THxInstance* a = list.AddNew(MakeTcpInstance("a"));
    list.AddNew(MakeTcpInstance("b"));
    ASSERT_TRUE(list.SaveAll());
    const QString file = a->FileName;
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(list.Delete(a));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(list.Count(), 1);
    THxInstanceList reread;
    reread.LoadAll();
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.GetItem(0)->Params.Name, "b");
}

TEST_F(HxInstanceTest, LastInstanceIsKeptBesideTheProfiles)
{
    EXPECT_EQ(THxInstanceList::LoadLastInstance(), "");
    ASSERT_TRUE(THxInstanceList::SaveLastInstance("prod"));
    EXPECT_EQ(THxInstanceList::LoadLastInstance(), "prod");
    const QString file = m_root.path() + "/Ombrel/Instances.conf";
    EXPECT_EQ(Mode(file), 0600);
    QString value;
    EXPECT_TRUE(TOmbConfFile(file).ReadValue("LastInstance", value));
}

TEST_F(HxInstanceTest, RefreshLoginRewritesOnlyWhenTheLoginIsKnown)
{
    const QString path = WriteProfile("p.conf", "Name=p\nServer=h\nPort=1\nCount=1\nLogin0=u\n");
    THxInstanceList::RefreshLogin("p", "other");
    EXPECT_FALSE(Read(path).contains("UseHTTP"));
    THxInstanceList::RefreshLogin("p", "u");
    EXPECT_TRUE(Read(path).contains("UseHTTP=0"));
}

// What interrupted saves leave in the profiles' folder (staging copies holding
// a whole profile, scrambled password included), and what merely looks like it.
struct TProfileLeftover {
    const char* Name;
    bool Removed;
};
const TProfileLeftover kProfileLeftovers[] = {
    {".profile-AbCdEf.tmp", true},
    {".profile-x1Y2z3.tmp.QwErTy", true}, // a key write into the copy
    {".profile-AbCdE.tmp", false},
    {".profile-AbCdEfG.tmp", false},
    {"profile-AbCdEf.tmp", false},
    {".profile-AbCdEf.tmpx", false},
    {".profile-AbCdEf.tmp.conf", false},
    {".Profile-AbCdEf.tmp", false},
};

class ProfileLeftovers : public HxInstanceTest {
protected:
    void SetUp() override
    {
        HxInstanceTest::SetUp();
        const QByteArray ghost = "Name=ghost\nServer=h\nPort=1\nCertificatePassword=c2VjcmV0\n";
        for (const TProfileLeftover& leftover : kProfileLeftovers)
            WriteProfile(leftover.Name, ghost);
        outside = m_root.path() + "/outside.conf";
        ASSERT_TRUE(WriteFile(outside, ghost));
        ASSERT_TRUE(QFile::link(outside, ProfilesFolder() + ".profile-LnKxYz.tmp"));
        ASSERT_TRUE(QDir().mkpath(ProfilesFolder() + ".profile-DiRxYz.tmp/inner"));
        ::chmod(QFile::encodeName(ProfilesFolder()).constData(), 0700);
    }

    void ExpectOnlyLeftoversRemoved()
    {
        for (const TProfileLeftover& leftover : kProfileLeftovers)
            EXPECT_EQ(QFileInfo::exists(ProfilesFolder() + leftover.Name), !leftover.Removed) << leftover.Name;
        EXPECT_TRUE(QFileInfo(ProfilesFolder() + ".profile-LnKxYz.tmp").isSymLink());
        EXPECT_TRUE(QFileInfo::exists(outside));
        EXPECT_TRUE(QFileInfo::exists(ProfilesFolder() + ".profile-DiRxYz.tmp/inner"));
    }

    QString outside;
};

TEST_F(ProfileLeftovers, AreNeverListedAndGoAtTheNextSave)
{
    THxInstanceList list;
    list.LoadAll();
    // Only the look-alike named ".conf" is a profile, and it is not ours.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(QFileInfo(list.GetItem(0)->FileName).fileName(), ".profile-AbCdEf.tmp.conf");
    list.AddNew(MakeTcpInstance("prod"));
    ASSERT_TRUE(list.GetItem(1)->SaveToFile());
    ExpectOnlyLeftoversRemoved();
}

TEST_F(ProfileLeftovers, GoAtStartUp)
{
    THxInstanceList::RemoveStagingFiles();
    ExpectOnlyLeftoversRemoved();
}

TEST_F(HxInstanceTest, ProfileBeyondTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    THxInstanceList list;
    THxInstance* instance = list.AddNew(MakeTcpInstance("prod"));
    ASSERT_TRUE(list.SaveAll());
    const QByteArray before = Read(instance->FileName);
    instance->Params.CertificateFilePath = QString(4096, u'p');
    {
        TFileSizeLimit limit(static_cast<rlim_t>(before.size() + 16));
        EXPECT_FALSE(instance->SaveToFile());
        EXPECT_FALSE(list.SaveAll());
    }
    EXPECT_EQ(Read(instance->FileName), before);
    EXPECT_EQ(QDir(ProfilesFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QFileInfo(instance->FileName).fileName()}));
}

// What the issue is about: the default action of SIGXFSZ kills a save midway.
TEST_F(HxInstanceTest, SaveKilledMidwayLeavesACopyThatTheNextSaveRemoves)
{
    THxInstanceList list;
    THxInstance* instance = list.AddNew(MakeTcpInstance("prod"));
    ASSERT_TRUE(list.SaveAll());
    const QString fileName = QFileInfo(instance->FileName).fileName();
    const QByteArray before = Read(instance->FileName);
    instance->Params.CertificateFilePath = QString(4096, u'p');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        setrlimit(RLIMIT_CORE, &limit);
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(before.size() + 16);
        setrlimit(RLIMIT_FSIZE, &limit);
        instance->SaveToFile();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Read(instance->FileName), before);
    const QStringList left = QDir(ProfilesFolder()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_GT(left.size(), 1) << "the killed save left no copy";

    THxInstanceList listed;
    listed.LoadAll();
    EXPECT_EQ(listed.Count(), 1);
    instance->Params.CertificateFilePath = "/short.p12";
    ASSERT_TRUE(instance->SaveToFile());
    EXPECT_EQ(QDir(ProfilesFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({fileName}));
}

} // namespace
