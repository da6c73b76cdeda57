#pragma once
// The sunken and raised edges of the classic desktop look: a panel framed by an outer and an
// inner bevel, and a bevel that draws one etched line along one of its edges.

#include <QWidget>

namespace vorlent {

enum class BevelKind { None, Raised, Lowered };

class BevelPanel : public QWidget {
public:
    BevelPanel(QWidget* parent, BevelKind outer, BevelKind inner, int bevelWidth = 1);

    // Space that the bevels take on each side.
    int borderWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BevelKind outer_;
    BevelKind inner_;
    int bevelWidth_;
};

enum class BevelEdge { Bottom, Left };

class BevelLine : public QWidget {
public:
    BevelLine(QWidget* parent, BevelEdge edge);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BevelEdge edge_;
};

}  // namespace vorlent
