#pragma once
// What the fake HXServer's stateful mode knows: its objects, one table per
// kind ("users", "models", "messages"...), each object a JSON object under
// its decimal id, and free-form sections for single values (the password
// policy...). Modules of every side share it, so a model that an action or a
// campaign names is the model the models module stores. The oracle holds the
// lock while a handler or a loader runs; nothing here locks by itself.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>

class TFakeHxSystem;

class TFakeHxState {
public:
    using TTable = std::map<qint64, QJsonObject>;

    // Pages of the client refresh: the main window's five lists.
    enum TPage { PageModels = 0, PageActions = 1, PageCampaigns = 2, PageHistory = 3, PageMessages = 4 };

    explicit TFakeHxState(TFakeHxSystem& system);

    TFakeHxSystem& System() { return m_system; }

    // The table of a kind, created empty on first use.
    TTable& Table(const QString& kind) { return m_tables[kind]; }
    // Null when the kind has no such id.
    QJsonObject* Find(const QString& kind, qint64 id);
    // Stores `object` under a new id (above every id of the kind and the
    // kind's first id), writes the id into its "Id" and returns the id.
    qint64 Insert(const QString& kind, QJsonObject object);
    // Stores `object` under its own "Id" (a new one when it has none).
    qint64 Put(const QString& kind, QJsonObject object);
    // The first id of an object of `kind` whose `field` equals `value`
    // (without regard to case when asked), skipping `except`; 0 when none.
    qint64 FindBy(const QString& kind, const QString& field, const QString& value, qint64 except = 0,
                  Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;
    // The ids of the objects of `kind` for which `match` holds.
    std::vector<qint64> Select(const QString& kind, const std::function<bool(const QJsonObject&)>& match) const;
    // Ids of a new kind start here, so that ids of different kinds differ.
    void SetFirstId(const QString& kind, qint64 first) { m_firstIds[kind] = first; }

    // The folder of the demo data being loaded (empty for data given as text)
    // and a file of it; files named by the data are read from there.
    void SetDataDir(const QString& dir) { m_dataDir = dir; }
    QString DataFile(const QString& name) const;

    // A free-form section (the policy...), created empty on first use.
    QJsonObject& Section(const QString& name) { return m_sections[name]; }

    // The objects and sections, kept while a handler runs so that a refused
    // request leaves the state as it found it, whatever it changed first.
    struct TSnapshot {
        std::map<QString, TTable> Tables;
        std::map<QString, QJsonObject> Sections;
    };
    TSnapshot Snapshot() const { return {m_tables, m_sections}; }
    void Restore(TSnapshot snapshot);

    // Marks a page's data as changed now: its last-change time moves forward
    // (by at least a second, as the client compares whole seconds).
    void Touch(TPage page);
    // The time Touch gave a page last; empty before.
    QString LastChange(TPage page) const;

private:
    TFakeHxSystem& m_system;
    QString m_dataDir;
    std::map<QString, TTable> m_tables;
    std::map<QString, qint64> m_firstIds;
    std::map<QString, QJsonObject> m_sections;
    std::map<int, qint64> m_lastChange; // seconds since the epoch
};

// Reads a JSON value as a 64-bit id: a number or a decimal text; 0 otherwise.
qint64 FakeJsonId(const QJsonValue& value);
