// Requests that carry a password never reach the program's log, whatever
// the server answers.

#include "CatalogueFixture.h"

#include "hxclient/commands/HxEditCommands.h"
#include "hxclient/commands/HxInsertCommands.h"
#include "hxclient/objects/HxUser.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include "common/settings/MemorySettingsStore.h"
#include "common/settings/TestFolders.h"

#include <QFile>

#include <functional>

namespace {

class SecretRequestsTest : public CatalogueTest {
protected:
    void TearDown() override
    {
        // The module goes before the base class cleans up, and before m_folders, which as a member
        // lives until the fixture is destroyed.
        FreeProgramModule();
        CatalogueTest::TearDown();
    }
    TTestFolders m_folders;
};

TEST_F(SecretRequestsTest, UserCommandsLeaveNoBodyInTheLog)
{
    TOmbModuleHXClient* module = CreateProgramModule(m_folders.Folders, std::make_shared<TMemorySettingsStore>());
    THxUser user(21);
    user.Login = QStringLiteral("carol-login");
    user.NewPassword = QStringLiteral("Secret-Pa55");
    // Makers rather than commands, because each reply below needs a new command. The commands hold
    // a plain pointer to `user`, which outlives them.
    const std::function<std::unique_ptr<THxCommand>()> makers[] = {
        [&] {
            auto c = std::make_unique<THxCommandInsertUser>();
            c->User = &user;
            return c;
        },
        [&] {
            auto c = std::make_unique<THxCommandEditUser>(21);
            c->User = &user;
            return c;
        },
    };
    QStringList sent;
    for (const auto& make : makers) {
        // Two makers and three replies leave six requests in `sent`.
        for (const char* reply : {"OK\t5", "ERR\t3001\tRefused", "NPR\t"}) {
            const auto command = make();
            Run(*command, QString::fromLatin1(reply));
            sent << LastRequest().Text;
        }
    }
    // Without this line, an empty or unwritten log would pass the checks for absence below.
    ProgramLog(0, QStringLiteral("end of the exchanges"));
    QFile log(module->GetLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("end of the exchanges")));
    for (const QString& request : sent) {
        ASSERT_TRUE(request.contains(QStringLiteral("CypheredPwd")));
        // Takes the text between the tags: in "<CypheredPwd>abc</CypheredPwd>" the first cut gives
        // "abc</" and the second "abc".
        const QString cipher = request.section(QStringLiteral("CypheredPwd>"), 1, 1).section(u'<', 0, 0);
        // An empty string is contained in any text, so the check that follows would mean nothing
        // without this one.
        ASSERT_FALSE(cipher.isEmpty());
        EXPECT_FALSE(text.contains(cipher));
    }
    // The login and the element names are looked for too, so a body logged without its password
    // would also be noticed.
    for (const char* secret : {"carol-login", "CypheredPwd", "CypheredInit", "Secret-Pa55"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
}

} // namespace
