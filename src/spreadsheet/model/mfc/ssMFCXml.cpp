// Conditional formats as SpreadsheetML conditionalFormatting elements, in the
// worksheet's base form and in the 2009 extension form that carries custom
// icon sets and the details of data bars.

#include "spreadsheet/model/mfc/ssMFC.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "common/xml/SAXAttribute.h"
#include "common/xml/SAXElement.h"
#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/drawingml/XLColorUtils.h"
#include "spreadsheet/drawingml/ssXLColor.h"
#include "spreadsheet/drawingml/ssXLSXColor.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kDataBarExtUri = QStringLiteral("{B025F937-C7B1-47D3-B67F-A62EFF666E3E}");
const QString kX14Namespace = QStringLiteral("http://schemas.microsoft.com/office/spreadsheetml/2009/9/main");
const QString kXmNamespace = QStringLiteral("http://schemas.microsoft.com/office/excel/2006/main");

// Operator codes start at 1 while this array starts at 0, so LoadFromXml adds 1 to the index and
// SaveToXml takes 1 off. The order is therefore part of the stored operator's meaning and must not
// change on its own.
const char* const kOperatorNames[8] = {"between", "notBetween", "equal", "notEqual",
                                       "greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};
// The index in this array and in the next one is the very value kept in AxisPosition and
// Direction, so a reordered entry would change what the numbers mean both on reading and on
// writing.
const char* const kAxisNames[3] = {"automatic", "middle", "none"};
const char* const kDirectionNames[3] = {"context", "leftToRight", "rightToLeft"};

// Picks the message in the current language, and falls back to English when there is no language
// manager.
QString Text(const char16_t* french, const char16_t* english)
{
    const auto manager = Languages();
    return TLanguageManager::TextFor(TLanguageStrings{french, english},
                                     manager ? manager->Language() : static_cast<unsigned char>(lgEnglish));
}

QString Filled(QString text, const QString& value) { return text.replace(QStringLiteral("%s"), value); }

// The comparison is exact and case-sensitive. A missing attribute arrives as an empty string,
// matches no entry and so gets the fallback, the same as an unknown name.
int IndexOfName(const char* const* names, int count, const QString& name, int fallback)
{
    for (int i = 0; i < count; ++i)
        if (name == QLatin1String(names[i]))
            return i;
    return fallback;
}

// A missing priority reads as 0. A negative one becomes the largest int32, so that -1 ranks behind
// the ordinary priorities instead of ahead of them, a lower number being the more important in
// SpreadsheetML.
int32_t ReadPriority(const TSAXElement& rule)
{
    const int p = rule.GetAttrInt(QStringLiteral("priority"), 0);
    return p < 0 ? std::numeric_limits<int32_t>::max() : p;
}

QString InvalidFile() { return Text(u"fichier XLSX invalide", u"invalid XLSX file"); }

// A colour element (rgb, a legacy palette index or a theme index, with its
// tint) read as a SpreadsheetML colour reference. Theme indexes resolve
// through the workbook's theme colours; an index outside them, or a colour
// that cannot be read, is automatic (the former logged).
TssColor ReadColor(const TSAXElement& element, TssWorkbook* workbook)
{
    TssXLSXColor color;
    try {
        color.LoadFromXml(element);
    } catch (const EConvertError&) {
        return ssAutoColor;
    }
    // Filled in index order, because a theme colour's value is its position in this list.
    QList<TColor> themeColors;
    for (int i = 0; i < ssThemeColorCount; ++i)
        themeColors.append(workbook->GetThemeColor(i)->GetColor());
    // The range test has to come before Resolve, and it concerns theme colours only: rgb and
    // palette colours go straight on.
    if (color.Kind() == TssXLSXColorKind::Theme && (color.Value() < 0 || color.Value() >= themeColors.size())) {
        workbook->Log(1, QStringLiteral("Conditional format: theme colour %1 unknown, automatic colour used").arg(color.Value()));
        return ssAutoColor;
    }
    // A colour that resolves to none also ends as automatic, so callers have one single "no
    // particular colour" value to test for.
    const TColor resolved = color.Resolve(workbook->Palette(), &themeColors);
    return resolved == ssColorNone ? ssAutoColor : TssColor(resolved);
}

// The colour goes out as plain rgb. A theme or palette reference taken in by ReadColor is thus
// written back as the colour it resolved to, no longer as a reference.
void WriteColor(TSimpleXMLWriter& writer, const QString& name, TssColor color)
{
    writer.AddAttributeElement(name, QStringLiteral("rgb"), ColorToXLHex(color, true));
}

// The child "f" with the prefix "xm", as the extension form wants it.
void WriteXmFormula(TSimpleXMLWriter& writer, const QString& text)
{
    // The prefix is a state of the writer that applies to the elements that follow, so the
    // caller's own one is put back. Without that, the next cfvo or cfIcon would come out under xm.
    const QString prefix = writer.Prefix();
    writer.SetPrefix(QStringLiteral("xm"));
    writer.AddTextElement(QStringLiteral("f"), text);
    writer.SetPrefix(prefix);
}

// The value kinds that carry a number or a formula. Minimum and maximum, plain or automatic, are
// found from the data and have no operand to write.
bool HasValue(uint8_t kind) { return kind == mvNum || kind == mvPercent || kind == mvFormula || kind == mvPercentile; }

// Walks from the rule through its format and sheet without a test on the way, so the rule must
// already belong to a format that sits on a sheet of a workbook.
TssWorkbook* WorkbookOf(const TssMFCRule* rule) { return rule->Format()->Sheet()->Workbook(); }

} // namespace

// ---- thresholds ----

bool TssMFCRuleObject::LoadFromXml(const TSAXElement& cfvo, bool ext, QString& error)
{
    // A threshold can be loaded twice, as those of a data bar are: once from the base form and
    // again from the extension. The old formula must go first, since ValueText prefers a formula
    // to the number.
    m_formula.reset();
    Number = 0;
    // An unknown type name gives a negative kind and leaves Kind as it was before the call.
    const int kind = MFCValueKindFromName(cfvo.GetAttr(QStringLiteral("type"), QString()));
    if (kind >= 0)
        Kind = uint8_t(kind);
    if (Kind == mvMin || Kind == mvMax || Kind == mvAutoMin || Kind == mvAutoMax)
        return true;
    // The two forms keep the operand in different places: the extension in a child f, the base
    // form in the attribute val.
    const QString text = ext ? cfvo.GetChildText(QStringLiteral("f"), QString()) : cfvo.GetAttr(QStringLiteral("val"), QString());
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(x)) {
        Number = x;
        return true;
    }
    // The file holds the formula without its equals sign, so A1*2 is handed to the parser as
    // =A1*2, with English function names.
    QString input = QLatin1Char('=') + text;
    QString parseError;
    const TFormatSettings settings;
    TssCellInput parsed = WorkbookOf(m_rule)->ParseInput(input, flEN, 0, false, parseError, &settings);
    // The parser returns a raw pointer that this method has to dispose of: a compiled formula
    // passes to m_formula, and one that did not compile is deleted below before the error is
    // reported.
    if (parsed.Formula && parsed.Formula->IsCompiled()) {
        m_formula.reset(parsed.Formula);
        return true;
    }
    delete parsed.Formula;
    error = Filled(Text(u"Formule invalide: %s", u"Invalid formula: %s"), text);
    return false;
}

// Reads the common part first, then resets the custom icon. Id -1 stands for no icon and holds
// until a cfIcon element met later by the rule's own loader assigns one.
bool TssMFCRuleIconSetObject::LoadFromXml(const TSAXElement& cfvo, bool ext, QString& error)
{
    if (!TssMFCRuleObject::LoadFromXml(cfvo, ext, error))
        return false;
    Gte = cfvo.GetAttrBool(QStringLiteral("gte"), true);
    CustomIconSet = 0;
    CustomIconId = -1;
    return true;
}

// The operand as text for both file forms. Seventeen significant digits are enough for a double to
// read back as the same value: 0.1 goes out as 0.10000000000000001.
QString TssMFCRuleObject::ValueText() const
{
    if (m_formula)
        return m_formula->ToText(TFormatSettings(), flEN, nullptr, nullptr, 0, 0, false);
    return QString::number(Number, 'g', 17);
}

// ---- classic rules ----

bool TssMFCRuleClassic::LoadFromXml(const TSAXElement& rule, bool ext, QString& error,
                                    const std::vector<TssMFCStyle>& dxfs)
{
    // Refused before a single field is touched, so the rule keeps its former state.
    if (ext) {
        error = Text(u"Extension Excel >= 2010 de mise en forme conditionelle classique non supportée",
                     u"Unsupported conditional formatting extension for Excel >= 2010");
        return false;
    }
    Priority = ReadPriority(rule);
    m_stopIfTrue = rule.GetAttrBool(QStringLiteral("stopIfTrue"), false);
    // dxfId is a position in the list of styles given by the caller. A missing id reads as -1, and
    // like an id past the end of the list it leaves the rule with a cleared style instead of
    // failing.
    const int dxf = rule.GetAttrInt(QStringLiteral("dxfId"), -1);
    if (dxf >= 0 && size_t(dxf) < dxfs.size())
        Style = dxfs[size_t(dxf)];
    else
        Style.Clear();
    const QString type = rule.GetAttr(QStringLiteral("type"), QString());
    QStringList formulas;
    for (int i = 0; i < rule.GetChildCount(); ++i)
        if (rule.GetChild(i)->LocalName() == QLatin1String("formula"))
            formulas << rule.GetChild(i)->Text();
    // An expression has no comparison, hence operator 0; cellIs replaces both values below.
    uint8_t kind = ckExpression, op = 0;
    if (type == QLatin1String("expression")) {
        // An expression needs one formula and ignores further ones. For cellIs no such test is
        // made here: the operands go on to SetupFromText, whose result becomes the result of the
        // load.
        if (formulas.isEmpty()) {
            error = QStringLiteral("Invalid XLSX, missing formula");
            return false;
        }
        formulas = formulas.mid(0, 1);
    } else if (type == QLatin1String("cellIs")) {
        kind = ckCellValue;
        // "greaterThan" is at index 4 and gives operator 5. A missing or unknown name falls back
        // to index 2, which gives 3, "equal".
        op = uint8_t(IndexOfName(kOperatorNames, 8, rule.GetAttr(QStringLiteral("operator"), QString()), 2) + 1);
    } else {
        error = Filled(QStringLiteral("Invalid XLSX: unknown conditional type: %s"), type);
        return false;
    }
    // At most two operands are taken, each with the equals sign that the file leaves out. An empty
    // one stays empty and does not become a lone equals sign.
    QString texts[2];
    for (int i = 0; i < 2 && i < formulas.size(); ++i)
        if (!formulas[i].isEmpty())
            texts[i] = QLatin1Char('=') + formulas[i];
    return m_condition->SetupFromText(TFormatSettings(), flEN, error, texts[0], texts[1], op, kind);
}

void TssMFCRuleClassic::SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const
{
    // The style is looked up again by its content, so the number written belongs to the table
    // being saved and not to the file once read. Without a table, or with a style not found in it,
    // dxfId is left out.
    const int dxf = dxfs ? dxfs->IndexOf(Style) : -1;
    if (dxf >= 0)
        writer.AddIntAttribute(QStringLiteral("dxfId"), dxf);
    // The attributes have to be out before the first formula element, because they belong to the
    // start tag of the cfRule that the caller has opened.
    writer.AddIntAttribute(QStringLiteral("priority"), Priority);
    if (m_stopIfTrue)
        writer.AddBoolAttribute(QStringLiteral("stopIfTrue"), true);
    // Gives one operand as the file wants it. A text constant ab"c becomes "ab""c", with its inner
    // quote doubled, and a formula loses the leading equals sign that LoadFromXml adds on reading.
    auto operand = [this](bool second) {
        const TssConditionOperand& o = second ? m_condition->Second() : m_condition->First();
        // A text constant written bare reads as a name in other programs: it goes
        // out as a quoted literal, as a defined name's constant does.
        if (!o.Formula && o.Value && o.Value->IsString())
            return DefinedNameConstantText(*o.Value, flEN, TFormatSettings());
        QString text = m_condition->GetOperandText(second, TFormatSettings(), flEN);
        if (o.Formula && text.startsWith(QLatin1Char('=')))
            text.remove(0, 1);
        return text;
    };
    if (m_condition->Kind() == ckExpression) {
        writer.AddAttribute(QStringLiteral("type"), QStringLiteral("expression"));
        writer.AddTextElement(QStringLiteral("formula"), operand(false));
        return;
    }
    writer.AddAttribute(QStringLiteral("type"), QStringLiteral("cellIs"));
    // The reverse of the reading step: operator 5 writes entry 4, "greaterThan", and a code
    // outside 1 to 8 writes "equal", so the array is never indexed out of range.
    const uint8_t op = m_condition->Operator();
    writer.AddAttribute(QStringLiteral("operator"),
                        QLatin1String(kOperatorNames[op >= 1 && op <= 8 ? op - 1 : 2]));
    writer.AddTextElement(QStringLiteral("formula"), operand(false));
    // The second operand has a meaning for range operators alone, so a rule such as "equal" goes
    // out with one formula.
    if (m_condition->IsRangeOperator())
        writer.AddTextElement(QStringLiteral("formula"), operand(true));
}

// TssMFC::SaveToXml asks this before it opens a cfRule, so a rule whose condition is not valid
// leaves no element behind.
bool TssMFCRuleClassic::CanApply() const { return m_condition->IsValid(); }

// TssMFC::SaveToXmlExt calls this only for rules marked Extension, a mark that the classic loader
// does not set.
void TssMFCRuleClassic::SaveToXmlExt(TSimpleXMLWriter&, const IssMFCDxfIndex*) const
{
    throw Exception(QStringLiteral("2010 format not supported for classic rules"));
}

// ---- icon sets ----

bool TssMFCRuleIconSet::LoadFromXml(const TSAXElement& rule, bool ext, QString& error, const std::vector<TssMFCStyle>&)
{
    // Remembers which form the rule came from; TssMFC::SaveToXmlExt writes the rules that carry
    // this mark.
    Extension = ext;
    Priority = ReadPriority(rule);
    // Exactly one child is demanded, so child 0 can be taken below without a further test.
    if (rule.GetChildCount() != 1) {
        error = QStringLiteral("Invalid file, only one child allowed for iconSet");
        return false;
    }
    const TSAXElement& set = *rule.GetChild(0);
    Custom = set.GetAttrBool(QStringLiteral("custom"), false);
    const int named = IconSetFromName(set.GetAttr(QStringLiteral("iconSet"), QString()));
    // A custom set has its icons on the thresholds, so the set number is just 0. Otherwise an
    // unknown or missing name falls back to set 3.
    IconSet = uint8_t(Custom ? 0 : (named >= 0 ? named : 3));
    ShowValue = set.GetAttrBool(QStringLiteral("showValue"), true);
    Reverse = set.GetAttrBool(QStringLiteral("reverse"), false);
    Thresholds.clear();
    // Counts the cfIcon elements used so far, pairing the first with threshold 0, the second with
    // threshold 1 and so on. An icon can only go to a threshold already read, so the cfvo elements
    // have to precede the icons they take. With three cfvo and four cfIcon, the fourth icon is
    // skipped.
    int icon = 0;
    for (int i = 0; i < set.GetChildCount(); ++i) {
        const TSAXElement& child = *set.GetChild(i);
        if (child.LocalName() == QLatin1String("cfvo")) {
            auto t = std::make_unique<TssMFCRuleIconSetObject>(this);
            // On failure the thresholds read so far stay in the rule and the error holds the
            // reason; TssMFC::LoadFromXml then drops the whole rule.
            if (!t->LoadFromXml(child, ext, error))
                return false;
            Thresholds.push_back(std::move(t));
        } else if (Custom && child.LocalName() == QLatin1String("cfIcon")) {
            // Icons beyond the thresholds have no band to go to.
            if (icon >= int(Thresholds.size()))
                continue;
            TssMFCRuleIconSetObject* t = Threshold(icon++);
            const QString name = child.GetAttr(QStringLiteral("iconSet"), QString());
            // "NoIcons" is not the name of a set but the file's word for an empty band. It becomes
            // id -1, which SaveToXmlExt turns back into the same word.
            if (name == QLatin1String("NoIcons")) {
                t->CustomIconSet = 0;
                t->CustomIconId = -1;
            } else {
                const int s = IconSetFromName(name);
                t->CustomIconSet = uint8_t(s >= 0 ? s : 3);
                t->CustomIconId = child.GetAttrInt(QStringLiteral("iconId"), 0);
            }
        }
    }
    return true;
}

namespace {

// The cfRule's attributes and the start of its iconSet child, both forms.
void StartIconSet(TSimpleXMLWriter& writer, const TssMFCRuleIconSet& rule, bool named)
{
    // The iconSet element is left open on return. The caller may still add attributes to it, as
    // the custom form does, then adds the cfvo children and must close it.
    writer.AddAttribute(QStringLiteral("type"), QStringLiteral("iconSet"));
    writer.AddIntAttribute(QStringLiteral("priority"), rule.Priority);
    writer.StartElement(QStringLiteral("iconSet"));
    // A set number past the known sets is written as set 3, the same fallback as in LoadFromXml.
    if (named)
        writer.AddAttribute(QStringLiteral("iconSet"),
                            QLatin1String(IconSetInfo(rule.IconSet < ssIconSetCount ? rule.IconSet : 3).Name));
    // Only values that differ from the loader's defaults are written: showValue counts as true and
    // reverse as false when they are absent.
    if (!rule.ShowValue)
        writer.AddBoolAttribute(QStringLiteral("showValue"), false);
    if (rule.Reverse)
        writer.AddBoolAttribute(QStringLiteral("reverse"), true);
}

} // namespace

void TssMFCRuleIconSet::SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex*) const
{
    StartIconSet(writer, *this, true);
    for (int i = 0; i < int(Thresholds.size()); ++i) {
        const TssMFCRuleIconSetObject& t = *Threshold(i);
        writer.StartElement(QStringLiteral("cfvo"));
        writer.AddAttribute(QStringLiteral("type"), MFCValueKindName(t.Kind));
        if (!t.Gte)
            writer.AddBoolAttribute(QStringLiteral("gte"), false);
        // Here val is written for each threshold. A formula goes out as text, a number as it is,
        // and a kind without an operand, such as the minimum, gets 0.
        if (t.Formula())
            writer.AddAttribute(QStringLiteral("val"), t.ValueText());
        else
            writer.AddFloatAttribute(QStringLiteral("val"), HasValue(t.Kind) ? t.Number : 0);
        writer.EndElement();
    }
    writer.EndElement();
}

// The extension form differs in two ways from the base form: operands are xm:f children instead of
// val attributes, and a custom set names one icon for each threshold instead of one set for them
// all.
void TssMFCRuleIconSet::SaveToXmlExt(TSimpleXMLWriter& writer, const IssMFCDxfIndex*) const
{
    StartIconSet(writer, *this, !Custom);
    if (Custom)
        writer.AddBoolAttribute(QStringLiteral("custom"), true);
    for (int i = 0; i < int(Thresholds.size()); ++i) {
        const TssMFCRuleIconSetObject& t = *Threshold(i);
        writer.StartElement(QStringLiteral("cfvo"));
        writer.AddAttribute(QStringLiteral("type"), MFCValueKindName(t.Kind));
        if (!t.Gte)
            writer.AddBoolAttribute(QStringLiteral("gte"), false);
        WriteXmFormula(writer, t.ValueText());
        writer.EndElement();
    }
    // A second pass, because LoadFromXml matches icons with thresholds already read: mixed in
    // ahead of its cfvo, an icon would be skipped.
    if (Custom)
        for (int i = 0; i < int(Thresholds.size()); ++i) {
            const TssMFCRuleIconSetObject& t = *Threshold(i);
            // A set number out of range also counts as no icon, so IconSetInfo is called with a
            // known set only.
            const bool none = t.CustomIconId < 0 || t.CustomIconSet >= ssIconSetCount;
            writer.StartElement(QStringLiteral("cfIcon"));
            writer.AddAttribute(QStringLiteral("iconSet"),
                                none ? QStringLiteral("NoIcons") : QString::fromLatin1(IconSetInfo(t.CustomIconSet).Name));
            writer.AddIntAttribute(QStringLiteral("iconId"), none ? 0 : t.CustomIconId);
            writer.EndElement();
        }
    writer.EndElement();
}

// ---- data bars ----

bool TssMFCRuleDataBar::LoadFromXml(const TSAXElement& rule, bool ext, QString& error, const std::vector<TssMFCStyle>&)
{
    // A bar may go through this method twice on the same object: first in the base form, then in
    // the extension form, which TssMFC::LoadFromXml directs here by id. The second pass refines
    // what the first one left. The mark is set in both, so a bar known from the base form alone
    // carries it too.
    Extension = true;
    const TSAXElement* bar = rule.FindChild(QStringLiteral("dataBar"));
    if (!bar) {
        error = QStringLiteral("dataBar: ") + InvalidFile();
        return false;
    }
    TssWorkbook* workbook = WorkbookOf(this);
    // An extension bar without a priority only completes the base bar: the priority and the fill
    // colour already read are then kept.
    const bool hasPriority = rule.HasAttribute(QStringLiteral("priority"));
    if (ext) {
        Gradient = bar->GetAttrBool(QStringLiteral("gradient"), true);
        // The lengths are held on their outer side: -5 becomes 0 and a maximum of 120 becomes 100.
        // Absent attributes give 10 and 90, the same as the base form.
        MinLength = std::max(0, bar->GetAttrInt(QStringLiteral("minLength"), 10));
        MaxLength = std::min(100, bar->GetAttrInt(QStringLiteral("maxLength"), 90));
        Border = bar->GetAttrBool(QStringLiteral("border"), false);
        if (hasPriority)
            Priority = ReadPriority(rule);
        NegativeBarBorderColorSameAsPositive = bar->GetAttrBool(QStringLiteral("negativeBarBorderColorSameAsPositive"), false);
        NegativeBarColorSameAsPositive = bar->GetAttrBool(QStringLiteral("negativeBarColorSameAsPositive"), false);
        AxisPosition = uint8_t(IndexOfName(kAxisNames, 3, bar->GetAttr(QStringLiteral("axisPosition"), QString()), 0));
        Direction = uint8_t(IndexOfName(kDirectionNames, 3, bar->GetAttr(QStringLiteral("direction"), QString()), 0));
    } else {
        Priority = ReadPriority(rule);
        ShowValue = bar->GetAttrBool(QStringLiteral("showValue"), true);
        // The base form does not express these settings, so they get fixed values here, and an
        // extension pass replaces them afterwards. Resetting them also removes what an earlier
        // load may have left.
        Border = false;
        MinLength = 10;
        MaxLength = 90;
        NegativeBarColorSameAsPositive = true;
        NegativeBarBorderColorSameAsPositive = true;
        AxisPosition = mbAxisNone;
        Direction = mbDirContext;
        // The id joins the two halves of a bar. It is taken only from an ext element with the data
        // bar uri, since extLst may hold other extensions; without one the id stays empty and no
        // extension part is written later.
        ExtensionId.clear();
        if (const TSAXElement* list = rule.FindChild(QStringLiteral("extLst")))
            for (int i = 0; i < list->GetChildCount(); ++i) {
                const TSAXElement& e = *list->GetChild(i);
                if (e.LocalName() == QLatin1String("ext") && e.GetAttr(QStringLiteral("uri"), QString()) == kDataBarExtUri)
                    ExtensionId = e.GetChildText(QStringLiteral("id"), QString());
            }
    }
    // The bar owns two fixed thresholds that are refilled, not recreated. The first cfvo fills the
    // lower one and each later cfvo the upper one, so their order in the file matters.
    bool first = true;
    for (int i = 0; i < bar->GetChildCount(); ++i) {
        const TSAXElement& child = *bar->GetChild(i);
        const QString& name = child.LocalName();
        if (name == QLatin1String("cfvo")) {
            if (!Thresholds[first ? 0 : 1]->LoadFromXml(child, ext, error))
                return false;
            first = false;
        } else if (!ext) {
            // The base form has this one colour. Those for border, negative values and axis belong
            // to the extension.
            if (name == QLatin1String("color"))
                FillColor = ReadColor(child, workbook);
        } else if (name == QLatin1String("fillColor")) {
            if (hasPriority)
                FillColor = ReadColor(child, workbook);
        } else if (name == QLatin1String("borderColor")) {
            // Border was read from the attributes above, so a border colour is taken only when the
            // bar declares a border. The negative border follows the same rule, and the axis
            // colour needs an axis that is shown.
            if (Border)
                BorderColor = ReadColor(child, workbook);
        } else if (name == QLatin1String("negativeFillColor")) {
            NegativeFillColor = ReadColor(child, workbook);
        } else if (name == QLatin1String("negativeBorderColor")) {
            if (Border)
                NegativeBorderColor = ReadColor(child, workbook);
        } else if (name == QLatin1String("axisColor")) {
            if (AxisPosition != mbAxisNone)
                AxisColor = ReadColor(child, workbook);
        }
    }
    // Done after the loop because the positive colours must be final by then, wherever their
    // elements stood. In an extension pass the fill may still be the one from the base form, and a
    // negative colour read in the loop is overridden when the flag is set.
    if (NegativeBarColorSameAsPositive)
        NegativeFillColor = FillColor;
    if (NegativeBarBorderColorSameAsPositive)
        NegativeBorderColor = BorderColor;
    return true;
}

void TssMFCRuleDataBar::SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex*) const
{
    writer.AddAttribute(QStringLiteral("type"), QStringLiteral("dataBar"));
    writer.AddIntAttribute(QStringLiteral("priority"), Priority);
    writer.StartElement(QStringLiteral("dataBar"));
    if (!ShowValue)
        writer.AddBoolAttribute(QStringLiteral("showValue"), false);
    for (int i = 0; i < 2; ++i) {
        const TssMFCRuleObject& t = *Thresholds[size_t(i)];
        // The automatic minimum and maximum exist in the extension form only, so here they go out
        // as plain minimum and maximum. SaveToXmlExt writes the exact kind.
        const uint8_t kind = t.Kind == mvAutoMin ? mvMin : t.Kind == mvAutoMax ? mvMax : t.Kind;
        writer.StartElement(QStringLiteral("cfvo"));
        writer.AddAttribute(QStringLiteral("type"), MFCValueKindName(kind));
        if (HasValue(kind))
            writer.AddAttribute(QStringLiteral("val"), t.ValueText());
        writer.EndElement();
    }
    WriteColor(writer, QStringLiteral("color"), FillColor);
    writer.EndElement();
    // Written after dataBar is closed, because extLst is a child of the cfRule, which is where
    // LoadFromXml looks for it. The id repeated here lets the extension part find this bar again.
    if (!ExtensionId.isEmpty()) {
        writer.StartElement(QStringLiteral("extLst"));
        writer.StartElement(QStringLiteral("ext"));
        writer.AddAttribute(QStringLiteral("uri"), kDataBarExtUri);
        writer.AddAttribute(QStringLiteral("xmlns:x14"), kX14Namespace);
        // Only the id belongs to the x14 namespace declared just above; the former prefix is
        // restored before anything else is written.
        const QString prefix = writer.Prefix();
        writer.SetPrefix(QStringLiteral("x14"));
        writer.AddTextElement(QStringLiteral("id"), ExtensionId);
        writer.SetPrefix(prefix);
        writer.EndElement();
        writer.EndElement();
    }
}

void TssMFCRuleDataBar::SaveToXmlExt(TSimpleXMLWriter& writer, const IssMFCDxfIndex*) const
{
    // Without an id the extension part could not be matched to its base bar.
    if (ExtensionId.isEmpty())
        return;
    writer.AddAttribute(QStringLiteral("type"), QStringLiteral("dataBar"));
    writer.AddAttribute(QStringLiteral("id"), ExtensionId);
    writer.StartElement(QStringLiteral("dataBar"));
    writer.AddIntAttribute(QStringLiteral("minLength"), MinLength);
    writer.AddIntAttribute(QStringLiteral("maxLength"), MaxLength);
    // The context direction is what the loader assumes when the attribute is absent, so it is left
    // out. The test against 3 keeps the name lookup inside its array, here and for the axis.
    if (Direction != mbDirContext && Direction < 3)
        writer.AddAttribute(QStringLiteral("direction"), QLatin1String(kDirectionNames[Direction]));
    // An absent axisPosition reads as automatic in this form, although the base form sets it to
    // none. A bar without an axis must therefore say "none" explicitly.
    if (AxisPosition != mbAxisAutomatic && AxisPosition < 3)
        writer.AddAttribute(QStringLiteral("axisPosition"), QLatin1String(kAxisNames[AxisPosition]));
    writer.AddBoolAttribute(QStringLiteral("gradient"), Gradient);
    // The border is derived from its colour: any colour but automatic declares one. The attribute
    // is needed beside the colour, as the loader ignores borderColor when border is not true.
    if (BorderColor != ssAutoColor) {
        writer.AddBoolAttribute(QStringLiteral("border"), true);
        if (NegativeBorderColor != ssAutoColor)
            writer.AddBoolAttribute(QStringLiteral("negativeBarBorderColorSameAsPositive"), false);
    }
    for (int i = 0; i < 2; ++i) {
        const TssMFCRuleObject& t = *Thresholds[size_t(i)];
        writer.StartElement(QStringLiteral("cfvo"));
        writer.AddAttribute(QStringLiteral("type"), MFCValueKindName(t.Kind));
        if (HasValue(t.Kind))
            WriteXmFormula(writer, t.ValueText());
        writer.EndElement();
    }
    // Automatic colours are left out. The fill colour is missing on purpose along with the
    // priority: both stand in the base form, and the loader keeps them when the extension rule has
    // no priority.
    const std::pair<const char*, TssColor> colors[] = {{"borderColor", BorderColor},
                                                       {"negativeFillColor", NegativeFillColor},
                                                       {"negativeBorderColor", NegativeBorderColor},
                                                       {"axisColor", AxisColor}};
    for (const auto& c : colors)
        if (c.second != ssAutoColor)
            WriteColor(writer, QString::fromLatin1(c.first), c.second);
    writer.EndElement();
}

// ---- colour scales ----

bool TssMFCRuleColorScale::LoadFromXml(const TSAXElement& rule, bool ext, QString& error, const std::vector<TssMFCStyle>&)
{
    // The loops below append, so a rule loaded again would otherwise keep its old steps beside the
    // new ones.
    Thresholds.clear();
    Colors.clear();
    Priority = ReadPriority(rule);
    const TSAXElement* scale = rule.FindChild(QStringLiteral("colorScale"));
    if (!scale) {
        error = QStringLiteral("colorScale: ") + InvalidFile();
        return false;
    }
    // Thresholds and colours are gathered in two separate lists, the nth colour belonging to the
    // nth threshold. How the elements are interleaved does not matter, only the order within each
    // kind.
    for (int i = 0; i < scale->GetChildCount(); ++i) {
        const TSAXElement& child = *scale->GetChild(i);
        if (child.LocalName() == QLatin1String("cfvo")) {
            auto t = std::make_unique<TssMFCRuleObject>(this);
            if (!t->LoadFromXml(child, ext, error))
                return false;
            Thresholds.push_back(std::move(t));
        } else if (child.LocalName() == QLatin1String("color")) {
            Colors.push_back(ReadColor(child, WorkbookOf(this)));
        }
    }
    // The lists are used in pairs, so three thresholds with two colours make the rule fail.
    if (Colors.size() != Thresholds.size()) {
        error = QStringLiteral("Invalid colorScale: FColors.Count <> FItems.Count");
        return false;
    }
    return true;
}

void TssMFCRuleColorScale::SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex*) const
{
    writer.AddAttribute(QStringLiteral("type"), QStringLiteral("colorScale"));
    writer.AddIntAttribute(QStringLiteral("priority"), Priority);
    writer.StartElement(QStringLiteral("colorScale"));
    // All thresholds go out before the colours, each list in its own order, which is what pairs
    // them again on reading.
    for (const auto& t : Thresholds) {
        writer.StartElement(QStringLiteral("cfvo"));
        writer.AddAttribute(QStringLiteral("type"), MFCValueKindName(t->Kind));
        if (HasValue(t->Kind))
            writer.AddAttribute(QStringLiteral("val"), t->ValueText());
        writer.EndElement();
    }
    for (TssColor c : Colors)
        WriteColor(writer, QStringLiteral("color"), c);
    writer.EndElement();
}

void TssMFCRuleColorScale::SaveToXmlExt(TSimpleXMLWriter&, const IssMFCDxfIndex*) const
{
    throw Exception(QStringLiteral("2010 format not supported for 2 colors scale rules"));
}

// ---- formats ----

bool TssMFC::LoadFromXml(const TSAXElement& element, bool ext, QString& error, const std::vector<TssMFCStyle>& dxfs)
{
    // Loading replaces the whole format. When it fails later on, the ranges and rules read up to
    // that point remain, so the caller must not take the format as complete.
    m_rules.clear();
    m_ranges.Clear();
    ResetStatistics();
    const QString sqref = ext ? element.GetChildText(QStringLiteral("sqref"), QString())
                              : element.GetAttr(QStringLiteral("sqref"), QString());
    // The list is separated by blanks: "A1:B2 D4" gives two areas. A single cell is tried first
    // and becomes a rectangle with equal corners, here D4 to D4.
    for (const QString& piece : sqref.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int col = 0, row = 0;
        bool colAbs = false, rowAbs = false;
        if (ParseCellRefText(piece, col, row, colAbs, rowAbs)) {
            m_ranges.Add(ssRect(col, row, col, row));
            continue;
        }
        QString sheetName;
        TssRect range;
        TssRefFlags flags;
        if (!ParseSheetRangeRef(piece, sheetName, range, flags)) {
            error = Filled(Text(u"Mises en forme conditionelles: le champ \"s'applique à\" avec pour valeur \"%s\" non supporté.",
                                u"Contidional formatting: field \"Applies to\" with value \"%s\" not supported."),
                           piece);
            return false;
        }
        // The areas lie on the sheet that owns the format, so a reference that names a sheet has
        // no place here.
        if (!sheetName.isEmpty()) {
            error = Filled(QStringLiteral("XLSX error: invalid sqref, sheetName = %s"), sheetName);
            return false;
        }
        m_ranges.Add(range);
    }
    for (int i = 0; i < element.GetChildCount(); ++i) {
        // Other children are passed over, among them the sqref of the extension form, which was
        // read above.
        const TSAXElement& child = *element.GetChild(i);
        if (child.LocalName() != QLatin1String("cfRule"))
            continue;
        const QString type = child.GetAttr(QStringLiteral("type"), QString());
        std::unique_ptr<TssMFCRule> rule;
        if (type == QLatin1String("expression") || type == QLatin1String("cellIs")) {
            rule = std::make_unique<TssMFCRuleClassic>(this);
        } else if (type == QLatin1String("iconSet")) {
            rule = std::make_unique<TssMFCRuleIconSet>(this);
        } else if (type == QLatin1String("colorScale")) {
            rule = std::make_unique<TssMFCRuleColorScale>(this);
        } else if (type == QLatin1String("dataBar")) {
            if (!ext) {
                rule = std::make_unique<TssMFCRuleDataBar>(this);
            } else {
                // Completes the base-form bar of the same id, which belongs to
                // another format of the sheet.
                TssMFCRuleDataBar* bar = Table().FindDataBarById(child.GetAttr(QStringLiteral("id"), QString()));
                // The base forms of the sheet must be loaded before the extension forms, or the
                // bar is not found. An unknown id is skipped without an error, and in neither case
                // is a rule added to this format.
                if (bar && !bar->LoadFromXml(child, true, error, dxfs))
                    return false;
                continue;
            }
        } else {
            error = Filled(Text(u"Règle de mise en forme conditionnelle de type %s non supportée",
                                u"Conditional format rule of type %s not supported"),
                           type);
            return false;
        }
        // The rule joins the list only once it has loaded completely; a failed one is destroyed
        // with its unique_ptr.
        if (!rule->LoadFromXml(child, ext, error, dxfs))
            return false;
        m_rules.push_back(std::move(rule));
    }
    return true;
}

void TssMFC::SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs, bool& needsExtension) const
{
    // Reported to the caller even when nothing is written here, so that it knows SaveToXmlExt has
    // to be called. Extension rules without a data bar are left to that form altogether, while a
    // data bar needs both halves.
    needsExtension = HasExtRules();
    if (needsExtension && !HasDataBar())
        return;
    // Keeps an element without any rule out of the file. A format with no rules at all stops here
    // too, since none_of is true for an empty list.
    if (std::none_of(m_rules.begin(), m_rules.end(), [](const auto& r) { return r->CanApply(); }))
        return;
    writer.StartElement(QStringLiteral("conditionalFormatting"));
    writer.AddAttribute(QStringLiteral("sqref"), GetRangesText(QLatin1Char(' '), false));
    for (const auto& rule : m_rules) {
        if (!rule->CanApply())
            continue;
        writer.StartElement(QStringLiteral("cfRule"));
        rule->SaveToXml(writer, dxfs);
        writer.EndElement();
    }
    writer.EndElement();
}

void TssMFC::SaveToXmlExt(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const
{
    if (!HasExtRules())
        return;
    writer.StartElement(QStringLiteral("conditionalFormatting"));
    // Declared on this element because both the formulas of the rules and the sqref below use the
    // xm prefix.
    writer.AddAttribute(QStringLiteral("xmlns:xm"), kXmNamespace);
    for (const auto& rule : m_rules) {
        if (!rule->Extension)
            continue;
        writer.StartElement(QStringLiteral("cfRule"));
        rule->SaveToXmlExt(writer, dxfs);
        writer.EndElement();
    }
    // In this form the areas are a child element written after the rules, not an attribute, and
    // LoadFromXml finds it by name.
    const QString prefix = writer.Prefix();
    writer.SetPrefix(QStringLiteral("xm"));
    writer.AddTextElement(QStringLiteral("sqref"), GetRangesText(QLatin1Char(' '), false));
    writer.SetPrefix(prefix);
    writer.EndElement();
}
