#pragma once
// The state of an action run as the run-status command reports it.

#include <QString>

class TAcsResult {
public:
    // The run states: 0 pending .. 3 error .. 5 diagnostic.
    int State = 0;
    int ErrorCode = -1;
    QString Text;
    bool HasWarning = false;

    bool IsError() const { return State == 3; }
    bool IsDiagnostic() const { return State == 5; }
};
