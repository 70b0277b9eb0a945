#include "parts.h"

namespace yz::notebook {

void registerEditingCommands() {}

}  // namespace yz::notebook
