-- The game's settings. config_local.lua, when it exists, may change them for one machine.

screenshotKey = "f12"
-- Music volume from 0 (silent) to 100 (full).
musicVolume = 90
-- The fly-over: seconds from one key point of the camera path to the next.
flyOverStep = 2
-- The developer switch "locationEditor": set to 1 (in config_local.lua, on a developer's machine), F9 switches
-- the location editor on and off while playing. Players never meet it.
