#pragma once
// What the compartment dialog tests share: a client database made in code,
// and the demo server with the status images the pickers draw.

#include "../models/DemoOracleFixture.h"
#include "../support/FormTestSupport.h"

#include "hxclient/gui/StatusImages.h"
#include "hxclient/objects/HxClientDatabase.h"

#include <memory>
#include <ostream>

// Tables (kind, name, columns) in the order given.
struct TTableSpec {
    std::uint8_t Kind;
    const char* Name;
    QStringList Columns;
};

inline std::unique_ptr<THxClientDatabase> MakeDatabase(std::initializer_list<TTableSpec> tables)
{
    auto database = std::make_unique<THxClientDatabase>();
    for (const TTableSpec& spec : tables) {
        auto table = std::make_unique<THxClientTable>();
        table->Name = QString::fromUtf8(spec.Name);
        table->Type = spec.Kind;
        for (const QString& name : spec.Columns) {
            auto column = std::make_unique<THxClientColumn>();
            column->Name = name;
            column->Type = QStringLiteral("System.String");
            table->Add(std::move(column));
        }
        database->Add(std::move(table));
    }
    return database;
}

// The status images for the life of the object.
struct TScopedStatusImages {
    TScopedStatusImages() { CreateStatusImageList(); }
    ~TScopedStatusImages() { FreeStatusImageList(); }
};

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
