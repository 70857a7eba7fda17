/*
 * Holds the hook tables, whose pointers start out null.
 */
#include "graphics/GraphicsHooks.h"

DisplayModeHooks displayModeHooks;
TextureCacheHooks textureCacheHooks;
BackgroundHooks backgroundHooks;
BackgroundPassHooks backgroundPassHooks;
StandardCameraHooks standardCameraHooks;
DrawingHooks drawingHooks;
