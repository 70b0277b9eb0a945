#include "calculator/parts.h"

namespace yz::calc {

void registerDataConfigWindow()
{
}

}  // namespace yz::calc
