-- Bakes the forge yard and the path beyond it: the engine runs this as its main script
-- (tools/forge_yard/build_locations.sh). It reads the sources tools/forge_yard/make_forge_yard.py wrote
-- (terrain from the height map, water, developer objects and terrain effects at their places, the game
-- objects), places the models, bakes the light and saves each location with the engine's own writer.

-- A function some engines lack is passed over with a line on the console, so that a build still saves
-- what it can.
function Have(name)
    if getglobal(name) then
        return 1
    end
    print("build: " .. name .. " is not in this engine; skipped")
    return nil
end

-- Models are authored in metres: 100 units a metre.
function Place(file, x, y, z, dx, dz)
    return LoadModel("data\\models\\forge_yard\\" .. file .. ".mdl", 100, 0, {x = x, y = y, z = z},
                     {x = dx or 0, y = 0, z = dz or 1})
end

function BuildYard()
    -- The forge on its raised floor, its door towards the ramp; the anvil before the door.
    Place("forge", 400, 40, 740, 0, -1)
    Place("anvil", 520, 40, 520, 1, 0)
    -- The fence on its dyke, from row 30 to row 52 (z -80 to 800), in four-metre lengths.
    local z = -40
    while z < 800 do
        Place("fence", -160, 150, z)
        z = z + 400
    end
    Place("well", -320, 0, -80)
    Place("cottage", -720, 0, 640, 1, 0)
    Place("cottage", -1040, 0, 1000, 1, 0)
    -- The gate over the teleport in the west, its posts wide of the ground that sends the apprentice on.
    Place("gate", -1160, 0, 0)
end

function Bake()
    if Have("ComputeLights") then
        ComputeLights(1)
    end
end

steps = {
    function() TerrainLoad("data\\locations\\src\\forge_yard.trn") end,
    function() TerrainEnableEditor(0) BuildYard() Bake() end,
    function() TerrainSave("data\\locations\\forge_yard.trn") end,
    function() TerrainLoad("data\\locations\\src\\forge_path.trn") end,
    function() TerrainEnableEditor(0) Place("fence", 320, 0, 0) Place("fence", 320, 0, 400) Bake() end,
    function() TerrainSave("data\\locations\\forge_path.trn") end,
    function() print("build: the forge yard and the path are saved") exit(0) end,
}
step = 0

-- One step a frame, so that each save draws its map picture from a finished frame.
function Update()
    step = step + 1
    if steps[step] then
        steps[step]()
    end
end

function Render()
end
