/*
 * Keeps a list of layout items, each with its designed rectangle and edges, and works out every
 * geometry afresh from them in setGeometry(). Nothing is derived from the previous geometry, so
 * repeated resizing cannot make a control drift. The list owns its items: takeAt() hands one over
 * to its caller, and the destructor empties the list that way.
 */
#include "AnchorLayout.h"

#include <QWidget>

namespace quarlo {

AnchorLayout::AnchorLayout(QWidget* parent, const QSize& designed) : QLayout(parent), designed_(designed)
{
    setContentsMargins(0, 0, 0, 0);
}

AnchorLayout::~AnchorLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void AnchorLayout::anchor(QWidget* child, Qt::Edges edges)
{
    items_.append({new QWidgetItem(child), child->geometry(), edges});
    invalidate();
}

void AnchorLayout::redesign(QWidget* child, const QRect& designed)
{
    for (Entry& e : items_) {
        if (e.item->widget() == child)
            e.designed = designed;
    }
    invalidate();
}

void AnchorLayout::addItem(QLayoutItem* item)
{
    // a widget added by Qt rather than anchored keeps its place
    items_.append({item, item->geometry(), Qt::LeftEdge | Qt::TopEdge});
}

QLayoutItem* AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index].item : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index).item;
}

void AnchorLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Growth is never negative, so a parent below the designed size shrinks nothing. Designed 400
    // wide and given 460, dx is 60: a child 100 wide anchored left and right becomes 160 wide, one
    // anchored right alone moves by 60.
    const int dx = std::max(0, rect.width() - designed_.width());
    const int dy = std::max(0, rect.height() - designed_.height());
    for (const Entry& e : items_) {
        QRect r = e.designed.translated(rect.topLeft());
        if (e.edges & Qt::RightEdge) {
            if (e.edges & Qt::LeftEdge)
                r.setWidth(r.width() + dx);
            else
                r.translate(dx, 0);
        }
        if (e.edges & Qt::BottomEdge) {
            if (e.edges & Qt::TopEdge)
                r.setHeight(r.height() + dy);
            else
                r.translate(0, dy);
        }
        e.item->setGeometry(r);
    }
}

} // namespace quarlo
