// The "components" and "containers" parts of an archive: what they give the
// document, and hostile parts refused with a clear message.

#include "QstTestSupport.h"
#include "support/qst/QstxBuilder.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/io/QstStructureReaders.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"

namespace {

class QstStructureReaders : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        InstallCalculationEngine();
        // Start-up fills the registry.
        QstComponentRegistry::Clear();
        QstComponentRegistry::RegisterStandardKinds();
        archive.Sheets({QStringLiteral("Main"), QStringLiteral("Site"), QStringLiteral("Other")});
    }
    void TearDown() override
    {
        QstComponentRegistry::Clear();
        QstLanguageTest::TearDown();
    }
    bool Load(QString& message)
    {
        TQstReader reader(q, false);
        return reader.LoadFromStream(archive.Pack(), message);
    }
    // No sheet keeps a group the document does not hold.
    void ExpectGroupsHeld()
    {
        for (int i = 0; i < q.Workbook().GetSheetCount(); ++i) {
            const TQstMultitabGroup* group = q.Workbook().QstSheet(i)->Group();
            bool held = group == nullptr;
            for (int k = 0; k < q.GetMultitabGroupCount() && !held; ++k)
                held = q.GetMultitabGroup(k) == group;
            EXPECT_TRUE(held) << i;
        }
    }

    QstxBuilder archive;
    TQuestionnaire q{TQuestionnaire::Answer};
};

TEST_F(QstStructureReaders, ComponentsPatternsAndGroupsLoad)
{
    archive.Parts["components.xml"] =
        "<components><components>"
        "<c t=\"e\" h=\"Name\" d=\"Your name\" m=\"1\"/>"
        "<c t=\"r\" h=\"Choice\"/>"
        "<c t=\"s\" h=\"Level\" min=\"5\"/>"
        "<c t=\"k\" h=\"Agree\">I agree</c>"
        "</components><other><c t=\"x\"/></other></components>";
    archive.Parts["containers.xml"] =
        "<containers><patterns>"
        "<p s=\"0\" name=\"Lines\" range=\"A2:B2\" addline=\"1\"><key><msgv>twice</msgv>"
        "<components><c i=\"0\"/></components></key></p>"
        "</patterns><multitabs><g name=\"Sites\" adddel=\"1\"><sheets><s i=\"1\"/></sheets></g></multitabs>"
        "<ignored><p s=\"9\"/></ignored></containers>";
    QString message;
    ASSERT_TRUE(Load(message)) << message.toStdString();
    ASSERT_EQ(q.GetComponentCount(), 4);
    EXPECT_EQ(q.GetComponent(0)->Name(), "Name");
    EXPECT_EQ(q.GetComponent(0)->DisplayName(), "Your name");
    EXPECT_TRUE(q.GetComponent(0)->IsMandatory());
    auto* radio = dynamic_cast<TQstComponentRadiogroup*>(q.GetComponent(1));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->Columns, 0);
    auto* bar = dynamic_cast<TQstComponentScrollBar*>(q.GetComponent(2));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Min, 5);
    EXPECT_EQ(bar->Max, 0);
    auto* box = dynamic_cast<TQstComponentCheckBox*>(q.GetComponent(3));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title, "I agree");

    auto* main = q.Workbook().QstSheet(0);
    ASSERT_EQ(main->GetPatternCount(), 1);
    const TQstPatternBuilder* lines = main->GetPattern(0);
    EXPECT_EQ(lines->Name, "Lines");
    EXPECT_EQ(lines->Model, ssRect(1, 2, 2, 2));
    EXPECT_TRUE(lines->AddLine);
    EXPECT_TRUE(lines->Key().Contains(q.GetComponent(0)));
    ASSERT_NE(lines->Key().MessageValue(), nullptr);
    EXPECT_EQ(lines->Key().MessageValue()->GetText(), "twice");

    ASSERT_EQ(q.GetMultitabGroupCount(), 1);
    TQstMultitabGroup* sites = q.FindMultitabGroup(QStringLiteral("sites"));
    ASSERT_NE(sites, nullptr);
    EXPECT_TRUE(sites->IsAddDeleteAllowed());
    // In answer mode a document without answers gets its groups' items as sheets of their own and the
    // masters leave the workbook (the answers reader's work): sheets are found by name, not by place.
    const auto sheet = [&](const char* name) { return q.Workbook().FindQstSheet(QString::fromLatin1(name)); };
    ASSERT_EQ(sites->Masters().size(), 1u);
    EXPECT_EQ(sites->Masters().front()->Name(), "Site");
    ASSERT_NE(sheet("Other"), nullptr);
    EXPECT_EQ(sheet("Other")->Group(), nullptr);
}

TEST_F(QstStructureReaders, HostilePartsAreClearErrors)
{
    struct Case {
        const char* part;
        const char* xml;
        const char* message;   // contained in the load's message
    };
    const Case cases[] = {
        {"components.xml", "<components><components><c t=\"x\"/></components></components>",
         "type de composant \"x\" inconnu"},
        {"components.xml", "<components><components><c t=\"ee\"/></components></components>",
         "type de composant \"ee\" inconnu"},
        {"components.xml", "<components><components><c h=\"no kind\"/></components></components>",
         "type de composant \"\" inconnu"},
        {"components.xml", "<components><components><c t=\"r\" cols=\"many\"/></components></components>", "many"},
        {"components.xml", "<components><components><c t=\"s\" max=\"99999999999\"/></components></components>",
         "99999999999"},
        {"components.xml", "<components><components><c t=\"e\">", "XML mal formé à la ligne 1, colonne 34 : le document est tronqué"},
        {"containers.xml", "<containers><patterns><p s=\"9\" range=\"A1:B1\"/></patterns></containers>",
         "la feuille n° 9 n'existe pas"},
        {"containers.xml", "<containers><patterns><p s=\"-1\" range=\"A1:B1\"/></patterns></containers>",
         "la feuille n° -1 n'existe pas"},
        {"containers.xml", "<containers><patterns><p s=\"0\" range=\"A:B\"/></patterns></containers>",
         "colonnes entières"},
        {"containers.xml", "<containers><patterns><p s=\"0\" range=\"A1:B2\" irange=\"A1:B3\"/></patterns></containers>",
         "(3 lignes) ne compte pas un nombre entier de lignes de motif (2 lignes chacune)"},
        {"containers.xml", "<containers><patterns><p s=\"0\" range=\"A1:B1\"><key><components><c i=\"5\"/>"
                           "</components></key></p></patterns></containers>",
         "renvoie au composant n° 5, qui n'existe pas"},
        {"containers.xml", "<containers><multitabs><g name=\"G\"/></multitabs></containers>",
         "Multi-onglet \"G\" sans feuilles"},
        {"containers.xml", "<containers><multitabs><g name=\"G\"><sheets><s i=\"3\"/></sheets></g></multitabs>"
                           "</containers>",
         "Multi-onglet \"G\" : la feuille n° 3 n'existe pas"},
        {"containers.xml", "<containers><multitabs><g name=\"G\"><sheets><s i=\"1\"/></sheets></g>"
                           "<g name=\"H\"><sheets><s i=\"2\"/><s i=\"1\"/></sheets></g></multitabs></containers>",
         "la feuille \"Site\" appartient déjà à un autre multi-onglet"},
        {"containers.xml", "<containers><multitabs><g name=\"G\"><sheets><s i=\"0\"/><s i=\"2\"/><s i=\"0\"/>"
                           "</sheets></g></multitabs></containers>",
         "figure deux fois"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const QByteArray kept = archive.Parts[c.part];
        archive.Parts[c.part] = c.xml;
        QString message;
        EXPECT_FALSE(Load(message));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        ExpectGroupsHeld();
        archive.Parts[c.part] = kept;
    }
}

// Lists are bounded: one element past the limit fails the part, and a
// component nested thousands deep fails on the XML reader's depth.
TEST_F(QstStructureReaders, ListsAndNestingAreBounded)
{
    QByteArray groups = "<containers><multitabs>";
    for (int i = 0; i <= TSAXContainersReader::MaxGroups; ++i)
        groups += "<g name=\"G" + QByteArray::number(i) + "\"><sheets/></g>";
    archive.Parts["containers.xml"] = groups + "</multitabs></containers>";
    QString message;
    EXPECT_FALSE(Load(message));
    EXPECT_EQ(message, QStringLiteral("Trop de multi-onglets : plus de %1").arg(TSAXContainersReader::MaxGroups));

    archive.Parts["containers.xml"] = "<containers/>";
    QByteArray deep = "<components><components><c t=\"e\">";
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    archive.Parts["components.xml"] = deep;
    EXPECT_FALSE(Load(message));
    EXPECT_TRUE(message.contains(QStringLiteral("des éléments imbriqués sur plus de 256 niveaux"))) << message.toStdString();
}

} // namespace
