// Writes or updates one server-instance profile the way the program's
// instance form does, for the local demo:
//   hxdemoprofile --name NAME --port N [--login LOGIN]...
// The profile (TCP to 127.0.0.1, no TLS) remembers the logins given, the
// first one as its last login; the other profiles are left as they are. The
// instance chosen last is set to this one when none is. Prints the
// profile's file name.

#include "common/system/PlatformFolders.h"
#include "hxclient/profiles/HxInstanceList.h"

#include <QDir>
#include <QFileInfo>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString name;
    int port = 0;
    QStringList logins;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const QString& value = args.at(i + 1);
        if (args.at(i) == QLatin1String("--name"))
            name = value;
        else if (args.at(i) == QLatin1String("--port"))
            port = value.toInt();
        else if (args.at(i) == QLatin1String("--login"))
            logins << value;
        else
            name.clear();
    }
    if (name.isEmpty() || port <= 0 || port > 65535 || args.size() % 2 != 0) {
        std::fputs("usage: hxdemoprofile --name NAME --port N [--login LOGIN]...\n", stderr);
        return 2;
    }
    THxInstanceList list;
    list.LoadAll();
    THxInstance* instance = list.FindByName(name);
    if (!instance) {
        auto created = std::make_unique<THxInstance>();
        created->Params.Name = name;
        instance = list.AddNew(std::move(created));
    }
    THxInstanceParams& p = instance->Params;
    p.UseHTTP = false;
    p.URL.clear();
    p.Server = QStringLiteral("127.0.0.1");
    p.Port = port;
    p.SecurityMode = smNone;
    p.UseClientCertificate = false;
    p.CertificateFilePath.clear();
    p.CertificatePassword.clear();
    // The last login the user chose stays the selected one.
    const QString last = instance->LastLogin ? instance->LastLogin->LoginName : QString();
    for (const QString& login : logins)
        if (!instance->Logins.FindByName(login))
            instance->Logins.Add(login);
    if (!last.isEmpty())
        instance->SelectLogin(last);
    else if (!logins.isEmpty())
        instance->SelectLogin(logins.first());
    // Only this profile is written: the folders first, as the program's list
    // makes them (private), then the one file.
    const QString folder = QDir::cleanPath(list.Folder());
    if (!EnsurePrivateFolder(QFileInfo(folder).path()) || !EnsurePrivateFolder(folder) || !instance->SaveToFile()) {
        std::fprintf(stderr, "hxdemoprofile: cannot write %s\n", qPrintable(instance->FileName));
        return 1;
    }
    if (THxInstanceList::LoadLastInstance().isEmpty() && !THxInstanceList::SaveLastInstance(name)) {
        std::fputs("hxdemoprofile: cannot write the instance chosen last\n", stderr);
        return 1;
    }
    std::printf("%s\n", qPrintable(instance->FileName));
    return 0;
}
