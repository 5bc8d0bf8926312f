#include "ogranicznikdlugosci.h"

#include <QLineEdit>

#include <algorithm>

OgranicznikDlugosci::OgranicznikDlugosci(QLineEdit* pole, int limit)
    : QValidator(pole), m_pole(pole), m_limit(limit), m_poprzedni(pole->text())
{
    connect(pole, &QLineEdit::textChanged, this, [this](const QString& t) { m_poprzedni = t; });
}

QValidator::State OgranicznikDlugosci::validate(QString& input, int& pos) const
{
    // QLineEdit::setText clears the undo history before it validates; an edit by the
    // operator always leaves a step to undo. A text put in by the program is not bound.
    if (!m_pole->isUndoAvailable())
        return Acceptable;
    const qsizetype dozwolona = std::max<qsizetype>(m_limit, m_poprzedni.size());
    if (input.size() <= dozwolona)
        return Acceptable;
    // What was inserted ends at the cursor: drop its overflowing tail, as a length-limited
    // Windows edit does with a paste.
    const qsizetype nadmiar = input.size() - dozwolona;
    if (pos < nadmiar)
        return Invalid;
    input.remove(pos - nadmiar, nadmiar);
    pos -= static_cast<int>(nadmiar);
    if (input == m_poprzedni)
        return Invalid;
    return Acceptable;
}
