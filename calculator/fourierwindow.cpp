#include "calculator/parts.h"

namespace yz::calc {

void registerFourierWindow()
{
}

}  // namespace yz::calc
