/*
 * Checks how an edit constraint judges a typed text, describes itself and goes to and from XML.
 * The first two tests run tables of constraints through `Validate` and `Describe`, once in each
 * language, and compare whole sentences, so any change of wording shows up here. The last test
 * loads one constraint from XML, then changes and saves that same object step by step, so the
 * order of its checks matters.
 */
#include "QstTestSupport.h"

#include "common/xml/SimpleXMLWriter.h"
#include "qst/core/document/QstEditConstraint.h"

namespace {

// Gives the tests a short way to build constraints; the language switching comes from the base
// class.
class QstEditConstraint : public QstLanguageTest {
protected:
    // A limit counts only when its flag is set, so the tables pass 0 beside a false flag. `length`
    // is 50 by default, the same as a constraint loaded without settings, and 0 stands for no
    // limit.
    static TQstEditConstraint Make(uint8_t kind, bool minSet, double min, bool maxSet, double max, int length = 50)
    {
        TQstEditConstraint c;
        c.Kind = kind;
        c.MinSet = minSet;
        c.Min = min;
        c.MaxSet = maxSet;
        c.Max = max;
        c.MaxLength = length;
        return c;
    }
};

TEST_F(QstEditConstraint, ValidationMessagesInBothLanguages)
{
    // The cases keep pointers to these two settings, so both must outlive the table. `dot` is left
    // as constructed and `comma` differs only in its decimal separator.
    TFormatSettings dot;
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    struct Case {
        TQstEditConstraint c;
        const char* text;
        const TFormatSettings* settings;
        bool percent;
        const char* french;   // null: accepted
        const char* english;
    };
    const TQstEditConstraint int1to10 = Make(1, true, 1, true, 10);
    // Integer limits lose their decimals in the message but not in the comparison: with a minimum
    // of 1.9, "1" is refused and the text names 1. Numeric limits are written with two decimals,
    // 1.5 as 1.50. A text that is no number gets its own sentence, then, after a `\r`, the limits
    // if there are some. A length equal to the maximum passes: with 3, "abc" is accepted and
    // "abcd" refused. Kind 7 accepts its text unchecked.
    const Case cases[] = {
        {int1to10, "5", &dot, false, nullptr, nullptr},
        {int1to10, "10", &dot, false, nullptr, nullptr},
        {int1to10, "11", &dot, false, "La valeur doit être comprise entre 1 et 10.",
         "The value must be between 1 and 10."},
        {int1to10, "abc", &dot, false, "abc n'est pas une valeur entière.\rLa valeur doit être comprise entre 1 et 10.",
         "abc is not an integer value.\rThe value must be between 1 and 10."},
        {Make(1, false, 0, false, 0), "$10", &dot, false, "$10 n'est pas une valeur entière.",
         "$10 is not an integer value."},
        {Make(1, false, 0, false, 0), "0x10", &dot, false, "0x10 n'est pas une valeur entière.",
         "0x10 is not an integer value."},
        {Make(1, true, 1.9, false, 0), "1", &dot, false, "La valeur ne peut être inférieure à 1.",
         "The value can not be less than 1."},
        {Make(1, false, 0, true, 7.8), "8", &dot, false, "La valeur ne peut être supérieure à 7.",
         "The value can not be greater than 7."},
        {Make(2, false, 0, false, 0), "12,5%", &comma, true, nullptr, nullptr},
        {Make(2, false, 0, false, 0), "12,5%", &comma, false, "12,5% n'est pas une valeur numérique.",
         "12,5% is not a numeric value."},
        {Make(2, false, 0, false, 0), ",", &comma, false, ", n'est pas une valeur numérique.",
         ", is not a numeric value."},
        {Make(2, false, 0, false, 0), ".", &dot, true, ". n'est pas une valeur numérique.",
         ". is not a numeric value."},
        {Make(2, true, 1.5, true, 2.5), "3", &dot, false, "La valeur doit être comprise entre 1.50 et 2.50.",
         "The value must be between 1.50 and 2.50."},
        {Make(2, true, 1.5, false, 0), "1", &dot, false, "La valeur ne peut être inférieure à 1.50.",
         "The value can not be less than 1.50."},
        {Make(2, false, 0, true, 2.5), "x", &dot, false,
         "x n'est pas une valeur numérique.\rLa valeur ne peut être supérieure à 2.50.",
         "x is not a numeric value.\rThe value can not be greater than 2.50."},
        {Make(0, false, 0, false, 0, 3), "abc", &dot, false, nullptr, nullptr},
        {Make(0, false, 0, false, 0, 3), "abcd", &dot, false, "abcd dépasse 3 caractères.", "abcd exceeds 3 characters."},
        {Make(0, false, 0, false, 0, 0), "a very long text indeed", &dot, false, nullptr, nullptr},
        {Make(7, false, 0, false, 0), "anything", &dot, false, nullptr, nullptr},
    };
    InBoth([&](int language) {
        for (const Case& c : cases) {
            // Starts non-empty so that an accepted text proves `Validate` clears the message
            // instead of leaving the previous one.
            QString message = QStringLiteral("stale");
            const bool ok = c.c.Validate(QString::fromUtf8(c.text), *c.settings, message, c.percent);
            // The French column alone decides acceptance, so a row must have both texts null or
            // neither.
            EXPECT_EQ(ok, c.french == nullptr) << c.text;
            const char* expected = language == lgFrench ? c.french : c.english;
            EXPECT_EQ(message, expected ? QString::fromUtf8(expected) : QString()) << c.text;
        }
    });
}

TEST_F(QstEditConstraint, DescriptionsInBothLanguages)
{
    struct Case {
        TQstEditConstraint c;
        const char* french;
        const char* english;
    };
    // Decimals are cut towards zero, not rounded down: -2.5 reads as -2 and 10.2 as 10. The French
    // texts keep the point in 0.50, since the language changes the words and not the separator. A
    // length of 1 has a sentence of its own.
    const Case cases[] = {
        {Make(0, false, 0, false, 0, 0), "Alphanumérique, pas de limite", "Alphanumeric, no limit"},
        {Make(0, false, 0, false, 0, 1), "Alphanumérique, limité à un seul caractère",
         "Alphanumeric, limited to a single character"},
        {Make(0, false, 0, false, 0), "Alphanumérique, limité à 50 caractères", "Alphanumeric, limited to 50 characters"},
        {Make(1, true, 1.7, true, 10.2), "Valeur entière, entre 1 et 10 inclusif",
         "Integer value, between 1 and 10 inclusive"},
        {Make(1, true, -2.5, false, 0), "Valeur entière >= -2", "Integer value >= -2"},
        {Make(1, false, 0, true, 9), "Valeur entière <= 9", "Integer value <= 9"},
        {Make(1, false, 0, false, 0), "Valeur entière", "Integer value"},
        {Make(2, true, 0.5, true, 2), "Valeur numérique, entre 0.50 et 2.00 inclusif",
         "Numeric value, between 0.50 and 2.00 inclusive"},
        {Make(2, true, 0.5, false, 0), "Valeur numérique >= 0.50", "Numeric value >= 0.50"},
        {Make(2, false, 0, true, 2), "Valeur numérique <= 2.00", "Numeric value <= 2.00"},
        {Make(2, false, 0, false, 0), "Valeur numérique", "Numeric value"},
    };
    InBoth([&](int language) {
        for (const Case& c : cases)
            EXPECT_EQ(c.c.Describe(), QString::fromUtf8(language == lgFrench ? c.french : c.english));
    });
}

// Returns what `SaveToXml` writes, as text. The writer is finished and destroyed in its own block
// before `out` is read.
QString Saved(const TQstEditConstraint& c)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        TSimpleXMLWriter writer(&buffer, false);
        c.SaveToXml(writer);
        writer.Finish();
    }
    return QString::fromUtf8(out);
}

TEST_F(QstEditConstraint, XmlRoundTrip)
{
    TQstEditConstraint c;
    WithElement("<e><constraint type=\"1\" min=\"1\" max=\"10.5\"/></e>", [&](TSAXElement& e) { c.LoadFromXml(&e); });
    EXPECT_EQ(c.Kind, 1);
    EXPECT_TRUE(c.MinSet && c.MaxSet);
    EXPECT_EQ(c.Max, 10.5);
    EXPECT_EQ(c.MaxLength, 50);
    // The stored length stays 50, but the getter answers 0 because a length limit doesn't apply to
    // an integer.
    EXPECT_EQ(c.GetMaxLength(), 0);
    EXPECT_EQ(c.GetValueKind(), 1);
    const QString xml = Saved(c);
    EXPECT_TRUE(xml.contains(QLatin1String("type=\"1\""))) << xml.toStdString();
    // 50 is the default length and is left out of the XML; 12, set below, is written even though
    // the kind is still integer.
    EXPECT_FALSE(xml.contains(QLatin1String("maxlength"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QLatin1String("min="))) << xml.toStdString();
    c.MaxLength = 12;
    EXPECT_TRUE(Saved(c).contains(QLatin1String("maxlength=\"12\"")));
    // Clearing the flag is enough to drop `min` from the XML, though `Min` still holds 1.
    c.MinSet = false;
    EXPECT_FALSE(Saved(c).contains(QLatin1String("min=")));
    // Without a constraint child: the defaults.
    WithElement("<e/>", [&](TSAXElement& e) { c.LoadFromXml(&e); });
    // `c` still held kind 1, a maximum and a length of 12, so these checks show that loading
    // resets old values.
    EXPECT_EQ(c.Kind, 0);
    EXPECT_FALSE(c.MaxSet);
    EXPECT_EQ(c.GetMaxLength(), 50);
    // Texts that do not parse are refused, not read as zero.
    for (const char* bad : {"<e><constraint type=\"x\"/></e>", "<e><constraint maxlength=\"5a\"/></e>",
                            "<e><constraint min=\"one\"/></e>"})
        WithElement(bad, [&](TSAXElement& e) { EXPECT_THROW(c.LoadFromXml(&e), Exception) << bad; });
}

} // namespace
