-- The old smith by his cold forge: his face and talk windows, his quest "Relight the forge" (the coal from
-- the path), his dialogs, and the forge that wakes once the coal is handed in.

smith = {
    quest = "data\\quests\\relight_forge.txt",
    thanks = "data\\dialogs\\smith_thanks.txt",
    endAfter = 15,      -- seconds of the burning forge before the apprentice is asked to end the tale
    askAgainAfter = 30, -- seconds of play after "not yet" before he is asked again
}

-- The faces beside what the characters say, and the windows they say it in.
AddFaces("data\\bitmap\\faces\\*.tga")
for i, window in {"actor_list", "tasks", "quests_list", "dialogs_list"} do
    AddGUI("data\\gui\\" .. window .. ".gui")
end
AddGUI("data\\gui\\text_view.gui", "GuiTextView")

AddQuest(smith.quest)
AddDialogs("data\\dialogs\\smith_cold_forge.txt")
AddDialogs("data\\dialogs\\smith_hound.txt")
for i, topic in {"return", "village", "bellows", "rains"} do
    AddDialogs("data\\dialogs\\smith_" .. topic .. ".txt")
end
AddDialogs(smith.thanks)
dofile("data\\lua_scripts\\services.lua")

-- The quest has been handed in: the smith's thanks wait for the apprentice.
function SmithQuestDone()
    local state = QuestState(smith.quest)
    return state and state.complete
end

-- The forge wakes: its fire, its glow and its roar. Once a game: a loaded game whose quest was handed in
-- wakes it as the yard is entered.
function LightForge()
    if yard.forgeLit then
        return
    end
    yard.forgeLit = 1
    yard.litAt = currentTime
    ShowForgeBurning()
    PlaySound("forge_yard\\roar.wav")
    HudText(Text("yard.forgeLit"), 4)
end

-- The yard shows the forge burning: its fire and its glow. Shown again in a yard read afresh from its file (a
-- game loaded with the forge lit).
function ShowForgeBurning()
    yard.forgeShown = 1
    EnableTEObj("forge_fire", nil, 1)
    DevLightPointColor(forgeGlow, 255, 190, 90)
    DevLightPointRange(forgeGlow, 900)
end

-- The forge has burnt a while and the apprentice is done talking (no window waits for him): he is asked
-- whether to end the tale now or to go on a while (and save first). Asked again a while after "not yet".
function ForgeEndUpdate()
    if yard.litAt and currentTime >= yard.litAt + smith.endAfter and not GUIIsModal() then
        yard.litAt = nil
        AskQuit("end")
    end
end

function ForgeEndAnswered(now)
    if now then
        FinishGame()
    else
        yard.litAt = currentTime + smith.askAgainAfter - smith.endAfter
        HudText(Text("quit.endLater"), 5)
    end
end

function SmithUpdate()
    if yard.forgeLit then
        if not yard.forgeShown and TrnName() == "forge_yard" then
            ShowForgeBurning()
        end
        ForgeEndUpdate()
        return
    end
    if TrnName() ~= "forge_yard" or not SmithQuestDone() then
        return
    end
    ActivateDialog(smith.thanks)
    LightForge()
end
