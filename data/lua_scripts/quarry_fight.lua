-- The quarry's fighting: the stone thrower on the east bank, the blasting charge on the cart track, the
-- glass decoy the apprentice finds near the arrival, and the panel of the gadgets running down the screen's
-- left side. A gadget picked
-- up goes to a free charm place of the pack and its quick slot: the keys 1 to 3 choose, a right click uses.

quarryFight = {
    told = {},          -- the gadgets whose keys were shown, by name
}

AddGUI("data\\gui\\hitech_running.gui", "HiTechRunning")

-- The running gadgets' panel stays up while playing, as the HUD does.
quarryFight.hudKeep = HudKeep
function HudKeep()
    quarryFight.hudKeep()
    if game.mode == "yard" and not GUIVisible("hitech_running") then
        GUIVisible("hitech_running", 1)
    end
end

-- The blasting charge's handler as it goes off.
function BlastingChargeGone()
    PlaySound("forge_quarry\\blast.wav")
    HudText(Text("quarry.blast"), 4)
end

-- The first time the apprentice carries one of the quarry's gadgets, its keys.
quarryFight.keys = {{"glass_decoy", "quarry.decoyKey"}}
function GadgetKeysUpdate()
    -- Not while a location loads, before the apprentice stands in it.
    if CountGameObjects("HERO") == 0 then
        return
    end
    local i = 1
    while quarryFight.keys[i] do
        local name, text = quarryFight.keys[i][1], quarryFight.keys[i][2]
        if not quarryFight.told[name] and go("apprentice", "isItem", name) then
            quarryFight.told[name] = 1
            HudText(Text(text), 6)
        end
        i = i + 1
    end
end

quarryFight.enterYard = EnterYard
function EnterYard()
    quarryFight.enterYard()
    quarryFight.told = {}
end

quarryFight.yardUpdate = YardUpdate
function YardUpdate()
    quarryFight.yardUpdate()
    GadgetKeysUpdate()
end
