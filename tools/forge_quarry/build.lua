-- Bakes the flooded quarry: the engine runs this as its main script (tools/forge_quarry/build_quarry.sh).
-- It reads the sources tools/forge_quarry/make_forge_quarry.py wrote, places the lever and the quarried
-- blocks, bakes the light and saves the location with the engine's own writer.

-- Models are authored in metres: 100 units a metre.
function Place(file, x, y, z, dx, dz)
    return LoadModel("data\\models\\forge_yard\\" .. file .. ".mdl", 100, 0, {x = x, y = y, z = z},
                     {x = dx or 0, y = 0, z = dz or 1})
end

function BuildQuarry()
    -- The lever where its clickable spot stands (make_forge_quarry.py's LEVER).
    Place("lever", -320, 0, 40)
    Place("boulder", -460, 0, 380, 1, 0)
    Place("boulder", 420, 0, 460, 0, 1)
    Place("boulder", -480, 0, -160, 0.7, 0.7)
    Place("boulder", 500, 0, -60, -0.7, 0.7)
end

steps = {
    function() TerrainLoad("data\\locations\\src\\forge_quarry.trn") end,
    function() TerrainEnableEditor(0) BuildQuarry() ComputeLights(1) end,
    function() TerrainSave("data\\locations\\forge_quarry.trn") end,
    function() print("build: the quarry is saved") exit(0) end,
}
step = 0

-- One step a frame, so that the save draws its map picture from a finished frame.
function Update()
    step = step + 1
    if steps[step] then
        steps[step]()
    end
end

function Render()
end
