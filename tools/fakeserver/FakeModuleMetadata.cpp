// The client database: an action's model with its metadata, the SQL a
// compartment's integration would run, and the rows of a client table.
#include "fakeserver/FakeModuleShared.h"

#include <QJsonArray>

namespace {

// The section holds the client tables under "Tables" next to the description of the database
// itself; the loader below separates the two.
const QString kDatabase = QStringLiteral("clientDatabase");

// The SQL statements of a compartment's integration, as the server would
// prepare them for its table.
QStringList CompartmentSql(const QJsonObject& model, const QJsonObject& compartment)
{
    const QString table = compartment.value(QStringLiteral("TableName")).toString();
    // The three codes joined by bars name the compartment. An absent code counts as empty but
    // keeps its place: MO 1, PB 2 and no TR give "1|2|", and no codes at all give "||".
    const QString key = QStringList{compartment.value(QStringLiteral("MO")).toString(),
                                    compartment.value(QStringLiteral("PB")).toString(),
                                    compartment.value(QStringLiteral("TR")).toString()}
                            .join(u'|');
    // Each axis is one column, in the order of the model. The same list later yields the column
    // names and the placeholders, so the two always match in number and order.
    QStringList columns;
    for (const QJsonValue axis : compartment.value(QStringLiteral("Axes")).toArray())
        columns << axis.toString();
    QStringList sql;
    // The text opens with an SQL comment line that names the model and the compartment, so the
    // result is never empty, even without a table.
    sql << QStringLiteral("-- %1, compartment %2").arg(model.value(QStringLiteral("Name")).toString(), key);
    // Without a table name there is nothing to delete from or insert into, so the result is just
    // two comment lines.
    if (table.isEmpty()) {
        sql << QStringLiteral("-- no table configured");
        return sql;
    }
    // The delete is limited to the model's own id, which leaves the rows of other models in a
    // shared table alone. For model 12 and table T it reads DELETE FROM T WHERE MODEL_ID = 12;
    sql << QStringLiteral("DELETE FROM %1 WHERE MODEL_ID = %2;").arg(table, FakeString(model, QStringLiteral("Id")));
    // Values are named placeholders, not data. Axes A and B give the line INSERT INTO T (A, B)
    // VALUES (:A, :B);
    QStringList values;
    for (const QString& c : columns)
        values << u':' + c;
    // Passing the three strings in one arg call fills them in one pass, so a percent sign followed
    // by a digit in a name is not taken for another place marker.
    sql << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    return sql;
}

} // namespace

// Registers the loader of the client database and three commands that only read, each open to any
// user.
void FakeInstallMetadata(TFakeHxOracle& oracle)
{
    oracle.OnSection(kDatabase, [](const QJsonValue& section, TFakeHxState& state) {
        if (!section.isObject())
            throw std::runtime_error("an object expected");
        // A copy, because take below removes "Tables" from it. What remains is the description
        // alone, without a second copy of the tables and their rows.
        QJsonObject db = section.toObject();
        // The callback sees each table as it is loaded. Throwing from it rejects data that the
        // commands below could not present properly.
        FakeLoadTable(db.take(QStringLiteral("Tables")), state, FakeKind::Tables, [](QJsonObject& table) {
            const int columns = static_cast<int>(table.value(QStringLiteral("Columns")).toArray().size());
            if (table.value(QStringLiteral("Name")).toString().isEmpty() || columns == 0)
                throw std::runtime_error("a client table without name or columns");
            // Cells carry no column name and are matched to columns by position alone, so a row
            // that is too short or too long would shift or lose values in ViewTableData.
            for (const QJsonValue row : table.value(QStringLiteral("Rows")).toArray())
                if (row.toArray().size() != columns)
                    throw std::runtime_error(("a row of " + table.value(QStringLiteral("Name")).toString() + " without one cell per column").toStdString());
        });
        FakeClientDatabase(state) = db;
    });
    // The actions list asks with the model of a new action, other callers
    // with an action: ids of different kinds differ, so either is known.
    oracle.Declare({1032, QStringLiteral("GetDbModelAndMetadata"), true, {FakeId(QStringLiteral("model or action id"))}, 0, FakeAnyUser, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       // The id is tried as a model first. Only if that fails is it required to be
                       // an action, whose ModelId then leads to the model; an id that is neither
                       // is refused by the inner FakeRequire.
                       const QJsonObject* asModel = state.Find(FakeKind::Models, call.Id(0));
                       const QJsonObject& model = asModel ? *asModel
                           : FakeRequire(state, FakeKind::Models,
                                         FakeJsonInt(FakeRequire(state, FakeKind::Actions, call.Id(0)), QStringLiteral("ModelId")));
                       TFakeXmlReply xml;
                       xml.W().writeStartElement(QStringLiteral("MetaData"));
                       // The database description comes first and the model second, both inside
                       // <MetaData>. The model goes without its data.
                       FakeWriteClientDatabase(xml.W(), state);
                       FakeWriteModel(xml.W(), state, model, false);
                       return QStringLiteral("OK\t") + xml.Text();
                   });
    oracle.Declare({1048, QStringLiteral("GetCompartmentSQL"), true,
                    {FakeXml(QStringLiteral("root"), {QStringLiteral("MId"), QStringLiteral("MO"), QStringLiteral("PB"), QStringLiteral("TR")})}, 0, FakeAnyUser, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       const TFakeXmlNode& root = call.XmlAt(0);
                       bool ok = false;
                       // toLongLong sets `ok` to false for empty text and for text such as "12a";
                       // zero and negative numbers parse but are refused as well.
                       const qint64 modelId = root.ChildText(QStringLiteral("MId")).toLongLong(&ok);
                       if (!ok || modelId <= 0)
                           throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<MId> \"%1\"").arg(root.ChildText(QStringLiteral("MId"))));
                       const QJsonObject& model = FakeRequire(state, FakeKind::Models, modelId);
                       // Goes through the compartments in stored order and answers with the first
                       // one that matches in all three codes.
                       for (const QJsonValue c : model.value(QStringLiteral("Compartments")).toArray()) {
                           const QJsonObject compartment = c.toObject();
                           // Codes are compared as text, so "01" does not match "1". A code the
                           // compartment does not have reads as an empty string.
                           bool same = true;
                           for (const char* key : {"MO", "PB", "TR"})
                               same = same && compartment.value(QString::fromLatin1(key)).toString() == root.ChildText(QString::fromLatin1(key));
                           if (!same)
                               continue;
                           TFakeXmlReply xml;
                           // The statements are several lines of text. As Base64 they travel as
                           // one line of plain characters, whatever the table and column names
                           // contain.
                           xml.Element(QStringLiteral("SQL"), QString::fromLatin1(CompartmentSql(model, compartment).join(u'\n').toUtf8().toBase64()));
                           return QStringLiteral("OK\t") + xml.Text();
                       }
                       // Reached only when no compartment matched. The codes are shown in the same
                       // form, joined by bars, as in the comment line of the SQL.
                       throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("model %1 has no compartment %2|%3|%4").arg(modelId).arg(root.ChildText(QStringLiteral("MO")), root.ChildText(QStringLiteral("PB")), root.ChildText(QStringLiteral("TR"))));
                   });
    oracle.Declare({1049, QStringLiteral("ViewTableData"), true, {FakeInt(QStringLiteral("max rows")), FakeName(QStringLiteral("table name"))}, 0, FakeAnyUser, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       // Only a negative number is refused. Zero is valid and gives the columns
                       // with an empty <Lines>.
                       if (call.Int(0) < 0)
                           throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("max rows %1").arg(call.Int(0)));
                       // The table is found by its name, not by an id, so the refusal for an
                       // unknown one names it too.
                       const QJsonObject* table = FakeClientTable(state, call.Params.at(1));
                       if (!table)
                           throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("no client table %1").arg(call.Params.at(1)));
                       const QJsonArray rows = table->value(QStringLiteral("Rows")).toArray();
                       TFakeXmlReply xml;
                       QXmlStreamWriter& w = xml.W();
                       w.writeStartElement(QStringLiteral("root"));
                       w.writeStartElement(QStringLiteral("Table"));
                       for (const QJsonValue c : table->value(QStringLiteral("Columns")).toArray()) {
                           // As an empty element, <Column> stays open for attributes only until
                           // the next write, so Name and Type must come directly after it.
                           w.writeEmptyElement(QStringLiteral("Column"));
                           w.writeAttribute(QStringLiteral("Name"), c.toObject().value(QStringLiteral("Name")).toString());
                           w.writeAttribute(QStringLiteral("Type"), c.toObject().value(QStringLiteral("Type")).toString());
                       }
                       w.writeEndElement();
                       w.writeStartElement(QStringLiteral("Lines"));
                       // Stops at the end of the table or at the requested maximum, whichever
                       // comes first.
                       for (qsizetype r = 0; r < rows.size() && r < call.Int(0); ++r) {
                           w.writeStartElement(QStringLiteral("L"));
                           const QJsonArray cells = rows.at(r).toArray();
                           for (qsizetype c = 0; c < cells.size(); ++c) {
                               w.writeStartElement(QStringLiteral("C"));
                               // The attribute N="1" marks a null cell; an empty string gives a
                               // <C> without it, so a reader can tell the two apart. A number such
                               // as 1234.5 is written as 1234,5 with up to 15 significant digits.
                               if (cells.at(c).isNull())
                                   w.writeAttribute(QStringLiteral("N"), QStringLiteral("1"));
                               else if (cells.at(c).isDouble()) // numbers travel with a decimal comma
                                   w.writeCharacters(QString::number(cells.at(c).toDouble(), 'g', 15).replace(u'.', u','));
                               else
                                   w.writeCharacters(cells.at(c).toString());
                               w.writeEndElement();
                           }
                           w.writeEndElement();
                       }
                       w.writeEndElement();
                       // The leading field is the number of rows in the table, not of those sent:
                       // with 10 rows and a maximum of 3 it is 10 before three lines. The number
                       // is filled in before the XML is appended, so percent signs in cells stay
                       // untouched.
                       return QStringLiteral("OK\t%1\t").arg(rows.size()) + xml.Text();
                   });
}
