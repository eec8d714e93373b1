#pragma once
// What the multi-sheet form of a formula was expanded for: the host's group
// of repeated sheets. The model only keeps and compares it; the host derives
// its own group from it.

class TssMultiTabGroup {
public:
    virtual ~TssMultiTabGroup() = default;
};
