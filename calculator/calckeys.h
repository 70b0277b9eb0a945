#pragma once
// What the keys of the calculator window do: number entry, the base radios, the operator keys,
// "=" and the function keys. The routines work on the entry values of globals() and reach the
// window only through CalculatorHost, so the window's own code stays a thin binding.
#include <QString>
#include <QStringList>

namespace yz::calc {

class CalculatorHost {
public:
    virtual ~CalculatorHost() = default;
    virtual QString display() const = 0;
    virtual void setDisplay(const QString& text) = 0;
    // Focus to the display, caret after its last character.
    virtual void refocusDisplay() = 0;
    virtual bool baseChecked(int base) const = 0;
    virtual void setBaseChecked(int base, bool checked) = 0;
    virtual void setKeyEnabled(const QString& unitName, bool enabled) = 0;
    // OK only, no icon, the program's default title.
    virtual void message(const QString& text) = 0;
};

// Units whose enabled state follows the base (key enable table); every other key stays enabled.
struct BaseKeyState {
    QString unit;
    bool on16, on10, on8, on2;
};
const std::vector<BaseKeyState>& baseKeyTable();
QString baseRadioName(int base);

class CalculatorKeys {
public:
    explicit CalculatorKeys(CalculatorHost& host) : host_(host) { }

    // Window created: base 10, display "0", "A".."F" off. Settings are read by the caller.
    void start();

    void enterDigit(QChar digit); // "0".."9", "A".."F"
    void enterDecimalPoint();
    void toggleSign();
    void backspaceDisplay();
    void clearEntry();
    void clearAll();
    // One typed character; false: the character is dropped (it never enters the display).
    bool onDisplayCharInput(int code);

    void switchToBase(int base); // 16, 10, 8, 2

    void pressAdd() { pressOperator(QStringLiteral("+"), QStringLiteral("加")); }
    void pressSubtract() { pressOperator(QStringLiteral("-"), QStringLiteral("减")); }
    void pressMultiply() { pressOperator(QStringLiteral("*"), QStringLiteral("乘")); }
    void pressDivide() { pressOperator(QStringLiteral("/"), QStringLiteral("除")); }
    void pressIntegerDivide() { pressOperator(QStringLiteral("0"), QStringLiteral("整除")); }
    void pressModulo() { pressOperator(QStringLiteral("0"), QStringLiteral("求余")); }
    void pressPower() { pressOperator(QStringLiteral("0"), QStringLiteral("N次方")); }
    void evaluateEquals();

    void applySquare();
    void applyCube();
    void applyAbs();
    void applyIntegerPart();
    void applySine();
    void applyCosine();
    void applyTangent();
    void applyCotangent();
    void toggleAngleUnit();

private:
    void pressOperator(const QString& sign, const QString& word);
    void showFailure();
    template <class Op> void applyFunction(Op op, bool cut);
    template <class Op> void applyWholeFunction(Op op);
    CalculatorHost& host_;
};

} // namespace yz::calc
