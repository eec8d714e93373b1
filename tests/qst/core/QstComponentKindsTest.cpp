/*
 * Tests the kinds of questionnaire component through one fixture: how each is created from its
 * code, checks typed text, computes positions, survives XML and takes edits from the designer. The
 * fixture shares a questionnaire in answer mode, one sheet and French format settings, and fills
 * the component registry before each test. A component made by a test is added to that
 * questionnaire and then asked about cell (1, 1), so lists and inputs put in that cell decide the
 * results. Messages are compared word for word in French and English. The designer tests use a
 * second questionnaire in design mode, where property changes go through the same call as a list
 * of lines would make.
 */
#include "QstTestSupport.h"

#include "common/text/DateTimeScanner.h"
#include "common/text/FormatDateTime.h"
#include "common/text/LocaleFormats.h"
#include "common/xml/SimpleXMLWriter.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssDataSource.h"

#include <QProcess>
#include <QTemporaryDir>

#include <climits>

namespace {

// The two locales differ where the tests need it: France writes 1,5 and 01/01/2020, the United
// States 1.5 and 1/1/2020.
constexpr TLocaleId kFrance = 0x040C;
constexpr TLocaleId kUnitedStates = 0x0409;

class QstComponentKinds : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        // Must come before Locale(), which overwrites the global settings; saved later, the French
        // settings would be kept as the ones to restore.
        saved = GetGlobalFormatSettings();
        // The registry is static and outlives a test, so it is emptied first and then holds just
        // the standard kinds.
        QstComponentRegistry::Clear();
        QstComponentRegistry::RegisterStandardKinds();
        sheet = q.Workbook().AddQstSheet(QStringLiteral("S"));
        Locale(kFrance);
    }
    void TearDown() override
    {
        QstComponentRegistry::Clear();
        SetGlobalFormatSettings(saved);
        QstLanguageTest::TearDown();
    }
    // Changes the workbook's settings and the global ones together, so that parsing in the sheet
    // and texts shown to the user agree on one locale.
    void Locale(TLocaleId locale)
    {
        TFormatSettings settings;
        GetLocaleFormatSettings(locale, settings);
        q.Workbook().SetFormatSettings(settings);
        SetGlobalFormatSettings(settings);
    }
    // Names the component and adds it to the shared questionnaire. Several components of one test
    // may keep the default name "C". The tests do not delete the pointer they get.
    template <typename T>
    T* Make(const QString& name = QStringLiteral("C"))
    {
        auto* c = new T(&q);
        c->SetName(name);
        q.AddComponent(c);
        return c;
    }
    // Hangs the items on the cell, not on a component, so every component checked at that cell
    // works with the same list.
    void FixedList(int col, int row, const QStringList& items)
    {
        TssCell cell(sheet, col, row);
        cell.SetDataSource(sheet->AddDataSource(TssDataSource::CreateFixedList(cell, items)));
    }
    // Validates the text as if typed in cell (1, 1) and hands back the message, so that a caller
    // can compare its wording. An unexpected verdict is recorded with the text, and the test goes
    // on.
    static QString Check(const TQstComponentDefinition& c, TssSheet* s, const QString& text, bool expected)
    {
        QString message;
        EXPECT_EQ(c.ValidateText(text, s, 1, 1, message), expected) << text.toStdString();
        return message;
    }

    TFormatSettings saved;
    TQuestionnaire q{TQuestionnaire::Answer};
    // Comes from the workbook of q and is set anew by SetUp.
    TQstSheet* sheet = nullptr;
};

TEST_F(QstComponentKinds, RegistryMakesEachKindByItsCode)
{
    struct Row {
        const char* code;
        const char* french;
        const char* english;
        TssEditorKind cell;
        // The value kind is 0 where the input has no type of its own, 1 for an integer, 3 for a
        // date and 4 for a time.
        int valueKind;
        // The scroll bar is the one kind that accepts input and yet cannot be mandatory; the
        // control and the hyperlink can do neither.
        bool canBeMandatory, acceptsInput;
    };
    const Row rows[] = {
        {"e", "Boîte de saisie", "Edit Box", TssEditorKind::Text, 0, true, true},
        {"c", "Liste déroulante", "Drop-down list", TssEditorKind::DropDownList, 0, true, true},
        {"k", "Case à cocher", "Checkbox", TssEditorKind::CheckBox, 0, true, true},
        {"r", "Groupe de boutons radio", "Radiogroup", TssEditorKind::RadioGroup, 0, true, true},
        {"o", "Contrôle", "Control", TssEditorKind::NotEditable, 0, false, false},
        {"d", "Date", "Date", TssEditorKind::Date, 3, true, true},
        {"t", "Heure", "Time", TssEditorKind::Time, 4, true, true},
        {"h", "Hyperlien", "Hyperlink", TssEditorKind::Hyperlink, 0, false, false},
        {"a", "Pièce jointe", "Attachment", TssEditorKind::Attachment, 0, true, true},
        {"s", "Barre de défilement", "Scroll bar", TssEditorKind::ScrollBar, 1, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        TQstComponentDefinition* c = QstComponentRegistry::CreateComponent(QString::fromLatin1(r.code), &q);
        q.AddComponent(c);
        EXPECT_EQ(c->TypeChar(), QLatin1Char(r.code[0]));
        EXPECT_EQ(c->GetCellKind(), r.cell);
        EXPECT_EQ(c->GetValueKind(), r.valueKind);
        EXPECT_EQ(c->CanBeMandatory(), r.canBeMandatory);
        EXPECT_EQ(c->AcceptsInput(), r.acceptsInput);
        // Asked of every kind, including those that cannot be mandatory: these must ignore the
        // request, so the flag read back equals canBeMandatory.
        c->SetMandatory(true);
        EXPECT_EQ(c->IsMandatory(), r.canBeMandatory);
        // The names hold accented letters, so they are read as UTF-8; the one-letter codes are
        // plain Latin-1.
        InBoth([&](int language) { EXPECT_EQ(c->GetKindName(), QString::fromUtf8(language == lgFrench ? r.french : r.english)); });
    }
    // An unknown letter, a known letter doubled, no letter and a known letter in the wrong case.
    // "ee" would pass if only the first character were read, and "E" if case were ignored.
    for (const char* bad : {"x", "ee", "", "E"}) {
        try {
            QstComponentRegistry::CreateComponent(QString::fromLatin1(bad), &q);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("type de composant \"%1\" inconnu").arg(QLatin1String(bad)));
        }
        Language(lgEnglish);
        try {
            QstComponentRegistry::CreateComponent(QString::fromLatin1(bad), &q);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Unknown component type ") + QString::fromLatin1(bad));
        }
        // The next code expects its first message in French again.
        Language(lgFrench);
    }
    // A control is an editable text in design mode only.
    TQuestionnaire design(TQuestionnaire::Design);
    // These components are local and not added to the questionnaire. They are declared after it,
    // so they are destroyed before the object they point to.
    TQstComponentControl control(&design);
    EXPECT_EQ(control.GetCellKind(), TssEditorKind::Text);
    TQstComponentHyperlink link(&design);
    EXPECT_FALSE(link.IsCustomizable());
    // A hyperlink refuses the setting without an error: the flag still reads false.
    link.SetCustomizable(true);
    EXPECT_FALSE(link.IsCustomizable());
    // The check box starts false, the scroll bar at its default position.
    TQstComponentScrollBar bar(&design);
    bar.Min = 10;
    bar.Max = 20;
    // Kind 1 starts the bar at its maximum, here 20.
    bar.DefaultKind = 1;
    EXPECT_EQ(bar.CreateInitialValue()->AsNumber(), 20);
    EXPECT_TRUE(TQstComponentCheckBox(&design).CreateInitialValue()->IsBoolean());
}

TEST_F(QstComponentKinds, EditAndComboChecks)
{
    auto* combo = Make<TQstComponentCombo>(QStringLiteral("Answer"));
    combo->ManualInput = true;
    combo->Constraint.Kind = TQstEditConstraint::Integer;
    // The integer constraint gives the combo its value kind only while manual input is on; with it
    // off, the same constraint counts for nothing and the kind is 0.
    EXPECT_EQ(combo->GetValueKind(), 1);
    EXPECT_TRUE(combo->HasTypedValue());
    Check(*combo, sheet, QStringLiteral("12"), true);
    InBoth([&](int language) {
        EXPECT_EQ(Check(*combo, sheet, QStringLiteral("1,5"), false),
                  language == lgFrench ? "1,5 n'est pas une valeur entière." : "1,5 is not an integer value.");
    });
    // Without manual input the text must be one of the cell's items, whatever its case.
    combo->ManualInput = false;
    EXPECT_EQ(combo->GetValueKind(), 0);
    EXPECT_FALSE(combo->HasTypedValue());
    FixedList(1, 1, {QStringLiteral("Yes"), QStringLiteral("No")});
    Check(*combo, sheet, QStringLiteral("yes"), true);
    // An empty text passes although it is not among the items.
    Check(*combo, sheet, QString(), true);
    // The message must quote the display name, "Réponse", rather than the name "Answer".
    combo->SetDisplayName(QStringLiteral("Réponse"));
    InBoth([&](int language) {
        EXPECT_EQ(Check(*combo, sheet, QStringLiteral("Maybe"), false),
                  language == lgFrench ? "\"Maybe\" n'appartient pas à l'ensemble des valeurs possibles de \"Réponse\"."
                                       : "\"Maybe\" does not belong to all possible values of \"Réponse\".");
    });
    // A radio group takes only its items too; without "cols" it has none.
    auto* radio = Make<TQstComponentRadiogroup>(QStringLiteral("R"));
    // The radio group finds the list already set on cell (1, 1) for the combo. "NO" matches "No"
    // whatever its case, while "N" shows that the start of an item is not enough.
    Check(*radio, sheet, QStringLiteral("NO"), true);
    EXPECT_FALSE(Check(*radio, sheet, QStringLiteral("N"), false).isEmpty());
    WithElement("<c/>", [&](TSAXElement& e) { radio->LoadKindFromXml(e); });
    EXPECT_EQ(radio->Columns, 0);
    // A numeric edit: a decimal in the workbook's settings, a percentage as a number.
    auto* edit = Make<TQstComponentEdit>();
    edit->Constraint.Kind = TQstEditConstraint::Numeric;
    EXPECT_EQ(edit->GetMaxLength(), 0);
    Check(*edit, sheet, QStringLiteral("1,5"), true);
    Check(*edit, sheet, QStringLiteral("15%"), true);
    // The same component now follows the other locale: the point becomes the decimal sign and
    // "1,5" is refused.
    Locale(kUnitedStates);
    Check(*edit, sheet, QStringLiteral("1.5"), true);
    Check(*edit, sheet, QStringLiteral("1,5"), false);
}

TEST_F(QstComponentKinds, DateAndTimeBoundsAreInclusive)
{
    auto* date = Make<TQstComponentDate>();
    TDateTime from = 0, to = 0;
    const TFormatSettings fr = q.Workbook().FormatSettings();
    // The bounds come from these two parses, so a failure stops the test here instead of
    // misleading every check below.
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/01/2020"), from, fr));
    ASSERT_TRUE(TryStrToDate(QStringLiteral("31/12/2020"), to, fr));
    date->Min = from;
    date->Max = to;
    date->MinSet = date->MaxSet = true;
    Check(*date, sheet, QStringLiteral("01/01/2020"), true);
    Check(*date, sheet, QStringLiteral("31/12/2020"), true);
    // The day lies within the bounds, but the time part makes the text no valid date. The message
    // then has two parts joined by a carriage return: the refusal and the allowed range.
    InBoth([&](int language) {
        EXPECT_EQ(Check(*date, sheet, QStringLiteral("15/06/2020 10:00"), false),
                  language == lgFrench
                      ? "\"15/06/2020 10:00\" ne représente pas une date valide.\rLa date doit être comprise entre le "
                        "01/01/2020 et le 31/12/2020"
                      : "\"15/06/2020 10:00\" does not represent a valid date.\rThe date must be between 01/01/2020 and "
                        "31/12/2020");
        EXPECT_EQ(date->GetHint(), language == lgFrench ? "entre le 01/01/2020 et le 31/12/2020"
                                                        : "between 01/01/2020 and 31/12/2020");
    });
    // A valid date outside the range gets the range sentence alone.
    EXPECT_EQ(Check(*date, sheet, QStringLiteral("01/01/2021"), false),
              "La date doit être comprise entre le 01/01/2020 et le 31/12/2020");
    // Max keeps its value but no longer counts, so the message turns to the one-sided form.
    date->MaxSet = false;
    EXPECT_EQ(Check(*date, sheet, QStringLiteral("31/12/2019"), false), "La date ne peut pas être inférieure au 01/01/2020.");
    // The hints follow the user's locale.
    Locale(kUnitedStates);
    Language(lgEnglish);
    EXPECT_EQ(date->GetHint(), "must be greater than or equal to " + DateToStr(from, GetGlobalFormatSettings()));
    // The American short date has no leading zeros; the check leaves the form of the year open.
    EXPECT_TRUE(date->GetHint().contains(QLatin1String("1/1/"))) << date->GetHint().toStdString();
    Language(lgFrench);
    Locale(kFrance);

    // A time checks only the time of day, of a full date-time too.
    auto* time = Make<TQstComponentTime>();
    // Times are fractions of a day: 9/24 = 0.375 is 09:00 and 11/24, about 0.458, is 11:00.
    time->Min = 9.0 / 24;
    time->Max = 11.0 / 24;
    time->MinSet = time->MaxSet = true;
    // Only the fraction 10/24, about 0.417, is compared. With its whole days left in, the value
    // would be far above the maximum.
    Check(*time, sheet, QStringLiteral("15/06/2020 10:00"), true);
    Check(*time, sheet, QStringLiteral("09:00"), true);
    InBoth([&](int language) {
        EXPECT_EQ(Check(*time, sheet, QStringLiteral("12:00"), false),
                  language == lgFrench ? "L'heure doit être comprise entre 09:00:00 et 11:00:00"
                                       : "The time must be between 09:00:00 and 11:00:00");
        EXPECT_EQ(Check(*time, sheet, QStringLiteral("noon"), false),
                  language == lgFrench ? "\"noon\" ne représente pas une heure valide.\rL'heure doit être comprise entre "
                                         "09:00:00 et 11:00:00"
                                       : "\"noon\" does not represent a valid time.\rThe time must be between 09:00:00 "
                                         "and 11:00:00");
    });
}

TEST_F(QstComponentKinds, ControlAndScrollBar)
{
    auto* control = Make<TQstComponentControl>();
    // A maximum length of 0 means no limit, so 300 characters pass; with 3, the four of "abcd" do
    // not.
    control->MaxLength = 0;
    Check(*control, sheet, QString(300, QLatin1Char('x')), true);
    control->MaxLength = 3;
    InBoth([&](int language) {
        EXPECT_EQ(Check(*control, sheet, QStringLiteral("abcd"), false),
                  language == lgFrench ? "\"abcd\" dépasse 3 caractères." : "\"abcd\" exceeds 3 characters.");
        EXPECT_EQ(control->GetHint(), language == lgFrench ? "Contrôle, lecture seule" : "Control, read-only");
    });

    auto* bar = Make<TQstComponentScrollBar>();
    // Only the minimum is given. The maximum and the increment then read as 0 and the default kind
    // as 2, the middle: (10 + 0) / 2 = 5.
    WithElement("<c min=\"10\"/>", [&](TSAXElement& e) { bar->LoadKindFromXml(e); });
    EXPECT_EQ(bar->Max, 0);
    EXPECT_EQ(bar->Increment, 0);
    EXPECT_EQ(bar->DefaultKind, 2);
    EXPECT_EQ(bar->GetDefaultPosition(), 5);
    // Reversed bounds: positions stay between them; an increment of 0 moves nothing.
    EXPECT_EQ(bar->Step(7, 2), 7);
    // With Min 10 and Max 0 the range is taken as 0 to 10, whichever bound is the larger.
    EXPECT_EQ(bar->Clamp(-4), 0);
    EXPECT_EQ(bar->Clamp(40), 10);
    bar->Increment = 5;
    // Direction 2 adds the increment, 0 subtracts it and 1 stays put. From 7 with a step of 5, 12
    // is held at 10, and going back gives 2.
    EXPECT_EQ(bar->Step(7, 2), 10);
    EXPECT_EQ(bar->Step(7, 0), 2);
    EXPECT_EQ(bar->Step(7, 1), 7);
    // The extremes of 32 bits do not overflow.
    bar->Min = INT_MIN;
    bar->Max = INT_MAX;
    bar->Increment = INT_MAX;
    // The distance between these bounds does not fit in 32 bits, and neither does INT_MAX - 1 plus
    // the increment. The sums must be made in a wider type or checked before they are clamped.
    EXPECT_EQ(bar->GetDefaultPosition(), 0);
    EXPECT_EQ(bar->Step(INT_MAX - 1, 2), INT_MAX);
    EXPECT_EQ(bar->Step(INT_MIN + 1, 0), INT_MIN);
    bar->DefaultKind = 1;
    EXPECT_EQ(bar->GetDefaultPosition(), INT_MAX);
    // Positions of the cell.
    bar->Min = 0;
    bar->Max = 100;
    // The value to fall back on when the cell holds no usable position. The default kind is still
    // 1 here, yet 42 is expected below, not the maximum of 100.
    bar->CustomValue = 42;
    bool circular = false;
    sheet->SetInput(1, 1, QStringLiteral("12"), circular);
    EXPECT_EQ(bar->GetPosition(*sheet, 1, 1), 12);
    // 3000000000 is an integer but exceeds the 32-bit maximum of 2147483647, so it counts as no
    // position, just like the fraction 1,5 below.
    sheet->SetInput(1, 1, QStringLiteral("3000000000"), circular);
    EXPECT_EQ(bar->GetPosition(*sheet, 1, 1), 42);
    sheet->SetInput(1, 1, QStringLiteral("1,5"), circular);
    EXPECT_EQ(bar->GetPosition(*sheet, 1, 1), 42);
    InBoth([&](int language) {
        EXPECT_EQ(Check(*bar, sheet, QStringLiteral("101"), false),
                  language == lgFrench ? "La valeur doit être comprise entre 0 et 100." : "The value must be between 0 and 100.");
        EXPECT_EQ(bar->GetHint(), language == lgFrench ? "Valeur entière, entre 0 et 100 inclusif"
                                                       : "Integer value, between 0 and 100 inclusive");
    });
}

// Writes the component as one "c" element whose "t" attribute holds its type letter. The round
// trip reads that letter back to choose the kind to create.
QString Written(const TQstComponentDefinition& c)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before the bytes are read.
        TSimpleXMLWriter writer(&buffer, false);
        writer.StartElement(QStringLiteral("c"));
        writer.AddAttribute(QStringLiteral("t"), QString(c.TypeChar()));
        c.SaveToXml(writer);
        writer.EndElement();
        writer.Finish();
    }
    return QString::fromUtf8(out);
}

TEST_F(QstComponentKinds, EachKindWrittenThenReadIsEqual)
{
    auto* edit = Make<TQstComponentEdit>();
    edit->Constraint.Kind = TQstEditConstraint::Numeric;
    edit->Constraint.MinSet = true;
    edit->Constraint.Min = -2.5;
    auto* combo = Make<TQstComponentCombo>();
    combo->ManualInput = true;
    combo->SortOrder = 2;
    combo->Constraint.MaxLength = 20;
    auto* check = Make<TQstComponentCheckBox>();
    // Apostrophe, angle brackets, ampersand, quotes and accents together test the escaping of an
    // attribute.
    check->Title = QStringLiteral("J'accepte <les> conditions & \"règles\"");
    auto* radio = Make<TQstComponentRadiogroup>();
    radio->Columns = 3;
    auto* control = Make<TQstComponentControl>();
    control->MaxLength = 12;
    auto* date = Make<TQstComponentDate>();
    date->MaxSet = true;
    date->Max = 44000;
    auto* time = Make<TQstComponentTime>();
    time->MinSet = true;
    time->Min = 0.25;
    Make<TQstComponentHyperlink>();
    Make<TQstComponentAttachment>();
    auto* bar = Make<TQstComponentScrollBar>();
    bar->Min = -5;
    bar->Max = 50;
    bar->Increment = 5;
    bar->Direction = 1;
    bar->DefaultKind = 3;
    bar->CustomValue = 7;
    // The directory and its files are removed when this object goes, so it has to live until the
    // checker has finished.
    QTemporaryDir dir;
    QStringList files;
    // Counted before the loop, because each pass adds the component it reads to the same
    // questionnaire; a count taken anew each time would keep growing ahead of i.
    const int count = q.GetComponentCount();
    for (int i = 0; i < count; ++i) {
        TQstComponentDefinition* c = q.GetComponent(i);
        SCOPED_TRACE(c->ClassName().toStdString());
        const QString xml = Written(*c);
        QString again;
        WithElement(xml.toUtf8().constData(), [&](TSAXElement& e) {
            TQstComponentDefinition* read = QstComponentRegistry::CreateComponent(e.GetAttr(QStringLiteral("t"), {}), &q);
            q.AddComponent(read);
            read->LoadKindFromXml(e);
            again = Written(*read);
        });
        // The copy is compared through its own XML, so one check serves all kinds without naming
        // their fields.
        EXPECT_EQ(again, xml);
        const QString file = dir.filePath(QStringLiteral("c%1.xml").arg(i));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml.toUtf8());
        // Closing writes out what is still buffered, which the separate checker process must find
        // on disk.
        out.close();
        files << file;
    }
    // One run of the checker for all: starting a process from this one is slow.
    QProcess lint;
    lint.start(QStringLiteral("/usr/bin/xmllint"), QStringList{QStringLiteral("--noout")} + files);
    // False if the program could not start or runs beyond two minutes; the exit code would then
    // mean nothing.
    ASSERT_TRUE(lint.waitForFinished(120000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    // The scroll bar was made last, so its copy is the last component of the questionnaire.
    EXPECT_EQ(dynamic_cast<TQstComponentScrollBar*>(q.GetComponent(q.GetComponentCount() - 1))->CustomValue, 7);
}

TEST_F(QstComponentKinds, DesignerPropertyRules)
{
    TQuestionnaire design(TQuestionnaire::Design);
    auto* sheetD = design.Workbook().AddQstSheet(QStringLiteral("D"));
    // Changes one line of a component as shown at cell (1, 1) of the design sheet. It returns
    // whether the change was taken; changedOut is replaced by the lines this call reports, even
    // when the change is refused.
    auto set = [&](TQstComponentDefinition& c, int index, const QString& value, std::vector<int>* changedOut = nullptr) {
        TQstPropertyRecord r;
        r.Index = index;
        r.Value = value;
        std::vector<int> changed;
        const bool done = c.SetProperty(sheetD, 1, 1, r, changed);
        if (changedOut)
            *changedOut = changed;
        return done;
    };
    // The common properties come first, so b + n is the line n of the kind itself, counted from 0.
    const int b = TQstComponentDefinition::BasePropertyCount;
    auto* edit = new TQstComponentEdit(&design);
    design.AddComponent(edit);
    std::vector<int> changed;
    EXPECT_TRUE(set(*edit, b, QStringLiteral("Numérique entier"), &changed));
    EXPECT_EQ(edit->Constraint.Kind, 1);
    // The length, maximum and minimum lines depend on the kind of constraint, so a change of kind
    // reports all three.
    EXPECT_EQ(changed, (std::vector<int>{b + 1, b + 2, b + 3}));
    EXPECT_TRUE(set(*edit, b + 3, QStringLiteral("5")));    // minimum
    EXPECT_FALSE(set(*edit, b + 2, QStringLiteral("4")));   // a maximum under the minimum
    EXPECT_TRUE(set(*edit, b + 2, QStringLiteral("9,5")));
    // 10 would pass the maximum of 9,5 just set. The two bounds guard each other, whichever is
    // edited.
    EXPECT_FALSE(set(*edit, b + 3, QStringLiteral("10")));
    // An empty text removes the bound instead of setting it to 0.
    EXPECT_TRUE(set(*edit, b + 3, QString()));
    EXPECT_FALSE(edit->Constraint.MinSet);
    EXPECT_FALSE(set(*edit, b + 1, QStringLiteral("-1")));
    EXPECT_FALSE(set(*edit, b + 1, QStringLiteral("abc")));
    TQstPropertyRecord r;
    edit->GetProperty(sheetD, 1, 1, b + 1, r);
    EXPECT_FALSE(r.Visible);   // the length of a number
    edit->GetProperty(sheetD, 1, 1, b + 2, r);
    EXPECT_EQ(r.Value, "9,5");
    EXPECT_EQ(r.Editor, TQstPropertyRecord::Decimal);

    auto* bar = new TQstComponentScrollBar(&design);
    design.AddComponent(bar);
    EXPECT_FALSE(set(*bar, b, QStringLiteral("100")));      // minimum not below the maximum
    EXPECT_TRUE(set(*bar, b, QStringLiteral("10")));
    EXPECT_FALSE(set(*bar, b + 2, QStringLiteral("91")));   // increment beyond the range
    EXPECT_FALSE(set(*bar, b + 2, QStringLiteral("0")));
    // The range is now 10 to 100, so 90 is the largest increment allowed and 91 is refused.
    EXPECT_TRUE(set(*bar, b + 2, QStringLiteral("90")));
    EXPECT_FALSE(set(*bar, b + 4, QStringLiteral("20")));   // custom value only for Custom
    // The choice of the custom default opens the line b + 4, which refused a value just before,
    // and reports it as changed.
    EXPECT_TRUE(set(*bar, b + 3, QStringLiteral("Personalisée"), &changed));
    EXPECT_EQ(changed, std::vector<int>{b + 4});
    // A custom value has to lie within the bounds: 200 is above 100, while 20 fits between 10 and
    // 100.
    EXPECT_FALSE(set(*bar, b + 4, QStringLiteral("200")));
    EXPECT_TRUE(set(*bar, b + 4, QStringLiteral("20")));
    // The design cell shows the new default position.
    EXPECT_EQ(sheetD->GetValue(1, 1)->AsNumber(), 20);
    InBoth([&](int language) {
        bar->GetProperty(sheetD, 1, 1, b + 3, r);
        EXPECT_EQ(r.Caption, language == lgFrench ? "Valeur par défault" : "Defaut value");
        EXPECT_EQ(r.Editor, 15);
    });

    auto* radio = new TQstComponentRadiogroup(&design);
    design.AddComponent(radio);
    EXPECT_FALSE(set(*radio, b + 1, QStringLiteral("0")));
    EXPECT_TRUE(set(*radio, b + 1, QStringLiteral("2")));
    auto* control = new TQstComponentControl(&design);
    design.AddComponent(control);
    EXPECT_FALSE(set(*control, b + 1, QStringLiteral("0")));
    auto* combo = new TQstComponentCombo(&design);
    design.AddComponent(combo);
    EXPECT_TRUE(set(*combo, b + 4, QStringLiteral("Oui"), &changed));
    // Turning this line on reports the four that follow it; by its caption, b + 6 is the maximum
    // length.
    EXPECT_EQ(changed, (std::vector<int>{b + 5, b + 6, b + 7, b + 8}));
    InBoth([&](int language) {
        combo->GetProperty(sheetD, 1, 1, b + 6, r);
        EXPECT_EQ(r.Caption, language == lgFrench ? "Longueur maximale (au plus 128)" : "MaxLength (at most 128)");
    });
    auto* date = new TQstComponentDate(&design);
    design.AddComponent(date);
    EXPECT_TRUE(set(*date, b + 1, QStringLiteral("01/01/2020")));
    // For a date the maximum is line b and the minimum b + 1. A maximum one day before the minimum
    // is refused.
    EXPECT_FALSE(set(*date, b, QStringLiteral("31/12/2019")));
    EXPECT_TRUE(set(*date, b, QStringLiteral("31/12/2020")));
}

} // namespace
