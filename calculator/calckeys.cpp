/*
 * Carries out the calculator keys on the display text and the entry values in globals(). Each
 * routine reads the display through the host, changes the entry state, writes the display and
 * returns focus to it. Digits go onto the display. An operator key stores the display as the left
 * operand along with the operator word, and clears gEntryInProgress so the next digit replaces the
 * shown sign. "=" takes the display as the right operand, brings whole operands into base 10,
 * computes through the arithmetic functions, and writes the result back in the current base. A
 * base radio converts the display and enables keys from baseKeyTable.
 */
#include "calculator/calckeys.h"

#include "calculator/arithmetic.h"
#include "calculator/calcglobals.h"
#include "core/numtext.h"

#include <vector>

namespace yz::calc {

namespace {

const QString kZero = QStringLiteral("0");
const QString kError = QStringLiteral("Error");

bool hasPointOrMinus(const QString& t)
{
    return t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('-'));
}

} // namespace

const std::vector<BaseKeyState>& baseKeyTable()
{
    // The table is built once, on first use. The columns are, in order, base 16, 10, 8 and 2.
    // Digits 2..7 are off only in base 2, 8 and 9 are on in bases 16 and 10, A..F only in base 16,
    // and the listed function keys only in base 10. Keys 0 and 1 are absent, so they stay enabled
    // in every base.
    static const std::vector<BaseKeyState> table = [] {
        std::vector<BaseKeyState> t;
        for (char d = '2'; d <= '7'; ++d)
            t.push_back({QStringLiteral("数字%1按钮").arg(QLatin1Char(d)), true, true, true, false});
        for (char d : {'8', '9'})
            t.push_back({QStringLiteral("数字%1按钮").arg(QLatin1Char(d)), true, true, false, false});
        for (char d = 'A'; d <= 'F'; ++d)
            t.push_back({QStringLiteral("数字%1按钮").arg(QLatin1Char(d)), true, false, false, false});
        for (const char* u : {"小数点按钮", "正负号按钮", "求余按钮", "正弦按钮", "余弦按钮", "求正切按钮",
                 "求余切按钮", "取绝对值按钮", "取整按钮", "角弧度按钮"})
            t.push_back({QString::fromUtf8(u), false, true, false, false});
        return t;
    }();
    return table;
}

QString baseRadioName(int base)
{
    // Any base other than 16, 8 or 2 gives the decimal radio, 10 included.
    switch (base) {
    case 16: return QStringLiteral("十六进制单选框");
    case 8: return QStringLiteral("八进制单选框");
    case 2: return QStringLiteral("二进制单选框");
    default: return QStringLiteral("十进制单选框");
    }
}

void CalculatorKeys::start()
{
    CalculatorGlobals& g = globals();
    g.gCurrentBase = 10;
    host_.setBaseChecked(10, true);
    host_.setDisplay(kZero);
    g.gLeftOperand = kZero;
    // A..F are turned off directly because the window opens in base 10 without going through
    // switchToBase.
    for (char d = 'A'; d <= 'F'; ++d)
        host_.setKeyEnabled(QStringLiteral("数字%1按钮").arg(QLatin1Char(d)), false);
    host_.refocusDisplay();
}

// ------------------------------------------------------------------ entry

void CalculatorKeys::enterDigit(QChar digit)
{
    CalculatorGlobals& g = globals();
    const QString d(digit);
    const QString shown = host_.display();
    // gEntryInProgress 0 means the display holds a finished value (a result, an operator sign,
    // "Error"), so the first digit replaces it.
    if (g.gEntryInProgress == 0) {
        host_.setDisplay(d);
        g.gEntryInProgress = 1;
    } else if (shown == kZero) {
        // A lone zero is replaced, and a zero on it stays a lone zero.
        host_.setDisplay(d);
    } else {
        // Example: display "0." with entry in progress and digit 5 gives "0.5", because "0." is
        // not the lone zero.
        host_.setDisplay(shown + d);
    }
    host_.refocusDisplay();
}

void CalculatorKeys::enterDecimalPoint()
{
    const QString shown = host_.display();
    if (!shown.contains(QLatin1Char('.'))) {
        host_.setDisplay(shown + QLatin1Char('.'));
        // Marking entry as in progress makes the following digit append to "0." instead of
        // replacing it.
        globals().gEntryInProgress = 1;
    }
    host_.refocusDisplay();
}

void CalculatorKeys::toggleSign()
{
    const QString shown = host_.display();
    if (shown != kZero) {
        // Any minus counts; the first character is then removed, since prependMinus only ever puts
        // it in front: "-12" becomes "12". The lone "0" is never signed.
        if (!shown.contains(QLatin1Char('-')))
            host_.setDisplay(prependMinus(shown));
        else
            host_.setDisplay(dropFirstChar(shown));
    }
    host_.refocusDisplay();
}

void CalculatorKeys::backspaceDisplay()
{
    const QString shown = host_.display();
    if (shown != kZero) {
        const QString rest = dropLastChar(shown);
        // One character left (or none, after "+/-" on a lone "-") becomes the lone zero.
        host_.setDisplay(rest.isEmpty() ? kZero : rest);
    }
    host_.refocusDisplay();
}

void CalculatorKeys::clearEntry()
{
    CalculatorGlobals& g = globals();
    if (!g.gLeftOperand.isEmpty()) {
        // The entry flag is only cleared when a left operand existed. The pending operator is
        // kept, but with no left operand a following "=" computes nothing.
        g.gLeftOperand.clear();
        g.gEntryInProgress = 0;
    }
    host_.setDisplay(kZero);
    host_.refocusDisplay();
}

void CalculatorKeys::clearAll()
{
    CalculatorGlobals& g = globals();
    host_.setDisplay(kZero);
    g.gLeftOperand.clear();
    g.gRightOperand.clear();
    g.gPendingOperator.clear();
    g.gEntryInProgress = 0;
    host_.refocusDisplay();
}

bool CalculatorKeys::onDisplayCharInput(int code)
{
    if (code == 8)
        backspaceDisplay(); // and on: no base takes code 8 as a digit, so it is dropped below
    // Escape (27) clears the entry. Enter (13) below acts as "=".
    if (code == 27) {
        clearEntry();
        return false;
    }
    switch (code) {
    case '+': pressAdd(); return false;
    case '-': pressSubtract(); return false;
    case '*': pressMultiply(); return false;
    case '/': pressDivide(); return false;
    case 13:
    case '=': evaluateEquals(); return false;
    default: break;
    }
    // Each base admits only its own digits, the radios being tested in the order 2, 10, 8, 16. A
    // decimal point is taken only in base 10.
    const auto in = [code](char lo, char hi) { return code >= lo && code <= hi; };
    if (host_.baseChecked(2)) {
        if (!in('0', '1'))
            return false;
    } else if (host_.baseChecked(10)) {
        if (code == '.') {
            enterDecimalPoint();
            return false;
        }
        if (!in('0', '9'))
            return false;
    } else if (host_.baseChecked(8)) {
        if (!in('0', '7'))
            return false;
    } else if (host_.baseChecked(16)) {
        if (!in('0', '9') && !in('A', 'F') && !in('a', 'f'))
            return false;
    }
    // Lower-case hex letters are upper-cased here, so 'f' enters as 'F', the form the digit table
    // and the A..F keys use.
    const QChar c = toUpperAscii(QString(QChar(char16_t(code)))).at(0);
    enterDigit(c);
    // Every path returns false: the display changes only through setDisplay, never by the typed
    // character itself.
    return false;
}

// ------------------------------------------------------------------ bases

void CalculatorKeys::switchToBase(int base)
{
    CalculatorGlobals& g = globals();
    QString shown = host_.display();
    // Only base 10 can show a point or a minus. The clicked radio is unchecked again and the
    // current one rechecked, so the radios keep matching gCurrentBase.
    if (base != 10 && hasPointOrMinus(shown)) {
        host_.setBaseChecked(base, false);
        host_.refocusDisplay();
        host_.setBaseChecked(g.gCurrentBase, true);
        host_.message(QStringLiteral("负数和小数不能转换成%1进制的数值").arg(base));
        return;
    }
    for (int b : {16, 10, 8, 2})
        host_.setBaseChecked(b, b == base);
    for (const BaseKeyState& k : baseKeyTable()) {
        // Any base other than 16, 10 or 8 reads the base-2 column.
        const bool on = base == 16 ? k.on16 : base == 10 ? k.on10 : base == 8 ? k.on8 : k.on2;
        host_.setKeyEnabled(k.unit, on);
    }
    // The conversion reads the display in the old base, so gCurrentBase is updated only
    // afterwards. Example: "255" going from 10 to 16 shows "FF".
    host_.setDisplay(convertBase(shown, g.gCurrentBase, base));
    g.gCurrentBase = base;
    host_.refocusDisplay();
}

// ------------------------------------------------------------------ operators and "="

void CalculatorKeys::pressOperator(const QString& sign, const QString& word)
{
    CalculatorGlobals& g = globals();
    g.gLeftOperand = host_.display();
    host_.setDisplay(sign);
    // The next digit replaces the shown sign instead of appending to it.
    g.gEntryInProgress = 0;
    g.gPendingOperator = word;
    host_.refocusDisplay();
}

void CalculatorKeys::showFailure()
{
    host_.setDisplay(kError);
    // Clearing the flag makes the next digit replace "Error".
    globals().gEntryInProgress = 0;
}

void CalculatorKeys::evaluateEquals()
{
    CalculatorGlobals& g = globals();
    // "=" without both a left operand and an operator only applies the empty-display rule below.
    if (!g.gLeftOperand.isEmpty() && !g.gPendingOperator.isEmpty()) {
        g.gRightOperand = host_.display();
        // A text with a point or a minus is passed on as it stands; only whole, unsigned operands
        // are converted from the current base to decimal.
        if (!hasPointOrMinus(g.gLeftOperand))
            g.gLeftOperand = convertBase(g.gLeftOperand, g.gCurrentBase, 10);
        if (!hasPointOrMinus(g.gRightOperand))
            g.gRightOperand = convertBase(g.gRightOperand, g.gCurrentBase, 10);

        const QString& l = g.gLeftOperand;
        const QString& r = g.gRightOperand;
        const QString& op = g.gPendingOperator;
        // The result starts as an empty text, not as a failure. An operator word that is not
        // matched, or a refused power, leaves an empty display, which the check at the end turns
        // into "0".
        MaybeText result = QString();
        if (op == QStringLiteral("N次方")) {
            // Example: exponent "2.5" shows the message, leaves the result empty and ends with
            // display "0" and left operand "0".
            if (hasPointOrMinus(r))
                host_.message(QStringLiteral("开方数不能为小数和负数"));
            else
                result = bigPower(l, r);
        } else if (op == QStringLiteral("除")) {
            result = bigDivide(l, r, g.gDecimalPlaces);
        } else if (op == QStringLiteral("乘")) {
            result = bigMultiply(l, r);
        } else if (op == QStringLiteral("减")) {
            result = bigSubtract(l, r);
        } else if (op == QStringLiteral("加")) {
            result = bigAdd(l, r);
        } else if (op == QStringLiteral("整除")) {
            result = bigIntegerDivide(l, r);
        } else if (op == QStringLiteral("求余")) {
            result = bigModulo(l, r);
        }

        if (!result) {
            // No number came out (zero divisor, an operand that is no number, a power too
            // large): say so, and leave nothing pending that would compute on it.
            showFailure();
            g.gLeftOperand.clear();
        } else {
            QString res = *result;
            if (g.gCurrentBase == 10) {
                if (res.contains(QLatin1Char('.')))
                    res = cutToDecimalPlaces(res, g.gDecimalPlaces);
                host_.setDisplay(res);
                g.gLeftOperand = res;
            } else if (res.contains(QLatin1Char('-'))) {
                host_.setDisplay(kError);
                g.gLeftOperand = res;
                g.gEntryInProgress = 0;
            } else {
                // The cut runs on the decimal text, before conversion to the current base.
                if (res.contains(QLatin1Char('.')))
                    res = cutToDecimalPlaces(res, g.gDecimalPlaces);
                res = convertBase(res, 10, g.gCurrentBase);
                host_.setDisplay(res);
                g.gLeftOperand = res;
            }
        }
        // The left operand keeps the result, so a further operator key chains from it.
        g.gRightOperand.clear();
        g.gPendingOperator.clear();
    }
    if (host_.display().isEmpty()) {
        host_.setDisplay(kZero);
        g.gLeftOperand = kZero;
    }
    host_.refocusDisplay();
}

// ------------------------------------------------------------------ function keys

template <class Op> void CalculatorKeys::applyFunction(Op op, bool cut)
{
    // The operation reads the display's decimal text; cut limits the result to the decimal-places
    // setting.
    MaybeText r = op(host_.display());
    if (!r) {
        showFailure();
    } else {
        QString res = *r;
        if (cut && res.contains(QLatin1Char('.')))
            res = cutToDecimalPlaces(res, globals().gDecimalPlaces);
        host_.setDisplay(res);
    }
    host_.refocusDisplay();
}

// Square and cube stay enabled in every base: outside base 10 the display's digits are read in
// their own base and the result is written back in it, as "=" does.
template <class Op> void CalculatorKeys::applyWholeFunction(Op op)
{
    const int base = globals().gCurrentBase;
    if (base == 10) {
        applyFunction(op, true);
        return;
    }
    // Outside base 10 the display is converted to decimal, computed, and converted back. Nothing
    // is cut, because a square or cube of a whole number has no point.
    QString shown = host_.display();
    // A display that is no valid digit text of the base becomes a "参数错误-" text, which is no
    // number, so the operation fails and "Error" is shown.
    MaybeText r = op(convertBase(shown, base, 10));
    if (!r) {
        showFailure();
    } else {
        QString res = *r;
        host_.setDisplay(convertBase(res, 10, base));
    }
    host_.refocusDisplay();
}

void CalculatorKeys::applySquare()
{
    applyWholeFunction([](const QString& t) { return bigSquare(t); });
}

void CalculatorKeys::applyCube()
{
    applyWholeFunction([](const QString& t) { return bigCube(t); });
}

void CalculatorKeys::applyAbs()
{
    applyFunction([](const QString& t) { return bigAbs(t); }, true);
}

void CalculatorKeys::applyIntegerPart()
{
    // No cut: the integer part carries no decimal places to limit.
    applyFunction([](const QString& t) { return bigIntegerPart(t); }, false);
}

void CalculatorKeys::applySine()
{
    // The precision setting is read at each click from globals(), where window creation stored it.
    applyFunction([](const QString& t) { return bigSine(t, globals().gPrecision); }, true);
}

void CalculatorKeys::applyCosine()
{
    applyFunction([](const QString& t) { return bigCosine(t, globals().gPrecision); }, true);
}

void CalculatorKeys::applyTangent()
{
    applyFunction([](const QString& t) { return bigTangent(t, globals().gPrecision); }, true);
}

void CalculatorKeys::applyCotangent()
{
    applyFunction([](const QString& t) { return bigCotangent(t, globals().gPrecision); }, true);
}

void CalculatorKeys::toggleAngleUnit()
{
    CalculatorGlobals& g = globals();
    // The display is read as a double here, not as a BigNumber.
    const double v = yz::textToNumber(QStringView(host_.display()));
    // With gAngleInDegrees 0 the display is taken as radians and turned into degrees: 3.1415926535
    // gives 180. With 1 the display is taken as degrees and turned into radians.
    const double w = g.gAngleInDegrees == 0 ? v * 180 / 3.1415926535 : v * 3.1415926535 / 180;
    host_.setDisplay(yz::numberToQText(w));
    // 1 - flag switches between 0 and 1.
    g.gAngleInDegrees = 1 - g.gAngleInDegrees;
    host_.refocusDisplay();
}

} // namespace yz::calc
