#include "calculator/parts.h"

namespace yz::calc {

void registerComplexWindow()
{
}

}  // namespace yz::calc
