#pragma once
// What the grid tests share: a program module whose version is already
// known (so stored layouts apply), an owner widget, and small lists.

#include "../support/FormTestSupport.h"
#include "forms/grid/HxGridView.h"

#include <QHeaderView>
#include <QWidget>

// The form environment, with the module re-created over the same store once
// it has recorded its version: layouts are read as in a second run.
class TGridTestEnvironment : public TFormTestEnvironment {
public:
    explicit TGridTestEnvironment(unsigned char language = lgFrench) : TFormTestEnvironment(language)
    {
        ProgramModule()->IsNewVersion();
        CreateProgramModule(Folders.Folders, Store);
    }
};

// A list with four columns: name, count, date, kind.
class TFourColumnGrid : public THxGridView {
public:
    explicit TFourColumnGrid(QWidget* owner) : THxGridView(owner)
    {
        AddColumn(QStringLiteral("Name"), QStringLiteral("String"));
        AddColumn(QStringLiteral("Count"), QStringLiteral("Integer"));
        AddColumn(QStringLiteral("Date"), QStringLiteral("DateTime"));
        AddColumn(QStringLiteral("Kind"), QStringLiteral("String"));
    }
    QString GridClassName() const override { return QStringLiteral("TFourColumnGrid"); }
    void ApplyDefaultLayout() override { ++DefaultLayouts; }
    int GetRecordImageIndex(int record) override { return record % 2 == 0 ? 0 : -1; }

    void AddRow(const QString& name, int count, const QVariant& date, const QString& kind)
    {
        const int r = View()->AppendRecord();
        View()->SetValue(r, 0, name);
        View()->SetValue(r, 1, count);
        View()->SetValue(r, 2, date);
        View()->SetValue(r, 3, kind);
    }
    // The captions in the order the user sees them.
    QStringList HeaderCaptions() const
    {
        QStringList captions;
        for (int pos = 0; pos < View()->ColumnCount(); ++pos)
            captions << View()->Column(Grid()->header()->logicalIndex(pos))->Caption;
        return captions;
    }
    // The display texts of column `id` over the rows in view order (group rows left out).
    QStringList ColumnTexts(int id) const
    {
        QStringList texts;
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < View()->rowCount(parent); ++row) {
                const QModelIndex index = View()->index(row, 0, parent);
                if (View()->IsGroupRow(index))
                    walk(index);
                else
                    texts << View()->DisplayText(View()->RecordIndexOf(index), id);
            }
        };
        walk({});
        return texts;
    }

    int DefaultLayouts = 0;
};
