#pragma once
// One registered setting of the settings module.

#include <QString>
#include <QVariant>

class TOmbModule;

// Kinds and scopes of a setting.
enum : unsigned char { okInteger = 0, okString = 1, okFloat = 2 };
enum : unsigned char { osMachine = 0, osUser = 1 };

class TOmbKey {
public:
    TOmbKey(TOmbModule* owner, QString name, unsigned char scope, unsigned char kind, QVariant defaultValue,
            bool enciphered);

    const QString& Name() const { return m_name; }
    unsigned char Scope() const { return m_scope; }
    unsigned char Kind() const { return m_kind; }
    const QVariant& Value() const { return m_value; }
    const QVariant& Default() const { return m_default; }
    bool Enciphered() const { return m_enciphered; }

    // Converts to the setting's kind; raises EConvertError when it cannot.
    void SetValue(const QVariant& value);
    // Reads the stored value; a missing or mistyped one gives the default.
    void Load();
    // Writes the current value to the user's hive; the result is not reported.
    void Store();

private:
    TOmbModule* m_owner;
    QString m_name;
    unsigned char m_scope;
    unsigned char m_kind;
    QVariant m_value;
    QVariant m_default;
    bool m_enciphered;
};
