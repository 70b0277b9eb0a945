#include "calculator/parts.h"

namespace yz::calc {

void registerExpressionFittingWindow()
{
}

}  // namespace yz::calc
