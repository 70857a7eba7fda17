-- The forge yard and the path beyond it: entered from the title, walked by the apprentice (a click on the
-- ground sends it there, a click on an item picks it up, a right click on the hound attacks it or, with a
-- gadget chosen, runs the gadget), left through the gate's teleport and back through the path's. H uses a
-- medkit, B a battery, the key 1 chooses the ward charm, I shows or hides the apprentice's pack (C or the HUD's
-- button his characteristics, data/gui/hud_menu.txt), M shows or hides the location's map; Esc closes the
-- smith's shop, or asks whether to leave the game. With the developer switch on (locationEditor = 1 in config_local.lua), F9
-- switches the location editor on and off.

yard = {
    editor = nil,       -- the location editor is on
    forgeLit = nil,     -- the forge burns again: the smith's quest was handed in
    forgeShown = nil,   -- the yard as it stands shows the burning forge
    litAt = nil,        -- when it was lit: the apprentice is asked to end the tale a while later
    hud = nil,          -- the line HudText shows, with when it goes
    hudUntil = 0,
    hudColour = nil,
    arrivedBy = nil,    -- the teleport an arrival came by, ended on the next update
    backAtGate = nil,   -- the apprentice stands on the ground of the way out he came by
    onGate = nil,       -- the apprentice has walked onto the ground of a way out: its menu opens where he stops
    onPath = nil,       -- the apprentice is on the path, where it rains
    rain = nil,
    mouseText = nil,    -- what MouseText last said about the thing under the mouse
    firstHintAt = nil,  -- when a new game's first hint is shown (again)
    hintAgain = nil,    -- it has been shown once
    hintAgainAfter = 30,
}

-- The developer objects the yard's handlers use, by their ids in the locations' files: the forge's glow,
-- and each location's way out (the yard's gate, the teleport the path is entered by).
forgeGlow = 3
wayOut = {forge_yard = 5, forge_path = 1}

-- What the game's scripts keep of a game is saved with it (menu.lua writes it beside each save): KeepFlags(kept)
-- puts each flag into the table kept by its word, as a number; TakeFlags(kept) sets every flag from such a
-- table on each load, a flag the save does not hold as a new game has it. Each part of the game adds its own.
function KeepFlags(kept)
    if yard.forgeLit then
        -- The seconds the forge has burnt: the game ends as long after the load as it had left to burn.
        kept.forgeLit = max(0, floor(currentTime - (yard.litAt or currentTime)))
    end
end

function TakeFlags(kept)
    yard.forgeLit = kept.forgeLit and 1
    yard.litAt = kept.forgeLit and currentTime - kept.forgeLit
    yard.forgeShown = nil
    yard.firstHintAt = nil
    yard.arrivedBy = nil
    yard.backAtGate = nil
    yard.onGate = nil
    yard.rain = nil
    yard.onPath = nil
end

dofile("data\\lua_scripts\\smith.lua")
-- The frame of the teleports' destination menus.
AddGUI("data\\gui\\sizeable.gui", "GuiSizeable", 1)

function EnterYard()
    FreeTitleScene()
    StopMusic()
    -- The game's first location is no journey: no autosave on this arrival (menu.lua).
    menu.noAutoSave = 1
    TerrainLoad("data\\locations\\forge_yard.trn")
    TerrainEnableEditor(0)
    game.mode = "yard"
    -- A new game's forge is cold, whatever an earlier game of this session did.
    yard.forgeLit = nil
    yard.litAt = nil
    AssignCFont(menu.font) -- the windows' font (menu.lua), whatever the editor left
    -- The places the gate's and the path's teleports offer, and a save on each arrival after this first one
    -- (menu.lua: the game's own autosave, its time beside it).
    ClearTrnAvailable()
    AddTrnAvailable("yard", "data\\locations\\forge_yard.trn")
    AddTrnAvailable("path", "data\\locations\\forge_path.trn")
    AutoSave(0)
    ShowLocationTitle()
    VillagerRound("villager1")
    VillagerRound("villager2")
    -- Once the location's name has gone, a first word on where to go.
    yard.firstHintAt = currentTime + 4
    yard.hintAgain = nil
end

-- The map of the location (the key M): the whole place from above with what stands in it, over the game;
-- the yard's painted map laid over its ground.
-- The map (the key M): a window of its own over the game (data\gui\map.txt), the place's picture laid flat as
-- the place lies before the camera when a game begins, the apprentice's mark drawn over it where he stands.
-- The places with a picture, and the span of ground each picture shows (centred on the place's middle).
yardMaps = {forge_yard = 2560}
-- The picture's rectangle on the 1024 x 768 design screen, as the window's file places it (from the top).
yardMapPicture = {left = 302, top = 180, size = 420}

function ToggleMap()
    if GUIVisible("map") then
        MapClosed()
    elseif yardMaps[TrnName() or ""] then
        GUISetObjText("map", "caption", Text("trnName." .. TrnName()))
        GUIVisible("map", 1)
    else
        HudText(Text("map.none"), 3)
    end
end

function MapClosed()
    GUIVisible("map", 0)
end

-- The apprentice's mark on the map: a red square ringed in white where he stands, east to the left as the
-- camera sees the yard.
function DrawMapMark()
    local span = yardMaps[TrnName() or ""]
    local p = go("apprentice", "pos")
    if not span or not p then
        return
    end
    local u, v = 0.5 - p.x / span, 0.5 + p.z / span
    if u < 0 or u > 1 or v < 0 or v > 1 then
        return
    end
    local sx, sy = ScreenWidth() / 1024, ScreenHeight() / 768
    local picture = yardMapPicture
    local x = (picture.left + u * picture.size) * sx
    local y = ScreenHeight() - (picture.top + v * picture.size) * sy
    local r = max(4, floor(7 * sx))
    SprSetCurrentFrame()
    DrawRectangle({x = floor(x) - r - 2, y = floor(y) - r - 2, z = 0}, 2 * r + 4, 2 * r + 4, RGBA(1, 1, 1))
    DrawRectangle({x = floor(x) - r, y = floor(y) - r, z = 0}, 2 * r, 2 * r, RGBA(0.85, 0.1, 0.08))
end

-- The new game's first hint: who to find and where, and the map's key. Said again every yard.hintAgainAfter
-- seconds while the apprentice is in the yard and has not yet taken the smith's task (not over other words).
function FirstHintUpdate()
    if not yard.firstHintAt or currentTime < yard.firstHintAt then
        return
    end
    local state = QuestState(smith.quest)
    if yard.hintAgain and state and state.taken then
        yard.firstHintAt = nil
        return
    end
    if yard.hintAgain and (yard.hud or TrnName() ~= "forge_yard" or GUIVisible("shop")) then
        yard.firstHintAt = currentTime + 5
        return
    end
    yard.hintAgain = 1
    HudText(Text("yard.firstHint"), 10)
    yard.firstHintAt = currentTime + yard.hintAgainAfter
end

-- The villagers walk to and fro between their two named points, each in its own lane, passing each other
-- on the way: one standing still sets off for its other point. The carrier (villager1), who has a letter for
-- the smith, stops and waits while the apprentice stands near him, so that he can be caught and spoken to.
villagerLegs = {villager1 = "_a", villager2 = "_a"}
carrierWaitsWithin = 240

function VillagerRound(name)
    if name == "villager1" and CarrierWaits() then
        if go(name, "isMoving") then
            go(name, "stop")
        end
        return
    end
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

function CarrierWaits()
    local a, v = go("apprentice", "pos"), go("villager1", "pos")
    return a and v and abs(a.x - v.x) < carrierWaitsWithin and abs(a.z - v.z) < carrierWaitsWithin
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

-- The ground before the gate, and about the place the path is entered at: the apprentice who stops on it goes
-- through the location's way out, unless he has just come through it and not yet stepped off that ground. A
-- walk that only crosses it, on the way to somewhere else, goes on (GateUpdate).
function GateAreaIn(area, object)
    if not object or CodeName(object) ~= CodeName("apprentice") or yard.backAtGate then
        return
    end
    yard.onGate = wayOut[TrnName() or ""]
end

function GateAreaOut(area, object)
    yard.backAtGate = nil
    yard.onGate = nil
end

function GateUpdate()
    if yard.onGate and not go("apprentice", "isMoving") and not GUIIsModal() then
        local teleport = yard.onGate
        yard.onGate = nil
        TeleportStart(teleport, nil, "apprentice")
    end
end

-- The teleports: the traveller leaves at once, and arrives at once at the matching teleport.
function TeleportIn(teleport, traveller)
    TeleportDo(TeleportRef(teleport))
end

-- A teleport as its handlers name it (its model's id) for the teleport functions: the location's own by the
-- same number, one of a group set down in play (the town portal's arch) through its group.
function TeleportRef(teleport)
    if TrnObjName(teleport) == "town_portal" then
        return nil, teleport
    end
    return teleport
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
    yard.hudFor = time
end

function HudTextRemove()
    yard.hud = nil
end

function MouseText(text)
    yard.mouseText = text
end

-- A left click on the scene that sends the apprentice nowhere gets a word: the ground was beyond the reach of
-- his way's search (about twelve squares), or cannot be walked (the pond, its shore, beyond the dyke). Clicks on
-- a figure or a thing (a foe, a person, an item, a fallen hound), on the HUD, at his feet, with a window up or
-- followed by a word of their own (the lever) are left alone; the word comes once the click has had a moment
-- to start a walk.
walkWordWindows = {"tasks", "actor_list", "quests_list", "dialogs_list", "text_view", "map", "menu", "saves",
                   "options", "quit", "overwrite", "note", "shop"}
function AWindowIsUp()
    if GUIIsModal() or HeroGUIVis("inv") or HeroGUIVis("char") then
        return 1
    end
    local i = 1
    while walkWordWindows[i] do
        if GUIVisible(walkWordWindows[i]) then
            return 1
        end
        i = i + 1
    end
end

function WalkWordUpdate()
    local click = yard.walkClick
    if click and currentTime >= click.at + 0.5 then
        yard.walkClick = nil
        local p = go("apprentice", "pos")
        if abs(p.x - click.x) + abs(p.z - click.z) < 2 and not go("apprentice", "isMoving") and
           not AWindowIsUp() and yard.hudUntil == click.hudUntil then
            HudText(Text("yard.noWay"), 3)
        end
    end
    if not MouseStruck("lbutton") or KbdIs("shift") or AWindowIsUp() or not go("apprentice", "pos") then
        return
    end
    if MouseOverObject() then
        return
    end
    local x, y = MouseGetXY()
    local w, h = ScreenWidth(), ScreenHeight()
    -- The HUD: its counts at the bottom left, its buttons at the bottom right, the talk alert at the top right.
    if (y > h * 0.72 and (x < w * 0.25 or x > w * 0.82)) or (y < h * 0.22 and x > w * 0.88) then
        return
    end
    local p = go("apprentice", "pos")
    local feet = MapWorldToScreen({x = p.x, y = p.y, z = p.z})
    if abs(feet.x - x) + abs(feet.y - y) < 60 then
        return
    end
    yard.walkClick = {at = currentTime, x = p.x, z = p.z, hudUntil = yard.hudUntil}
end

function YardUpdate()
    if yard.arrivedBy then
        TeleportEnd(TeleportRef(yard.arrivedBy))
        yard.arrivedBy = nil
    end
    -- Where the apprentice is, as the location tells: a loaded game may begin on the path, in the rain.
    if TrnName() == "forge_path" and not yard.onPath then
        yard.onPath = 1
        StartRain()
    end
    GateUpdate()
    WalkWordUpdate()
    SmithUpdate()
    if TrnName() == "forge_yard" then
        VillagerRound("villager1")
        VillagerRound("villager2")
    end
    if KbdStruck("h") then
        HealFromMedkit()
    end
    if KbdStruck("b") and not GUIIsModal() then
        ChargeFromBatteries()
    end
    EmptyStackUpdate()
    if KbdStruck("i") and not GUIIsModal() then
        HeroGUIChangeVis("inv")
    end
    if KbdStruck("m") and not GUIIsModal() then
        ToggleMap()
    end
    -- The map shows the place it was opened in; Esc closes it rather than asking whether to leave.
    if GUIVisible("map") and not yardMaps[TrnName() or ""] then
        MapClosed()
    elseif GUIVisible("map") and KbdStruck("esc") and not GUIIsModal() then
        MapClosed()
        KbdReset()
    end
    FirstHintUpdate()
    ServiceUpdate()
    RestUpdate()
    CloseShopByEsc()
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
            AssignCFont(menu.font)
        else
            yard.editor = 1
            TerrainEnableEditor(1)
            AssignCFont(title.smallFont) -- the editor prints its picks in the console font
        end
    end
    -- The task list says so while it is empty: the smith gives the first task. While one is to be done, its
    -- foot tells that a click on it reads what to do (a task done opens nothing).
    if GUIVisible("tasks") then
        local state = QuestState(smith.quest)
        if state and state.taken then
            GUISetObjText("tasks", "none", "")
        else
            GUISetObjText("tasks", "none", Text("tasks.none"))
        end
        if state and state.taken and not state.complete then
            GUISetObjText("tasks", "read", Text("tasks.read"))
        else
            GUISetObjText("tasks", "read", "")
        end
    end
    -- Words said while a talk window covers them wait for the talk's end, then stay their time.
    if yard.hud and Talking() then
        yard.hudUntil = max(yard.hudUntil, currentTime + yard.hudFor)
    end
    if yard.hud and currentTime > yard.hudUntil then
        yard.hud = nil
    end
end

-- B: a battery's charge. A use takes up to a full charge's worth of the stack (yardChargeUnits), also when
-- less energy is missing: a stack smaller than that goes whole for its share of a charge, and the stack is
-- also the smith's pay. The apprentice is asked first then, told what it costs and what it gives.
yardChargeUnits = 100

function CarriedBatteries()
    return tonumber(GUIObjText("hud", "batteries") or "") or 0
end

function ChargeFromBatteries()
    local have = CarriedBatteries()
    local most = go("apprentice", "actEnergyMax") or 0
    if have <= 0 or have >= yardChargeUnits or go("apprentice", "energy") + 0.1 > most then
        ChargeNow()
        return
    end
    local gives = min(most - go("apprentice", "energy"), have * most / yardChargeUnits)
    AskQuit("charge", format(Text("quit.charge"), have, ceil(gives)))
end

-- The charge. A stack spent whole leaves no empty stack in the pack: once the HUD has counted the stack
-- again (the next updates), an empty one is taken out.
function ChargeNow()
    if UseBattery() then
        yard.chargedAt = currentTime
    elseif CarriedBatteries() <= 0 then
        HudText(Text("yard.noBattery"), 4)
    else
        HudText(Text("yard.energyFull"), 4)
    end
end

-- H: a medkit, or a word on why none was used.
function HealFromMedkit()
    if UseMedKit() then
        return
    end
    if go("apprentice", "hp") + 0.1 > (go("apprentice", "actHpMax") or 0) then
        HudText(Text("yard.lifeFull"), 4)
    elseif (tonumber(GUIObjText("hud", "medkits") or "") or 0) <= 0 then
        HudText(Text("yard.noMedkit"), 4)
    end
end

function EmptyStackUpdate()
    if not yard.chargedAt then
        return
    end
    if GUIObjText("hud", "batteries") == "0" and go("apprentice", "isItem", "battery") then
        go("apprentice", "removeItem", "battery")
        yard.chargedAt = nil
    elseif currentTime > yard.chargedAt + 1 then
        yard.chargedAt = nil
    end
end

-- The parts of a text (split where sep stands) in lines no wider than width in the font, joined again by
-- sep; a part wider than that keeps a line of its own.
function WrapText(font, text, width, sep)
    sep = sep or " "
    local lines = {}
    local line = nil
    local from = 1
    while from <= strlen(text) do
        local s, e = strfind(text, sep, from, 1)
        local part = strsub(text, from, (s or 0) - 1)
        from = e and e + 1 or strlen(text) + 1
        if part == "" then
            -- a separator at the start or two in a row: nothing to place
        elseif line and GetTextWidth(font, 0, line .. sep .. part) > width then
            tinsert(lines, line)
            line = part
        elseif line then
            line = line .. sep .. part
        else
            line = part
        end
    end
    if line then
        tinsert(lines, line)
    end
    return lines
end

-- A text centred across the screen in lines that keep a margin from its edges (no wider than width when
-- given), the first at height y (from the bottom), the others below it.
function DrawCentredLines(font, y, colour, text, width)
    local lines = WrapText(font, text, width or ScreenWidth() - 64)
    local step = GetFontHeight(font) + 4
    local i = 1
    while lines[i] do
        DrawCentred(font, y - (i - 1) * step, colour, lines[i])
        i = i + 1
    end
end

-- A talk window is up: it stands where the words of the moment (yard.hud) are drawn.
talkWindows = {"text_view", "actor_list", "quests_list", "dialogs_list"}
function Talking()
    local i = 1
    while talkWindows[i] do
        if GUIVisible(talkWindows[i]) then
            return 1
        end
        i = i + 1
    end
end

-- A menu window is up over the game: the words of the moment would run into its caption.
menuWindows = {"saves", "options", "quit", "note", "overwrite", "map"}
function MenuWindowUp()
    local i = 1
    while menuWindows[i] do
        if GUIVisible(menuWindows[i]) then
            return 1
        end
        i = i + 1
    end
end

-- The words of the moment under the keys' band in the large letters, or in the small ones where the large
-- would take more than two lines and hide the apprentice below them; none while a talk window or a menu
-- window is up (the death's words come back once the load menu is closed). While the smith's shop and the pack
-- stand below the keys, the words go under them in the small letters, between the HUD's corners and above the
-- hint line; beside the task list, the sheet or the pack otherwise.
function DrawHudLines(band)
    if Talking() or MenuWindowUp() then
        return
    end
    local shop = GUIVisible("shop")
    local font = title.bigFont
    local sx = ScreenWidth() / 1024
    -- Clear of the talk alert at the top right.
    local left, right = floor(96 * sx), ScreenWidth() - floor(96 * sx)
    if shop then
        -- Clear of the HUD's counts at the left (their words keep their size) and so of its buttons.
        left = floor(118 * sx) + 140
        right = ScreenWidth() - left
    else
        -- Beside the hero's panels that stand at the top of the screen, not beneath them: the task list and the
        -- sheet at the left, the pack at the right.
        if GUIVisible("tasks") then
            left = max(left, floor(416 * sx) + 12)
        end
        if GUIVisible("characteristics") then
            left = max(left, floor(376 * sx) + 12)
        end
        if HeroGUIVis("inv") then
            right = min(right, floor(700 * sx) - 12)
        end
    end
    local width = right - left
    if shop or getn(WrapText(font, yard.hud, width)) > 2 then
        font = title.smallFont
    end
    local lines = WrapText(font, yard.hud, width)
    local step = GetFontHeight(font) + 4
    local y = ScreenHeight() - band - 60
    if shop then
        y = floor(88 * ScreenHeight() / 768) + (getn(lines) - 1) * step
        -- Words longer than the room between the shop's foot and the hint line wait for the shop to close,
        -- rather than cover its Close button.
        if y + GetFontHeight(font) + 6 > ScreenHeight() - floor(578 * ScreenHeight() / 768) then
            return
        end
    end
    local widest = 0
    local i = 1
    while lines[i] do
        widest = max(widest, GetTextWidth(font, 0, lines[i]))
        i = i + 1
    end
    -- A dark ground under the words, as under the keys: pale sky or stone shows through none of them.
    local bottom = y - (getn(lines) - 1) * step - 6
    local middle = floor((left + right) / 2)
    DrawBackdrop(middle - floor(widest / 2) - 12, bottom, widest + 24, y + GetFontHeight(font) + 6 - bottom)
    i = 1
    while lines[i] do
        local x = middle - floor(GetTextWidth(font, 0, lines[i]) / 2)
        DrawText(font, {x = x, y = y - (i - 1) * step, z = 0}, yard.hudColour or RGBA(1, 0.85, 0.5), lines[i])
        i = i + 1
    end
end

-- The dark ground of the words over the scene, the keys' band's colour: a rectangle from its bottom-left
-- corner.
function DrawBackdrop(x, y, w, h)
    SprSetCurrentFrame()
    DrawRectangle({x = x, y = y, z = 0}, w, h, RGBA(0.06, 0.05, 0.04, 0.7))
end

-- The keys of the game at the top of the screen, on a dark band that keeps them readable over any ground,
-- in as many lines as the screen's width needs. Answers the band's height. While one of the engine's boxes
-- holds the game (menu.lua), which may reach the screen's top, the keys do nothing and their band is not
-- drawn over it; its room stays kept.
function DrawKeyLines()
    local font = title.smallFont
    local lines = WrapText(font, Text("yard.fightKeys"), ScreenWidth() - 32, "   ")
    local more = WrapText(font, Text("yard.keys"), ScreenWidth() - 32, "   ")
    local i = 1
    while more[i] do
        tinsert(lines, more[i])
        i = i + 1
    end
    local step = GetFontHeight(font) + 2
    local band = getn(lines) * step + 8
    if EngineBoxUp() then
        return band
    end
    SprSetCurrentFrame()
    DrawRectangle({x = 0, y = ScreenHeight() - band, z = 0}, ScreenWidth(), band, RGBA(0.06, 0.05, 0.04, 0.7))
    i = 1
    while lines[i] do
        DrawText(font, {x = 16, y = ScreenHeight() - 4 - i * step, z = 0}, RGBA(0.95, 0.92, 0.85), lines[i])
        i = i + 1
    end
    return band
end

-- What is under the mouse, beside it: kept on the screen and below the keys' band, on a dark ground of its
-- own, so that it reads over pale stone or sky as well as over grass.
function DrawMouseText(text, band)
    local font = title.smallFont
    local mx, my = MouseGetXY()
    local width = GetTextWidth(font, 0, text)
    local x = floor(max(8, min(mx + 16, ScreenWidth() - 8 - width)))
    local y = floor(max(8, min(ScreenHeight() - my - 24, ScreenHeight() - band - GetFontHeight(font) - 4)))
    DrawBackdrop(x - 6, y - 4, width + 12, GetFontHeight(font) + 8)
    DrawText(font, {x = x, y = y, z = 0}, RGBA(1, 1, 1), text)
end

function YardRender()
    -- The rain is drawn after the engine's own windows (the way home's "Where to?"): it stops while a window
    -- holds the game, so that it never streaks over one.
    if yard.onPath and not GUIIsModal() then
        RainRender(yard.rain)
    end
    HUDBegin()
    SetBlending("sa 1-sa")
    local band = DrawKeyLines()
    if yard.hud then
        DrawHudLines(band)
    end
    if yard.mouseText then
        DrawMouseText(yard.mouseText, band)
        yard.mouseText = nil
    end
    SetBlending("1 0")
    HUDEnd()
end

-- Esc closes the smith's shop (and the pack beside it) rather than asking whether to leave. A buy box open over
-- the shop is modal: the GUI's Esc closes it first, and the shop stays.
function CloseShopByEsc()
    if KbdStruck("esc") and GUIVisible("shop") and not GUIIsModal() then
        GUIVisible("shop", 0)
        KbdReset()
    end
end
