-- The game's settings. config_local.lua, when it exists, may change them for one machine.

screenshotKey = "f12"
-- Music volume from 0 (silent) to 100 (full).
musicVolume = 90
-- The fly-over: seconds from one key point of the camera path to the next.
flyOverStep = 2
