/*
 * Holds the fake server's data as JSON objects in tables by kind and id, together with the time
 * each page last changed. Find, FindBy and Select look objects up, Insert and Put add them. None
 * of these moves a page's time: that takes a separate Touch, which also passes the new time to
 * m_system. Restore puts back tables and sections only.
 */
#include "fakeserver/FakeHxState.h"

#include "fakeserver/FakeHxSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <stdexcept>

// Takes an id written as a number or a string and gives 0 for anything else. Ids above 2^53 need
// the string form, as a double cannot hold each of them exactly.
qint64 FakeJsonId(const QJsonValue& value)
{
    if (value.isDouble())
        return static_cast<qint64>(value.toDouble());
    bool ok = false;
    const qint64 id = value.toString().toLongLong(&ok);
    return ok ? id : 0;
}

TFakeHxState::TFakeHxState(TFakeHxSystem& system) : m_system(system)
{
    // The lists read their last change at start; every page has one from the start.
    for (int page = PageModels; page <= PageMessages; ++page)
        Touch(static_cast<TPage>(page));
}

// The pointer leads into the table itself, so writes through it change the stored object; it must
// not be used after the object is erased or Restore replaces the tables.
QJsonObject* TFakeHxState::Find(const QString& kind, qint64 id)
{
    auto table = m_tables.find(kind);
    if (table == m_tables.end())
        return nullptr;
    auto found = table->second.find(id);
    return found == table->second.end() ? nullptr : &found->second;
}

// With first id 700001 and 700005 as the highest stored, the next id is 700006. An Id already in
// the object is overwritten.
qint64 TFakeHxState::Insert(const QString& kind, QJsonObject object)
{
    TTable& table = m_tables[kind];
    const auto first = m_firstIds.find(kind);
    qint64 id = first == m_firstIds.end() ? 1 : first->second;
    if (!table.empty())
        id = std::max(id, table.rbegin()->first + 1);
    object[QStringLiteral("Id")] = QString::number(id);
    table[id] = object;
    return id;
}

// A positive Id is kept and replaces whatever was stored under it; otherwise Insert chooses one.
qint64 TFakeHxState::Put(const QString& kind, QJsonObject object)
{
    const qint64 id = FakeJsonId(object.value(QStringLiteral("Id")));
    if (id <= 0)
        return Insert(kind, object);
    object[QStringLiteral("Id")] = QString::number(id);
    m_tables[kind][id] = object;
    return id;
}

// A missing or non-string field compares as empty text. except leaves one object out, and 0 means
// no match.
qint64 TFakeHxState::FindBy(const QString& kind, const QString& field, const QString& value, qint64 except,
                            Qt::CaseSensitivity cs) const
{
    const auto table = m_tables.find(kind);
    if (table == m_tables.end())
        return 0;
    for (const auto& [id, object] : table->second)
        if (id != except && object.value(field).toString().compare(value, cs) == 0)
            return id;
    return 0;
}

std::vector<qint64> TFakeHxState::Select(const QString& kind, const std::function<bool(const QJsonObject&)>& match) const
{
    std::vector<qint64> ids;
    const auto table = m_tables.find(kind);
    if (table != m_tables.end())
        for (const auto& [id, object] : table->second)
            if (match(object))
                ids.push_back(id);
    return ids;
}

void TFakeHxState::Touch(TPage page)
{
    qint64& last = m_lastChange[page];
    // The time moves forward even within one second: two touches at second 1000 give 1000, then
    // 1001.
    last = std::max(last + 1, QDateTime::currentSecsSinceEpoch());
    m_system.SetLastChange(page, LastChange(page));
}

QString TFakeHxState::LastChange(TPage page) const
{
    const auto found = m_lastChange.find(page);
    if (found == m_lastChange.end())
        return QString();
    return QDateTime::fromSecsSinceEpoch(found->second, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

QString TFakeHxState::DataFile(const QString& name) const
{
    // Any ".." is refused, even inside a file name, so the result stays below the data folder by
    // name.
    if (m_dataDir.isEmpty() || name.contains(QLatin1String("..")) || QDir::isAbsolutePath(name))
        throw std::runtime_error(("no demo folder for " + name).toStdString());
#ifdef HX_DEMO_PACKED_DIR
    // The demo's questionnaires are packed from their parts at build time.
    if (name.endsWith(QLatin1String(".qstx"), Qt::CaseInsensitive)) {
        const QString packed = QDir(QStringLiteral(HX_DEMO_PACKED_DIR)).filePath(name);
        if (QFileInfo::exists(packed))
            return packed;
    }
#endif
    return QDir(m_dataDir).filePath(name);
}

void TFakeHxState::Restore(TSnapshot snapshot)
{
    m_tables = std::move(snapshot.Tables);
    m_sections = std::move(snapshot.Sections);
}
