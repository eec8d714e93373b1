/*
 * Reads and writes axis values as XML and orders them at two levels. Order arranges the values
 * inside one set by group and code; Sort then arranges the sets of a list by comparing them
 * position by position, so it relies on the sets having been ordered the same way beforehand. The
 * load methods read into temporaries and replace the present values only when nothing has raised.
 */
#include "hxclient/objects/HxAxisValues.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/text/LocaleFormats.h"
#include "common/text/XmlDateTime.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <algorithm>

namespace {

const TLanguageStrings kUnevenSets = {
    u"Réponse du serveur invalide : des ensembles de %d et de %d valeurs d'axe dans une même liste.",
    u"Invalid server reply: sets of %d and of %d axis values in one list."};

// The group a value goes to when a set is ordered: the first flag it carries in
// the order key, validation, answer, e-mail; the others last.
int OrderGroup(const TAxisValue& value)
{
    // The sequence is the priority: a value flagged both avfValidation and avfKey falls in group
    // 0, that of the key.
    static constexpr TAxisValueFlags kGroups[] = {avfKey, avfValidation, avfAnswer, avfEMail};
    for (int g = 0; g < 4; ++g) {
        if (value.Has(kGroups[g]))
            return g;
    }
    return 4;
}

// Only these values weigh when sets are compared; the others stay out of the sort.
bool DecidesOrder(const TAxisValue& value)
{
    return value.Has(avfKey) || value.Has(avfValidation);
}

// < 0, 0 or > 0. A position takes part when either set flags it, so that
// swapping the sides swaps the answer.
int CompareSets(const TAxesValues& a, const TAxesValues& b)
{
    // Both sets must hold the same number of values, which Sort checks before it compares
    // anything.
    for (int i = 0; i < a.Count(); ++i) {
        const TAxisValue& va = *a.GetItem(i);
        const TAxisValue& vb = *b.GetItem(i);
        if (!DecidesOrder(va) && !DecidesOrder(vb))
            continue;
        // The comparison is by character code, not by language or number: "10" comes before "9"
        // and "B" before "a".
        const int c = QString::compare(va.DisplayText, vb.DisplayText, Qt::CaseSensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

// Bottom-up merge sort. Every index is bounded by the run ends, so an
// inconsistent comparison can give an odd order but never reads outside the
// vector; equal items keep their order.
template <typename T, typename Less>
void StableMergeSort(std::vector<T>& items, Less less)
{
    const std::size_t n = items.size();
    std::vector<T> buffer(n);
    // Runs double at each pass. With 5 items the widths are 1, 2 and 4, and the last pass merges
    // items 0 to 3 with item 4 alone.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo;
            std::size_t j = mid;
            std::size_t k = lo;
            // The right item goes first only when strictly less, so a tie takes the left one; this
            // is what makes the sort stable.
            while (i < mid && j < hi)
                buffer[k++] = less(items[j], items[i]) ? std::move(items[j++]) : std::move(items[i++]);
            while (i < mid)
                buffer[k++] = std::move(items[i++]);
            while (j < hi)
                buffer[k++] = std::move(items[j++]);
        }
        // Each pass moves every item to the buffer, a lone run at the end included, so the swap
        // loses nothing.
        items.swap(buffer);
    }
}

// Any integer is kept: a status this program does not know shows as its number.
std::int32_t ReadStatus(const THxXmlNode& node, QStringView name)
{
    return ReadOptionalInt(node.Attribute(name), node.Name(), name, 0);
}

} // namespace

// --- TAxisValue ---------------------------------------------------------------

void TAxisValue::LoadFromXml(const THxXmlNode& node)
{
    const QString element = node.Name();
    const std::int32_t u = ReadRequiredInt(node.Attribute(u"U"), element, u"U");
    QString typeName = ReadRequiredText(node.Attribute(u"T"), element, u"T");
    QString code = ReadRequiredText(node.Attribute(u"C"), element, u"C");
    // The presence of N is enough, whatever its value; the node's text is then ignored.
    const bool isNull = node.Attribute(u"N").has_value();
    QString value = isNull ? QString() : NodeText(node);
    QString display = ServerValueToDisplayText(typeName, value);

    // The fields are set only from here on, after all the reads that can raise. Bits outside the
    // mask are dropped.
    Flags = static_cast<TAxisValueFlags>(u & kAxisValueFlagsMask);
    TypeName = std::move(typeName);
    Code = std::move(code);
    IsNull = isNull;
    Value = std::move(value);
    DisplayText = std::move(display);
}

// DisplayText is not written, since loading derives it again from the type and the value. N keeps
// a null apart from an empty text.
void TAxisValue::SaveToXml(const THxXmlNode& parent) const
{
    const THxXmlNode v = parent.AddChild(u"V");
    v.SetAttribute(u"C", Code);
    v.SetAttribute(u"T", TypeName);
    v.SetAttribute(u"U", QString::number(Flags));
    if (IsNull)
        v.SetAttribute(u"N", QStringLiteral("1"));
    else
        v.SetText(Value);
}

// --- TAxesValues --------------------------------------------------------------

void TAxesValues::Assign(const TAxesValues& source)
{
    if (&source == this)
        return;
    // The values are owned one by one, so each is copied into a new object; the two sets share
    // none afterwards.
    std::vector<std::unique_ptr<TAxisValue>> values;
    values.reserve(source.m_values.Items().size());
    for (const auto& v : source.m_values.Items())
        values.push_back(std::make_unique<TAxisValue>(*v));
    m_values.Items().swap(values);
    Selected = source.Selected;
    EMail = source.EMail;
}

// Each child element is read as a value, whatever its name. Selected and EMail are left as they
// are.
void TAxesValues::LoadFromXml(const THxXmlNode& node)
{
    std::vector<std::unique_ptr<TAxisValue>> values;
    for (const THxXmlNode& child : node.ChildElements()) {
        auto value = std::make_unique<TAxisValue>();
        value->LoadFromXml(child);
        values.push_back(std::move(value));
    }
    m_values.Items().swap(values);
}

// The E attribute comes from the argument, not from the EMail member, and is left out when empty.
void TAxesValues::SaveToXml(const THxXmlNode& parent, const QString& eMail) const
{
    const THxXmlNode set = parent.AddChild(u"VS");
    if (!eMail.isEmpty())
        set.SetAttribute(u"E", eMail);
    for (const auto& v : m_values.Items())
        v->SaveToXml(set);
}

// With `ordered`, a key value with code "B" comes before an answer value with code "A"; without
// it, the code alone decides and "A" comes first. Equal codes keep their order.
void TAxesValues::Order(bool ordered)
{
    std::stable_sort(m_values.Items().begin(), m_values.Items().end(), [ordered](const auto& a, const auto& b) {
        if (ordered) {
            const int ga = OrderGroup(*a);
            const int gb = OrderGroup(*b);
            if (ga != gb)
                return ga < gb;
        }
        return QString::compare(a->Code, b->Code, Qt::CaseSensitive) < 0;
    });
}

// When several values carry the flag, the first in the present order wins, so Order can change the
// result.
QString TAxesValues::GetEMailValue() const
{
    for (const auto& v : m_values.Items()) {
        if (v->Has(avfEMail))
            return v->DisplayText;
    }
    return QString();
}

// --- TAxesValuesList ----------------------------------------------------------

void TAxesValuesList::LoadFromXml(const THxXmlNode& node, bool ordered)
{
    std::vector<std::unique_ptr<TAxesValues>> sets;
    for (const THxXmlNode& child : node.ChildElements()) {
        // Other elements may stand among the sets and are passed over.
        if (child.Name() != QLatin1String("VS"))
            continue;
        std::unique_ptr<TAxesValues> set = NewSet();
        set->LoadFromXml(child);
        set->Order(ordered);
        sets.push_back(std::move(set));
    }
    m_sets.Items().swap(sets);
}

void TAxesValuesList::OrderAll(bool ordered)
{
    for (const auto& set : m_sets.Items())
        set->Order(ordered);
}

void TAxesValuesList::Sort()
{
    std::vector<std::unique_ptr<TAxesValues>>& sets = m_sets.Items();
    // All counts are checked before anything moves, so an uneven list raises with its order
    // unchanged. An empty list skips the loop and never reaches front().
    for (const auto& set : sets) {
        if (set->Count() != sets.front()->Count())
            throw EConvertError(LangTextFmt(kUnevenSets, sets.front()->Count(), set->Count()));
    }
    StableMergeSort(sets, [](const auto& a, const auto& b) { return CompareSets(*a, *b) < 0; });
}

// --- TSelectionAxesValues -----------------------------------------------------

void TSelectionAxesValues::Assign(const TAxesValues& source)
{
    TAxesValues::Assign(source);
    // A source that is a plain set has no status of its own, so the selection fields here keep
    // their values.
    if (const auto* selection = dynamic_cast<const TSelectionAxesValues*>(&source)) {
        ValidationStatus = selection->ValidationStatus;
        HasAnswers = selection->HasAnswers;
        LastChangeTime = selection->LastChangeTime;
        LastChangeStatus = selection->LastChangeStatus;
    }
}

void TSelectionAxesValues::LoadFromXml(const THxXmlNode& node)
{
    const QString element = node.Name();
    TSelectionAxesValues read;
    // Starting from a copy makes an absent attribute keep its present value.
    read.Assign(*this);
    read.TAxesValues::LoadFromXml(node);
    if (node.Attribute(u"ValidationStatus"))
        read.ValidationStatus = ReadStatus(node, u"ValidationStatus");
    // Any number other than 0 counts as true.
    if (const THxXmlValue has = node.Attribute(u"HasAnswers"))
        read.HasAnswers = ReadOptionalInt64(has, element, u"HasAnswers", 0) != 0;
    if (const THxXmlValue lcst = node.Attribute(u"LCST")) {
        try {
            // An empty LCST resets the time to 0, whereas a missing one leaves it alone.
            read.LastChangeTime = lcst->isEmpty() ? 0 : XMLDateTimeToDateTime(*lcst);
        } catch (const EConvertError& e) {
            throw EConvertError(Format(QStringLiteral("%s: LCST \"%s\" is not a date-time (%s)"), element,
                                       lcst->left(64), e.Message()));
        }
    }
    if (node.Attribute(u"LCS"))
        read.LastChangeStatus = ReadStatus(node, u"LCS");
    // All parsing is over at this point, so a malformed attribute has already raised with this
    // object untouched.
    SwapValues(read);
    Selected = read.Selected;
    EMail = read.EMail;
    ValidationStatus = read.ValidationStatus;
    HasAnswers = read.HasAnswers;
    LastChangeTime = read.LastChangeTime;
    LastChangeStatus = read.LastChangeStatus;
}
