/*
 * Turns the text reply of a table-data request into columns and rows ready for display.
 * DecodeTableData splits off the optional row count and parses the XML, then reads the columns
 * before the lines, because a cell is converted by the kind of the column at its position. Dates
 * and numbers are read with the fixed settings of TableDataFormatSettings and written with the
 * global ones.
 */
#include "hxclient/commands/HxViewTableData.h"

#include "common/base/FloatText.h"
#include "common/base/HxFormat.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/FormatDateTime.h"
#include "common/text/LocaleFormats.h"
#include "common/text/NumberText.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/xml/HxXmlUtils.h"

namespace {

// Text that does not parse as its column's kind is shown as received, so one odd cell does not
// fail the table. With a global decimal separator of ".", the number "12,5" becomes "12.5".
QString DisplayText(const THxViewTableDataColumn& column, const QString& text)
{
    if (column.IsDate) {
        TDateTime value = 0;
        if (!TryTextToDateTime(text, value, TableDataFormatSettings()))
            return text;
        return DateTimeToStr(value, GetGlobalFormatSettings());
    }
    if (column.IsNumber) {
        double value = 0;
        if (!TryTextToFloatFmt(text, value, TableDataFormatSettings()))
            return text;
        return FloatToStr(value, GetGlobalFormatSettings());
    }
    return text;
}

void ReadColumns(const THxXmlNode& table, THxViewTableData& data)
{
    for (const THxXmlNode& child : table.ChildElements()) {
        if (child.Name() != QLatin1String("Column"))
            continue;
        auto column = std::make_unique<THxViewTableDataColumn>();
        column->Name = VariantText(child.Attribute(u"Name"));
        const QString type = VariantText(child.Attribute(u"Type"));
        // Type names are matched exactly; a column of another type, such as System.Int32, gets
        // neither flag and its cells pass through unconverted.
        column->IsDate = type == QLatin1String("System.DateTime");
        column->IsNumber = type == QLatin1String("System.Decimal") || type == QLatin1String("System.Double");
        data.Columns.Add(std::move(column));
    }
}

void ReadLines(const THxXmlNode& lines, THxViewTableData& data)
{
    const int columnCount = data.Columns.Count();
    for (const THxXmlNode& row : lines.ChildElements()) {
        const std::vector<THxXmlNode> cells = row.ChildElements();
        // Checked before the cells are read, since each one looks up the column at its index. A
        // shorter row is accepted. With 4 columns, 5 cells in the third row give "row 3 has 5
        // cells for 4 columns".
        if (cells.size() > static_cast<std::size_t>(columnCount))
            throw EConvertError(Format(QStringLiteral("Table data: row %d has %d cells for %d columns"),
                                       data.Lines.Count() + 1, int(cells.size()), columnCount));
        auto line = std::make_unique<THxViewTableDataLine>();
        line->Cells.reserve(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            THxViewTableDataCell cell;
            cell.Text = DisplayText(*data.Columns.GetItem(int(i)), NodeText(cells[i]));
            cell.Flag = VariantText(cells[i].Attribute(u"N")) == QLatin1String("1") ? 1 : 0;
            line->Cells.push_back(std::move(cell));
        }
        data.Lines.Add(std::move(line));
    }
}

} // namespace

const TFormatSettings& TableDataFormatSettings()
{
    // Built once, at the first call; changes to the user's settings after that do not reach it.
    // The fixed separators and formats must be set after GetUserFormatSettings to replace the
    // user's own.
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        GetUserFormatSettings(s);
        s.DateSeparator = u'/';
        s.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
        s.TimeSeparator = u':';
        s.LongTimeFormat = QStringLiteral("HH:mm:ss");
        s.TimeAMString.clear();
        s.TimePMString.clear();
        s.DecimalSeparator = u',';
        s.ThousandSeparator = QChar();
        s.ListSeparator = u';';
        return s;
    }();
    return settings;
}

void InitTableDataFormatSettings()
{
    TableDataFormatSettings();
}

std::unique_ptr<THxViewTableData> DecodeTableData(const QString& payload, qint32& totalCount, QString& error)
{
    // Set again only after a successful decode, so a failure leaves 0 even when the count itself
    // was read.
    totalCount = 0;
    qint32 count = 0;
    auto data = DecodeOrNone(
        [&] {
            QString xml = payload;
            const qsizetype tab = payload.indexOf(u'\t');
            // "250", a TAB and the XML give a count of 250; without a TAB the whole payload is XML
            // and the count stays 0.
            if (tab >= 0) {
                const QString head = payload.left(tab);
                if (!TryStrToInt(head, count) || count < 0)
                    throw EConvertError(Format(QStringLiteral("Table data: row count \"%s\" is not a count"),
                                               head.left(64)));
                xml = payload.mid(tab + 1);
            }
            const THxXmlDocumentPtr document = ParseReplyXml(xml);
            auto read = std::make_unique<THxViewTableData>();
            const THxXmlNode table = document->DocumentElement().FindChild(u"Table");
            if (!table.IsNull()) {
                ReadColumns(table, *read);
                ReadLines(document->DocumentElement().FindChild(u"Lines"), *read);
            }
            return read;
        },
        error);
    if (data)
        totalCount = count;
    return data;
}
