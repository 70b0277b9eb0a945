#include "office/objects.h"
