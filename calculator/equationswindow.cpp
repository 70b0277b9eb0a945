#include "calculator/parts.h"

namespace yz::calc {

void registerEquationsStatisticsWindow()
{
}

}  // namespace yz::calc
