#pragma once
// Values along the campaign axes: one value (TAxisValue), the set of values
// that describes one entity (TAxesValues, XML "VS"), lists of sets, and the
// selection sets of the validation dialog, which carry the entity's status.
//
// XML: <VS E="mail"><V C="code" T="System.String" U="flags" N="1">text</V></VS>;
// C, T and U are required; N makes the value null whatever its content.

#include "common/base/DateTime.h"
#include "hxclient/objects/HxOwnedList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

using TAxisValueFlags = std::uint8_t;
enum : TAxisValueFlags { avfEMail = 1, avfKey = 2, avfValidation = 4, avfAnswer = 8 };
constexpr TAxisValueFlags kAxisValueFlagsMask = avfEMail | avfKey | avfValidation | avfAnswer;

class TAxisValue {
public:
    QString Code;
    QString TypeName;
    // Empty when the value is null.
    QString Value;
    bool IsNull = false;
    // Value in the user's regional format (dates and numbers).
    QString DisplayText;
    TAxisValueFlags Flags = 0;

    bool Has(TAxisValueFlags flag) const { return (Flags & flag) != 0; }

    // A malformed element raises (naming the element and the value) and leaves
    // the value unchanged.
    void LoadFromXml(const THxXmlNode& node);
    // Adds a "V" child to `parent`.
    void SaveToXml(const THxXmlNode& parent) const;
};

class TAxesValues {
public:
    TAxesValues() = default;
    virtual ~TAxesValues() = default;
    TAxesValues(const TAxesValues&) = delete;
    TAxesValues& operator=(const TAxesValues&) = delete;

    bool Selected = false;
    // The address to use when the user forwards this set; empty = none.
    QString EMail;

    int Count() const { return m_values.Count(); }
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    TAxisValue* GetItem(int index) const { return m_values.GetItem(index); }
    int Add(std::unique_ptr<TAxisValue> value) { return m_values.Add(std::move(value)); }
    void Clear() { m_values.Clear(); }
    // Deep copy of the values and of every field of the set.
    virtual void Assign(const TAxesValues& source);

    // Empties the set, then reads every child element as a value. A malformed
    // child raises and leaves the set unchanged.
    virtual void LoadFromXml(const THxXmlNode& node);
    // Adds a "VS" child to `parent`, with E when `eMail` is not empty.
    void SaveToXml(const THxXmlNode& parent, const QString& eMail) const;

    // Unordered: by Code. Ordered: key values, then validation, answer, e-mail
    // and the others, each group by Code (a value goes to its first group).
    void Order(bool ordered);
    // The DisplayText of the first value flagged avfEMail; empty when none.
    QString GetEMailValue() const;

protected:
    void SwapValues(TAxesValues& other) { m_values.Items().swap(other.m_values.Items()); }

private:
    THxOwnedList<TAxisValue> m_values{"TAxesValues"};
};

class TAxesValuesList {
public:
    TAxesValuesList() = default;
    virtual ~TAxesValuesList() = default;
    TAxesValuesList(const TAxesValuesList&) = delete;
    TAxesValuesList& operator=(const TAxesValuesList&) = delete;

    int Count() const { return m_sets.Count(); }
    TAxesValues* GetItem(int index) const { return m_sets.GetItem(index); }
    int Add(std::unique_ptr<TAxesValues> set) { return m_sets.Add(std::move(set)); }
    void Clear() { m_sets.Clear(); }

    // Empties the list, reads the children named "VS" (others are skipped) and
    // orders each set. A malformed set raises and leaves the list unchanged.
    void LoadFromXml(const THxXmlNode& node, bool ordered);
    void OrderAll(bool ordered);
    // Stable: by the DisplayText of the values flagged avfKey or avfValidation
    // in either set, position by position. Sets of unequal length (a bad
    // reply) raise EConvertError before anything moves.
    void Sort();

protected:
    // The set a load makes for each "VS" child.
    virtual std::unique_ptr<TAxesValues> NewSet() const { return std::make_unique<TAxesValues>(); }

private:
    THxOwnedList<TAxesValues> m_sets{"TAxesValuesList"};
};

class TSelectionAxesValues : public TAxesValues {
public:
    // 0 pending, 1 validated, 2 invalidated (labels: GetValidationStatusText);
    // any other integer the server sends is kept as it stands.
    std::int32_t ValidationStatus = 0;
    bool HasAnswers = false;
    // Local time of the last validation or invalidation; 0 when none.
    TDateTime LastChangeTime = 0;
    std::int32_t LastChangeStatus = 0; // as ValidationStatus

    void Assign(const TAxesValues& source) override;
    // The set's values, then the attributes ValidationStatus, HasAnswers, LCST
    // and LCS, each only when present. Raises and leaves the set unchanged on a
    // malformed value or attribute.
    void LoadFromXml(const THxXmlNode& node) override;
};

class TSelectionAxesValuesList : public TAxesValuesList {
public:
    TSelectionAxesValues* GetItem(int index) const
    {
        return static_cast<TSelectionAxesValues*>(TAxesValuesList::GetItem(index));
    }
    int Add(std::unique_ptr<TSelectionAxesValues> set) { return TAxesValuesList::Add(std::move(set)); }

protected:
    std::unique_ptr<TAxesValues> NewSet() const override { return std::make_unique<TSelectionAxesValues>(); }
};
