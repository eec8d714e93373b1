#pragma once
// Which answers an integration exports and how: all answers or the last one
// per combination of axes, the validation status they must have, and the
// system columns added to the exported data under the names given. Kept
// apart from the export command's parameters of the same name.

#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace HxActions {

class THxExportParams {
public:
    // The system columns are numbered 1 to 15 (labels: GetSysColumnText).
    static constexpr int kSysColumnCount = 15;

    // 0 the last answer per combination of axes, 1 all answers.
    std::int32_t Mode = 0;
    // The custom axes whose combinations select the last answer.
    QStringList Axes;
    // 0 all, 1 validated, 2 invalidated.
    std::uint8_t ValidationStatus = 0;
    bool UseValidationAxes = true;
    bool ExportQstSentWithoutAnswer = false;

    // Empty: the column is not exported. `n` outside 1..15 raises
    // EArgumentOutOfRangeException.
    QString GetSysColumnName(int n) const;
    void SetSysColumnName(int n, const QString& name);

    // A column element whose type is not a system column names nothing: it
    // is skipped, with a warning naming the type when `warnings` is given.
    void LoadFromXml(const THxXmlNode& node, QStringList* warnings = nullptr);
    void SaveToXml(const THxXmlNode& node) const;

    bool operator==(const THxExportParams& other) const = default;

private:
    std::array<QString, kSysColumnCount> m_columnNames;
};

} // namespace HxActions
