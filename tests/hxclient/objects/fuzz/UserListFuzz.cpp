// libFuzzer target of the user-list reply (THxCommandListUser::GetUsers): the
// input is the reply's payload, read as the command reads it
// (THxUserList::LoadFromXml through the bounded reply parse). Whatever the
// payload, it is read or refused with a message, never a crash, a leak or a
// hang; and each user read is written back as the user editor writes it and
// read again to the same fields.
//
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes seeds there: the
// lists the fake server sends, and hostile ones.

#include "qst/core/fuzz/QstFuzzSeeds.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxUserList.h"
#include "hxclient/xml/HxXmlDocument.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const std::vector<std::pair<const char*, QByteArray>> seeds = {
        {"fake_server",
         "3\t<Users><Item><UId>1</UId><Login>admin</Login><Identifier>Administrateur</Identifier>"
         "<EMail>admin@example.org</EMail><Privilege>1</Privilege><IsGest>1</IsGest><Locked>0</Locked>"
         "<MustChangePwd>0</MustChangePwd></Item><Item><UId>2</UId><Login>dan</Login><Identifier>Dan</Identifier>"
         "<EMail/><Privilege>0</Privilege><IsGest>0</IsGest><RightsCount>2</RightsCount><Locked>1</Locked>"
         "<MustChangePwd>1</MustChangePwd></Item></Users>"},
        {"short", "<Users><Item><UId>9</UId><Login>dan</Login></Item></Users>"},
        {"empty", "\t<Users/>"},
        {"not_item", "1\t<Users><User/></Users>"},
        {"wrong_root", "<Groups><Item/></Groups>"},
        {"out_of_range", "<Users><Item><UId>99999999999999999999</UId><Privilege>-7</Privilege>"
                         "<MustChangePwd>yes</MustChangePwd><Login> a&amp;b </Login></Item></Users>"},
        {"nested", "<Users><Item><Login><Login>x</Login></Login><UId>1<x/>2</UId></Item></Users>"},
    };
    WriteQstFuzzSeeds(folder, seeds, QStringLiteral(".txt"));
}

[[noreturn]] void Fail(const THxUser& read, const char* field)
{
    std::fprintf(stderr, "user %lld (%s) reads back with another %s\n", static_cast<long long>(read.Id),
                 read.Login.toUtf8().constData(), field);
    std::abort();
}

// The user as the editor writes it, read again.
void CheckWrittenBack(const THxUser& read)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    const THxXmlNode node = doc->CreateDocumentElement(u"Item");
    read.SaveToXml(node);
    THxUser again;
    again.LoadFromXml(node);
    if (again.Id != read.Id)
        Fail(read, "id");
    if (again.Login != read.Login)
        Fail(read, "login");
    if (again.Identifier != read.Identifier)
        Fail(read, "identifier");
    if (again.EMail != read.EMail)
        Fail(read, "e-mail");
    if (again.Privilege != read.Privilege)
        Fail(read, "privilege");
    if (again.MustChangePwd != read.MustChangePwd)
        Fail(read, "password change flag");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartQstFuzzTarget(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString payload = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::unique_ptr<THxUserList> users = DecodeListAs<THxUserList>(AfterFirstTab(payload), u"Users", error);
    if (!users)
        return 0;
    for (int i = 0; i < users->Count(); ++i)
        CheckWrittenBack(*users->GetItem(i));
    return 0;
}
