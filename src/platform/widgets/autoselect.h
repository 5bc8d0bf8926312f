#pragma once

#include <QObject>
#include <QPointer>

class QAbstractSpinBox;
class QWidget;

// The original toolkit's AutoSelect for one window: each of its edits, spin fields and
// editable combo boxes selects its whole text when the focus arrives by the keyboard (Tab,
// Shift+Tab, a shortcut) or by the program's own focus request, so that the next key replaces
// the value. A mouse click places the caret as usual, and the focus coming back with the
// window or out of a popup leaves the selection as it was. Covers the fields that exist when
// it is made; date pickers keep their own section selection.
class AutoSelect : public QObject
{
    Q_OBJECT

public:
    explicit AutoSelect(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);

    // The field whose focus-in calls for the selection. It is made once the focus has fully
    // arrived (after the field's own and its page's focus-in handling, which may set its text).
    QPointer<QWidget> m_arrived;
};

// For a field whose whole text is selected however the focus arrives, a mouse click included
// (the press places the caret as in any edit; the release of the click that brought the focus
// then selects the whole text).
void selectAllOnMouseEntry(QAbstractSpinBox& field);
