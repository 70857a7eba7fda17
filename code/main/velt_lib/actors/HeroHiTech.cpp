// The hero's hi-tech use: the items whose gadgets run.

#include <algorithm>
#include <vector>

#include "actors/Hero.h"
#include "actors/ItemView.h"

void Hero::AddRunningHiTech(HiTechView* item) {
    if (!item || std::find(runningHiTech.begin(), runningHiTech.end(), item) != runningHiTech.end()) return;
    runningHiTech.push_back(item);
    item->OnRunStart();
}

void Hero::RemoveRunningHiTech(HiTechView* item) {
    if (!item) {
        // Emptied first: a gadget's stop may ask for its item's removal again.
        const std::vector<HiTechView*> listed = std::move(runningHiTech);
        runningHiTech.clear();
        for (HiTechView* running : listed) {
            running->StopGadget(false);
            running->OnRunStop();
        }
        return;
    }
    const auto found = std::find(runningHiTech.begin(), runningHiTech.end(), item);
    if (found == runningHiTech.end()) return;
    runningHiTech.erase(found);
    item->StopGadget(false);
    item->OnRunStop();
}
