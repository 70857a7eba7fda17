/*
 * Offers what a character can do for another as lines of a list and runs the chosen one. Fill
 * remembers both actors by id, together with the location, and adds a line per available service;
 * AddService passes the kind to NewEntry through pendingKind. Execute looks the actors up again
 * before acting, because pointers kept since Fill could have become stale.
 */
#include "gui_game/GuiActorList.h"

#include "actors/Hero.h"
#include "actors/Npc.h"
#include "foundation/Local.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiQuestLists.h"
#include "gui_game/ItemContainerWindow.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

// "c.trade" with the item services the trader's shop window offers (a button of it that switches to the
// service's cursor mode); the plain key when the language lacks the longer one.
std::string TradeKey(const Npc& trader) {
    // Without such a panel, offers is false for each mode and the plain key results. The suffixes
    // have a fixed order: modes 1 and 4 give "c.tradeRepairIdent".
    const auto* shop = dynamic_cast<const ItemContainerWindow*>(trader.ShopPanel());
    const auto offers = [shop](uint32_t mode) { return shop && shop->HasCursorModeButton(mode); };
    std::string key = "c.trade";
    if (offers(1)) key += "Repair";
    if (offers(2)) key += "Charge";
    if (offers(4)) key += "Ident";
    return localTable.Get(key.c_str(), true) ? key : "c.trade";
}

}  // namespace

std::unique_ptr<GuiListEntry> GuiActorList::NewEntry() {
    auto entry = std::make_unique<Line>();
    entry->kind = pendingKind;
    // The kind serves one entry; a later line made without a service gets 0.
    pendingKind = 0;
    return entry;
}

void GuiActorList::Forget() {
    where = nullptr;
    hasSpeaker = hasOther = false;
}

void GuiActorList::Release() {
    Forget();
    GuiList::Release();
}

Actor* GuiActorList::Find(GameObjectId id) const {
    // The stored location is compared with the current one before it is followed, so one that has
    // been left is not dereferenced.
    if (!where || where != CurrentLocation() || !where->Objects()) return nullptr;
    return dynamic_cast<Actor*>(where->Objects()->Get(id));
}

Actor* GuiActorList::Speaker() const { return hasSpeaker ? Find(speakerId) : nullptr; }
Actor* GuiActorList::Other() const { return hasOther ? Find(otherId) : nullptr; }

int GuiActorList::Kind(int index) const {
    // The unchecked cast relies on NewEntry making each entry a Line.
    const auto* entry = static_cast<const Line*>(GuiList::Entry(index));
    return entry ? entry->kind : 0;
}

const std::string& GuiActorList::Key(int index) const {
    static const std::string kNone;
    const auto* entry = static_cast<const Line*>(GuiList::Entry(index));
    return entry ? entry->key : kNone;
}

void GuiActorList::AddService(int kind, const std::string& key) {
    pendingKind = kind;
    const char* text = localTable.Get(key.c_str(), true);
    // The new line is the last one, and the key is stored just when a line was really added.
    if (AddTemplateLine(*this, text, nullptr, true)) static_cast<Line*>(GuiList::Entry(Count() - 1))->key = key;
    // Clears the kind in case no entry was made to take it.
    pendingKind = 0;
}

bool GuiActorList::Fill(Actor* who, Actor* partner) {
    // Without a speaker the old lines and remembered actors stay untouched.
    if (!who) return false;
    where = CurrentLocation();
    speakerId = who->id;
    hasSpeaker = true;
    otherId = partner ? partner->id : GameObjectId();
    hasOther = partner != nullptr;
    who->GoIdle(0.2f, true, false, false);
    if (partner) {
        partner->GoIdle(0.2f, true, false, false);
        partner->TurnTowards(who->GetPosition());
    }
    Clear();
    // Topics are refreshed before TalkState is read below, so the quest and dialog lines rest on
    // current ones.
    who->RefreshTalkTopics();
    if (const auto* trader = dynamic_cast<const Npc*>(who)) {
        if (trader->ShopPanel()) AddService(kTrade, TradeKey(*trader));
        if (trader->heal) AddService(kHeal, "c.heal");
    }
    const auto& topics = who->TalkState();
    if (topics.HasQuests()) AddService(kQuests, "c.quests");
    if (topics.HasDialogs()) AddService(kDialogs, "c.dialogs");
    // Lines may be lacking because nothing is offered or because none could be made; both count as
    // failure.
    if (Count() == 0) return false;
    SelectIndex(0);
    dirty = true;
    return true;
}

bool GuiActorList::Execute(int index) {
    Actor* speaker = Speaker();
    Actor* other = Other();
    if (index < 0 || index >= Count() || !speaker) return false;
    switch (Kind(index)) {
    case kTrade: {
        auto* trader = dynamic_cast<Npc*>(speaker);
        // Trade needs a hero as customer; for another kind of actor the line does nothing and
        // returns false.
        auto* hero = other && (other->kind & kKindHero) ? dynamic_cast<Hero*>(other) : nullptr;
        return trader && hero && trader->OpenShop(hero);
    }
    case kHeal:
        if (!other) return false;
        // The one healed is the other actor, not the speaker, and goes to full life at no cost
        // here.
        other->Stats().SetHp(other->Stats().ActHpMax());
        other->Stats().Rest();
        other->Motion().UpdateMoveAnimation();
        return true;
    case kQuests:
    case kDialogs: {
        // Copies: the window shown may clear this list.
        const std::string name = speaker->name;
        const bool questList = Kind(index) == kQuests;
        // The picture is owned here and lent to the call as a plain pointer; it is destroyed on
        // return.
        const std::unique_ptr<GuiImage> face = MakeFacePicture(name.c_str());
        return (questList ? gui.ShowQuestList("quests_list", name.c_str(), nullptr, face.get())
                          : gui.ShowDialogList("dialogs_list", name.c_str(), nullptr, face.get())) != nullptr;
    }
    default: return false;
    }
}

void ShowActorList(const char* windowName, Actor* speaker, Actor* other) {
    gui.ShowActorList(windowName, speaker, other);
}
