-- The Quiet Forge: the main script. The engine runs it once at start, then calls Update once per frame
-- and Render once per drawn frame; script tasks run after Update, each on a stack of its own.

-- The configuration scripts, by the names the command line chose ("-config", "-config_local",
-- "-config_local2"); one that does not exist is passed over.
function RunConfig(name)
    if name then
        dofile("data\\lua_scripts\\" .. name)
    end
end

RunConfig(qz_config)
RunConfig(qz_config_local)
RunConfig(qz_config_local2)

dofile("data\\lua_scripts\\font_chars.lua")
dofile("data\\lua_scripts\\title.lua")
dofile("data\\lua_scripts\\yard.lua")
dofile("data\\lua_scripts\\quarry.lua")
dofile("data\\lua_scripts\\menu.lua")
dofile("data\\lua_scripts\\quarry_fight.lua")
dofile("data\\lua_scripts\\quarry_sights.lua")

-- The model layers the figures wear (the charm's shield among them) and the table of random items that
-- killed foes leave.
AddLayers("data\\layers\\", "layers.txt")
LoadRandomItemDefs("data\\items\\random_items.txt")

StartTitle()
MenuSetup()
