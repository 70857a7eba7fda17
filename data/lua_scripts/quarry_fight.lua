-- The quarry's fighting: the stone thrower on the east bank, the blasting charge on the cart track, the
-- gadgets the apprentice finds there (the glass decoy and the flare powder near the arrival, the way-stone the
-- thrower guards: the town portal home), and the panel of the gadgets running down the screen's left side.
-- A gadget picked up goes to a free charm place of the pack and its quick slot: the keys 1 to 3 choose, a
-- right click uses.

quarryFight = {
    told = {},          -- the gadgets whose keys were shown, by name
    homeAt = nil,       -- when to say the apprentice came home through the town portal
    door = nil,         -- the portal's arch waiting in the yard: {id, traveller, x, z, left}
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
quarryFight.keys = {{"glass_decoy", "quarry.decoyKey"}, {"flare_powder", "quarry.flareKey"},
                    {"way_stone", "quarry.wayStoneKey"}}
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
    quarryFight.door = nil
end

-- The gadgets whose keys were shown are part of a saved game.
quarryFight.keepFlags = KeepFlags
function KeepFlags(kept)
    quarryFight.keepFlags(kept)
    for name, told in quarryFight.told do
        kept["told_" .. name] = 1
    end
end

quarryFight.takeFlags = TakeFlags
function TakeFlags(kept)
    quarryFight.takeFlags(kept)
    quarryFight.told = {}
    local i = 1
    while quarryFight.keys[i] do
        local name = quarryFight.keys[i][1]
        quarryFight.told[name] = kept["told_" .. name] and 1
        i = i + 1
    end
    quarryFight.homeAt = nil
    quarryFight.door = nil
end

-- Home through the way-stone's door: the arrival at the portal's arch in the yard, away from the gate (so the
-- gate's ground is not waiting to be stepped off).
quarryFight.teleportOut = TeleportOut
function TeleportOut(teleport, traveller)
    quarryFight.teleportOut(teleport, traveller)
    quarryFight.door = nil
    if TrnObjName(teleport) == "town_portal" then
        yard.backAtGate = nil
        -- Said once the yard's name has been shown on the arrival.
        if TrnName() == "forge_yard" then
            quarryFight.homeAt = currentTime + 0.5
            local p = go("apprentice", "pos")
            quarryFight.door = {id = teleport, traveller = traveller, x = p.x, z = p.z}
        end
    end
end

-- The way back: the arch waits in the yard where the apprentice came out; once he has stepped away from it,
-- walking into it again takes him back to where he opened it (and both ends close after him).
function PortalBackUpdate()
    local door = quarryFight.door
    if not door or TrnName() ~= "forge_yard" or CountGameObjects("HERO") == 0 then
        return
    end
    -- The yard left and entered again: the arch was set down anew, under another number.
    if TrnObjName(door.id) ~= "town_portal" then
        quarryFight.door = nil
        return
    end
    local p = go("apprentice", "pos")
    if abs(p.x - door.x) > 60 or abs(p.z - door.z) > 60 then
        door.left = 1
    elseif door.left then
        quarryFight.door = nil
        TeleportStart(nil, door.id, door.traveller)
    end
end

quarryFight.yardUpdate = YardUpdate
function YardUpdate()
    quarryFight.yardUpdate()
    GadgetKeysUpdate()
    PortalBackUpdate()
    if quarryFight.homeAt and currentTime >= quarryFight.homeAt then
        quarryFight.homeAt = nil
        HudText(Text("quarry.portalHome"), 5)
    end
end
