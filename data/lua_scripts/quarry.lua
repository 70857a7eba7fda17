-- The flooded quarry beyond the gate, where the smith's old tool chest went down with the flood: offered at
-- the gate once the smith has given his quest. The chest lies beyond the sluice's race, crossed by a plank
-- bridge; the apprentice breaks it open with his hammer, shows the tongs to the smith (who gives them to him to
-- mend), and may work the sluice's lever; it snows there.

quarry = {
    file = "data\\locations\\forge_quarry.trn",
    routes = nil,       -- the places the teleports offer now, as offered last (nil: offer them again)
    snow = nil,
    sluiceOpen = nil,   -- the lever was pulled
    toolsHome = nil,    -- the tongs were shown to the smith
}

-- The quarry's way out, by its id in the location's file: the teleport the quarry is entered by.
wayOut.forge_quarry = 1

-- The places each way out offers: the gate the path and, once the smith has asked for his coal, the quarry;
-- the path's and the quarry's ends lead home.
function QuarryRoutes()
    local where = TrnName() or ""
    local state = QuestState(smith.quest)
    local routes = "home"
    if where == "forge_yard" and state and state.taken then
        routes = "gate and quarry"
    elseif where == "forge_yard" or where == "forge_path" then
        routes = "gate"
    end
    if routes == quarry.routes then
        return
    end
    quarry.routes = routes
    ClearTrnAvailable()
    AddTrnAvailable("yard", "data\\locations\\forge_yard.trn")
    if routes ~= "home" then
        AddTrnAvailable("path", "data\\locations\\forge_path.trn")
    end
    if routes == "gate and quarry" then
        AddTrnAvailable("quarry", quarry.file)
    end
end

-- Snow over the quarry: flakes drifting down onto the ground about the camera.
function StartSnow()
    if not quarry.snow then
        quarry.snow = CreateSnow()
    end
    SnowStart(quarry.snow, 300, 500, 0, 3, 5, 4)
end

-- The chest's handler as it breaks: the tongs fall out.
function ToolChestBroken()
    HudText(Text("quarry.chestOpen"), 4)
end

-- The lever: its name beside the mouse, and a pull that opens the sluice once.
function QuarryLeverOver(id, actor)
    MouseText(Text("quarry.lever"))
end

function QuarryLeverClick(id, actor)
    if quarry.sluiceOpen then
        return
    end
    quarry.sluiceOpen = 1
    PlaySound("forge_quarry\\sluice.wav")
    HudText(Text("quarry.sluice"), 4)
end

-- The tongs shown to the smith, once the apprentice carries them up to him: he knows them, worn thin as they
-- are, and gives them to his apprentice to mend at his bench and have their virtue told (the shop's repair and
-- identify).
function ToolsHomeUpdate()
    if quarry.toolsHome or TrnName() ~= "forge_yard" or not go("apprentice", "isItem", "tongs") then
        return
    end
    local a, s = go("apprentice", "pos"), go("smith", "pos")
    if abs(a.x - s.x) < 220 and abs(a.z - s.z) < 220 then
        quarry.toolsHome = 1
        PlaySound("forge_yard\\anvil.wav")
        HudText(Text("quarry.toolsHome"), 6)
    end
end

-- The yard's handlers, each followed by the quarry's part.
quarry.enterYard = EnterYard
function EnterYard()
    quarry.enterYard()
    quarry.routes = nil
    quarry.snow = nil
    quarry.sluiceOpen = nil
    quarry.toolsHome = nil
    QuarryRoutes()
end

-- The lever pulled and the tongs shown are the quarry's part of a saved game.
quarry.keepFlags = KeepFlags
function KeepFlags(kept)
    quarry.keepFlags(kept)
    kept.sluiceOpen = quarry.sluiceOpen
    kept.toolsHome = quarry.toolsHome
end

quarry.takeFlags = TakeFlags
function TakeFlags(kept)
    quarry.takeFlags(kept)
    quarry.sluiceOpen = kept.sluiceOpen and 1
    quarry.toolsHome = kept.toolsHome and 1
    -- Offered again, and the snow made again where the loaded game stands in the quarry.
    quarry.routes = nil
    quarry.snow = nil
end

quarry.teleportOut = TeleportOut
function TeleportOut(teleport, traveller)
    quarry.teleportOut(teleport, traveller)
    if TrnName() == "forge_quarry" then
        StartSnow()
    else
        quarry.snow = nil
    end
    QuarryRoutes()
end

quarry.yardUpdate = YardUpdate
function YardUpdate()
    quarry.yardUpdate()
    -- A loaded game may begin in the quarry, in the snow.
    if TrnName() == "forge_quarry" and not quarry.snow then
        StartSnow()
    end
    QuarryRoutes()
    ToolsHomeUpdate()
end

quarry.yardRender = YardRender
function YardRender()
    if quarry.snow then
        SetBlending("sa 1-sa")
        SnowRender(quarry.snow)
        SetBlending("1 0")
    end
    quarry.yardRender()
end
