/*
 * Keeps the export options of an integration and converts them to and from XML. System columns are
 * numbered from 1 outside and stored from 0 inside, with an empty name meaning that the column is
 * not exported. Loading replaces the whole state, and the axes are read or written only when the
 * validation axes are not used.
 */
#include "hxclient/actions/HxExportParams.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/xml/HxXmlUtils.h"

namespace HxActions {

namespace {

const TLanguageStrings kUnknownColumnType = {u"Colonne système de type \"%s\" inconnue : ignorée.",
                                             u"Unknown system column type \"%s\": skipped."};

// What a warning quotes of a value the server sent.
constexpr int kQuotedLength = 64;

// Turns a column number into an array index: 1 gives 0 and 15 gives 14, while 0 and 16 raise.
int CheckedColumn(int n)
{
    if (n < 1 || n > THxExportParams::kSysColumnCount)
        throw EArgumentOutOfRangeException(
            Format(QStringLiteral("THxExportParams: system column %d out of bounds"), n));
    return n - 1;
}

} // namespace

QString THxExportParams::GetSysColumnName(int n) const
{
    return m_columnNames[static_cast<std::size_t>(CheckedColumn(n))];
}

void THxExportParams::SetSysColumnName(int n, const QString& name)
{
    m_columnNames[static_cast<std::size_t>(CheckedColumn(n))] = name;
}

void THxExportParams::LoadFromXml(const THxXmlNode& node, QStringList* warnings)
{
    Mode = ChildInt(node, u"Mode", 0);
    ValidationStatus = static_cast<std::uint8_t>(ChildInt(node, u"ValidationStatus", 0));
    UseValidationAxes = ChildBool(node, u"UseValidationAxes", false);
    ExportQstSentWithoutAnswer = ChildBool(node, u"ExportQstSentWithoutAnswer", false);
    // Every answer is exported in mode 1: there is no validation combination.
    if (Mode == 1)
        UseValidationAxes = false;

    // Depends on the mode rule just above: in mode 1 the flag is already off, so listed axes are
    // read even if the XML had it on.
    Axes.clear();
    if (!UseValidationAxes) {
        for (const THxXmlNode& axis : node.FindChild(u"Axes").ChildElements()) {
            const QString name = NodeText(axis);
            if (!name.isEmpty())
                Axes.append(name);
        }
    }

    // Columns the XML does not mention must end up empty, not keep an earlier name.
    m_columnNames.fill(QString());
    for (const THxXmlNode& column : node.FindChild(u"OmbrelColumns").ChildElements()) {
        const QString type = VariantText(column.Attribute(u"Type"));
        std::int32_t n = 0;
        // Type "3" fills index 2; "0", "16" and "abc" are skipped. The range test must come before
        // the index is used. If a type occurs twice, the later name wins.
        if (!TryXmlTextToInt(type, n) || n < 1 || n > kSysColumnCount) {
            if (warnings)
                warnings->append(LangTextFmt(kUnknownColumnType, type.left(kQuotedLength)));
            continue;
        }
        m_columnNames[static_cast<std::size_t>(n - 1)] = NodeText(column);
    }
}

void THxExportParams::SaveToXml(const THxXmlNode& node) const
{
    node.AddChildText(u"Mode", QString::number(Mode));
    node.AddChildText(u"ValidationStatus", QString::number(ValidationStatus));
    node.AddChildText(u"UseValidationAxes", FlagText(UseValidationAxes));
    node.AddChildText(u"ExportQstSentWithoutAnswer", FlagText(ExportQstSentWithoutAnswer));
    // Mirrors loading, which ignores "Axes" when the flag is on.
    if (!UseValidationAxes) {
        const THxXmlNode axes = node.AddChild(u"Axes");
        for (const QString& axis : Axes) {
            if (!axis.isEmpty())
                axes.AddChildText(u"Axis", axis);
        }
    }
    const THxXmlNode columns = node.AddChild(u"OmbrelColumns");
    for (int n = 1; n <= kSysColumnCount; ++n) {
        const QString& name = m_columnNames[static_cast<std::size_t>(n - 1)];
        if (name.isEmpty())
            continue;
        // The number travels with the name, so gaps survive: names for 2 and 5 alone give two
        // elements, typed 2 and 5.
        columns.AddChildText(u"OmbrelColumn", name).SetAttribute(u"Type", QString::number(n));
    }
}

} // namespace HxActions
