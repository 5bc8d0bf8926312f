#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

// The typing limit of a text field. QLineEdit::setMaxLength would also cut texts that the
// program puts in (a 13-digit card number from a card, a long name from a file), so the
// limit is kept here: an edit that makes the text longer than the limit is cut back to
// it, or refused, while texts set by the program and edits that do not lengthen the text
// pass unchanged.
class OgranicznikDlugosci : public QValidator
{
    Q_OBJECT

public:
    OgranicznikDlugosci(QLineEdit* pole, int limit);

    [[nodiscard]] int limit() const { return m_limit; }

    State validate(QString& input, int& pos) const override;

private:
    QLineEdit* m_pole;
    int m_limit;
    QString m_poprzedni; // the field's text before the edit being validated
};
