-- The smith's services and what calls the apprentice over: the worn-item warning and the talk alert on the
-- HUD (the engine keeps both up to date), and the letter a villager carries for the smith. The services
-- themselves are the switches of the smith's shop: repair, charge and identify, each a cursor that opens
-- the engine's dialog for the item clicked in the pack.

AddGUI("data\\gui\\worn_items.gui", "DefectiveItems")
AddGUI("data\\gui\\talk_alert.gui", "TalkAlert")
AddDialogs("data\\dialogs\\villager_letter.txt")

-- What the smith's services say when they do nothing. A switch of the shop starts its service (ServiceChosen,
-- its onClick, toggles it with the switch); the next left click away from the shop ends the service's cursor:
-- when it opened no dialog and took no batteries, it fell on nothing the service takes, and the apprentice is
-- told so. The script's update runs before the windows hear the frame's input: the click is seen here as the
-- button goes down, and judged on the second update after it came up, once the windows have answered it.
shopService = {name = nil, click = nil}

function ServiceChosen(switch)
    if shopService.name == switch then
        shopService.name = nil
    else
        shopService.name = switch
    end
end

-- The mouse over the shop's window (data\objects\smith.npc: 300 x 430 at 380, 190 of the design screen).
function MouseOverShop()
    local mx, my = MouseGetXY()
    local sx, sy = ScreenWidth() / 1024, ScreenHeight() / 768
    return mx >= 380 * sx and mx < 680 * sx and my >= (768 - 620) * sy and my < (768 - 190) * sy
end

function ServiceUpdate()
    if not GUIVisible("shop") then
        shopService.name = nil
        shopService.click = nil
        return
    end
    local click = shopService.click
    if click and not MouseIs("lbutton") then
        if click.up then
            shopService.click = nil
            if not GUIIsModal() and CarriedBatteries() == click.batteries then
                HudText(Text("shop.none." .. click.name), 5)
            end
        else
            click.up = 1
        end
    end
    if shopService.name and MouseStruck("lbutton") and not GUIIsModal() and not MouseOverShop() then
        shopService.click = {name = shopService.name, batteries = CarriedBatteries()}
        shopService.name = nil
    end
end

-- The smith's offers: a line chosen (a click, its onClick; or Enter) that opened nothing was his fire, which
-- heals whether or not the apprentice was hurt: he is told he rested. Judged on the next update, as above.
talkChoice = nil

function TalkChoice()
    talkChoice = 1
end

function RestUpdate()
    if talkChoice == 2 then
        talkChoice = nil
        if not (GUIVisible("shop") or GUIVisible("quests_list") or GUIVisible("dialogs_list") or
                GUIVisible("text_view")) then
            HudText(Text("yard.rested"), 5)
        end
    elseif talkChoice == 1 then
        talkChoice = 2
    elseif GUIVisible("actor_list") and KbdStruck("enter") and
        not (GUIVisible("text_view") or GUIVisible("quests_list") or GUIVisible("dialogs_list")) then
        talkChoice = 2
    end
end
