-- The menus and the frame of a game: the start menu over the title (new game, continue, load, options,
-- leave), the player's profile, the intro, the HUD while playing, the save and load menus with each save's
-- picture, the options, and the end with the best times.

menu = {
    savesMode = nil,    -- "save" or "load" while the saves window is up
    thumb = nil,        -- the picture of the save under the mouse, and its slot
    thumbSlot = nil,
    startedAt = nil,    -- the game clock when the game being played began: a loaded game began as long before
                        -- as it had been played when it was saved
    music = 90,         -- the volumes in per cent
    sound = 100,
    timesFile = "best_times.hsc",
    optionsFile = "options.txt", -- the options chosen, kept for the next runs in the save folder
    profileFile = "profile.txt", -- the folder of the profile last played, kept for the next runs there too
    profileShown = nil, -- the name the menu's edit was given, until the player changes it
}

-- The slots of the saves window: save_0000.sav to save_0003.sav of the profile's folder.
menuSlots = 4

-- The windows every part of the game uses; the hidden ones wait for their moment.
function MenuSetup()
    menu.music = musicVolume or menu.music
    LoadOptions()
    -- The windows' texts are written in the game's small font's letters, at twice its size in the font and
    -- at half a window's size (0.5) on the screen: the engine's own boxes, labels and counts, written at half
    -- a window's size and less, are so as readable as the windows.
    menu.font = CreateFont("data\\fonts\\forge_gui.tga", forgeGuiFontChars)
    AssignCFont(menu.font)
    -- The talk, task and service windows and the framed pop-ups' look come with the smith (smith.lua, yard.lua).
    AddGUI("data\\gui\\hint.txt")
    AddGUI("data\\gui\\hud.txt")
    AddGUI("data\\gui\\hud_menu.txt")
    AddGUI("data\\gui\\menu.txt")
    AddGUI("data\\gui\\quit.txt")
    AddGUI("data\\gui\\options.txt")
    AddGUI("data\\gui\\saves.txt")
    AddGUI("data\\gui\\overwrite.txt")
    AddGUI("data\\gui\\note.txt")
    -- The map (yard.lua) after the font too: a button lays its word out in the font it has when loaded.
    AddGUI("data\\gui\\map.txt")
    LoadCursors("data\\gui\\cursors.txt")
    SetDefCursor("normal")
end

-- ---- profiles ----

-- The profile named in the menu's edit becomes the active one: an existing profile of that name, or a new
-- folder with its name file. An empty edit keeps the active profile, or makes the default one.
function ChooseProfile()
    local name = GUIObjText("menu", "profile")
    if not name then
        local dir, active = ActUser()
        if dir then
            return dir
        end
        name = Text("menu.defaultProfile")
    end
    local users, count = GetUsersList(0)
    local i = 1
    while i <= count do
        if users[i].name == name then
            UserByDir(users[i].dirName)
            return KeepProfile(users[i].dirName)
        end
        i = i + 1
    end
    return KeepProfile(CreateUser(name))
end

-- The profile chosen is the one the menu shows at the next start.
function KeepProfile(dir)
    if dir then
        WriteSmallFile(GetSaveDir(0) .. menu.profileFile, dir .. "\n")
    end
    return dir
end

-- The menu's edit shows the active profile, else the one played last, else the first one there is.
function ShowProfile()
    local dir, name = ActUser()
    if not name then
        local kept = ReadFirstLine(GetSaveDir(0) .. menu.profileFile)
        if kept and kept ~= "" then
            name = UserByDir(kept)
        end
    end
    if not name then
        local users, count = GetUsersList(0)
        if count > 0 then
            name = UserByDir(users[1].dirName)
        end
    end
    if name then
        GUISetObjText("menu", "profile", name)
        menu.profileShown = name
    end
end

-- The name the menu put in the edit goes whole once the player types a letter after it: a click into the
-- edit and a new name typed is that name alone. Backspace, Delete or the arrows first edit the name shown.
function ProfileEditUpdate()
    local shown = menu.profileShown
    if not shown or not GUIVisible("menu") then
        return
    end
    local now = GUIObjText("menu", "profile") or ""
    if now == shown then
        return
    end
    menu.profileShown = nil
    local n = strlen(shown)
    if strlen(now) > n and strsub(now, 1, n) == shown then
        GUISetObjText("menu", "profile", strsub(now, n + 1))
    end
end

-- ---- the start menu ----

function ShowStartMenu()
    title.menuShown = 1
    ShowProfile()
    GUISetObjText("menu", "best", BestTimesText())
    GUIVisible("menu", 1)
    GUIVisible("hint", 1)
end

function HideMenus()
    GUIVisible("menu", 0)
    GUIVisible("options", 0)
    GUIVisible("saves", 0)
    GUIVisible("quit", 0)
    GUIVisible("overwrite", 0)
    GUIVisible("note", 0)
end

-- A button under the mouse glows.
function MenuOver(name, over)
    if over then
        ObjEvSetOneImageAlpha("lit", 255)
    else
        ObjEvSetOneImageAlpha("dark", 255)
    end
end

-- The newest save that loads, as the engine chooses it: a damaged one is passed over for the one before it,
-- and the game goes on from the very file the engine loaded.
function MenuContinue()
    ChooseProfile()
    local loaded, file = LoadGame()
    if loaded then
        GameLoaded(file)
    else
        Note(Text("menu.noSaves"))
    end
end

-- A save loaded from the menus; nil when it does not load, and the game goes on as it was. The locations the
-- game under way keeps loaded would stay with what its scripts changed in them (a model taken away, the
-- water's colour): once the save is known to load, they are let go and the save is loaded again, so that
-- every location comes back as a new run of the program reads it.
function LoadSave(file)
    if not LoadGame(file) then
        return nil
    end
    if game.mode == "yard" then
        TrnMngrFree()
        if not LoadGame(file) then
            return nil
        end
    end
    GameLoaded(file)
    return 1
end

-- The load menu takes the start menu's place until it is closed.
function MenuLoad()
    ChooseProfile()
    GUIVisible("menu", 0)
    ShowSaves("load")
end

function MenuOptions()
    GUIVisible("options", 1, 1)
end

-- The question window asks one of three things: from the start menu whether to leave the program
-- ("exit"); in play whether to leave the game for the start menu, what was not saved being lost ("leave");
-- once the forge burns whether to end the tale now or go on and save first ("end"); before a battery's
-- charge takes the whole stack, whether to spend it ("charge", its question given).
function AskQuit(what, question)
    menu.asking = what
    GUISetObjText("quit", "question", question or Text("quit." .. what))
    GUISetObjText("quit", "warning", what == "exit" and "" or Text("quit." .. what .. "Warning"))
    GUISetObjText("quit", "yes", Text("quit." .. what .. "Yes"))
    GUISetObjText("quit", "no", Text("quit." .. what .. "No"))
    GUIVisible("quit", 1, 1)
end

function MenuQuit()
    if game.mode == "yard" then
        AskQuit("leave")
    else
        AskQuit("exit")
    end
end

-- The answer to the question.
function QuitClosed(name, visible, result)
    if visible then
        return
    end
    local what = menu.asking
    menu.asking = nil
    if what == "end" then
        ForgeEndAnswered(result == "ok")
    elseif what == "charge" then
        if result == "ok" then
            ChargeNow()
        end
    elseif result == "ok" and what == "leave" then
        -- The game is left on the next update, once the GUI is done with this window.
        menu.leaving = 1
    elseif result == "ok" then
        Exit()
    end
end

-- A game left for the start menu: its windows and its location go, the title's night and its music come
-- back, as after the game's end but without the outro and the best times.
function LeaveToMenuUpdate()
    if not menu.leaving then
        return
    end
    menu.leaving = nil
    local i = 1
    while frameWindows[i] do
        GUIVisible(frameWindows[i], 0)
        i = i + 1
    end
    HeroGUIVis("inv", 0)
    HeroGUIVis("char", 0)
    HudTextRemove()
    yard.rain = nil
    yard.onPath = nil
    yard.forgeLit = nil
    yard.litAt = nil
    menu.autoSaveIn = nil
    TrnMngrFree()
    StopMusic()
    PlayMusic("data\\music\\title.ogg", -1, musicVolume or 100)
    Menu()
end

-- A line in the hint window until the mouse shows another.
function SetHint(text)
    GUISetActMemo("hint", "text")
    GUIActMemoSetText(text)
end

-- A short message in a window of its own, over whatever is up, until the player closes it: the hint line
-- is the mouse's, and would lose it at once.
function Note(text)
    GUISetObjText("note", "text", text)
    GUIVisible("note", 1, 1)
end

-- ---- a game from its start ----

function NewGame()
    ChooseProfile()
    HideMenus()
    PlaySound("click.wav")
    StartGame("data\\locations\\forge_yard.trn")
end

-- The engine starts a game here: a few words over the title's night before the yard, cut short by a key
-- or a click. load names the function that enters the game's first location.
function Intro(load)
    FreeTitleScene()
    game.mode = "intro"
    intro = {load = load, from = currentTime}
end

function IntroUpdate()
    local over = currentTime - intro.from > 4
    if over or KbdStruck("enter") or KbdStruck("space") or KbdStruck("esc") or MouseStruck("lbutton") then
        KbdReset()
        EnterYard()
        menu.startedAt = currentTime
        intro = nil
    end
end

function IntroRender()
    HUDBegin()
    SetBlending("sa 1-sa")
    local height = ScreenHeight()
    local fade = min(1, (currentTime - intro.from) * 2)
    DrawCentred(title.bigFont, height / 2 + 30, RGBA(1, 0.78, 0.35, fade), Text("intro.line1"))
    DrawCentred(title.smallFont, height / 2 - 20, RGBA(0.9, 0.9, 1, fade), Text("intro.line2"))
    DrawCentred(title.smallFont, 60, RGBA(0.6, 0.6, 0.7), Text("intro.skip"))
    SetBlending("1 0")
    HUDEnd()
end

-- A game loaded from the menus (from the save file given): the title's scene goes, the location's takes over.
function GameLoaded(file)
    HideMenus()
    FreeTitleScene()
    StopMusic()
    TerrainEnableEditor(0)
    -- The game's clock goes on from the time the save was made at; a save that does not tell it (made by an
    -- older game) keeps the clock of a game already under way, or starts it now.
    local played = file and PlayTimeOf(file)
    if played then
        menu.startedAt = currentTime - played
    elseif game.mode ~= "yard" or not menu.startedAt then
        menu.startedAt = currentTime
    end
    game.mode = "yard"
    -- A game taken up in a new session saves on each arrival too (the game's own autosave, with its time);
    -- the load itself is no arrival.
    AutoSave(0)
    menu.autoSaveIn = nil
    -- Every flag of the game's scripts as the save kept it (none left from the game before): the loaded
    -- location's areas know who stands in them already, whatever the game before had stepped on is forgotten.
    TakeFlags(file and SavedFlagsOf(file) or {})
    if TrnName() == "forge_path" then
        yard.onPath = 1
        StartRain()
    else
        yard.onPath = nil
    end
    ShowLocationTitle()
end

-- ---- while playing ----

-- The HUD stays up while playing; a location change hides every window, and it comes back at once.
function HudKeep()
    if game.mode ~= "yard" then
        return
    end
    if not GUIVisible("hud") then
        GUIVisible("hud", 1)
        GUIVisible("hud_menu", 1)
        GUIVisible("hint", 1)
        GUIVisible("worn_items", 1)
        GUIVisible("talk_alert", 1)
    end
    HudCountWord("medkits", "medkitsLabel", "hud.medkit", "hud.medkits")
    HudCountWord("batteries", "batteriesLabel", "hud.battery", "hud.batteries")
end

-- The word after a count on the HUD: the one for a single thing beside a 1.
function HudCountWord(count, label, one, many)
    local word = Text(many)
    if GUIObjText("hud", count) == "1" then
        word = Text(one)
    end
    if GUIObjText("hud", label) ~= word then
        GUISetObjText("hud", label, word)
    end
end

function HudButton(name)
    if name == "tasks" then
        GUIChangeVisible("tasks")
    elseif name == "save" or name == "load" then
        ShowSaves(name)
    elseif name == "options" then
        GUIVisible("options", 1, 1)
    elseif name == "hero" and not GUIIsModal() then
        HeroGUIChangeVis("char")
    end
end

-- A window's own close button.
function CloseWindowOf()
    ObjEvGUISetVis(0)
end

function TasksClose()
    GUIVisible("tasks", 0)
end

-- The engine clears the HUD's line when the location changes.
function HudClear()
    HudTextRemove()
    ArriveForAutoSave()
end

-- ---- saving and loading ----

function SlotFile(n)
    return GetSaveDir() .. format("save_%04d.sav", n - 1)
end

function AutoSaveFile()
    return GetSaveDir() .. "auto_save.sav"
end

-- What a slot's button says: the save's title and when it was made, or that it is free. The rows' words
-- stand a space in from the button's left edge.
menuSlotIndent = " "

function SlotText(n)
    local info = GetGameInfo(SlotFile(n))
    if not info.time then
        return menuSlotIndent .. format(Text("saves.slotEmpty"), n)
    end
    return menuSlotIndent .. format(Text("saves.slot"), n, SaveTitle(info.name), info.hour, info.min)
end

-- The same for the autosave's row.
function AutoSaveText()
    local info = GetGameInfo(AutoSaveFile())
    if not info.time then
        return menuSlotIndent .. Text("saves.autoEmpty")
    end
    return menuSlotIndent .. format(Text("saves.auto"), SaveTitle(info.name), info.hour, info.min)
end

-- A save's title as its row shows it: a long one is cut so that the time still fits the row.
function SaveTitle(name)
    if strlen(name) > 16 then
        return strsub(name, 1, 15) .. "."
    end
    return name
end

function ShowSaves(mode)
    menu.savesMode = mode
    menu.thumb = nil
    menu.thumbSlot = nil
    GUISetObjText("saves", "caption", Text("saves." .. mode .. "Caption"))
    local n = 1
    while n <= menuSlots do
        GUISetObjText("saves", "slot" .. n, SlotText(n))
        n = n + 1
    end
    GUISetObjText("saves", "auto", AutoSaveText())
    GUIVisible("saves", 1, 1)
end

function SavesClose()
    GUIVisible("saves", 0)
    menu.thumb = nil
    if game.mode == "title" then
        GUIVisible("menu", 1)
    end
end

-- A row's slot number; nil for the autosave's row.
function SlotOf(name)
    return tonumber(strsub(name, 5))
end

-- The file a row of the saves window stands for.
function SaveFileOf(name)
    local n = SlotOf(name)
    if n then
        return SlotFile(n)
    end
    return AutoSaveFile()
end

-- The mouse over a slot shows the save's picture beside the window.
function SavesOver(name, over)
    MenuOver(name, over)
    local n = name
    local file = SaveFileOf(name)
    if over then
        if menu.thumbSlot ~= n then
            menu.thumbSlot = n
            menu.thumb = nil
            if GetGameInfo(file).picture then
                -- The sprite's picture is read with the textures waiting; a save made over the slot reads it
                -- again. A save cut off while it was made may have left the picture of the save that is not
                -- there: none then.
                menu.thumb = CreateSprite(strsub(file, 1, strlen(file) - 4) .. "_image")
                ReloadAllTextures()
            end
        end
    elseif menu.thumbSlot == n then
        menu.thumbSlot = nil
        menu.thumb = nil
    end
end

function SavesSlot(name)
    local n = SlotOf(name)
    local file = SaveFileOf(name)
    if menu.savesMode == "save" then
        if not n then
            Note(Text("saves.autoOnly"))
        elseif GetGameInfo(file).time then
            -- A save is there: the player is asked before it is lost.
            SavesClose()
            menu.overwriteSlot = n
            GUISetObjText("overwrite", "question", format(Text("saves.overwrite"), n))
            GUIVisible("overwrite", 1, 1)
        else
            SavesClose()
            SaveIntoSlot(n)
        end
    elseif GetGameInfo(file).time then
        SavesClose()
        LoadSave(file)
    else
        Note(format(Text("saves.noSave"), n))
    end
end

-- The answer to "save over this slot?".
function OverwriteClosed(name, visible, result)
    if visible or not menu.overwriteSlot then
        return
    end
    local n = menu.overwriteSlot
    menu.overwriteSlot = nil
    if result == "ok" then
        SaveIntoSlot(n)
    end
end

-- The game into a slot of the saves window, which is closed already: the save's picture shows the game,
-- not the menu.
function SaveIntoSlot(n)
    local trn, localName = TrnName()
    if SaveGame(localName or trn or Text("title.name"), SlotFile(n)) then
        KeepPlayTime(SlotFile(n))
        HudText(format(Text("saves.saved"), n), 3)
    end
end

-- The save's picture: 256 x 256 on the design screen, right of the saves window, in a frame.
function SavesRender()
    if not menu.thumb or not GUIVisible("saves") then
        return
    end
    local sx, sy = ScreenWidth() / 1024, ScreenHeight() / 768
    HUDBegin()
    SetBlending("1 0")
    SprSetCurrentFrame(menu.thumb, 0)
    DrawRectangle({x = floor(600 * sx), y = floor(240 * sy), z = 0}, floor(256 * sx), floor(256 * sy), RGBA(1, 1, 1))
    SprSetCurrentFrame()
    HUDEnd()
end

-- ---- the game's time, kept beside each save ----

-- The seconds the game has been played, over all its sessions.
function PlayedSeconds()
    return floor(currentTime - (menu.startedAt or currentTime))
end

-- Beside save_0000.sav its save_0000.time (and beside the autosave its own): the seconds played when it was
-- made, the save's own time, so that a file left from an earlier save in the slot is not taken for the save's,
-- and every flag the game's scripts keep (KeepFlags, yard.lua), a word and a number a line.
function PlayTimeFile(file)
    return strsub(file, 1, strlen(file) - 4) .. ".time"
end

function KeepPlayTime(file)
    local saved = GetGameInfo(file).time
    if not saved then
        return
    end
    local kept = {}
    KeepFlags(kept)
    local text = format("played %d\nsaved %d\n", PlayedSeconds(), saved)
    for word, value in kept do
        if word ~= "played" and word ~= "saved" then
            text = text .. format("%s %d\n", word, value)
        end
    end
    WriteSmallFile(PlayTimeFile(file), text)
end

-- The flags kept beside a save, as KeepPlayTime wrote them; none for a save that has no such file of its own.
function SavedFlagsOf(file)
    local kept = ReadPairs(PlayTimeFile(file))
    if not kept.saved or kept.saved ~= GetGameInfo(file).time then
        return {}
    end
    kept.played = nil
    kept.saved = nil
    return kept
end

-- The game saves itself into the autosave two updates after each arrival the apprentice travelled to, by the
-- same path as a save into a slot, so that its time file is beside it too. A new game's first location and a
-- loaded game's are no journey: they save nothing.
function ArriveForAutoSave()
    if menu.noAutoSave or game.mode ~= "yard" then
        menu.noAutoSave = nil
        menu.autoSaveIn = nil
    else
        menu.autoSaveIn = 2
    end
end

function AutoSaveUpdate()
    if not menu.autoSaveIn or game.mode ~= "yard" then
        return
    end
    menu.autoSaveIn = menu.autoSaveIn - 1
    if menu.autoSaveIn <= 0 then
        menu.autoSaveIn = nil
        if SaveGame("zor.autoSave", AutoSaveFile(), 1) then
            KeepPlayTime(AutoSaveFile())
        end
    end
end

-- The seconds played when the save was made, or nil when the save does not tell.
function PlayTimeOf(file)
    local kept = ReadPairs(PlayTimeFile(file))
    if not kept.played or not kept.saved or kept.saved ~= GetGameInfo(file).time then
        return nil
    end
    return max(0, floor(kept.played))
end

-- ---- options ----

function OptionsShown(name, visible)
    if visible then
        OptionsValues()
    end
end

-- Per cent to the engine's hundredths of a decibel (0 is full, -10000 silent).
function VolumeOf(percent)
    if percent <= 0 then
        return -10000
    end
    return floor(2000 * log10(percent / 100))
end

function OptionsValues()
    GUISetObjText("options", "musicValue", format("%d%%", menu.music))
    GUISetObjText("options", "soundValue", format("%d%%", menu.sound))
    GUISetObjText("options", "gammaValue", format("%.1f", GammaStep() / 10))
    if ShadowsType() > 0 then
        GUISetObjText("options", "shadows", Text("options.shadowsOn"))
    else
        GUISetObjText("options", "shadows", Text("options.shadowsOff"))
    end
    GUISetObjText("options", "sizeValue", format("%dx%d", ScreenWidth(), ScreenHeight()))
    GUISetObjText("options", "sizeNote", Text(menu.sizeNote or "options.sizeNow"))
end

-- ---- the window's size ----

-- The sizes the display offers at the picture's depth, at least 800 x 600 (the smallest the windows are laid
-- out for), smallest first; and the place of the current size among them (0 when it is not one of them).
function WindowSizes()
    local modes = GetDisplayModes(800, 600)
    local sizes = {}
    local at = 0
    local i = 1
    while modes and modes[i] do
        local m = modes[i]
        if m.b == 32 then
            local j = getn(sizes) + 1
            while j > 1 and (sizes[j - 1].w > m.w or (sizes[j - 1].w == m.w and sizes[j - 1].h > m.h)) do
                sizes[j] = sizes[j - 1]
                j = j - 1
            end
            sizes[j] = m
        end
        i = i + 1
    end
    i = 1
    while sizes[i] do
        if sizes[i].w == ScreenWidth() and sizes[i].h == ScreenHeight() then
            at = i
        end
        i = i + 1
    end
    return sizes, at
end

-- The next larger (step 1) or smaller (step -1) size set at once: the engine keeps it in its settings for the
-- next start, and the GUI lays its windows out again for it; the scripts' fonts are drawn afresh, and the
-- title's picture or the location's view takes the whole new screen. A size the display refuses leaves everything as it was, and the
-- options say so.
function StepWindowSize(step)
    local sizes, at = WindowSizes()
    if at == 0 then
        -- Between two offered sizes: the next one up or down from it.
        at = step > 0 and 0 or getn(sizes) + 1
        local i = 1
        while sizes[i] do
            if step > 0 and sizes[i].w * sizes[i].h <= ScreenWidth() * ScreenHeight() then
                at = i
            elseif step < 0 and at > getn(sizes) and sizes[i].w * sizes[i].h >= ScreenWidth() * ScreenHeight() then
                at = i
            end
            i = i + 1
        end
    end
    local wanted = sizes[at + step]
    if not wanted then
        return
    end
    SetDisplayMode(wanted.id)
    if ScreenWidth() ~= wanted.w or ScreenHeight() ~= wanted.h then
        menu.sizeNote = "options.sizeRefused"
        return
    end
    menu.sizeNote = "options.sizeKept"
    local fonts = {menu.font, title.bigFont, title.smallFont}
    local i = 1
    while i <= 3 do
        if fonts[i] then
            ReloadFontTextures(fonts[i])
        end
        i = i + 1
    end
    if game.mode == "title" then
        -- The title's picture whole on the new screen, as TitleScene shows it.
        BkgSetViewport(0, 0, 1024, 768)
    else
        WholeSceneView()
    end
end

-- The picture's brightness is the engine's base gamma: 0 leaves the picture as it is drawn, each tenth up
-- lightens the dark tones, each tenth down darkens them. The options step it in tenths either way.
menuGammaSteps = 5

function GammaStep()
    return floor(Gamma() * 10 + 0.5)
end

function OptionsChange(name)
    if name == "musicUp" or name == "musicDown" then
        menu.music = max(0, min(100, menu.music + (name == "musicUp" and 10 or -10)))
        SetGlobalMusicVolume(VolumeOf(menu.music))
    elseif name == "soundUp" or name == "soundDown" then
        menu.sound = max(0, min(100, menu.sound + (name == "soundUp" and 10 or -10)))
        SetGlobalVolume(VolumeOf(menu.sound))
    elseif name == "gammaUp" or name == "gammaDown" then
        local step = max(-menuGammaSteps, min(menuGammaSteps, GammaStep() + (name == "gammaUp" and 1 or -1)))
        Gamma(step / 10)
    elseif name == "sizeUp" or name == "sizeDown" then
        StepWindowSize(name == "sizeUp" and 1 or -1)
    elseif name == "shadows" then
        if ShadowsType() > 0 then
            menu.shadowsWere = ShadowsType()
            ShadowsType(0)
        else
            ShadowsType(menu.shadowsWere or 3)
        end
    end
    PlaySound("click.wav")
    OptionsValues()
    SaveOptions()
end

-- ---- small files of the game's own in the save folder ----

-- The game's paths (GetSaveDir's among them) part their folders with "\\"; the text files open by the
-- system's paths, which part them with "/".
function SystemPath(file)
    local path = gsub(file, "\\", "/")
    return path
end

-- The text replaces the file whole: it is written aside and renamed over the old one, so a run cut off while
-- writing leaves the old file. The engine lets scripts write only in the game folder and the data home.
-- Answers nil when the file could not be written.
function WriteSmallFile(file, text)
    file = SystemPath(file)
    local aside = file .. ".new"
    if not writeto(aside) then
        return nil
    end
    write(text)
    writeto()
    return rename(aside, file)
end

-- The file's first line, or nil when the file cannot be read.
function ReadFirstLine(file)
    if not readfrom(SystemPath(file)) then
        return nil
    end
    local line = read("*l")
    readfrom()
    return line
end

-- The file's words and numbers as pairs (a word, then a number): a table of the numbers by their words. What
-- does not read as such a pair ends the reading; a missing file gives an empty table.
function ReadPairs(file)
    local found = {}
    if not readfrom(SystemPath(file)) then
        return found
    end
    local name = read("*w")
    while name do
        local value = read("*n")
        if not value then
            break
        end
        found[name] = value
        name = read("*w")
    end
    readfrom()
    return found
end

function Within(value, low, high)
    return max(low, min(high, floor(value)))
end

-- ---- the options kept between runs ----

function OptionsPath()
    return GetSaveDir(0) .. menu.optionsFile
end

function SaveOptions()
    WriteSmallFile(OptionsPath(), format("music %d\nsound %d\ngamma %d\nshadows %d\n", menu.music, menu.sound,
                                         GammaStep(), ShadowsType()))
end

-- The options of the last run, each within its range; one missing or unreadable keeps its start value. The
-- volumes are set only where they differ from the start, which the engine plays at full.
function LoadOptions()
    local kept = ReadPairs(OptionsPath())
    if kept.music and Within(kept.music, 0, 100) ~= menu.music then
        menu.music = Within(kept.music, 0, 100)
        SetGlobalMusicVolume(VolumeOf(menu.music))
    end
    if kept.sound and Within(kept.sound, 0, 100) ~= menu.sound then
        menu.sound = Within(kept.sound, 0, 100)
        SetGlobalVolume(VolumeOf(menu.sound))
    end
    if kept.gamma then
        Gamma(Within(kept.gamma, -menuGammaSteps, menuGammaSteps) / 10)
    end
    if kept.shadows then
        ShadowsType(Within(kept.shadows, 0, 4))
    end
end

function OptionsClose()
    GUIVisible("options", 0)
end

-- ---- the end ----

-- The forge burns again: the game's time joins the best three, and the engine plays the outro, the main
-- theme, and comes back to the menu.
function FinishGame()
    local seconds = PlayedSeconds()
    -- The best times are the shortest: each entry is the pair (30000, seconds), which ranks the smaller
    -- time first.
    menu.lastPlace = AddHighScore2(GetSaveDir(0) .. menu.timesFile, 30000, min(seconds, 29999))
    menu.lastTime = seconds
    EndGame()
end

function TimeText(seconds)
    return format("%d:%02d", floor(seconds / 60), mod(seconds, 60))
end

-- The best times as the menu shows them: as many as the menu's row holds on this screen (the row is 320 of
-- the design screen's 1024 pixels wide, the letters keep their size), the best always.
function BestTimesText()
    local times = GetHighScores(GetSaveDir(0) .. menu.timesFile)
    if not times[1] then
        return Text("menu.noTimes")
    end
    local room = floor(300 * ScreenWidth() / 1024)
    local text = Text("menu.bestTimes") .. " " .. TimeText(mod(times[1], 65536))
    local i = 2
    while times[i] do
        local longer = text .. " " .. TimeText(mod(times[i], 65536))
        if GetTextWidth(menu.font, 0, longer) * 0.5 > room then
            break
        end
        text = longer
        i = i + 1
    end
    return text
end

-- The engine comes back here once a game has ended: the title's night, with the forge burning again. A game
-- played to its end is told first, over the night, until a key or a click (or a while) brings the menu.
function Menu()
    game.mode = "title"
    TitleScene()
    if menu.lastTime then
        menu.ending = {from = currentTime, time = menu.lastTime, place = menu.lastPlace}
        menu.lastTime = nil
        title.menuShown = 1
        return
    end
    ShowStartMenu()
end

-- The end's words stay up this many seconds at most; a key or a click ends them after the first second.
menuEndingSeconds = 12

function EndingUpdate()
    local shown = currentTime - menu.ending.from
    local struck = KbdStruck("enter") or KbdStruck("space") or KbdStruck("esc") or MouseStruck("lbutton")
    if shown > menuEndingSeconds or (shown > 1 and struck) then
        menu.ending = nil
        KbdReset()
        MouseReset()
        ShowStartMenu()
    end
end

-- What happened, over the night's sky: the forge's news, the tale's close in lines within the screen, the
-- game's time, and how to go on.
function EndingRender()
    local height = ScreenHeight()
    local sy = height / 768
    local fade = min(1, (currentTime - menu.ending.from) * 1.5)
    SprSetCurrentFrame()
    DrawRectangle({x = 0, y = height - floor(330 * sy), z = 0}, ScreenWidth(), floor(330 * sy), RGBA(0.04, 0.03, 0.06, 0.6 * fade))
    DrawCentred(title.bigFont, height - floor(110 * sy), RGBA(1, 0.78, 0.35, fade), Text("end.title"))
    DrawCentredLines(title.smallFont, height - floor(170 * sy), RGBA(0.95, 0.92, 0.85, fade), Text("end.story"))
    local said = Text("end.time")
    if menu.ending.place == 1 then
        said = Text("end.bestTime")
    end
    DrawCentred(title.smallFont, height - floor(290 * sy), RGBA(1, 0.85, 0.5, fade), format(said, TimeText(menu.ending.time)))
    if currentTime - menu.ending.from > 1 then
        DrawCentred(title.smallFont, floor(80 * sy), RGBA(1, 1, 1), Text("end.goOn"))
    end
end

-- Called by the title's update and render and the player's frame.
function MenuUpdate()
    LeaveToMenuUpdate()
    if game.mode == "intro" then
        IntroUpdate()
    end
    AutoSaveUpdate()
    HudKeep()
end

function MenuRender()
    if game.mode == "intro" then
        IntroRender()
    end
    DrawWindows()
    SavesRender()
end

-- The windows stand over everything the scripts draw (the title's fire and ember and its lines, the rain,
-- the lines of the HUD): the game draws them itself once those are drawn, lowest first, and the GUI leaves
-- them to it. Lowest first is by the windows' render levels (written in their files), the order in which the
-- GUI gives them the mouse too, so that the window seen on top is the one that is clicked: the hero's panels
-- (0 to 2), the talk windows (3 and 4), the HUD (5), the menus (6 up).
frameWindows = {"hiTech", "tasks", "characteristics", "inv", "actor_list", "quests_list", "dialogs_list",
                "text_view", "hud", "hud_menu", "worn_items", "talk_alert", "hitech_running", "map", "sizeable", "menu",
                "saves", "options", "hint", "quit", "overwrite", "note"}

-- The game's own windows that hold the game while they are up. With none of them up, a window that holds the
-- game is one of the engine's boxes: a service's or a purchase's at the smith, a "Where to?".
ownModalWindows = {"actor_list", "quests_list", "dialogs_list", "text_view", "map", "menu", "saves", "options",
                   "quit", "overwrite", "note"}

function EngineBoxUp()
    if not GUIIsModal() then
        return nil
    end
    local i = 1
    while ownModalWindows[i] do
        if GUIVisible(ownModalWindows[i]) then
            return nil
        end
        i = i + 1
    end
    return 1
end

function DrawWindows()
    HUDBegin()
    SetBlending("sa 1-sa")
    -- The windows' pictures and letters are drawn texel for pixel, as the GUI draws them.
    SetRenderState("tf0")
    local i = 1
    while frameWindows[i] do
        local name = frameWindows[i]
        if name == "inv" and GUIIsModal() then
            -- The dialogs the engine opens over the pack (the smith's services) are drawn by the GUI, before
            -- these: while a modal window is up, the GUI draws the pack too, beneath it.
            GUISetRender(name, 1)
        elseif name == "talk_alert" and EngineBoxUp() then
            -- Nor is the talk alert's mark drawn over such a box, which may reach the screen's top right.
            GUISetRender(name, 1)
        elseif GUIVisible(name) then
            GUISetRender(name, 0)
            GUIRender(name)
            if name == "map" then
                DrawMapMark()
            end
        end
        i = i + 1
    end
    SetRenderState("tf1")
    SetBlending("1 0")
    HUDEnd()
end
