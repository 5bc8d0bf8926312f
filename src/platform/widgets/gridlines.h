#pragma once

class QAbstractItemView;

// Grid lines between the rows and columns of a report-style list, as a list view shows them
// with its grid-lines style: a line of the style's grid colour along the right and bottom edge
// of every cell. Qt's tree and list views draw none of their own.
void showGridLines(QAbstractItemView& view);
