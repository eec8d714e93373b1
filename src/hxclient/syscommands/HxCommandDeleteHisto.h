#pragma once
// Deletes action runs from the history: one XML document, element "root" with
// one child "Item" per run id, in list order.

#include "hxclient/commands/HxCommand.h"

#include <vector>

class THxCommandDeleteHisto : public THxCommand {
public:
    qint32 GetCode() const override { return 1075; }
    void PrepareParams() override;

    const std::vector<qint64>* RunIds = nullptr; // not owned, required
};
