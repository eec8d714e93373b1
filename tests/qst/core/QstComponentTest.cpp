/*
 * Checks the behaviour that questionnaire components share, then the cell information that answers
 * on a component's behalf. The tests create a component, add it to a questionnaire and keep the
 * pointer, so a change made through it shows in the next call on the document or cell. Properties
 * are addressed by index and carry their values as text in the current language, so the tests that
 * read or write that text choose the language first. The last tests cover completeness, the hint
 * text and cloning.
 */
#include "QstTestSupport.h"

#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

namespace {

class QstComponent : public QstLanguageTest {
protected:
    // GoogleTest builds a new fixture for each test, so names such as "Age" or "A" can be reused
    // without meeting a component from another test.
    TQuestionnaire q{TQuestionnaire::Answer};
};

TEST_F(QstComponent, DefaultsAndCommonXml)
{
    TTestComponent* c = NewComponent(q, QString());
    q.AddComponent(c);
    EXPECT_FALSE(c->IsMandatory());
    EXPECT_TRUE(c->IsCustomizable());
    EXPECT_FALSE(c->GetNotExportable());
    EXPECT_EQ(c->PropertyCount(), 6);
    // Both "1" and "true" read as true. An absent flag is written as false rather than left alone:
    // customizable was true on the new component and is false after this load.
    WithElement("<c h=\"Age\" d=\"Your age\" m=\"1\" ne=\"true\"/>", [&](TSAXElement& e) { c->LoadCommonFromXml(e); });
    EXPECT_EQ(c->Name(), "Age");
    EXPECT_EQ(c->DisplayName(), "Your age");
    EXPECT_TRUE(c->IsMandatory());
    EXPECT_FALSE(c->IsCustomizable());   // "c" absent
    EXPECT_TRUE(c->GetNotExportable());
    EXPECT_FALSE(c->GetNotImportable());
    // With an empty display name, the display text falls back to the component's name.
    c->SetDisplayName(QString());
    EXPECT_EQ(c->GetDisplayText(), "Age");
}

TEST_F(QstComponent, DesignerPropertiesInBothLanguages)
{
    TTestComponent* c = NewComponent(q, QStringLiteral("Age"));
    q.AddComponent(c);
    c->SetMandatory(true);
    // The position in these lists is the property index, shared with the editors array and with
    // the literal indices 2, 3 and 4 below; reordering the properties means changing them all.
    const QStringList french{"Entête", "Nom d'affichage", "Obligatoire", "Personnalisable", "Non exportable",
                             "Non importable"};
    const QStringList english{"Header", "Display Name", "Mandatory", "Customizable", "Not exportable",
                              "Not importable"};
    const int editors[] = {4, 0, 3, 3, 3, 3};
    InBoth([&](int language) {
        const bool fr = language == lgFrench;
        for (int i = 0; i < 6; ++i) {
            TQstPropertyRecord r;
            c->GetProperty(nullptr, 1, 1, i, r);
            EXPECT_EQ(r.Caption, (fr ? french : english)[i]);
            EXPECT_EQ(r.Editor, editors[i]);
            EXPECT_EQ(r.Owner, 2);
            EXPECT_TRUE(r.Visible);
        }
        // Boolean values come back as words: index 2 was set to true above, index 4 still has its
        // default of false.
        TQstPropertyRecord r;
        c->GetProperty(nullptr, 1, 1, 2, r);
        EXPECT_EQ(r.Value, fr ? "Oui" : "Yes");
        c->GetProperty(nullptr, 1, 1, 4, r);
        EXPECT_EQ(r.Value, fr ? "Non" : "No");
    });
    // A hyperlink component hides property 3, but asking for it still succeeds with Visible false.
    c->Kind = TssEditorKind::Hyperlink;
    TQstPropertyRecord r;
    c->GetProperty(nullptr, 1, 1, 3, r);
    EXPECT_FALSE(r.Visible);
    // These are the nearest indices outside 0 to 5. ADD_FAILURE is reached only if the call before
    // it does not throw.
    for (int bad : {-1, 6}) {
        try {
            c->GetProperty(nullptr, 1, 1, bad, r);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "TQstComponentDefinition.GetProperty");
        }
        // SetProperty has no index argument; it takes the index from the record.
        r.Index = bad;
        std::vector<int> changed;
        try {
            c->SetProperty(nullptr, 1, 1, r, changed);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "TQstComponentDefinition.SetProperty");
        }
    }
}

TEST_F(QstComponent, SetPropertyReadsBooleansInTheCurrentLanguage)
{
    TTestComponent* c = NewComponent(q, QStringLiteral("Age"));
    q.AddComponent(c);
    // The leftover 7 makes the emptiness check below meaningful: SetProperty must clear the list
    // even when it changes nothing.
    std::vector<int> changed{7};
    TQstPropertyRecord r;
    r.Index = 2;
    r.Value = QStringLiteral("Oui");
    Language(lgEnglish);
    EXPECT_FALSE(c->SetProperty(nullptr, 1, 1, r, changed));   // "Oui" is false in English: no change
    EXPECT_TRUE(changed.empty());
    EXPECT_FALSE(c->IsMandatory());
    Language(lgFrench);
    EXPECT_TRUE(c->SetProperty(nullptr, 1, 1, r, changed));
    EXPECT_TRUE(c->IsMandatory());
    // False here means the value was already set; the rename below also returns false when the
    // hook refuses it.
    EXPECT_FALSE(c->SetProperty(nullptr, 1, 1, r, changed));
    // Renames are asked of the document's hook.
    r.Index = 0;
    r.Value = QStringLiteral("Size");
    bool asked = false;
    // The hook answers through the accept reference. Setting it to false leaves the name as "Age",
    // and with no hook installed the same rename goes through.
    q.OnComponentRename = [&](TQstComponentDefinition& component, const QString& name, bool& accept) {
        asked = &component == c && name == "Size";
        accept = false;
    };
    EXPECT_FALSE(c->SetProperty(nullptr, 1, 1, r, changed));
    EXPECT_TRUE(asked);
    EXPECT_EQ(c->Name(), "Age");
    q.OnComponentRename = nullptr;
    EXPECT_TRUE(c->SetProperty(nullptr, 1, 1, r, changed));
    EXPECT_EQ(c->Name(), "Size");
}

TEST_F(QstComponent, CompletenessOfMandatoryCells)
{
    TQstSheet* sheet = q.Workbook().AddQstSheet(QStringLiteral("S"));
    TTestComponent* c = NewComponent(q, QStringLiteral("A"));
    q.AddComponent(c);
    c->SetMandatory(true);
    struct Case {
        const char* what;
        TssValuePtr value;
        bool complete;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing", nullptr, false});
    cases.push_back({"empty string", TssValue::CreateString(QString()), false});
    cases.push_back({"a space", TssValue::CreateString(QStringLiteral(" ")), true});
    cases.push_back({"zero", TssValue::CreateNumber(0), true});
    cases.push_back({"false", TssValue::CreateBoolean(false), true});
    // Case n lands on row n, so the two incomplete cells are on rows 1 and 2, which the checks
    // after the loop reuse.
    int row = 1;
    for (Case& c1 : cases) {
        // A null value is not written at all, so row 1 tests a cell that never received one.
        if (c1.value)
            sheet->Cells().Values().SetValue(1, row, std::move(c1.value));
        EXPECT_EQ(c->IsCellComplete(*sheet, 1, row), c1.complete) << c1.what;
        ++row;
    }
    // A row hidden by a header condition is complete, and so is any cell of an optional component.
    sheet->RowHeader().SetConditionHidden(0, true);   // row 1
    EXPECT_TRUE(c->IsCellComplete(*sheet, 1, 1));
    c->SetMandatory(false);
    EXPECT_TRUE(c->IsCellComplete(*sheet, 1, 2));
}

TEST_F(QstComponent, MandatoryHintOrder)
{
    TQuestionnaire design(TQuestionnaire::Design);
    // The document's mode decides the result. From "Hint" in English, the answer gives "Your age",
    // "Hint", "Mandatory" on three lines, while the design omits the display name.
    for (TQuestionnaire* doc : {&q, &design}) {
        TTestComponent* c = NewComponent(*doc, QStringLiteral("A"));
        doc->AddComponent(c);
        c->SetDisplayName(QStringLiteral("Your age"));
        c->SetMandatory(true);
        InBoth([&](int language) {
            const QString mandatory = language == lgFrench ? "Obligatoire" : "Mandatory";
            QString text;
            c->AppendMandatoryHint(text);
            EXPECT_EQ(text, doc == &q ? "Your age\r\n" + mandatory : mandatory);
            text = QStringLiteral("Hint");
            c->AppendMandatoryHint(text);
            EXPECT_EQ(text, doc == &q ? "Your age\r\nHint\r\n" + mandatory : "Hint\r\n" + mandatory);
        });
        c->SetMandatory(false);
        QString text;
        c->AppendMandatoryHint(text);
        EXPECT_EQ(text, doc == &q ? "Your age" : "");
    }
}

TEST_F(QstComponent, CellInformationAnswers)
{
    // With no component set, the information describes a locked cell that cannot be edited, yet
    // still counts as exported.
    TssQstCellInfo info;
    EXPECT_EQ(info.GetEditorKind(), TssEditorKind::NotEditable);
    EXPECT_FALSE(info.HoldsInput());
    EXPECT_TRUE(info.IsLocked());
    EXPECT_TRUE(info.IsExported());
    EXPECT_EQ(info.GetDefaultValue(), nullptr);
    TTestComponent* c = NewComponent(q, QStringLiteral("A"));
    q.AddComponent(c);
    info.SetComponent(c);
    EXPECT_EQ(info.GetEditorKind(), TssEditorKind::Text);
    EXPECT_TRUE(info.HoldsInput());
    EXPECT_FALSE(info.IsLocked());
    ASSERT_NE(info.GetDefaultValue(), nullptr);
    EXPECT_EQ(info.GetDefaultValue()->GetText(), "init");
    c->SetNotExportable(true);
    EXPECT_FALSE(info.IsExported());
    c->Input = false;
    EXPECT_TRUE(info.IsLocked());
    c->Control = true;
    EXPECT_FALSE(info.HoldsInput());
    // Scroll state only for scroll bars.
    info.SetScrollPressed(1, true);
    EXPECT_EQ(info.GetScrollState(), 0);
    c->Kind = TssEditorKind::ScrollBar;
    // The press is repeated because the first one was made while the component was still a text
    // editor.
    info.SetScrollPressed(1, true);
    EXPECT_EQ(info.GetScrollState(), 2);
    info.ResetScrollState();
    EXPECT_EQ(info.GetScrollState(), 0);
    info.SetContent(QByteArray("data"));
    // Clone returns a raw pointer that the caller must delete, hence the unique_ptr. Its argument
    // decides whether the content is copied; the full copy also points to the same component.
    std::unique_ptr<TssCustomCellInfo> withData(info.Clone(true));
    std::unique_ptr<TssCustomCellInfo> without(info.Clone(false));
    EXPECT_EQ(static_cast<TssQstCellInfo*>(withData.get())->Content(), "data");
    EXPECT_EQ(static_cast<TssQstCellInfo*>(withData.get())->Component(), c);
    EXPECT_TRUE(static_cast<TssQstCellInfo*>(without.get())->HasNoContent());
}

} // namespace
