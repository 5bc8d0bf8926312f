/*
 * Adds grid lines to an item view by replacing its delegate with one that paints each cell
 * normally and then draws two lines over it.
 */
#include "gridlines.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class GridLinesDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const QStyle* style = view ? view->style() : nullptr;
        if (!style)
            return;
        // The colour a table view draws its grid in, so the lines look the same in every style.
        const QColor colour = QColor::fromRgba(
            static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, view)));
        const QRect r = option.rect;
        painter->save();
        painter->setPen(colour);
        // QRect's right and bottom lie inside the cell: a cell starting at x = 0 and 100 wide gets
        // its line at x = 99.
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

void showGridLines(QAbstractItemView& view)
{
    // The view does not take ownership of a delegate, so the parent is what deletes it.
    view.setItemDelegate(new GridLinesDelegate(&view));
}
