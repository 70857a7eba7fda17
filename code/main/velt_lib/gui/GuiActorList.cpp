/*
 * Builds the list of services a talking actor offers and runs the chosen one. Fill notes both
 * actors by id, together with the current location, and adds a line for each service on offer.
 * Execute later takes an index into those lines and finds the actors again through Find, so no
 * actor pointer is held between the two calls. While another location is current, the lookup gives
 * null and Execute does nothing.
 */
#include "gui/GuiActorList.h"

#include "actors/Hero.h"
#include "actors/Npc.h"
#include "foundation/Local.h"
#include "gui/GuiManager.h"
#include "location/Location.h"
#include "objects/GoList.h"

GuiActorList actorListWindow;

namespace {

// "c.trade" with what the trader also does; the plain key when the language lacks the longer one.
std::string TradeKey(const Npc& trader) {
    // A trader with both flags gives "c.tradeRepairIdent"; if that text is lacking, the answer is
    // "c.trade", not "c.tradeRepair".
    std::string key = "c.trade";
    if (trader.repair) key += "Repair";
    if (trader.identify) key += "Ident";
    return localTable.Get(key.c_str(), true) ? key : "c.trade";
}

}  // namespace

void GuiActorList::Clear() {
    lines.clear();
    where = nullptr;
    hasSpeaker = hasOther = false;
}

Actor* GuiActorList::Find(GameObjectId id) const {
    // The stored location is only compared until it proves to be the current one, so a pointer to
    // a location already left is not followed.
    if (!where || where != currentLocation || !where->Objects()) return nullptr;
    return dynamic_cast<Actor*>(where->Objects()->Get(id));
}

Actor* GuiActorList::Speaker() const { return hasSpeaker ? Find(speakerId) : nullptr; }
Actor* GuiActorList::Other() const { return hasOther ? Find(otherId) : nullptr; }

bool GuiActorList::Fill(Actor* who, Actor* partner) {
    // Without a speaker the previous list stays as it was. Past this point the old lines are gone,
    // even when the answer is false.
    if (!who) return false;
    Clear();
    where = currentLocation;
    speakerId = who->id;
    hasSpeaker = true;
    otherId = partner ? partner->id : GameObjectId();
    // This flag, not the id's value, tells whether there is a partner.
    hasOther = partner != nullptr;
    who->GoIdle(0.2f, true, false, false);
    if (partner) {
        partner->GoIdle(0.2f, true, false, false);
        partner->TurnTowards(who->GetPosition());
    }
    who->RefreshTalkTopics();
    if (const auto* trader = dynamic_cast<const Npc*>(who)) {
        if (trader->ShopPanel()) lines.push_back({kTrade, TradeKey(*trader)});
        if (trader->heal) lines.push_back({kHeal, "c.heal"});
    }
    if (!who->TalkState().questsA.empty() || !who->TalkState().questsB.empty() || !who->TalkState().questsC.empty())
        lines.push_back({kQuests, "c.quests"});
    if (!who->TalkState().dialogsA.empty() || !who->TalkState().dialogsB.empty())
        lines.push_back({kDialogs, "c.dialogs"});
    return !lines.empty();
}

bool GuiActorList::Execute(int index) {
    Actor* speaker = Speaker();
    Actor* other = Other();
    if (index < 0 || index >= static_cast<int>(lines.size()) || !speaker) return false;
    switch (lines[static_cast<size_t>(index)].kind) {
    case kTrade: {
        auto* trader = dynamic_cast<Npc*>(speaker);
        auto* hero = other && (other->kind & kKindHero) ? dynamic_cast<Hero*>(other) : nullptr;
        return trader && hero && trader->OpenShop(hero);
    }
    case kHeal:
        // Healing acts on the partner, not on the speaker, so it needs one.
        if (!other) return false;
        other->Stats().SetHp(other->Stats().actHpMax);
        other->Stats().condition = other->Stats().conditionMax;
        other->Stats().exhausted = 0;
        other->Motion().UpdateMoveAnimation();
        return true;
    case kQuests:
        return gui.ShowQuestList("quests_list", speaker->name, nullptr, MakeFacePicture(speaker->name).get()) !=
               nullptr;
    case kDialogs:
        return gui.ShowDialogList("dialogs_list", speaker->name, nullptr, MakeFacePicture(speaker->name).get()) !=
               nullptr;
    default: return false;
    }
}

void ShowActorList(const char* windowName, Actor* speaker, Actor* other) {
    gui.ShowActorList(windowName, speaker, other);
}
