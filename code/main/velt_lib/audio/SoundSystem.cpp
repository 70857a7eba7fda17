#include "audio/SoundSystem.h"

SoundSystem soundSystem;
