/*
 * Defines the three hook tables, whose entries start out null.
 */
#include "models/ModelsHooks.h"

StaticModelHooks staticModelHooks;
ModelHooks modelHooks;
PlacedModelHooks placedModelHooks;
