-- The smith's services and what calls the apprentice over: the worn-item warning and the talk alert on the
-- HUD (the engine keeps both up to date), and the letter a villager carries for the smith. The services
-- themselves are the switches of the smith's shop: repair, charge and identify, each a cursor that opens
-- the engine's dialog for the item clicked in the pack.

AddGUI("data\\gui\\worn_items.gui", "DefectiveItems")
AddGUI("data\\gui\\talk_alert.gui", "TalkAlert")
AddDialogs("data\\dialogs\\villager_letter.txt")
