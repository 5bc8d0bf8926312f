#pragma once

#include <QAbstractSpinBox>

// A whole-number spin field with the behaviour the card pages rely on:
// - value() is the text read by the decimal rule (platform/core/numbers.h) within 32 bits;
//   any other text reads as the current lower limit. Reading never clamps.
// - setValue() clamps into [minimum, maximum] and writes the decimal text.
// - changed() is emitted synchronously whenever the text changes (typing or setText/setValue),
//   never when the text written is the one already shown.
// - leaving the field with a value outside the limits sets it again (clamping); a focus loss
//   to another window or to a popup is no leaving.
// - Up/Down keys and the spin buttons add or subtract the step through the clamping setter.
// - typed characters other than digits, '+', '-', the decimal separator and control
//   characters are refused; Enter is never inserted (the key is left to the parent).
//   maxLength() binds typing only. PageUp/PageDown and the mouse wheel do nothing.
class SpinField : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit SpinField(QWidget* parent = nullptr);

    [[nodiscard]] int value() const;
    void setValue(int v);

    [[nodiscard]] int minimum() const { return m_min; }
    [[nodiscard]] int maximum() const { return m_max; }
    // Changing a limit leaves the text alone; the next set or leaving the field clamps.
    void setMinimum(int v);
    void setMaximum(int v);
    void setRange(int lo, int hi);
    [[nodiscard]] int singleStep() const { return m_step; }
    void setSingleStep(int s) { m_step = s; }
    [[nodiscard]] int maxLength() const { return m_maxLength; }
    void setMaxLength(int n);

    [[nodiscard]] QString text() const;
    void setText(const QString& t);
    void selectAll();

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void changed();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    [[nodiscard]] bool acceptsTyped(const QString& typed) const;

    int m_min = 0;
    int m_max = 100;
    int m_step = 1;
    int m_maxLength = 0; // 0: no limit
    QString m_lastText;
};
