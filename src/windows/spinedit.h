#pragma once

#include <QAbstractSpinBox>
#include <QLineEdit>

// A whole-number field with arrows that, unlike QSpinBox, lets the user type any
// number: the text is read as typed, and put back inside the range only when the
// field loses the focus, when an arrow is used, or when its owner asks.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    // What a screen reader reads and sets.
    Q_PROPERTY(int value READ AccessibleValue WRITE SetAccessibleValue)
    Q_PROPERTY(int minimum READ AccessibleMinimum)
    Q_PROPERTY(int maximum READ AccessibleMaximum)
    Q_PROPERTY(int stepSize READ AccessibleStep)

public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    void SetRange(long long minimum, long long maximum);
    long long MinValue() const { return minimum_; }
    long long MaxValue() const { return maximum_; }

    // The text read as a whole number; a text that is not one reads as the minimum.
    long long Value() const;
    void SetValue(long long value);

    // Puts the text back inside the range when the number it holds lies outside.
    void PutInRange();

    void stepBy(int steps) override;

    QLineEdit *Edit() const { return lineEdit(); }

    int AccessibleValue() const { return static_cast<int>(Value()); }
    void SetAccessibleValue(int value) { SetValue(value); }
    int AccessibleMinimum() const { return static_cast<int>(minimum_); }
    int AccessibleMaximum() const { return static_cast<int>(maximum_); }
    int AccessibleStep() const { return 1; }

signals:
    // A key that may not be typed here was refused (and the user heard a beep).
    void KeyRefused();

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    QValidator::State validate(QString &, int &) const override { return QValidator::Acceptable; }
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    long long Clamped(long long value) const;

    long long minimum_ = 1;
    long long maximum_ = 100;
};
