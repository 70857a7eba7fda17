-- The forge yard and the path beyond it: entered from the title, walked by the apprentice (a click on the
-- ground sends it there), left through the gate's teleport. Esc leaves the game; F9 switches the
-- location editor on and off.

yard = {
    editor = nil,       -- the location editor is on
    forgeLit = nil,     -- the apprentice has stood before the forge's door
    hud = nil,          -- the line HudText shows, with when it goes
    hudUntil = 0,
    mouseText = nil,    -- what MouseText last said about the thing under the mouse
}

-- The developer objects the yard's handlers use, by their ids in the yard's file.
forgeGlow = 3

function EnterYard()
    BkgFree()
    StopMusic()
    TerrainLoad("data\\locations\\forge_yard.trn")
    TerrainEnableEditor(0)
    game.mode = "yard"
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

-- The area before the forge's door: the apprentice coming in lights the cold forge.
function ForgeAreaIn(area, object)
    if not object or CodeName(object) ~= CodeName("apprentice") then
        return
    end
    if not yard.forgeLit then
        yard.forgeLit = 1
        EnableTEObj("forge_fire", nil, 1)
        DevLightPointColor(forgeGlow, 255, 190, 90)
        DevLightPointRange(forgeGlow, 900)
        PlaySound("forge_yard\\anvil.wav")
        HudText(Text("yard.forgeLit"), 4)
    end
end

function ForgeAreaOut(area, object)
end

-- The teleports: the traveller leaves at once, and arrives at once at the matching teleport.
function TeleportIn(teleport, traveller)
    TeleportDo(teleport)
end

function TeleportOut(teleport, traveller)
    TeleportEnd(teleport)
    ShowLocationTitle()
end

-- The hooks the engine calls: a line for the player at the top of the screen, and the name of what is
-- under the mouse beside it.
function HudText(text, time, colour, flag, key)
    yard.hud = text
    yard.hudUntil = currentTime + (time or 3)
end

function HudTextRemove()
    yard.hud = nil
end

function MouseText(text)
    yard.mouseText = text
end

function YardUpdate()
    VillagerRound("villager1")
    VillagerRound("villager2")
    if KbdStruck("esc") then
        Exit()
    end
    if KbdStruck("f9") then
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
    HUDBegin()
    SetBlending("sa 1-sa")
    if yard.hud then
        DrawCentred(title.bigFont, ScreenHeight() - 90, RGBA(1, 0.85, 0.5), yard.hud)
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
    SetBlending("1 0")
    HUDEnd()
end
