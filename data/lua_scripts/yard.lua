-- The forge yard and the path beyond it: entered from the title, walked by the apprentice (a click on the
-- ground sends it there, a click on an item picks it up, a right click on the hound attacks it or, with a
-- gadget chosen, runs the gadget), left through the gate's teleport and back through the path's. H uses a
-- medkit, B a battery, the key 1 chooses the ward charm, I shows or hides the apprentice's pack; Esc asks
-- whether to leave the game. With the developer switch on (locationEditor = 1 in config_local.lua), F9
-- switches the location editor on and off.

yard = {
    editor = nil,       -- the location editor is on
    forgeLit = nil,     -- the forge burns again: the smith's quest was handed in
    litAt = nil,        -- when it was lit: the game ends a while later
    hud = nil,          -- the line HudText shows, with when it goes
    hudUntil = 0,
    hudColour = nil,
    arrivedBy = nil,    -- the teleport an arrival came by, ended on the next update
    backAtGate = nil,   -- the apprentice stands on the ground of the way out he came by
    onPath = nil,       -- the apprentice is on the path, where it rains
    rain = nil,
    mouseText = nil,    -- what MouseText last said about the thing under the mouse
}

-- The developer objects the yard's handlers use, by their ids in the locations' files: the forge's glow,
-- and each location's way out (the yard's gate, the teleport the path is entered by).
forgeGlow = 3
wayOut = {forge_yard = 5, forge_path = 1}

dofile("data\\lua_scripts\\smith.lua")
-- The frame of the teleports' destination menus.
AddGUI("data\\gui\\sizeable.gui", "GuiSizeable", 1)

function EnterYard()
    BkgFree()
    StopMusic()
    TerrainLoad("data\\locations\\forge_yard.trn")
    TerrainEnableEditor(0)
    game.mode = "yard"
    -- A new game's forge is cold, whatever an earlier game of this session did.
    yard.forgeLit = nil
    yard.litAt = nil
    AssignCFont(title.smallFont) -- the talk windows write in the console font
    -- The places the gate's and the path's teleports offer, and a save on each arrival.
    ClearTrnAvailable()
    AddTrnAvailable("yard", "data\\locations\\forge_yard.trn")
    AddTrnAvailable("path", "data\\locations\\forge_path.trn")
    AutoSave(1)
    ShowLocationTitle()
    VillagerRound("villager1")
    VillagerRound("villager2")
end

-- The villagers walk to and fro between their two named points, each in its own lane, passing each other
-- on the way: one standing still sets off for its other point.
villagerLegs = {villager1 = "_a", villager2 = "_a"}

function VillagerRound(name)
    if go(name, "isMoving") then
        return
    end
    if villagerLegs[name] == "_a" then
        villagerLegs[name] = "_b"
    else
        villagerLegs[name] = "_a"
    end
    go(name, "walk", name .. villagerLegs[name])
end

-- The location's name in the player's language, for a few seconds.
function ShowLocationTitle()
    local name, localName = TrnName()
    HudText(localName or name or "", 4)
end

-- The area before the forge's door: the apprentice coming in wakes the forge once the smith's quest is
-- done, and hears the cold anvil before.
function ForgeAreaIn(area, object)
    if not object or CodeName(object) ~= CodeName("apprentice") then
        return
    end
    if SmithQuestDone() then
        LightForge()
    elseif not yard.forgeLit then
        PlaySound("forge_yard\\anvil.wav")
    end
end

function ForgeAreaOut(area, object)
end

-- The ground before the gate, and about the place the path is entered at: the apprentice walking in goes
-- through the location's way out, unless he has just come through it and not yet stepped off that ground.
function GateAreaIn(area, object)
    if not object or CodeName(object) ~= CodeName("apprentice") or yard.backAtGate then
        return
    end
    local teleport = wayOut[TrnName() or ""]
    if teleport then
        TeleportStart(teleport, nil, object)
    end
end

function GateAreaOut(area, object)
    yard.backAtGate = nil
end

-- The teleports: the traveller leaves at once, and arrives at once at the matching teleport.
function TeleportIn(teleport, traveller)
    TeleportDo(teleport)
end

function TeleportOut(teleport, traveller)
    -- The arrival is ended on the next update: the teleport marks itself arriving once this handler returns,
    -- and one ended here would stay busy, deaf to the next traveller.
    yard.arrivedBy = teleport
    ShowLocationTitle()
    -- He arrives on the ground of the way out: it sends him nowhere until he has stepped off it.
    yard.backAtGate = 1
    local name = TrnName()
    if name == "forge_path" then
        yard.onPath = 1
        StartRain()
    else
        -- Back in the yard: the rain is let go, and the engine frees it.
        yard.onPath = nil
        yard.rain = nil
    end
end

-- Rain over the path: streaks falling a little aslant from above the camera's view onto the ground.
function StartRain()
    if not yard.rain then
        yard.rain = CreateRain()
        RainSetColor(yard.rain, 0.7, 0.75, 0.85, 0.45)
    end
    RainStart(yard.rain, 900, 600, 0, 14, 20, 25, 45, {x = 0.15, y = -1, z = 0.05})
end

-- The hooks the engine calls: a line for the player at the top of the screen, and the name of what is
-- under the mouse beside it.
function HudText(text, time, colour, flag, key)
    if not time or time <= 0 then
        time = 4
    end
    yard.hud = text
    yard.hudColour = colour
    yard.hudUntil = currentTime + time
end

function HudTextRemove()
    yard.hud = nil
end

function MouseText(text)
    yard.mouseText = text
end

function YardUpdate()
    if yard.arrivedBy then
        TeleportEnd(yard.arrivedBy)
        yard.arrivedBy = nil
    end
    -- Where the apprentice is, as the location tells: a loaded game may begin on the path, in the rain.
    if TrnName() == "forge_path" and not yard.onPath then
        yard.onPath = 1
        StartRain()
    end
    SmithUpdate()
    if not yard.onPath then
        VillagerRound("villager1")
        VillagerRound("villager2")
    end
    if KbdStruck("h") then
        UseMedKit()
    end
    if KbdStruck("b") then
        UseBattery()
    end
    if KbdStruck("i") and not GUIIsModal() then
        HeroGUIChangeVis("inv")
    end
    if KbdStruck("esc") and not GUIIsModal() then
        MenuQuit()
        -- The keys of this frame are spent: the question's own short cuts (Esc stays, Enter leaves), read by
        -- the GUI after this update, wait for keys struck while it is up.
        KbdReset()
    end
    if locationEditor == 1 and KbdStruck("f9") then
        if yard.editor then
            yard.editor = nil
            TerrainEnableEditor(0)
        else
            yard.editor = 1
            TerrainEnableEditor(1)
            AssignCFont(title.smallFont) -- the editor prints its picks in the console font
        end
    end
    if yard.hud and currentTime > yard.hudUntil then
        yard.hud = nil
    end
end

function YardRender()
    if yard.onPath then
        RainRender(yard.rain)
    end
    HUDBegin()
    SetBlending("sa 1-sa")
    if yard.hud then
        DrawCentred(title.bigFont, ScreenHeight() - 90, yard.hudColour or RGBA(1, 0.85, 0.5), yard.hud)
    end
    if yard.mouseText then
        local mx, my = MouseGetXY()
        DrawText(title.smallFont, {x = mx + 16, y = ScreenHeight() - my - 24, z = 0},
                 RGBA(1, 1, 1), yard.mouseText)
        yard.mouseText = nil
    end
    local keys = Text("yard.keys")
    local keysX = ScreenWidth() - 16 - GetTextWidth(title.smallFont, 0, keys)
    DrawText(title.smallFont, {x = floor(keysX), y = 16, z = 0}, RGBA(0.6, 0.6, 0.7), keys)
    local fightKeys = Text("yard.fightKeys")
    local fightX = ScreenWidth() - 16 - GetTextWidth(title.smallFont, 0, fightKeys)
    DrawText(title.smallFont, {x = floor(fightX), y = 40, z = 0}, RGBA(0.6, 0.6, 0.7), fightKeys)
    SetBlending("1 0")
    HUDEnd()
end
