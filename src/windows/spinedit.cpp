/*
 * Holds a whole number as the text of the field itself, with no separate value beside it. Value
 * parses the text at each call, SetValue writes it clamped, and the arrows and the loss of focus
 * bring it back into range.
 */
#include "windows/spinedit.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(UpDownArrows);
    setAccelerated(false);
}

void TSpinEdit::SetRange(long long minimum, long long maximum)
{
    minimum_ = minimum;
    // Never below the minimum, as std::clamp needs its bounds in order. The text stays as it is
    // until PutInRange.
    maximum_ = std::max(minimum, maximum);
}

long long TSpinEdit::Value() const
{
    // A whole number with an optional sign that fits 32 bits, as the field reads it.
    const QByteArray text = lineEdit()->text().toLatin1();
    const char *begin = text.constData();
    const char *end = begin + text.size();
    // from_chars takes a minus but no plus, so one plus is skipped; "+-5" keeps its plus and reads
    // as the minimum.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    long long value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || stop != end || value < INT_MIN || value > INT_MAX)
        return minimum_;
    return value;
}

long long TSpinEdit::Clamped(long long value) const
{
    return std::clamp(value, minimum_, maximum_);
}

void TSpinEdit::SetValue(long long value)
{
    lineEdit()->setText(QString::number(Clamped(value)));
}

void TSpinEdit::PutInRange()
{
    long long value = Value();
    // Text that reads in range, such as "007" for 1 to 100, is left as typed.
    if (Clamped(value) != value)
        SetValue(value);
}

void TSpinEdit::stepBy(int steps)
{
    SetValue(Value() + steps);
    selectAll();
}

void TSpinEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter || text.size() == 1) {
        const QChar c = enter ? QChar(u'\r') : text.front();
        // Codes below 32, such as Ctrl+V, pass. Pasted text is not checked here, so Value must
        // cope with whatever the field holds.
        const bool control = c.unicode() < 32 && !enter;
        const bool allowed = c.isDigit() && c.unicode() < 128;
        const bool sign = c == u'+' || c == u'-';
        const bool separator = QLocale().decimalPoint() == QString(c);
        if (!(control || allowed || sign || separator)) {
            QApplication::beep();
            emit KeyRefused();
            event->accept();
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    PutInRange();
    QAbstractSpinBox::focusOutEvent(event);
}
