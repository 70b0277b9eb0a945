#include "calculator/parts.h"

namespace yz::calc {

void registerCalculusWindow()
{
}

}  // namespace yz::calc
