-- The quarry's flume: it spills over its lip into the race, foaming where the fall lands, and spurts from a
-- crack in its side. The sluice's lever turns its water away: the fall, the foam and the jet stop, and stay
-- stopped whenever the quarry is seen again in this game.

quarrySights = {
    dry = nil,          -- the flume was stopped in the quarry as it stands now
}

-- A placed object's id in the location as it stands, by its name.
function PlacedId(name)
    local id = 1
    while id < 1000 do
        if TrnObjName(id) == name then
            return id
        end
        id = id + 1
    end
end

function FlumeStop()
    quarrySights.dry = 1
    -- The race below the gate pulls the silt up: the pool runs brown.
    WaterColor(255, 120, 20)
    local fall, foam = PlacedId("flume_fall"), PlacedId("fall_foam")
    if fall then
        RemoveModel(fall)
    end
    if foam then
        RemoveModel(foam)
    end
    -- The jet is the quarry's one fx point.
    local id = 1
    while id < 200 do
        if DevFxPointEnabled(id) then
            DevFxPointEnabled(id, 0)
        end
        id = id + 1
    end
end

quarrySights.leverClick = QuarryLeverClick
function QuarryLeverClick(id, actor)
    quarrySights.leverClick(id, actor)
    if quarry.sluiceOpen and not quarrySights.dry then
        FlumeStop()
    end
end

quarrySights.teleportOut = TeleportOut
function TeleportOut(teleport, traveller)
    quarrySights.teleportOut(teleport, traveller)
    quarrySights.dry = nil
end

quarrySights.yardUpdate = YardUpdate
function YardUpdate()
    quarrySights.yardUpdate()
    -- The quarry seen again after the lever was pulled: its flume still dry.
    if quarry.sluiceOpen and not quarrySights.dry and TrnName() == "forge_quarry" then
        FlumeStop()
    end
end

-- A loaded game's quarry stands as read from its file: its flume is stopped again at once when the save's lever
-- was pulled.
quarrySights.takeFlags = TakeFlags
function TakeFlags(kept)
    quarrySights.takeFlags(kept)
    quarrySights.dry = nil
    if quarry.sluiceOpen and TrnName() == "forge_quarry" then
        FlumeStop()
    end
end
