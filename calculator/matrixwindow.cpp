#include "calculator/parts.h"

namespace yz::calc {

void registerMatrixWindow()
{
}

}  // namespace yz::calc
