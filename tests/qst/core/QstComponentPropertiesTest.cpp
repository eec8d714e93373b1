// The designer's property lists where they hang on the cell or on other
// lines: the hyperlink's formula, the attachment's lines with their
// visibility, and the mandatory flag of a component of its pattern's key.
#include "QstSheetFixture.h"

#include "qst/core/document/QstComponents.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssBasedObject.h"

#include <vector>

namespace {

class QstComponentProperties : public QstSheetTest {
protected:
    struct TShownLine {
        QString Caption;
        QString Value;
        int Editor = 0;
        bool Visible = true;
        bool ReadOnly = false;
    };

    // The lines the list shows for the component at the cell, after the common six.
    static std::vector<TShownLine> OwnLines(const TQstComponentDefinition& c, TssSheet* at, int col, int row)
    {
        std::vector<TShownLine> lines;
        for (int i = TQstComponentDefinition::BasePropertyCount; i < c.PropertyCount(); ++i) {
            TQstPropertyRecord r;
            c.GetProperty(at, col, row, i, r);
            EXPECT_EQ(r.Index, i);
            EXPECT_EQ(r.Owner, TQstPropertyRecord::Component);
            lines.push_back({r.Caption, r.Value, r.Editor, r.Visible, r.ReadOnly});
        }
        return lines;
    }
    static QStringList Column(const std::vector<TShownLine>& lines, QString TShownLine::*field)
    {
        QStringList texts;
        for (const TShownLine& line : lines)
            texts << line.*field;
        return texts;
    }
    static std::vector<bool> Shown(const std::vector<TShownLine>& lines)
    {
        std::vector<bool> shown;
        for (const TShownLine& line : lines)
            shown.push_back(line.Visible);
        return shown;
    }
    // Sets the own line `line` (0 the first after the common six) as the list
    // does; `changed` gets the own lines it reports.
    bool SetOwn(TQstComponentDefinition& c, int line, const QString& value, std::vector<int>* changed = nullptr)
    {
        const int b = TQstComponentDefinition::BasePropertyCount;
        TQstPropertyRecord r;
        r.Index = b + line;
        r.Value = value;
        std::vector<int> reported;
        const bool done = c.SetProperty(sheet, 1, 1, r, reported);
        if (changed) {
            changed->clear();
            for (int index : reported)
                changed->push_back(index - b);
        }
        return done;
    }
};

TEST_F(QstComponentProperties, AttachmentLinesInBothLanguagesWithTheirVisibility)
{
    auto* a = Bind<TQstComponentAttachment>(1, 1, QStringLiteral("File"));
    const QStringList french{"Lecture seule", "Réponse", "Type de fichiers", "Taille maximale (Mo)",
                             "Icône de sauvegarde", "Afficher l'image pour les fichiers graphiques",
                             "Garder les proportions", "Etendre l'image"};
    const QStringList english{"Readonly", "Answer", "File Type", "Maxi file size (MB)", "Save icon",
                              "Display image from graphic files", "Keep proportions", "Strech"};
    InBoth([&](int language) {
        const bool fr = language == lgFrench;
        const std::vector<TShownLine> lines = OwnLines(*a, sheet, 1, 1);
        EXPECT_EQ(Column(lines, &TShownLine::Caption), fr ? french : english);
        std::vector<int> editors;
        for (const TShownLine& line : lines)
            editors.push_back(line.Editor);
        EXPECT_EQ(editors, (std::vector<int>{3, 3, 12, 2, 3, 3, 3, 3}));
        // A new attachment: part of the answer, its save icon shown, no image.
        const QString yes = fr ? "Oui" : "Yes", no = fr ? "Non" : "No";
        EXPECT_EQ(Column(lines, &TShownLine::Value), (QStringList{no, yes, "", "0", yes, no, no, no}));
        EXPECT_EQ(Shown(lines), (std::vector<bool>{true, true, true, true, true, true, false, false}));
    });

    std::vector<int> changed;
    // The image lines show with the image, and its change reports them.
    EXPECT_TRUE(SetOwn(*a, 5, QStringLiteral("Oui"), &changed));
    EXPECT_EQ(changed, (std::vector<int>{6, 7}));
    EXPECT_TRUE(a->DrawImageInsteadOfIcon);
    EXPECT_TRUE(SetOwn(*a, 6, QStringLiteral("Oui")));
    EXPECT_TRUE(SetOwn(*a, 7, QStringLiteral("Oui")));
    EXPECT_TRUE(a->KeepImageProportion && a->Stretch);
    // "Non" to the save icon hides it.
    EXPECT_TRUE(SetOwn(*a, 4, QStringLiteral("Non")));
    EXPECT_TRUE(a->NoSaveIcon);
    EXPECT_FALSE(SetOwn(*a, 4, QStringLiteral("Non")));
    // The size is a number of at least 0.
    EXPECT_FALSE(SetOwn(*a, 3, QStringLiteral("-1")));
    EXPECT_FALSE(SetOwn(*a, 3, QStringLiteral("big")));
    EXPECT_TRUE(SetOwn(*a, 3, QStringLiteral("2")));
    EXPECT_EQ(a->MaxSize, 2);
    EXPECT_TRUE(SetOwn(*a, 2, QStringLiteral("*.pdf")));
    EXPECT_EQ(a->FileFilter, "*.pdf");
    EXPECT_TRUE(SetOwn(*a, 1, QStringLiteral("Non")));
    EXPECT_FALSE(a->PartOfAnswer);
    // A file the questionnaire gives has no type nor size to choose.
    EXPECT_TRUE(SetOwn(*a, 0, QStringLiteral("Oui"), &changed));
    EXPECT_EQ(changed, (std::vector<int>{2, 3}));
    const std::vector<TShownLine> lines = OwnLines(*a, sheet, 1, 1);
    EXPECT_EQ(Column(lines, &TShownLine::Value), (QStringList{"Oui", "Non", "*.pdf", "2", "Non", "Oui", "Oui", "Oui"}));
    EXPECT_EQ(Shown(lines), (std::vector<bool>{true, true, false, false, true, true, true, true}));
}

// The hyperlink's one line shows the formula of the cell's link, and only shows it.
TEST_F(QstComponentProperties, HyperlinkLineShowsTheCellsLinkFormula)
{
    auto* link = Bind<TQstComponentHyperlink>(4, 4, QStringLiteral("Link"));
    auto made = std::make_unique<TssHyperlink>(TssCell(sheet, 4, 4));
    made->SetFormulaText(QStringLiteral("=\"https://example.org\""), q.Workbook().FormatSettings(), flEN);
    TssCell(sheet, 4, 4).SetHyperlink(sheet->AddHyperlink(std::move(made)));
    InBoth([&](int language) {
        const std::vector<TShownLine> lines = OwnLines(*link, sheet, 4, 4);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].Caption, language == lgFrench ? "Hyperlien" : "Hyperlink");
        EXPECT_EQ(lines[0].Value, "=\"https://example.org\"");
        EXPECT_EQ(lines[0].Editor, TQstPropertyRecord::FreeText);
        EXPECT_TRUE(lines[0].ReadOnly);
        EXPECT_TRUE(lines[0].Visible);
    });
    // A cell without a link shows an empty formula.
    EXPECT_EQ(OwnLines(*link, sheet, 5, 5).at(0).Value, QString());
    EXPECT_FALSE(SetOwn(*link, 0, QStringLiteral("=\"https://elsewhere.example\"")));
    EXPECT_EQ(OwnLines(*link, sheet, 4, 4).at(0).Value, "=\"https://example.org\"");
}

// "Obligatoire" is read-only for a component of the key of its cell's
// pattern, on every item; another component of the pattern, or the same
// component outside any pattern, keeps it open.
TEST_F(QstComponentProperties, MandatoryIsReadOnlyForAComponentOfItsCellsPatternKey)
{
    auto* name = Bind<TQstComponentEdit>(3, 5, QStringLiteral("Name"));
    auto* city = Bind<TQstComponentEdit>(4, 5, QStringLiteral("City"));
    TQstPatternBuilder* pattern = Pattern(QStringLiteral("<p s=\"0\" name=\"P\" range=\"C5:D5\"/>"));
    ASSERT_NE(pattern, nullptr);
    pattern->Key().AddComponent(name);
    pattern->AppendItems(1);
    const struct {
        const char* Name;
        TQstComponentDefinition* Component;
        int Col, Row;
        bool ReadOnly;
    } cases[] = {
        {"key, first item", name, 3, 5, true},
        {"key, second item", name, 3, 6, true},
        {"not in the key", city, 4, 5, false},
        {"outside the pattern", name, 3, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TQstPropertyRecord r;
        c.Component->GetProperty(sheet, c.Col, c.Row, 2, r);
        EXPECT_EQ(r.Caption, "Obligatoire");
        EXPECT_EQ(r.ReadOnly, c.ReadOnly);
        EXPECT_TRUE(r.Visible);
    }
}

} // namespace
