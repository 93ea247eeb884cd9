#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

namespace quarlo {

// Lays out a page drawn at a designed size: each control keeps its designed rectangle, moved or
// stretched by what the parent has grown beyond that size on the edges it is anchored to
// (left and top alone: it stays; right alone: it moves; left and right: it widens). The
// designed size is the parent's size hint and minimum.
class AnchorLayout : public QLayout {
public:
    AnchorLayout(QWidget* parent, const QSize& designed);
    ~AnchorLayout() override;

    // Anchors a child placed at its designed rectangle. Children never anchored keep their place.
    void anchor(QWidget* child, Qt::Edges edges);
    // A new designed rectangle for an anchored child.
    void redesign(QWidget* child, const QRect& designed);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QSize sizeHint() const override { return designed_; }
    QSize minimumSize() const override { return designed_; }
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        QRect designed;
        Qt::Edges edges;
    };
    QSize designed_;
    QList<Entry> items_;
};

} // namespace quarlo
