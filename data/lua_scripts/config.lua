-- The game's settings. config_local.lua, when it exists, may change them for one machine.

screenshotKey = "f12"
musicVolume = 0.8
-- The fly-over: seconds from one key point of the camera path to the next.
flyOverStep = 2
