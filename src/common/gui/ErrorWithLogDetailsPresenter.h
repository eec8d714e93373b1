#pragma once
// The error-dialog presenter that opens TfrmErrorWithLogDetails.

#include "common/messages/ErrorDialogPresenter.h"

class TErrorWithLogDetailsPresenter : public IErrorDialogPresenter {
public:
    void ShowError(const QString& message, const QString& details, const QString& caption, QObject* owner) override;
};
