#include "parts.h"

namespace yz::notebook {

void registerPlayerWindows() {}

}  // namespace yz::notebook
