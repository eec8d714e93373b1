#pragma once
// Anchors of controls placed at fixed positions: an anchored side keeps its
// distance to the same side of the parent when the parent is resized. The
// distances are taken when a control is anchored.

#include <QObject>

#include <vector>

class QWidget;

enum TAnchorSide : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
constexpr unsigned akAll = akLeft | akTop | akRight | akBottom;

class TControlAnchors : public QObject {
public:
    // The anchors of `parent`'s children; one object per parent, owned by it.
    static TControlAnchors& Of(QWidget* parent);

    // Sets `control`'s anchors from its current place (replacing earlier ones).
    void Anchor(QWidget* control, unsigned sides);
    // Forgets the anchors of `control`.
    void Release(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TControlAnchors(QWidget* parent);
    struct TAnchor {
        QWidget* Control;
        unsigned Sides;
        int Left, Top, Right, Bottom;   // distances to the parent's sides
    };
    void Apply(const TAnchor& anchor) const;

    QWidget* m_parent;
    std::vector<TAnchor> m_anchors;
};
