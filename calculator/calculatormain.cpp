#include "calculator/calculatormain.h"

#include "calculator/calcglobals.h"
#include "calculator/calculatorwindow.h"
#include "calculator/parts.h"

#include <QtGlobal>

static void initCalculatorResources()
{
    // The pictures live in this static library; its resources must be pulled in by name.
    Q_INIT_RESOURCE(calculator);
}

namespace yz::calc {

void prepareCalculatorRun(yz::gui::RunOptions& opts)
{
    initCalculatorResources();
    registerCalculatorWindow();
    registerDataConfigWindow();
    registerMatrixWindow();
    registerComplexWindow();
    registerEquationsStatisticsWindow();
    registerCalculusWindow();
    registerFourierWindow();
    registerExpressionFittingWindow();
    if (opts.defaultTitle.isEmpty())
        opts.defaultTitle = QStringLiteral("砚舟科学型计算器");
    auto outerInit = std::move(opts.init);
    opts.init = [outerInit] {
        initCalculatorGlobals();
        yz::gui::registerExitRoutine(releaseCalculatorGlobals);
        if (outerInit)
            outerInit();
    };
}

int runCalculator(yz::gui::RunOptions opts)
{
    prepareCalculatorRun(opts);
    yz::gui::runProgram(QStringLiteral("CalculatorWindow"), std::move(opts));
    // However the run ended, the calculator ends with code 0.
    return 0;
}

int calculatorMain()
{
    return runCalculator({});
}

} // namespace yz::calc
