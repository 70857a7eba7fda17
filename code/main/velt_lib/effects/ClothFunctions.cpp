#include "effects/ClothFunctions.h"

void RegisterClothFunctions() {}
